"""The saturation pressure from Python against what a user writes today: scipy's brentq
over kv.co2_molality, bracketed by the valid range (the vapour pressure and the top of the
range, read from the package's own refusals). The same questions as bench/saturation_bench
(T uniform in the range, m_NaCl one of 0, 1 and 4, P log-uniform in the valid range, the
target m(P)), timed side by side in interleaved rounds.

    PYTHONPATH=build/python /usr/bin/python3 bench/saturation_vs_brentq.py [--rounds 10]
"""

import argparse
import time

import numpy as np
from scipy.optimize import brentq

import karventolumis as kv


def valid_range(T, m_NaCl):
    """The lowest and highest pressure the checks admit, from the limits they quote."""
    low = kv.co2_solubility(T, 0.0, m_NaCl).limit  # the vapour pressure
    top = np.nextafter(2001.0, 0.0)
    hydrate = kv.co2_solubility(T, top, m_NaCl)
    high = np.where(hydrate.status == "hydrate", np.nextafter(hydrate.limit, 0.0), top)
    return np.nextafter(low, np.inf), high


def questions(n, rng):
    T = rng.uniform(272.5, 533.2, n)
    m_NaCl = rng.choice([0.0, 1.0, 4.0], n)
    low, high = valid_range(T, m_NaCl)
    P = np.exp(rng.uniform(np.log(low), np.log(high)))
    return T, m_NaCl, kv.co2_molality(T, P, m_NaCl), low, high


def by_brentq(T, m_NaCl, target, low, high):
    out = np.full(T.size, np.nan)
    calls = 0
    for i in range(T.size):
        f = lambda P: kv.co2_molality(T[i], P, m_NaCl[i]) - target[i]
        try:
            out[i], result = brentq(f, low[i], high[i], full_output=True)
            calls += result.function_calls
        except ValueError:  # no change of sign: a maximum below the top
            pass
    return out, calls


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=10)
    parser.add_argument("--per-round", type=int, default=300)
    args = parser.parse_args()
    rng = np.random.default_rng(33)
    library_s, brentq_s, calls, answered, n = [], [], 0, 0, 0
    rel = []
    for _ in range(args.rounds):
        T, m, target, low, high = questions(args.per_round, rng)
        t0 = time.perf_counter()
        P_s = kv.co2_saturation_pressure(T, target, m)
        t1 = time.perf_counter()
        P_b, c = by_brentq(T, m, target, low, high)
        t2 = time.perf_counter()
        library_s.append((t1 - t0) / T.size)
        brentq_s.append((t2 - t1) / T.size)
        calls += c
        answered += np.count_nonzero(~np.isnan(P_b))
        n += T.size
        both = ~np.isnan(P_b) & ~np.isnan(P_s)
        rel.append(np.abs(P_b[both] - P_s[both]) / P_s[both])
    rel = np.concatenate(rel)
    ratio = np.array(brentq_s) / np.array(library_s)
    q = lambda a: f"{np.median(a):.3g} [{np.quantile(a, 0.25):.3g}-{np.quantile(a, 0.75):.3g}]"
    print(f"{n} questions in {args.rounds} interleaved rounds; median [quartiles] over rounds")
    print(f"kv.co2_saturation_pressure (one array call): {q(np.array(library_s) * 1e6)} us "
          "per question")
    print(f"brentq over kv.co2_molality:                 {q(np.array(brentq_s) * 1e6)} us "
          f"per question, {calls / max(answered, 1):.1f} calls of co2_molality each, "
          f"{n - answered} without a change of sign")
    print(f"brentq / library per round: {q(ratio)}")
    print(f"brentq against P_s, relative: median {np.median(rel):.2g}, max {rel.max():.2g}")


if __name__ == "__main__":
    main()
