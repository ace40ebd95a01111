"""Running a ufunc of the compiled core over broadcast arrays, on one thread or several.

The work is cut into blocks along the longest axis, each a fraction of a second of model
time: between two blocks the calling thread looks for signals, so that Ctrl+C
(KeyboardInterrupt) stops a call of any size at once. Threads take the blocks one after
another; the ufuncs' inner loops run in C++ without the GIL, so they compute at the same
time. Every point is computed by the same code whatever the cutting, so the results do not
depend on the number of threads.
"""

import os
import threading
from concurrent.futures import ThreadPoolExecutor

import numpy as np

# Below this many points per thread, starting threads costs more than it saves.
MIN_POINTS_PER_THREAD = 8192
# The most points of one block: about 30 ms of the model on one core, so that Ctrl+C is
# answered well within half a second and blocks still cost nothing to hand out.
BLOCK_POINTS = 1 << 18
# More threads than this many per core only take memory and turns.
THREADS_PER_CORE = 4


def blocks(shape):
    """(axis, bounds): the blocks of ``shape`` along its longest axis, as bounds[i] to
    bounds[i + 1], each of at most BLOCK_POINTS points where the other axes allow."""
    axis = int(np.argmax(shape)) if len(shape) else 0
    length = shape[axis] if len(shape) else 1
    across = int(np.prod(shape, dtype=np.int64)) // max(length, 1)
    step = max(1, BLOCK_POINTS // max(across, 1))
    return axis, list(range(0, length, step)) + [length]


def worker_count(threads, size, block_count):
    """The threads a call runs on: those asked for, but none for fewer than
    MIN_POINTS_PER_THREAD points, no more than there are blocks, and no more than
    THREADS_PER_CORE per core."""
    cores = os.cpu_count() or 1
    return max(1, min(threads, size // MIN_POINTS_PER_THREAD, block_count,
                      THREADS_PER_CORE * cores))


def run(ufunc, inputs, shape, threads=1):
    """The outputs of ``ufunc`` over ``inputs`` broadcast to ``shape``, as new arrays."""
    outputs = tuple(np.empty(shape, dtype=np.dtype(code))
                    for code in ufunc.types[0].split("->")[1])
    size = int(np.prod(shape, dtype=np.int64))
    if size <= BLOCK_POINTS:
        ufunc(*inputs, out=outputs)
        return outputs

    axis, bounds = blocks(shape)
    views = [np.broadcast_to(a, shape) for a in inputs]

    def block(i):
        index = (slice(None),) * axis + (slice(bounds[i], bounds[i + 1]),)
        ufunc(*(v[index] for v in views), out=tuple(o[index] for o in outputs))

    count = len(bounds) - 1
    workers = worker_count(threads, size, count)
    if workers == 1:
        for i in range(count):
            block(i)  # a signal is handled here, between two blocks
        return outputs

    # Each thread takes the next block until none is left or the call is stopped.
    lock = threading.Lock()
    state = {"next": 0}
    stop = threading.Event()

    def work():
        while not stop.is_set():
            with lock:
                i = state["next"]
                state["next"] += 1
            if i >= count:
                return
            block(i)

    pool = ThreadPoolExecutor(max_workers=workers)
    try:
        futures = [pool.submit(work) for _ in range(workers)]
        for future in futures:
            future.result()  # re-raises a failure of any thread; Ctrl+C lands here
    finally:
        stop.set()  # after Ctrl+C the threads end with their current block
        pool.shutdown(wait=True)
    return outputs
