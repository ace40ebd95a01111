"""Figures of the model against measured data: model curves through the measured points of
a data set, and the deviations of all of them."""

import numpy as np

from .plot import isobars, isotherms, nacl, salt_curves, seawater

# The model's temperature range, K, for the x axis of isobars.
_LOWEST_T_K, _HIGHEST_T_K = 272.6, 533.1


def _groups(rows, keys):
    """Row groups that share the keys (rounded), in the rows' order."""
    rounded = [tuple(np.round(rows[k].fillna(-1).to_numpy(), digits)) for k, digits in keys]
    labels = list(zip(*rounded))
    order = list(dict.fromkeys(labels))
    return [rows[[label == group for label in labels]] for group in order]


def _varies(groups, column):
    return any(g[column].max() - g[column].min() > 1e-9 * max(1.0, g[column].abs().max())
               for g in groups)


# A group's curve is drawn at the median of its rows' conditions, to this many decimals (the
# measured tables give at most five).
_DECIMALS = 5


def _solution(group):
    salinity = group["salinity_permil"].dropna()
    if len(salinity):
        return seawater(round(float(np.median(salinity)), _DECIMALS))
    return nacl(round(float(np.median(group["m_NaCl"].fillna(0))), _DECIMALS))


def _median(group, column):
    return round(float(np.median(group[column])), _DECIMALS)


def draw_data_set(rows, ax, marker="o", label="measured"):
    """Model curves through the rows' points on ax: isotherms where pressure varies at one
    temperature and salt, salt curves where the salt varies at one temperature and
    pressure, isobars otherwise. Each group's points in its curve's colour."""
    by_temperature_and_salt = _groups(rows, (("T_K", 0), ("m_NaCl", 1), ("salinity_permil", 1)))
    by_temperature_and_pressure = _groups(rows, (("T_K", 0), ("P_bar", 2)))
    by_pressure_and_salt = _groups(rows, (("P_bar", 2), ("m_NaCl", 1), ("salinity_permil", 1)))
    if _varies(by_temperature_and_salt, "P_bar"):
        groups, kind = by_temperature_and_salt, "isotherms"
    elif _varies(by_temperature_and_pressure, "m_NaCl"):
        groups, kind = by_temperature_and_pressure, "salt"
    else:
        groups, kind = by_pressure_and_salt, "isobars"
    for colour, group in enumerate(groups):
        before = len(ax.lines)
        if kind == "isotherms":
            top = 1.08 * rows["P_bar"].max()
            isotherms(T_K=[_median(group, "T_K")], P_bar=np.linspace(top / 500, top, 500),
                      solutions=[_solution(group)], ax=ax)
            x = group["P_bar"]
        elif kind == "salt":
            top = 1.08 * rows["m_NaCl"].max()
            salt_curves(T_K=[_median(group, "T_K")], P_bar=[_median(group, "P_bar")],
                        m_NaCl=np.linspace(0, top, 200), ax=ax)
            x = group["m_NaCl"]
        else:
            low = max(_LOWEST_T_K, rows["T_K"].min() - 5)
            high = min(_HIGHEST_T_K, rows["T_K"].max() + 5)
            isobars(T_K=np.linspace(low, high, 300), P_bar=[_median(group, "P_bar")],
                    solutions=[_solution(group)], ax=ax)
            x = group["T_K"]
        for line in ax.lines[before:]:
            line.set_color(f"C{colour % 10}")
        ax.plot(x, group["measured"], linestyle="none", marker=marker, markersize=5,
                color=f"C{colour % 10}", label="_measured", gid="measured")
    ax.plot([], [], linestyle="none", marker=marker, color="0.3", label=label)
    _legend(ax)


def _legend(ax):
    """One legend entry per curve and per kind of mark (the figures add theirs each)."""
    handles, labels = ax.get_legend_handles_labels()
    unique = dict(zip(labels, handles))
    ax.legend(list(unique.values()), list(unique.keys()), fontsize="small")


def data_set_figure(rows, title):
    """A figure of one data set: model curves through its points."""
    from matplotlib.figure import Figure

    figure = Figure(figsize=(7, 4.5), layout="constrained")
    ax = figure.add_subplot()
    formula = rows["data_set"].iloc[0] == "W74"
    draw_data_set(rows, ax, marker="x" if formula else "o",
                  label="formula values (not measured)" if formula else "measured")
    ax.set_title(title, fontsize="medium")
    return figure


def deviation_axes(rows, ax):
    """Deviation (model - measured) in percent against pressure, a marker per data set."""
    markers = "osD^v<>p"
    for i, name in enumerate(dict.fromkeys(rows["data_set"])):
        data = rows[(rows["data_set"] == name) & (rows["status"] == "ok")]
        ax.plot(data["P_bar"], data["deviation_percent"], linestyle="none",
                marker=markers[i % len(markers)], markersize=4, markerfacecolor="none",
                color=f"C{i % 10}", label=name, gid="deviation")
    ax.axhline(0, color="0.5", linewidth=0.8)
    ax.set_xscale("log")
    ax.set_xlabel("total pressure $P$ (bar)")
    ax.set_ylabel("model $-$ measured (% of measured)")
    ax.grid(True, color="0.9")
    ax.legend(fontsize="small", loc="upper left", bbox_to_anchor=(1.01, 1))


def overview_figure(rows):
    """The README's figure: pure water isotherms through two data sets, the salt effect at
    1 atm, and the deviations of every measured point."""
    from matplotlib.figure import Figure

    figure = Figure(figsize=(13.5, 4.2), layout="constrained")
    water, salt, deviations = figure.subplots(1, 3)
    high = rows[rows["data_set"].isin(("WG39", "TK65"))]
    draw_data_set(high, water)
    water.set_title("pure water: WG39 (323-373 K), TK65 (423-523 K)", fontsize="medium")
    draw_data_set(rows[rows["data_set"] == "HD43"], salt)
    salt.set_title("NaCl solutions at 1 atm CO$_2$: HD43", fontsize="medium")
    measured = rows[rows["data_set"] != "W74"]
    deviation_axes(measured, deviations)
    deviations.set_title("all measurements", fontsize="medium")
    return figure
