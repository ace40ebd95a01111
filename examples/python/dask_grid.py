"""CO2 solubility over a large chunked grid with Dask: each block is computed by the
package's numpy functions, on as many threads, processes or machines as the scheduler has.

    PYTHONPATH=build/python python3 examples/python/dask_grid.py            # this machine
    PYTHONPATH=build/python python3 examples/python/dask_grid.py tcp://scheduler:8786

The same code runs on a Dask cluster: give the scheduler's address, and every worker
computes its blocks with its own installed karventolumis (install the wheel on each).
"""

import sys

import dask.array as da
import numpy as np

import karventolumis


def seawater_grid(T_K, P_bar, salinity_permil):
    """The molality of CO2 in seawater (mol/kg of water) on dask arrays that broadcast
    together, computed block by block: a lazy dask array of their broadcast shape."""
    return da.map_blocks(karventolumis.co2_molality_seawater, T_K, P_bar, salinity_permil,
                         dtype=np.float64)


def grid_axes(points=1000, chunk=250):
    """Temperature (K) down the rows, pressure (bar) along the columns, as chunked arrays."""
    T_K = da.linspace(273.15, 533.15, points, chunks=chunk)[:, None]
    P_bar = da.linspace(1.0, 2000.0, points, chunks=chunk)[None, :]
    return T_K, P_bar


def main(arguments):
    T_K, P_bar = grid_axes()
    lazy = seawater_grid(T_K, P_bar, 35.0)
    if arguments:
        from distributed import Client
        with Client(arguments[0]):
            molality = lazy.compute()
    else:
        molality = lazy.compute(scheduler="threads")
    print(f"{molality.shape} points in {lazy.npartitions} blocks; "
          f"{np.count_nonzero(~np.isnan(molality))} with a molality, "
          f"largest {np.nanmax(molality):.4f} mol/kg")


if __name__ == "__main__":
    main(sys.argv[1:])
