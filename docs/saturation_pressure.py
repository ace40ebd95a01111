"""The figure of docs/model.md, "The saturation pressure": m(P) across a region border,
and why the highest crossing of the target is the answer.

    PYTHONPATH=build/python /usr/bin/python3 docs/saturation_pressure.py -o docs/saturation_pressure.png
    PYTHONPATH=build/python /usr/bin/python3 docs/saturation_pressure.py --check

Before anything is drawn, what the page says is checked against the package: at 435 K
pure water's m drops across 1001 bar, a target inside the drop is crossed twice, and
co2_saturation_pressure answers the higher crossing, above which m stays at or above the
target; and at the scale of the last places m is a staircase whose crossings form a band,
of which P_s is the double the search reaches. --check runs these checks alone (a CTest
test)."""

import argparse
import sys

import numpy as np

import karventolumis as kv

T_K = 435.0
BORDER = 1001.0  # bar: regions 4 and 5 of the fugacity equation
P_LOW, P_HIGH = 960.0, 1040.0


def target():
    """A target inside the drop at 1001 bar: two thirds of the way up from its foot."""
    below, above = kv.co2_molality(T_K, BORDER), kv.co2_molality(T_K, np.nextafter(BORDER, 2e3))
    return above + (below - above) * 2 / 3


def check():
    problems = []
    t = target()
    below, above = kv.co2_molality(T_K, BORDER), kv.co2_molality(T_K, np.nextafter(BORDER, 2e3))
    if not below - above > 0.01:
        problems.append(f"no drop of m at {BORDER} bar, {T_K} K: {below} to {above}")
    P_s = kv.co2_saturation_pressure(T_K, t)
    if not BORDER < P_s < P_HIGH:
        problems.append(f"P_s {P_s} is not the crossing above the border")
    P = np.linspace(P_LOW, BORDER, 4001)
    if not np.any(kv.co2_molality(T_K, P) >= t):
        problems.append("no crossing below the border")
    above_P_s = np.linspace(P_s, 2000.0, 20001)[1:]
    if not np.all(kv.co2_molality(T_K, above_P_s) * (1 + 1e-12) >= t):
        problems.append("m falls below the target above P_s")
    if not kv.co2_molality(T_K, np.nextafter(P_s, 0.0)) < t <= kv.co2_molality(T_K, P_s):
        problems.append("P_s is not where m turns from below the target to above it")
    return problems


def draw():
    from matplotlib.figure import Figure

    t = target()
    P_s = kv.co2_saturation_pressure(T_K, t)
    figure = Figure(figsize=(12.0, 4.4), layout="constrained")
    step, staircase = figure.subplots(1, 2)

    P = np.linspace(P_LOW, P_HIGH, 4001)
    m = kv.co2_molality(T_K, P)
    step.plot(P, m, color="C0", label=f"m(P), pure water at {T_K:g} K")
    step.axhline(t, color="C3", linewidth=1.0, label=f"target m = {t:.4f} mol/kg")
    step.axvline(BORDER, color="k", linewidth=0.8, linestyle=":", label="region border, 1001 bar")
    low = P[np.argmax(m >= t)]
    step.fill_between(P, m, t, where=(P > low) & (m < t) & (P < P_s), color="C3", alpha=0.25,
                      label="m below the target: CO$_2$ comes out")
    step.plot([low], [t], "o", color="C3", markerfacecolor="none")
    step.annotate("a lower crossing:\nnot the answer", (low, t), (low - 30, t + 0.012),
                  arrowprops={"arrowstyle": "->"}, fontsize="small")
    step.plot([P_s], [t], "o", color="C3")
    step.annotate(f"$P_s$ = {P_s:.2f} bar:\nthe highest crossing", (P_s, t),
                  (P_s + 4, t - 0.014), arrowprops={"arrowstyle": "->"}, fontsize="small")
    step.set(xlabel="total pressure P (bar)", ylabel="CO$_2$ molality (mol/kg water)",
             title="decompressing from the top: degassing starts at $P_s$")
    step.legend(loc="lower right", fontsize="small")

    # The last places around P_s: m - target against the distance from P_s in doubles.
    offsets = np.arange(-400, 401)
    doubles = (np.float64(P_s).view(np.int64) + offsets).view(np.float64)
    difference = kv.co2_molality(T_K, doubles) - t
    staircase.step(offsets, difference, where="mid", color="C0", linewidth=0.7)
    staircase.axhline(0.0, color="C3", linewidth=1.0)
    staircase.plot([0], [difference[400]], "o", color="C3")
    staircase.set(xlabel="doubles from $P_s$", ylabel="m(P) - target (mol/kg)",
                  title="at the last places, a staircase: $P_s$ is where the search lands,\n"
                        "m($P_s$) ≥ target > m(the double below)")
    for ax in (step, staircase):
        ax.grid(True, color="0.92")
    return figure


def main(arguments=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("-o", "--output", help="the figure's file (PNG)")
    parser.add_argument("--check", action="store_true", help="check what the page says only")
    options = parser.parse_args(arguments)
    problems = check()
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        return 1
    print(f"at {T_K:g} K the target {target():.6f} is crossed below and above 1001 bar; "
          f"P_s = {kv.co2_saturation_pressure(T_K, target())!r} bar, the higher")
    if options.output and not options.check:
        draw().savefig(options.output, dpi=80, metadata={"Software": None})
    return 0


if __name__ == "__main__":
    sys.exit(main())
