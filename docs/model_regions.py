"""The figure of docs/model.md, "Regions of the equations": where the model's equations
change their coefficients, and the steps this leaves in its curves.

    PYTHONPATH=build/python /usr/bin/python3 docs/model_regions.py -o docs/model_regions.png
    PYTHONPATH=build/python /usr/bin/python3 docs/model_regions.py --check

The borders drawn are those docs/model.md lists. Each one is checked against the package
before anything is drawn: the molality must jump across it (between two points 1e-9 apart,
relative), and must not jump at a point away from every border. So the figure and the page
cannot drift from the model: --check runs these checks alone (a CTest test)."""

import argparse
import sys

import numpy as np

import karventolumis as kv

MU_BORDER_K = 290.0  # the cold coefficient set at and below, the warm set above
# Single-precision temperature thresholds of the fugacity regions above P1.
T_REGION_2 = float(np.float32(340.1))
T_REGION_4 = float(np.float32(435.1))
P_HIGH = 1001.0  # bar: regions 2 and 4 below, 3 and 5 above
B1, B2, B3 = float(np.float32(9.86986)), float(np.float32(-1809.8851)), 4.1056444e-06


def p1(T):
    """The upper pressure of fugacity region 1 (bar): the CO2 saturation curve up to 305 K,
    then a straight line to 200 bar at 405 K, then 200 bar."""
    T = np.asarray(T, dtype=float)
    saturation = np.exp(B1 + B2 / T + B3 * T * T)
    line = 75.0 + (T - 305.0) * 25.0 / 20.0
    return np.where(T <= 305.0, saturation, np.where(T <= 405.0, line, 200.0))


def relative_jump(T_K, P_bar, across):
    """The relative change of the molality (pure water) between two points 1e-9 apart
    around (T_K, P_bar), across 'T' or 'P'."""
    h = 1e-9
    if across == "T":
        lo, hi = kv.co2_molality(T_K * (1 - h), P_bar), kv.co2_molality(T_K * (1 + h), P_bar)
    else:
        lo, hi = kv.co2_molality(T_K, P_bar * (1 - h)), kv.co2_molality(T_K, P_bar * (1 + h))
    return (hi - lo) / lo


# (what, T_K, P_bar, across): a point on each kind of border, and points on none.
BORDERS = [
    ("mu/RT sets at 290 K", MU_BORDER_K, 10.0, "T"),
    ("mu/RT sets at 290 K, 200 bar", MU_BORDER_K, 200.0, "T"),
    ("P1 on the saturation curve", 300.0, float(p1(300.0)), "P"),
    ("P1 on the line, 323.15 K", 323.15, float(p1(323.15)), "P"),
    ("P1 at 200 bar", 450.0, 200.0, "P"),
    ("P1 crossed at 405 K", 405.0, 200.0, "T"),
    ("regions 2 to 4", T_REGION_2, 500.0, "T"),
    ("regions 4 to 6", T_REGION_4, 500.0, "T"),
    ("regions 2 to 3", 320.0, P_HIGH, "P"),
    ("regions 4 to 5", 400.0, P_HIGH, "P"),
]
SMOOTH = [
    ("region 1", 350.0, 100.0, "T"), ("region 1", 350.0, 100.0, "P"),
    ("region 2", 320.0, 500.0, "T"), ("region 6", 480.0, P_HIGH, "P"),
    ("one set above 290 K", 291.0, 50.0, "T"),
]


def check():
    problems = []
    for what, T, P, across in BORDERS:
        jump = relative_jump(T, P, across)
        if not abs(jump) > 1e-4:
            problems.append(f"no step at {what} ({T} K, {P} bar, across {across}): {jump:.2e}")
    for what, T, P, across in SMOOTH:
        jump = relative_jump(T, P, across)
        if not abs(jump) < 1e-7:
            problems.append(f"a step inside {what} ({T} K, {P} bar, across {across}): {jump:.2e}")
    return problems


def draw():
    from matplotlib.figure import Figure

    figure = Figure(figsize=(13.5, 4.4), layout="constrained")
    plane, isotherm, isobar = figure.subplots(1, 3)

    # The T-P plane: the fugacity regions and the border of the mu/RT sets.
    T = np.linspace(273.0, 533.0, 1041)
    P1 = p1(T)
    plane.plot(T, P1, color="k", label="$P_1(T)$: top of region 1")
    for T_border in (T_REGION_2, T_REGION_4):
        plane.vlines(T_border, p1(T_border), 2000, color="k")
    plane.hlines(P_HIGH, 273.0, T_REGION_4, color="k")
    plane.axvline(MU_BORDER_K, color="C3", linestyle="--", label="290 K: the $\\mu/RT$ sets")
    for text, x, y in (("1", 420, 90), ("2", 318, 400), ("3", 318, 1500), ("4", 390, 500),
                       ("5", 390, 1500), ("6", 485, 900)):
        plane.text(x, y, text, fontsize="x-large", ha="center", va="center", color="0.3")
    plane.axhline(200, color="C0", linewidth=0.8, linestyle=":", label="the 20 MPa isobar (right)")
    plane.plot([323.15], [float(p1(323.15))], "o", color="C1", markerfacecolor="none",
               label="the step of the isotherm (middle)")
    plane.set(xlim=(273, 533), ylim=(10, 2000), yscale="log", xlabel="T (K)",
              ylabel="total pressure P (bar)",
              title="regions 1-6 of the fugacity equation")
    plane.legend(loc="lower right", fontsize="small")

    # The 323.15 K isotherm across P1 (97.69 bar): the step, magnified.
    P = np.linspace(80.0, 115.0, 701)
    m = kv.co2_molality(323.15, P)
    isotherm.plot(P, m, color="C1")
    isotherm.axvline(float(p1(323.15)), color="k", linewidth=0.8, linestyle=":")
    isotherm.set(xlabel="total pressure P (bar)", ylabel="CO$_2$ molality (mol/kg water)",
                 title="pure water at 323.15 K: the step at $P_1$ = 97.69 bar")

    # The 20 MPa isobar: steps at 290 K, 340.1 K and 405 K (about 17, 67 and 132 °C).
    T_C = np.linspace(10.0, 250.0, 2401)
    m = kv.co2_molality(T_C=T_C, P_MPa=20.0)
    isobar.plot(T_C, m, color="C0")
    for T_border in (MU_BORDER_K, T_REGION_2, 405.0):
        isobar.axvline(T_border - 273.15, color="k", linewidth=0.8, linestyle=":")
    isobar.set(xlabel="T (°C)", ylabel="CO$_2$ molality (mol/kg water)",
               title="pure water at 20 MPa: steps at 17, 67, 132 °C")
    for ax in (plane, isotherm, isobar):
        ax.grid(True, color="0.92")
    return figure


def main(arguments=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("-o", "--output", help="the figure's file (PNG)")
    parser.add_argument("--check", action="store_true", help="check the borders only")
    options = parser.parse_args(arguments)
    problems = check()
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        return 1
    print(f"{len(BORDERS)} borders step, {len(SMOOTH)} points away from them do not")
    if options.output and not options.check:
        draw().savefig(options.output, dpi=80, metadata={"Software": None})
    return 0


if __name__ == "__main__":
    sys.exit(main())
