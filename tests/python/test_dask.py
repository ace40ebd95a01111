"""The Dask example: chunked arrays computed block by block give the numpy result exactly,
on the local threaded scheduler and on a distributed cluster of in-process workers."""

import importlib.util
import sys

import numpy as np
import pytest

import karventolumis

da = pytest.importorskip("dask.array")


@pytest.fixture(scope="module")
def example(source_dir):
    path = source_dir / "examples" / "python" / "dask_grid.py"
    found = importlib.util.spec_from_file_location("dask_grid", path)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


def numpy_grid(T_K, P_bar):
    return karventolumis.co2_molality_seawater(np.asarray(T_K), np.asarray(P_bar), 35.0)


def test_blocks_on_the_local_scheduler_give_the_numpy_result(example):
    T_K, P_bar = example.grid_axes(points=400, chunk=90)
    lazy = example.seawater_grid(T_K, P_bar, 35.0)
    assert lazy.npartitions == 25
    expected = numpy_grid(T_K, P_bar)
    assert lazy.compute(scheduler="threads").tobytes() == expected.tobytes()
    assert lazy.compute(scheduler="synchronous").tobytes() == expected.tobytes()


def test_functions_applied_to_dask_arrays_stay_lazy(example):
    T_K, P_bar = example.grid_axes(points=300, chunk=100)
    lazy = karventolumis.co2_molality_seawater(T_K, P_bar, salinity_permil=35.0)
    assert isinstance(lazy, da.Array) and lazy.shape == (300, 300)
    assert lazy.compute().tobytes() == numpy_grid(T_K, P_bar).tobytes()
    T_C = da.from_array(np.array([25.0, 600.0]), chunks=1)
    with pytest.raises(karventolumis.InputRefused, match="T_C at or above 260.05"):
        karventolumis.co2_molality(T_C=T_C, P_bar=100.0, errors="raise").compute()


def test_a_local_distributed_cluster_gives_the_numpy_result(example):
    distributed = pytest.importorskip("distributed")
    T_K, P_bar = example.grid_axes(points=200, chunk=100)
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=False,
                                  dashboard_address=None) as cluster, \
            distributed.Client(cluster):
        got = example.seawater_grid(T_K, P_bar, 35.0).compute()
    assert got.tobytes() == numpy_grid(T_K, P_bar).tobytes()


def test_the_example_runs_as_a_program(example, capsys, monkeypatch):
    monkeypatch.setattr(sys, "argv", ["dask_grid.py"])
    example.main([])
    assert "(1000, 1000) points in 16 blocks" in capsys.readouterr().out
