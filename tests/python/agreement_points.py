"""The points on which the package is compared with the console and batch programs: the
rows of the library's and the batch program's agreement tables, as typed (T_K, P_bar and
the salt: the NaCl molality, the salinity, or Na K Mg Ca Cl SO4), with what the console
was seen to do with each (its status words, or the start of its math stop)."""

import csv
import io
from decimal import ROUND_HALF_UP, Decimal

ROWS = [
    # name                                   f  T_K        P_bar                 salt                                  status
    ("f1_pure_water_300K_100bar",            1, "300",     "100",                "0",                                  "ok"),
    ("f1_nacl_2m_450K_800bar",               1, "450",     "800",                "2",                                  "ok"),
    ("f1_533_2K_as_typed",                   1, "533.2",   "100",                "0",                                  "ok"),
    ("f1_highest_pressure_and_molality",     1, "300",     "2000.9999",          "4.4999",                             "ok"),
    ("f1_exponents_and_bare_fraction",       1, "3.0e2",   "1E+2",               ".5",                                 "ok"),
    ("f1_molality_just_below_zero",          1, "300",     "100",                "-1e-11",                             "ok"),
    ("f1_near_freezing",                     1, "273.15",  "10",                 "0",                                  "ok"),
    ("f1_293K_runs_the_hydrate_check",       1, "293",     "100",                "0",                                  "ok"),
    ("f1_just_below_hydrate_pressure",       1, "280",     "28.6205654",         "0",                                  "ok"),
    ("f2_seawater_35_permil",                2, "300",     "100",                "35",                                 "ok"),
    ("f2_salinity_zero",                     2, "300",     "100",                "0",                                  "ok"),
    ("f2_salinity_212",                      2, "300",     "100",                "212",                                "ok"),
    ("f2_salinity_at_a_float_midpoint",      2, "300",     "100",                "35.0000019073486328125000001",       "ok"),
    ("f3_brine_350K_300bar",                 3, "350",     "300",                "1 0.2 0.3 0.1 2 0.5",                "ok"),
    ("f3_extreme_chloride_without_cations",  3, "300",     "100",                "0 0 0 0 1.7e308 0",                  "ok"),
    ("f3_extreme_negative_sulfate",          3, "300",     "100",                "0 0 0 0 0 -1e308",                   "ok"),
    ("f1_272_5K",                            1, "272.5",   "100",                "0",                                  "range"),
    ("f1_533_20002K",                        1, "533.20002", "100",              "0",                                  "range"),
    ("f1_2001bar",                           1, "300",     "2001",               "0",                                  "range"),
    ("f1_molality_4_5",                      1, "300",     "100",                "4.5",                                "range"),
    ("f1_molality_minus_1e_10",              1, "300",     "100",                "-1e-10",                             "range"),
    ("f2_salinity_213",                      2, "300",     "100",                "213",                                "range"),
    ("f2_salinity_above_1000",               2, "300",     "100",                "1001",                               "range"),
    ("f3_cations_4_5",                       3, "300",     "100",                "4.5 0 0 0 0 0",                      "range"),
    ("f1_negative_pressure",                 1, "300",     "-5",                 "0",                                  "vapour"),
    ("f1_1bar_at_373_15K",                   1, "373.15",  "1",                  "0",                                  "vapour"),
    ("f2_5bar_at_450K",                      2, "450",     "5",                  "35",                                 "vapour"),
    ("f3_1bar_at_373_15K",                   3, "373.15",  "1",                  "0.5 0 0 0 0.5 0",                    "vapour"),
    ("f1_280K_100bar",                       1, "280",     "100",                "0",                                  "hydrate"),
    ("f1_equal_to_hydrate_pressure",         1, "280",     "28.620565414428711", "0",                                  "hydrate"),
    ("f2_280K_100bar",                       2, "280",     "100",                "35",                                 "hydrate"),
    ("f3_275K_50bar",                        3, "275",     "50",                 "1 0 0 0 1 0",                        "hydrate"),
    ("f2_salinity_1000_divides_by_zero",     2, "300",     "100",                "1000",                               "M6103"),
    ("f1_molality_beyond_single_precision",  1, "300",     "100",                "1e39",                               "M6104"),
    ("f3_cation_sum_overflows",              3, "300",     "100",                "1e308 1e308 0 0 0 0",                "M6104"),
    ("f3_doubled_magnesium_overflows",       3, "300",     "100",                "0 0 1e308 -1e308 0 0",               "M6104"),
    ("f3_extreme_chloride_overflows",        3, "300",     "100",                "0 0.8e308 -0.8e308 4e291 1e308 0",   "M6104"),
    ("f3_sulfate_exp_overflow",              3, "300",     "100",                "0 0 0 0 0 1e5",                      "M6203"),
    ("f3_extreme_sulfate_exp_overflow",      3, "300",     "100",                "0 0 0 0 0 1e308",                    "M6203"),
    ("f3_extreme_chloride_exp_overflow",     3, "300",     "100",                "4 0 0 0 1.7e308 0",                  "M6203"),
]

SALT_COLUMNS = {1: ["m_NaCl"], 2: ["salinity_permil"], 3: ["Na", "K", "Mg", "Ca", "Cl", "SO4"]}
HEADER = ["function", "T_K", "P_bar", "m_NaCl", "salinity_permil",
          "Na", "K", "Mg", "Ca", "Cl", "SO4"]


def salt_values(row):
    """The row's salt as the keyword arguments of its Python function (floats)."""
    _, function, _, _, salt, _ = row
    return dict(zip(SALT_COLUMNS[function], (float(text) for text in salt.split())))


def table_text(rows):
    """The rows as a CSV table with the batch program's columns."""
    out = io.StringIO()
    writer = csv.writer(out, lineterminator="\n")
    writer.writerow(HEADER)
    for _, function, T_K, P_bar, salt, _ in rows:
        cells = dict(zip(SALT_COLUMNS[function], salt.split()))
        writer.writerow([function, T_K, P_bar] + [cells.get(name, "") for name in HEADER[3:]])
    return out.getvalue()


def four_decimals(value):
    """The console's 4-decimal text of a non-negative result: the exact decimal expansion
    rounded half up to 17 significant digits, then half up to 4 decimals."""
    exact = Decimal(value)
    if exact == 0:
        return "0.0000"
    seventeen = exact.quantize(Decimal(1).scaleb(exact.adjusted() - 16), rounding=ROUND_HALF_UP)
    return f"{seventeen.quantize(Decimal('0.0001'), rounding=ROUND_HALF_UP):.4f}"
