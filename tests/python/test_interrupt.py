"""A long call stops at Ctrl+C (KeyboardInterrupt) within half a second or so, on one thread
or several; and threads= is capped at the blocks there are and at a few per core."""

import os
import signal
import subprocess
import sys
import time

import numpy as np
import pytest

import karventolumis
from karventolumis import _parallel

# 3e7 points: several seconds of the model on one core, far more than the wait below.
LONG_CALL = """
import sys
import numpy as np
import karventolumis
T = np.broadcast_to(300.0, {shape})
print("started", flush=True)
karventolumis.co2_molality(T, 100.0, threads={threads})
print("finished", flush=True)
"""


# A long axis, and 2**24 points on axes of two each, which no cut along one axis alone makes
# into small blocks.
@pytest.mark.parametrize("threads, shape", [(1, (30_000_000,)), (2, (30_000_000,)),
                                            (1, (2,) * 24)])
def test_ctrl_c_stops_a_long_call(threads, shape):
    process = subprocess.Popen([sys.executable, "-c",
                                LONG_CALL.format(threads=threads, shape=shape)],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        assert process.stdout.readline() == b"started\n"
        time.sleep(0.5)
        sent = time.monotonic()
        process.send_signal(signal.SIGINT)
        process.wait(timeout=20)
        took = time.monotonic() - sent
        out, err = process.communicate()
        assert b"finished" not in out
        assert process.returncode != 0 and b"KeyboardInterrupt" in err
        # Half a second by design; the bound leaves room for a busy machine.
        assert took < 1.5, f"stopped {took:.2f} s after Ctrl+C"
    finally:
        process.kill()
        process.wait()


def test_threads_are_capped_and_the_result_is_the_same(monkeypatch):
    started = []

    class CountingPool(_parallel.ThreadPoolExecutor):
        def __init__(self, max_workers):
            started.append(max_workers)
            super().__init__(max_workers=max_workers)

    monkeypatch.setattr(_parallel, "ThreadPoolExecutor", CountingPool)
    T = np.linspace(280.0, 520.0, 1_500_000)
    many = karventolumis.co2_molality(T, 200.0, 1.0, threads=10**6)
    one = karventolumis.co2_molality(T, 200.0, 1.0, threads=1)
    np.testing.assert_array_equal(many, one)
    count = len(_parallel.blocks(T.shape))
    assert started == [min(count, _parallel.THREADS_PER_CORE * os.cpu_count())]
    assert started[0] <= 6  # 1.5e6 points make 6 blocks


@pytest.mark.parametrize("shape", [(10,), (3_000_000,), (7, 1_000_000), (1_000_000, 3),
                                   (2, 3, 200_000), (2,) * 26, (3, 1000, 1000),
                                   (600, 700, 5), (1,), (4, 0, 3)])
def test_blocks_cover_the_shape_in_small_pieces(shape):
    covered = np.zeros(shape, dtype=np.int8)
    longest = int(np.argmax(shape)) if shape else 0
    for index in _parallel.blocks(shape):
        block = covered[index]
        assert 0 < block.size <= _parallel.BLOCK_POINTS
        # the longest axis is the one cut into ranges
        assert isinstance(index[longest], slice)
        block += 1
    assert (covered == 1).all()  # every point in exactly one block


def test_worker_count_caps():
    cores = os.cpu_count()
    assert _parallel.worker_count(10**6, 10**9, 10**4) == _parallel.THREADS_PER_CORE * cores
    assert _parallel.worker_count(10**6, 10**9, 3) == 3
    assert _parallel.worker_count(8, 20_000, 100) == 2
    assert _parallel.worker_count(1, 10**9, 100) == 1
