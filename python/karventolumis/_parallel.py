"""Running a ufunc of the compiled core over broadcast arrays, on one thread or several.

The work is cut into blocks of at most BLOCK_POINTS points, along the longest axis (and,
when every axis is short, one index of the first others at a time), each a fraction of a
second of model time: between two blocks the calling thread looks for signals, so that Ctrl+C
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
    """The blocks of ``shape``, each an index into the broadcast arrays of at most
    BLOCK_POINTS points, together covering every point once.

    The longest axis is cut into ranges; when the other axes alone hold more than
    BLOCK_POINTS points (every axis short, as in shape (2,) * 26), the first of them are
    taken one index at a time until the rest fit, so that no block is ever larger."""
    shape = tuple(int(n) for n in shape)
    if not shape:
        return [()]
    if 0 in shape:
        return []
    axis = int(np.argmax(shape))
    others = [a for a in range(len(shape)) if a != axis]
    across = int(np.prod([shape[a] for a in others], dtype=np.int64))
    fixed = []
    for other in others:
        if across <= BLOCK_POINTS:
            break
        fixed.append(other)
        across //= shape[other]
    step = max(1, BLOCK_POINTS // across)
    ranges = [slice(start, min(start + step, shape[axis]))
              for start in range(0, shape[axis], step)]
    result = []
    for at in np.ndindex(*(shape[a] for a in fixed)):
        for cut in ranges:
            index = [slice(None)] * len(shape)
            for a, i in zip(fixed, at):
                index[a] = i
            index[axis] = cut
            result.append(tuple(index))
    return result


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

    indexes = blocks(shape)
    views = [np.broadcast_to(a, shape) for a in inputs]

    def block(i):
        index = indexes[i]
        ufunc(*(v[index] for v in views), out=tuple(o[index] for o in outputs))

    count = len(indexes)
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
