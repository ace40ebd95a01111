"""The model against measured solubilities: the model's molality at every row of a table of
published measurements, the deviation in percent, and per data set the number of points
and the median and largest absolute deviation, with figures of model curves through the
measured points.

The table (validation/co2_solubility_measured.csv, shipped in the package as
data/co2_solubility_measured.csv: measured_table()) has the columns source, T_K, P_bar,
m_NaCl, salinity_permil, mCO2_mol_per_kg, notes. Its numbers are read from their decimal
text as the batch program reads them. A row with a salinity is computed as seawater
(function 2), any other row as an NaCl solution or pure water (function 1). The data set of
a row is the key in square brackets in its source ('[WG39]'). Rows of [W74] come from a
formula, not a measurement: they are kept apart and counted in no total of measurements.
"""

import re

import numpy as np

FORMULA_SETS = ("W74",)

ROW_COLUMNS = ("data_set", "T_K", "P_bar", "m_NaCl", "salinity_permil", "measured",
               "model", "status", "deviation_percent")
SUMMARY_COLUMNS = ("data_set", "kind", "points", "refused", "T_K", "P_bar", "salt",
                   "median_deviation_percent", "median_abs_deviation_percent",
                   "max_abs_deviation_percent", "largest_at")

# Groups of the measurements across data sets, by the conditions that matter most for the
# model: (name, test on the rows' T_K, m_NaCl).
CONDITION_GROUPS = (
    ("pure water, below 400 K", lambda T, m: (m == 0) & (T < 400)),
    ("pure water, 400 K and above", lambda T, m: (m == 0) & (T >= 400)),
    ("NaCl 0.2 to 1 mol/kg", lambda T, m: (m > 0) & (m <= 1)),
    ("NaCl 2 to 4 mol/kg", lambda T, m: (m >= 2)),
)


def measured_table():
    """The measured table that ships inside the package (a pathlib-like resource)."""
    from importlib.resources import files

    return files(__package__) / "data" / "co2_solubility_measured.csv"


def read_measured(path):
    """The measured table as text columns (a pandas DataFrame)."""
    import pandas as pd

    return pd.read_csv(path, dtype=str, keep_default_na=False)


def _data_set(source):
    found = re.search(r"\[([^\]]+)\]", source)
    if not found:
        raise ValueError(f"source {source!r} names no data set in square brackets")
    return found.group(1)


def compare(measured):
    """The model at every row: a DataFrame with ROW_COLUMNS as numbers (data_set, status:
    text; deviation_percent = 100 (model - measured) / measured, NaN where refused)."""
    import pandas as pd

    from .frames import evaluate

    seawater = measured["salinity_permil"].str.strip() != ""
    table = pd.DataFrame({
        "function": np.where(seawater, "2", "1"),
        "T_K": measured["T_K"],
        "P_bar": measured["P_bar"],
        "m_NaCl": measured["m_NaCl"].where(~seawater, None),
        "salinity_permil": measured["salinity_permil"].where(seawater, None),
    })
    result = evaluate(table)
    rows = pd.DataFrame({
        "data_set": [_data_set(s) for s in measured["source"]],
        "T_K": measured["T_K"].astype(float),
        "P_bar": measured["P_bar"].astype(float),
        "m_NaCl": pd.to_numeric(measured["m_NaCl"].replace("", None)),
        "salinity_permil": pd.to_numeric(measured["salinity_permil"].replace("", None)),
        "measured": measured["mCO2_mol_per_kg"].astype(float),
        "model": result["m_CO2"].to_numpy(),
        "status": result["status"].to_numpy(),
    })
    rows["deviation_percent"] = 100.0 * (rows["model"] - rows["measured"]) / rows["measured"]
    return rows


def _span(values, unit=""):
    low, high = _text(np.min(values)), _text(np.max(values))
    return f"{low}{unit}" if low == high else f"{low}-{high}{unit}"


def _text(value):
    return np.format_float_positional(float(value), trim="-")


def _salt(rows):
    parts = []
    # A row with a salinity is seawater, whatever its m_NaCl column says.
    nacl = rows.loc[rows["salinity_permil"].isna(), "m_NaCl"].dropna()
    if len(nacl):
        parts.append("m_NaCl " + _span(nacl))
    salinity = rows["salinity_permil"].dropna()
    if len(salinity):
        parts.append("S " + _span(salinity))
    return "; ".join(parts)


def _conditions(row):
    salt = (f"S {_text(row.salinity_permil)}" if not np.isnan(row.salinity_permil)
            else f"m_NaCl {_text(row.m_NaCl)}")
    return f"{_text(row.T_K)} K, {_text(row.P_bar)} bar, {salt}"


def _summary_row(name, kind, rows):
    ok = rows[rows["status"] == "ok"]
    deviation = ok["deviation_percent"].to_numpy()
    largest = ok.iloc[int(np.argmax(np.abs(deviation)))] if len(ok) else None
    return {
        "data_set": name,
        "kind": kind,
        "points": str(len(rows)),
        "refused": str(len(rows) - len(ok)),
        "T_K": _span(rows["T_K"]),
        "P_bar": _span(rows["P_bar"]),
        "salt": _salt(rows),
        "median_deviation_percent": f"{np.median(deviation):+.1f}" if len(ok) else "",
        "median_abs_deviation_percent": f"{np.median(np.abs(deviation)):.1f}" if len(ok) else "",
        "max_abs_deviation_percent": f"{np.max(np.abs(deviation)):.1f}" if len(ok) else "",
        "largest_at": (f"{largest.deviation_percent:+.1f} % at {_conditions(largest)}"
                       if largest is not None else ""),
    }


def summarise(rows):
    """Per data set (in the table's order), then all measurements, then the measurements
    grouped by conditions: a DataFrame of text in SUMMARY_COLUMNS."""
    import pandas as pd

    summary = []
    names = list(dict.fromkeys(rows["data_set"]))
    for name in names:
        data = rows[rows["data_set"] == name]
        if name not in FORMULA_SETS:
            summary.append(_summary_row(name, "measured", data))
            continue
        # A formula's rows apart per salinity: pure water and seawater are different tests.
        for salinity in dict.fromkeys(data["salinity_permil"].fillna(0)):
            part = data[data["salinity_permil"].fillna(0) == salinity]
            summary.append(_summary_row(f"{name} S = {_text(salinity)}", "formula", part))
    measured = rows[~rows["data_set"].isin(FORMULA_SETS)]
    summary.append(_summary_row("all measurements", "measured", measured))
    T = measured["T_K"].to_numpy()
    m = measured["m_NaCl"].fillna(0).to_numpy()
    for name, test in CONDITION_GROUPS:
        group = measured[test(T, m)]
        if len(group):
            summary.append(_summary_row(name, "measured, by conditions", group))
    return pd.DataFrame(summary, columns=list(SUMMARY_COLUMNS))


def row_table(rows):
    """The rows as text, rounded for a committed table: model to 6 significant digits,
    deviation to 0.01 %."""
    import pandas as pd

    ok = rows["status"] == "ok"
    return pd.DataFrame({
        "data_set": rows["data_set"],
        "T_K": [_text(v) for v in rows["T_K"]],
        "P_bar": [_text(v) for v in rows["P_bar"]],
        "m_NaCl": ["" if np.isnan(v) else _text(v) for v in rows["m_NaCl"]],
        "salinity_permil": ["" if np.isnan(v) else _text(v) for v in rows["salinity_permil"]],
        "measured": [_text(v) for v in rows["measured"]],
        "model": [f"{v:.6g}" if k else "" for v, k in zip(rows["model"], ok)],
        "status": rows["status"],
        "deviation_percent": [f"{v:+.2f}" if k else ""
                              for v, k in zip(rows["deviation_percent"], ok)],
    }, columns=list(ROW_COLUMNS))


def markdown(summary):
    """The summary as the README's table."""
    lines = ["| data set | points | T (K) | P (bar) | salt | median deviation (%) "
             "| median abs. (%) | max abs. (%) | largest deviation |",
             "|---|---|---|---|---|---|---|---|---|"]
    for row in summary.itertuples(index=False):
        name = row.data_set if row.kind != "formula" else f"{row.data_set} (formula, not measured)"
        if row.kind == "measured, by conditions":
            name = f"*{name}*"
        points = row.points if row.refused == "0" else f"{row.points} ({row.refused} refused)"
        lines.append(f"| {name} | {points} | {row.T_K} | {row.P_bar} | {row.salt} "
                     f"| {row.median_deviation_percent} | {row.median_abs_deviation_percent} "
                     f"| {row.max_abs_deviation_percent} | {row.largest_at} |")
    return "\n".join(lines) + "\n"
