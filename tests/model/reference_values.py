#!/usr/bin/python3
"""Reference values of the model tests, computed independently of the C++ code.

Each formula is evaluated in 50-digit decimal arithmetic (Python's decimal module) from the
exact binary values of its constants: a single-precision constant is the float nearest its
decimal, a double-precision one the double nearest it, and every input is the double the
test passes. The constants are typed here a second time from the model's own decimals, so
that a slip in either copy shows. Seawater compositions follow the model's recipe in IEEE
double arithmetic, with its two single-precision roundings, because the test pins those bits.

For each test table the script prints the reference, the value written in the test, their
relative difference and the test's tolerance, and exits with status 1 if any row is out of
its tolerance. Run from the repository root (ctest runs it as model_reference_values):

    /usr/bin/python3 tests/model/reference_values.py
"""

import struct
import sys
from decimal import Decimal, getcontext

getcontext().prec = 50


def single(text):
    """The single-precision value of a decimal, exactly."""
    return struct.unpack("f", struct.pack("f", float(text)))[0]


def f32(x):
    """An IEEE double rounded to single precision (round to nearest)."""
    return struct.unpack("f", struct.pack("f", x))[0]


def D(x):
    """The exact value of a binary float."""
    return Decimal(x)


def nearest_single(d):
    """The float nearest a decimal value, chosen by comparing exact values."""
    candidate = f32(float(d))
    below = struct.unpack("f", struct.pack("I", struct.unpack("I", struct.pack("f", candidate))[0] - 1))[0]
    above = struct.unpack("f", struct.pack("I", struct.unpack("I", struct.pack("f", candidate))[0] + 1))[0]
    return min((below, candidate, above), key=lambda f: abs(D(f) - d))


# ---------------------------------------------------------------------------------------
# The model's constants

Tc = D(single("647.29"))
Pc = D(single("220.85"))
vapor_exponent = D(single("1.9"))
a = [D(single(x)) for x in ("-38.640842", "5.894842", "59.876514", "26.654627", "10.637097")]

hydrate_branches = [
    # k0, k1, k2 single precision; k3 exact
    ("103.61203", "-0.85151535", "0.0017623265", "0"),
    ("1815391.4", "-6330.661", "7.359159", "-173535120"),
    ("471251.6", "-1622.9004", "1.8632327", "-45617400"),
]
hydrate = [(D(single(k0)), D(single(k1)), D(single(k2)), Decimal(k3)) for k0, k1, k2, k3 in hydrate_branches]

b1 = D(single("9.86986"))
b2 = D(single("-1809.8851"))
b3 = D(4.1056444e-06)  # double precision

# e1..e15 by region 1..6
fugacity_rows = [
    ("1", "-0.7173488", "-0.06512902", "5.0383897", "-16.063152", "-0.1569349"),
    ("0.0047586835", "0.0001598538", "-0.00021429977", "-0.0044257743", "-0.002705799", "0.00044621408"),
    ("-3.3569963e-06", "-4.9286473e-07", "-1.144493e-06", "0", "0", "-9.108059e-07"),
    ("0", "0", "0", "1.9572732", "0.14119239", "0"),
    ("-1.3179396", "0", "0", "0", "0", "0"),
    ("-3.8389103e-06", "-2.7855285e-07", "-1.1558081e-07", "2.4223436e-06", "8.1132964e-07", "1.0647399e-07"),
    ("0", "1.1877015e-09", "1.195237e-09", "0", "0", "2.4273358e-10"),
    ("0.0022815105", "0", "0", "-0.00093796133", "-0.00011453082", "0"),
    ("0", "0", "0", "-1.502603", "2.3895671", "0.35874254"),
    ("0", "0", "0", "0.003027224", "0.00050527457", "6.331971e-05"),
    ("0", "0", "0", "-31.377342", "-17.76346", "-249.8966"),
    ("0", "-96.53951", "-221.34306", "-12.847063", "985.9223", "0"),
    ("0", "0.44774938", "0", "0", "0", "0"),
    ("0", "101.81078", "71.8204", "0", "0", "888.768"),
    ("0", "5.378388e-06", "6.6089247e-06", "-1.5056648e-05", "-5.4965255e-07", "-6.6348e-07"),
]
fugacity_table = [[D(single(x)) for x in row] for row in fugacity_rows]

mu_warm = [D(single(x)) for x in (
    "28.94477", "-0.035458177", "-4770.671", "1.0278277e-05", "33.81261",
    "0.0090403715", "-0.0011493403", "-0.30740574", "-0.090730146", "0.0009327134")]
mu_cold = [D(single(x)) for x in (
    "134.72067", "-0.3672729", "-14132.405", "0.00047809063", "-5622.808",
    "0.07918156", "-0.012283602", "-2.9597664", "0.65155995", "0.00074901467")]
lambda_zeta_set = [D(single(x)) for x in (
    "-0.41137058", "0.000607632", "97.53477", "-0.023762247", "0.017065624",
    "1.4133583e-05", "0.00033638973", "-1.9829899e-05", "0.0021222082", "-0.005248733")]
sulfate = D(single("0.07"))

salinity_per_chlorinity = single("1.80655")
seawater_ratios = [single(x) for x in ("0.0241655", "0.0005268", "0.0027484", "0.0005302", "0.0281765", "0.0014575")]

# ---------------------------------------------------------------------------------------
# The formulas, in decimal


def water_vapor_pressure(T):
    t = (T - Tc) / Tc
    Q = 1 + a[0] * (-t) ** vapor_exponent + a[1] * t + a[2] * t ** 2 + a[3] * t ** 3 + a[4] * t ** 4
    return T * Pc / Tc * Q


def hydrate_pressure(T):
    """The single-precision pressure, as a float."""
    branch = 0 if T <= D(single("283.2")) else (1 if T <= 288 else 2)
    k0, k1, k2, k3 = hydrate[branch]
    ln_ph = k0 + k1 * T + k2 * T * T + (k3 / T if branch != 0 else 0)
    return nearest_single(ln_ph.exp())


def boundary_pressure(T):
    if T <= 305:
        return (b1 + b2 / T + b3 * T * T).exp()
    if T <= 405:
        return 75 + (T - 305) * 25 / 20
    return Decimal(200)


def fugacity_region(T, P):
    if P <= boundary_pressure(T):
        return 1
    if T <= D(single("340.1")):
        return 2 if P <= 1001 else 3
    if T <= D(single("435.1")):
        return 4 if P <= 1001 else 5
    return 6


def fugacity_coefficient(T, P):
    e = [row[fugacity_region(T, P) - 1] for row in fugacity_table]
    ln_P = P.ln()
    return (e[0] + (e[1] + e[2] * T + e[3] / T + e[4] / (T - 150)) * P
            + (e[5] + e[6] * T + e[7] / T) * P * P + (e[8] + e[9] * T + e[10] / T) * ln_P
            + (e[11] + e[12] * T) / P + e[13] / T + e[14] * T * T)


def mu_over_rt(T, P, c):
    d = 630 - T
    return (c[0] + c[1] * T + c[2] / T + c[3] * T * T + c[4] / d + c[5] * P + c[6] * P * T.ln()
            + c[7] * P / T + c[8] * P / d + c[9] * P * P / (d * d))


def lambda_zeta(T, P):
    d = lambda_zeta_set
    lam = d[0] + d[1] * T + d[2] / T + d[3] * P / T + d[4] * P / (630 - T) + d[5] * T * P.ln()
    zeta = d[6] + d[7] * T + d[8] * P / T + d[9] * P / (630 - T)
    return lam, zeta


def co2_molality(T, P, nacl=None, ions=None, mu_set=None):
    """nacl: an NaCl molality; ions: Na, K, Mg, Ca, Cl, SO4 as decimals."""
    if mu_set is None:
        mu_set = mu_warm if T > 290 else mu_cold
    y = (P - water_vapor_pressure(T)) / P
    lam, zeta = lambda_zeta(T, P)
    if ions is None:
        m = nacl
        G = 2 * lam * m + zeta * m * m
    else:
        na, k, mg, ca, cl, so4 = ions
        G = 2 * lam * (na + k + 2 * mg + 2 * ca) - sulfate * so4 + zeta * cl * (na + k + mg + ca)
    L = (y * P).ln() - mu_over_rt(T, P, mu_set) - G + fugacity_coefficient(T, P).ln()
    return L.exp()


def seawater_composition(S):
    """The model's recipe in IEEE doubles: six molalities as floats."""
    chl = f32(S / salinity_per_chlorinity)
    w = f32((1000.0 - S) / 1000.0)
    return [chl * r / w for r in seawater_ratios]


# ---------------------------------------------------------------------------------------
# The tables of the tests: inputs, the value written in the test, its tolerance

failures = 0


def report(title, rows):
    """rows: (label, reference, written, relative tolerance)."""
    global failures
    print(f"\n{title}")
    for label, reference, written, tolerance in rows:
        reference = Decimal(reference)
        difference = abs(D(written) - reference) / abs(reference) if reference != 0 else abs(D(written))
        ok = difference <= Decimal(tolerance)
        failures += not ok
        print(f"  {label:34} {float(reference)!r:>24} written {written!r:>24}"
              f"  rel {float(difference):8.1e} <= {tolerance:.0e} {'ok' if ok else 'OUT OF TOLERANCE'}")


report("boundary_pressures_test: WaterVaporPressure.MatchesTheFormulaEvaluatedInDecimal", [
    (f"{T} K", water_vapor_pressure(D(T)), written, tol) for T, written, tol in [
        (273.16, 0.006177984377556497, 1e-10),
        (298.15, 0.0318208167545494, 5e-12),
        (323.15, 0.12285520576213337, 5e-13),
        (373.15, 1.0195673306293773, 5e-13),
        (473.15, 15.403596915617333, 2e-14),
        (533.15, 46.801496050671396, 2e-14),
    ]])

report("boundary_pressures_test: HydratePressure.TakesItsBranchByAtMostTests (single precision, exact)", [
    (label, D(hydrate_pressure(D(T))), written, 0) for label, T, written in [
        ("272.6", 272.6, float.fromhex("0x1.725e68p+3")),
        ("275", 275.0, float.fromhex("0x1.e6604ap+3")),
        ("typed 283.2", 283.2, float.fromhex("0x1.678cccp+5")),
        ("283.2 in single precision", float.fromhex("0x1.1b3334p+8"), float.fromhex("0x1.678cf6p+5")),
        ("next double above it", float.fromhex("0x1.1b33340000001p+8"), float.fromhex("0x1.94b2f0p+5")),
        ("285", 285.0, float.fromhex("0x1.e158d4p+7")),
        ("288", 288.0, float.fromhex("0x1.5e6884p+9")),
        ("next double above 288", float.fromhex("0x1.2000000000001p+8"), float.fromhex("0x1.4ee496p+9")),
        ("290", 290.0, float.fromhex("0x1.0b18b4p+10")),
        ("293", 293.0, float.fromhex("0x1.09838p+11")),
    ]])

report("co2_fugacity_test: FugacityBoundaryPressure.FollowsItsThreePieces", [
    (f"{T} K", boundary_pressure(D(T)), written, 2e-15) for T, written in [
        (280.0, 41.59029078985863), (300.0, 67.11565008184684), (305.0, 75.01871780767645),
    ]])

report("co2_fugacity_test: Co2FugacityCoefficient.MatchesTheFormulaEvaluatedInDecimal", [
    (f"{T} K, {P} bar, region {fugacity_region(D(T), D(P))}", fugacity_coefficient(D(T), D(P)),
     written, 5e-15) for T, P, written in [
        (298.15, 1.0, 0.9948656269922895), (300.0, 50.0, 0.7576813287687401),
        (500.0, 100.0, 0.938705457958609), (323.15, 100.0, 0.641969620632224),
        (330.0, 1500.0, 0.4640913665629174), (373.15, 500.0, 0.46253442659144683),
        (400.0, 1500.0, 0.7869482544916944), (473.15, 1500.0, 1.0739649639444326),
    ]])

report("chemical_potential_test: MuOverRt.MatchesTheFormulaEvaluatedInDecimal", [
    (f"{T} K, {P} bar, {name}", mu_over_rt(D(T), D(P), c), written, tol)
    for T, P, name, c, written, tol in [
        (298.15, 1.0, "warm", mu_warm, 3.3887565580663384, 2e-15),
        (350.0, 200.0, "warm", mu_warm, 4.505299492448166, 2e-15),
        (473.15, 1500.0, "warm", mu_warm, 5.786267175715108, 2e-15),
        (290.0, 100.0, "warm", mu_warm, 3.294930283373418, 2e-15),
        (290.0, 100.0, "cold", mu_cold, 3.2734378647505196, 1e-14),
        (283.15, 20.0, "cold", mu_cold, 2.960394962636088, 1e-14),
        (275.0, 50.0, "cold", mu_cold, 2.7097781933409504, 1e-14),
    ]])

lambda_zeta_rows = [
    (298.15, 1.0, 0.09689983937826908, -0.0055845931779751196),
    (283.15, 20.0, 0.11643797032099361, -0.005431197565607065),
    (350.0, 200.0, 0.10479216010456416, -0.009140479233922503),
    (473.15, 1500.0, 0.21904665756066224, -0.0525132994336809),
]
report("chemical_potential_test: LambdaZeta.MatchesTheFormulaEvaluatedInDecimal", [
    (f"{T} K, {P} bar, {which}", lambda_zeta(D(T), D(P))[i], written, 2e-15)
    for T, P, lam, zeta in lambda_zeta_rows
    for i, which, written in ((0, "lambda", lam), (1, "zeta", zeta))])

seawater_rows = [
    (10.0, ["0x1.14b851ff9021ap-3", "0x1.8212ee967b7c0p-9", "0x1.f78d6b2c6d2f5p-7",
            "0x1.8490d2dad648fp-9", "0x1.42a66cf8b8755p-3", "0x1.0b09c4bba951bp-7"]),
    (35.0, ["0x1.f0ce3dab9bed6p-2", "0x1.5a91000615da6p-7", "0x1.c405eafaaf61ep-5",
            "0x1.5ccd9d856b298p-7", "0x1.21a2002ae55b0p-1", "0x1.df6c67c641beep-6"]),
    (70.0, ["0x1.01c05515853a6p+0", "0x1.679bf59189a60p-6", "0x1.d508e39c67b69p-4",
            "0x1.69ee1fdea0bccp-6", "0x1.2c887058ea935p+0", "0x1.f1775cc79bae3p-5"]),
]
report("seawater_composition_test: SeawaterComposition.MatchesTheSinglePrecisionRecipeExactly", [
    (f"{S} permil, {ion}", D(computed), float.fromhex(written), 0)
    for S, expected in seawater_rows
    for ion, computed, written in zip(("Na", "K", "Mg", "Ca", "Cl", "SO4"), seawater_composition(S), expected)])

brine = [D(x) for x in (0.5, 0.05, 0.1, 0.02, 0.8, 0.05)]
sea_35 = [D(x) for x in seawater_composition(35.0)]
report("co2_molality_test: Co2Molality.MatchesTheChainEvaluatedInDecimal", [
    (label, co2_molality(D(T), D(P), nacl=D(m) if ions is None else None, ions=ions), written, 1e-13)
    for label, T, P, m, ions, written in [
        ("pure water, 298.15 K, 1 bar", 298.15, 1.0, 0.0, None, 0.03250887144243213),
        ("1 molal NaCl, 323.15 K, 100 bar", 323.15, 100.0, 1.0, None, 0.935626554493199),
        ("2 molal NaCl, 283.15 K, 20 bar", 283.15, 20.0, 2.0, None, 0.5843435750661791),
        ("pure water, 473.15 K, 1500 bar", 473.15, 1500.0, 0.0, None, 4.893894607160369),
        ("seawater 35, 298.15 K, 50 bar", 298.15, 50.0, None, sea_35, 1.0446258050561203),
        ("brine, 350 K, 200 bar", 350.0, 200.0, None, brine, 0.9991764069144957),
        ("pure water, 323.15 K, 100 bar", 323.15, 100.0, 0.0, None, 1.1484805079654277),
        ("4.5 molal NaCl, 273.15 K, 10 bar", 273.15, 10.0, 4.5, None, 0.2634275394415214),
        ("4.5 molal NaCl, 533 K, 2000 bar", 533.0, 2000.0, 4.5, None, 3.207666105680733),
    ]])

report("co2_molality_test: Co2Molality.TakesTheColdMuSetUpToAndIncluding290K", [
    ("290 K, cold set", co2_molality(D(290.0), D(100.0), nacl=Decimal(0)), 1.5960679453674347, 1e-13),
    ("next double above 290 K, warm set",
     co2_molality(D(float.fromhex("0x1.2200000000001p+8")), D(100.0), nacl=Decimal(0)),
     1.5621305892309103, 1e-13),
])

print(f"\n{failures} rows out of tolerance")
sys.exit(1 if failures else 0)
