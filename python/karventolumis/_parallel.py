"""Running a ufunc of the compiled core over broadcast arrays, on one thread or several.

The ufuncs' inner loops run in C++ without the GIL, so threads that each run the ufunc on
their own slice of the output compute at the same time. Every point is computed by the
same code whatever the slicing, so the results do not depend on the number of threads.
"""

from concurrent.futures import ThreadPoolExecutor

import numpy as np

# Below this many points per thread, starting threads costs more than it saves.
MIN_POINTS_PER_THREAD = 8192


def run(ufunc, inputs, shape, threads=1):
    """The outputs of ``ufunc`` over ``inputs`` broadcast to ``shape``, as new arrays."""
    outputs = tuple(np.empty(shape, dtype=np.dtype(code))
                    for code in ufunc.types[0].split("->")[1])
    size = int(np.prod(shape, dtype=np.int64))
    workers = min(threads, size // MIN_POINTS_PER_THREAD)
    if workers <= 1:
        ufunc(*inputs, out=outputs)
        return outputs

    # Slices along the longest axis; the inputs are views broadcast to the full shape.
    axis = int(np.argmax(shape))
    length = shape[axis]
    workers = min(workers, length)
    views = [np.broadcast_to(a, shape) for a in inputs]
    bounds = [length * i // workers for i in range(workers + 1)]

    def part(i):
        index = (slice(None),) * axis + (slice(bounds[i], bounds[i + 1]),)
        ufunc(*(v[index] for v in views), out=tuple(o[index] for o in outputs))

    with ThreadPoolExecutor(max_workers=workers) as pool:
        list(pool.map(part, range(workers)))  # re-raises a failure of any part
    return outputs
