"""Speed of the Python package beside the bare model call, side by side in one run.

    cmake --build build -j 2 --target karventolumis_python karventolumis_model_timing
    PYTHONPATH=build/python:build/python/bench python3 python/benchmarks/speed.py

First, calls on plain numbers (co2_molality(T_K=323.15, P_bar=100, m_NaCl=1) and the
other functions) beside the raw ufunc of karventolumis._core they wrap on the same numbers,
interleaved round by round; --scalars-only stops there. Then three timings over the same points, interleaved round by round so that a shared machine's
load falls on all of them alike:
  bare      karventolumis::co2_molality (the model's internal function: no checks, no
            outcome, no floating-point switch) in a C++ loop, from the build tree's hook
  1 thread  karventolumis.co2_molality(T_K, P_bar, m_NaCl) on numpy arrays
  2 threads the same with threads=2
  T_C,P_MPa karventolumis.co2_molality(T_C=, P_MPa=, m_NaCl) on the same points in degrees
            Celsius and MPa, each number converted by the unit rule on its shortest text
Printed: nanoseconds per point by the clock and in CPU time (median, and the range over the
rounds) and the ratios per round (median and range): 1 thread / bare, by the clock and in
CPU time of the calling thread (which a machine shared with other work disturbs less), and
the throughput of 2 threads over 1 by the clock, and T_C,P_MPa / 1 thread (the cost of
the units' exact conversion). The load average is printed beside them: two threads can
only run twice as fast when two cores are free. --digits N rounds the Celsius and MPa
values to N decimals (as typed numbers are); by default they keep all their digits (15
to 17 significant), the slower way of the conversion.
"""

import argparse
import os
import statistics
import time

import numpy as np

import _model_timing
import karventolumis


def points(n, seed=11):
    """n points of function 1 that the checks all pass: 300-520 K, 50-1500 bar, 0-4 mol/kg."""
    rng = np.random.default_rng(seed)
    return (rng.uniform(300.0, 520.0, n), rng.uniform(50.0, 1500.0, n),
            rng.uniform(0.0, 4.0, n))


def spread(values, digits=1):
    return (f"{statistics.median(values):.{digits}f} "
            f"(range {min(values):.{digits}f} to {max(values):.{digits}f})")


# Calls on plain numbers, each beside the raw ufunc of _core it wraps on the same numbers.
BRINE = {"Na": 1.2, "K": 0.02, "Mg": 0.05, "Ca": 0.03, "Cl": 1.34, "SO4": 0.02}
SCALAR_CALLS = [
    ("co2_molality(T_K=, P_bar=, m_NaCl=)",
     lambda: karventolumis.co2_molality(T_K=323.15, P_bar=100, m_NaCl=1),
     lambda: karventolumis._core.molality_nacl(323.15, 100.0, 1.0)),
    ("co2_molality(T_C=, P_MPa=, m_NaCl=)",
     lambda: karventolumis.co2_molality(T_C=50.0, P_MPa=10.0, m_NaCl=1.0),
     lambda: karventolumis._core.molality_nacl(323.15, 100.0, 1.0)),
    ("co2_molality_seawater",
     lambda: karventolumis.co2_molality_seawater(298.15, 50.0, 35.0),
     lambda: karventolumis._core.molality_seawater(298.15, 50.0, 35.0)),
    ("co2_molality_brine",
     lambda: karventolumis.co2_molality_brine(373.15, 200.0, **BRINE),
     lambda: karventolumis._core.molality_brine(373.15, 200.0, *BRINE.values())),
    ("co2_solubility",
     lambda: karventolumis.co2_solubility(323.15, 100.0, 1.0),
     lambda: karventolumis._core.molality_nacl_detail(323.15, 100.0, 1.0)),
    ("co2_saturation_pressure",
     lambda: karventolumis.co2_saturation_pressure(323.15, m_CO2=0.5, m_NaCl=1.0),
     lambda: karventolumis._core.saturation_nacl(323.15, 0.5, 1.0)),
]


def scalar_calls(rounds, calls=2000):
    """Each package call beside its raw ufunc, interleaved round by round: microseconds a
    call by the clock, and the ratio per round."""
    def timed(function):
        start = time.perf_counter()
        for _ in range(calls):
            function()
        return (time.perf_counter() - start) / calls * 1e6

    times = {name: ([], []) for name, _, _ in SCALAR_CALLS}
    for name, package, ufunc in SCALAR_CALLS:  # warm up
        timed(package), timed(ufunc)
    for r in range(rounds):
        for name, package, ufunc in SCALAR_CALLS:
            pair = ((0, package), (1, ufunc)) if r % 2 == 0 else ((1, ufunc), (0, package))
            for side, function in pair:
                times[name][side].append(timed(function))
    print(f"calls on plain numbers, {calls} calls a round, {rounds} interleaved rounds, "
          f"load average {os.getloadavg()[0]:.1f}: microseconds a call by the clock")
    for name, (package, ufunc) in times.items():
        ratios = [p / u for p, u in zip(package, ufunc)]
        print(f"  {name:38} {spread(package, 2)} against the ufunc's {spread(ufunc, 2)}: "
              f"{spread(ratios, 2)} times; target at most 2")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--points", type=int, default=1_000_000)
    parser.add_argument("--rounds", type=int, default=9)
    parser.add_argument("--digits", type=int, default=None)
    parser.add_argument("--scalars-only", action="store_true",
                        help="time only the calls on plain numbers")
    options = parser.parse_args()
    scalar_calls(options.rounds)
    if options.scalars_only:
        return
    T_K, P_bar, m_NaCl = points(options.points)
    n = options.points
    T_C, P_MPa = T_K - 273.15, P_bar / 10.0
    if options.digits is not None:
        T_C, P_MPa = np.round(T_C, options.digits), np.round(P_MPa, options.digits)

    check = karventolumis.co2_solubility(T_K, P_bar, m_NaCl)
    assert check.ok.all(), "every benchmark point must be computed"

    def bare():
        seconds, cpu, _ = _model_timing.time_bare_model(T_K, P_bar, m_NaCl)
        return seconds, cpu

    def python(threads):
        def run():
            cpu = time.thread_time() if threads == 1 else time.process_time()
            start = time.perf_counter()
            karventolumis.co2_molality(T_K, P_bar, m_NaCl, threads=threads)
            seconds = time.perf_counter() - start
            return seconds, (time.thread_time() if threads == 1 else time.process_time()) - cpu
        return run

    def units():
        cpu = time.thread_time()
        start = time.perf_counter()
        karventolumis.co2_molality(T_C=T_C, P_MPa=P_MPa, m_NaCl=m_NaCl)
        return time.perf_counter() - start, time.thread_time() - cpu

    check = karventolumis.co2_solubility(T_C=T_C, P_MPa=P_MPa, m_NaCl=m_NaCl)
    assert check.ok.all(), "every benchmark point must be computed in Celsius and MPa too"

    runs = {"bare": bare, "1 thread": python(1), "2 threads": python(2), "T_C,P_MPa": units}
    clock = {name: [] for name in runs}
    cpu = {name: [] for name in runs}
    for run in runs.values():  # warm up: pages, caches, thread start
        run()
    names = list(runs)
    for r in range(options.rounds):
        order = names[r % len(names):] + names[:r % len(names)]
        for name in order:
            seconds, cpu_seconds = runs[name]()
            clock[name].append(seconds)
            cpu[name].append(cpu_seconds)

    print(f"{n} points, {options.rounds} interleaved rounds, {os.cpu_count()} CPUs, "
          f"load average {os.getloadavg()[0]:.1f}, karventolumis {karventolumis.__version__}")
    for name in runs:
        print(f"  {name:10} {spread([s / n * 1e9 for s in clock[name]])} ns/point by the "
              f"clock, {spread([s / n * 1e9 for s in cpu[name]])} in CPU time"
              + (" (both threads)" if name == "2 threads" else ""))
    per_bare = [p / b for p, b in zip(clock["1 thread"], clock["bare"])]
    per_bare_cpu = [p / b for p, b in zip(cpu["1 thread"], cpu["bare"])]
    speedup = [one / two for one, two in zip(clock["1 thread"], clock["2 threads"])]
    print(f"  1 thread / bare model call: {spread(per_bare, 2)} by the clock, "
          f"{spread(per_bare_cpu, 2)} in CPU time; target at most 1.5")
    print(f"  2 threads' throughput / 1's: {spread(speedup, 2)}; target at least 1.7")
    per_kelvin = [c / k for c, k in zip(clock["T_C,P_MPa"], clock["1 thread"])]
    per_kelvin_cpu = [c / k for c, k in zip(cpu["T_C,P_MPa"], cpu["1 thread"])]
    print(f"  T_C,P_MPa / T_K,P_bar (1 thread): {spread(per_kelvin, 2)} by the clock, "
          f"{spread(per_kelvin_cpu, 2)} in CPU time; target at most 2")


if __name__ == "__main__":
    main()
