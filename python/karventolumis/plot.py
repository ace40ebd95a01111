"""Solubility curves as matplotlib figures: isotherms (against pressure, one curve per
temperature), isobars (against temperature, one curve per pressure) and salt curves
(against NaCl molality or salinity, one curve per temperature and pressure).

Each function returns a matplotlib Figure (a new one, or the one of the Axes passed as
``ax=``) that a notebook user can restyle; no pyplot state is touched and no display is
needed. Several solutions go on one figure: a colour per temperature (or pressure), a line
style per solution.

A point that the model refuses is a gap in its curve, never a zero. Where a curve ends at
the CO2 hydrate pressure (at 293 K and below) or at the vapour pressure of water, its last
point is marked (a triangle for the hydrate limit, a circle for the vapour limit), so the
limits show as where the curves end.

Units follow the package's keywords: T_K (K) or T_C (degrees Celsius), P_bar (bar) or
P_MPa (MPa); the axes are labelled in the unit given. Celsius and MPa values are converted
as the decimals they print as, the way the command line reads typed values and as
co2_molality(T_C=...) converts them: T_C=0.2 is the model's 273.35 K.

The figure carries the plotted points as ``figure.karventolumis_table``: a pandas DataFrame
in the batch program's columns (function, T_K, P_bar, the salts, m_CO2, status, note).
"""

import itertools

import numpy as np

from . import _core
from .frames import RESULT_COLUMNS
from .solubility import co2_solubility, co2_solubility_brine, co2_solubility_seawater

# The batch program's columns: the point's fields in the model's units, from the library's
# table, then the results.
TABLE_COLUMNS = (*(f["name"] for f in _core.point_fields() if f["quantity"] == f["name"]),
                 *RESULT_COLUMNS)

MOLALITY_LABEL = "dissolved CO$_2$, molality $m_{\\mathrm{CO_2}}$ (mol/kg water)"
_AXIS_LABELS = {
    "T_K": "temperature $T$ (K)",
    "T_C": "temperature $T$ (°C)",
    "P_bar": "total pressure $P$ (bar)",
    "P_MPa": "total pressure $P$ (MPa)",
    "m_NaCl": "NaCl molality (mol/kg water)",
    "salinity_permil": "salinity (‰, g salt per kg seawater)",
}
# The unit of each temperature and pressure field, as the library's table writes it.
_UNIT_TEXT = {f["name"]: f["unit"] for f in _core.point_fields()
              if f["quantity"] in dict(_core.UNIT_PAIRS)}

# The refusals that end a curve at a physical limit, and how the end is marked.
LIMIT_MARKERS = {"hydrate": ("v", "curve ends: CO$_2$ hydrate limit"),
                 "vapour": ("o", "curve ends: vapour pressure of water")}
_LINE_STYLES = ("-", "--", "-.", ":")


def _number_text(value):
    return np.format_float_positional(float(value), trim="-")


class Solution:
    """One solution to draw: the model function (1 NaCl solution or pure water, 2 seawater,
    3 brine), its salt and the label of its curves. Made by water(), nacl(), seawater()
    and brine()."""

    def __init__(self, function, label, salts):
        self.function = function
        self.label = label
        self.salts = salts  # name -> float, in the model's units

    def __repr__(self):
        return f"Solution({self.label!r})"

    def solubility(self, T_K, P_bar, **salt):
        """The package's Co2Solubility at these points (salt= overrides the salt)."""
        salts = {**self.salts, **salt}
        if self.function == 1:
            return co2_solubility(T_K, P_bar, salts["m_NaCl"])
        if self.function == 2:
            return co2_solubility_seawater(T_K, P_bar, salts["salinity_permil"])
        return co2_solubility_brine(T_K, P_bar, **salts)


def water():
    """Pure water (the model's function 1 with no NaCl)."""
    return Solution(1, "water", {"m_NaCl": 0.0})


def nacl(m_NaCl):
    """An NaCl solution of m_NaCl mol per kg of water (0 is pure water)."""
    m = float(m_NaCl)
    label = "water" if m == 0 else f"NaCl {_number_text(m)} mol/kg"
    return Solution(1, label, {"m_NaCl": m})


def seawater(salinity_permil):
    """Seawater of the given salinity (permil, g of salt per kg of seawater)."""
    return Solution(2, f"seawater S = {_number_text(salinity_permil)} ‰",
                    {"salinity_permil": float(salinity_permil)})


def brine(Na=0.0, K=0.0, Mg=0.0, Ca=0.0, Cl=0.0, SO4=0.0):
    """A brine of six ions, each in mol per kg of water."""
    ions = {"Na": Na, "K": K, "Mg": Mg, "Ca": Ca, "Cl": Cl, "SO4": SO4}
    shown = " ".join(f"{name} {_number_text(v)}" for name, v in ions.items() if v)
    return Solution(3, f"brine {shown or 'without ions'} mol/kg",
                    {name: float(v) for name, v in ions.items()})


class _Axis:
    """Values of one quantity as shown (in the unit given) and in the model's unit."""

    def __init__(self, name, shown, model):
        self.name = name
        self.shown = shown
        self.model = model


def _given(quantity, model_name, model_value, other_name, other_value, convert):
    if (model_value is None) == (other_value is None):
        state = "both were" if model_value is not None else "neither was"
        raise TypeError(f"give the {quantity} once, as {model_name}= or as {other_name}=; "
                        f"{state} given")
    if model_value is not None:
        values = _numbers(model_name, model_value)
        return _Axis(model_name, values, values)
    shown = _numbers(other_name, other_value)
    model = convert(shown)
    return _Axis(other_name, shown, model)


def _numbers(name, value):
    array = np.asarray(value, dtype=float).ravel()
    if array.size == 0:
        raise ValueError(f"{name} has no values")
    if not np.all(np.isfinite(array)):
        raise ValueError(f"{name} must be finite numbers")
    return array


def _temperatures(T_K, T_C):
    return _given("temperature", "T_K", T_K, "T_C", T_C, _core.kelvin_of_celsius)


def _pressures(P_bar, P_MPa):
    return _given("pressure", "P_bar", P_bar, "P_MPa", P_MPa, _core.bar_of_megapascal)


def _solutions(solutions):
    if solutions is None:
        return [water()]
    if isinstance(solutions, Solution):
        return [solutions]
    solutions = list(solutions)
    if not solutions or not all(isinstance(s, Solution) for s in solutions):
        raise TypeError("solutions must be one or more of water(), nacl(m), seawater(S), "
                        "brine(...)")
    return solutions


class _Curve:
    def __init__(self, label, colour_index, style_index, function, x, T_K, P_bar, salts,
                 result):
        self.label = label
        self.colour_index = colour_index
        self.style_index = style_index
        self.function = function
        self.x = x
        self.T_K = np.broadcast_to(T_K, x.shape)
        self.P_bar = np.broadcast_to(P_bar, x.shape)
        self.salts = {name: np.broadcast_to(v, x.shape) for name, v in salts.items()}
        self.result = result


def isotherms(T_K=None, P_bar=None, solutions=None, *, T_C=None, P_MPa=None, ax=None,
              title=None):
    """CO2 molality against pressure, one curve per temperature and solution.

    Parameters
    ----------
    T_K or T_C : float or sequence
        The temperatures of the curves, K or degrees Celsius.
    P_bar or P_MPa : sequence
        The pressures along every curve (the x axis), bar or MPa.
    solutions : Solution or sequence of Solution, default water()
        water(), nacl(m_NaCl), seawater(salinity_permil), brine(Na=..., ...).
    ax : matplotlib Axes, optional
        Draw into these Axes instead of a new figure.
    title : str, optional

    Returns
    -------
    matplotlib.figure.Figure
    """
    temperatures = _temperatures(T_K, T_C)
    pressures = _pressures(P_bar, P_MPa)
    curves = []
    for s, solution in enumerate(_solutions(solutions)):
        for t, (shown, kelvin) in enumerate(zip(temperatures.shown, temperatures.model)):
            label = f"{_number_text(shown)} {_UNIT_TEXT[temperatures.name]}, {solution.label}"
            curves.append(_Curve(label, t, s, solution.function, pressures.shown, kelvin,
                                 pressures.model, solution.salts,
                                 solution.solubility(kelvin, pressures.model)))
    return _draw(curves, _AXIS_LABELS[pressures.name], ax, title)


def isobars(T_K=None, P_bar=None, solutions=None, *, T_C=None, P_MPa=None, ax=None,
            title=None):
    """CO2 molality against temperature, one curve per pressure and solution.

    T_K or T_C (sequence) are the temperatures along every curve (the x axis); P_bar or
    P_MPa the pressures of the curves. Otherwise as isotherms()."""
    temperatures = _temperatures(T_K, T_C)
    pressures = _pressures(P_bar, P_MPa)
    curves = []
    for s, solution in enumerate(_solutions(solutions)):
        for p, (shown, bar) in enumerate(zip(pressures.shown, pressures.model)):
            label = f"{_number_text(shown)} {_UNIT_TEXT[pressures.name]}, {solution.label}"
            curves.append(_Curve(label, p, s, solution.function, temperatures.shown,
                                 temperatures.model, bar, solution.salts,
                                 solution.solubility(temperatures.model, bar)))
    return _draw(curves, _AXIS_LABELS[temperatures.name], ax, title)


def salt_curves(T_K=None, P_bar=None, *, m_NaCl=None, salinity_permil=None, T_C=None,
                P_MPa=None, ax=None, title=None):
    """CO2 molality against the salt, one curve per temperature and pressure.

    Give the x axis as m_NaCl (NaCl molality, mol/kg of water: NaCl solutions) or as
    salinity_permil (seawater), and the temperatures (T_K or T_C) and pressures (P_bar
    or P_MPa) of the curves: every temperature with every pressure."""
    if (m_NaCl is None) == (salinity_permil is None):
        raise TypeError("give the salt axis once, as m_NaCl= or as salinity_permil=")
    salt_name = "m_NaCl" if m_NaCl is not None else "salinity_permil"
    salt = _numbers(salt_name, m_NaCl if m_NaCl is not None else salinity_permil)
    solution = nacl(0) if salt_name == "m_NaCl" else seawater(0)
    temperatures = _temperatures(T_K, T_C)
    pressures = _pressures(P_bar, P_MPa)
    curves = []
    pairs = itertools.product(zip(temperatures.shown, temperatures.model),
                              zip(pressures.shown, pressures.model))
    for c, ((t_shown, kelvin), (p_shown, bar)) in enumerate(pairs):
        label = (f"{_number_text(t_shown)} {_UNIT_TEXT[temperatures.name]}, "
                 f"{_number_text(p_shown)} {_UNIT_TEXT[pressures.name]}")
        curves.append(_Curve(label, c, 0, solution.function, salt, kelvin, bar,
                             {salt_name: salt},
                             solution.solubility(kelvin, bar, **{salt_name: salt})))
    return _draw(curves, _AXIS_LABELS[salt_name], ax, title)


def _limit_ends(status):
    """{limit: indices of the ok points next to a point refused at that limit}."""
    status = np.asarray(status, dtype=object)
    ok = status == "ok"
    ends = {}
    for limit in LIMIT_MARKERS:
        at_limit = status == limit
        next_to = np.zeros_like(ok)
        next_to[:-1] |= at_limit[1:]
        next_to[1:] |= at_limit[:-1]
        found = np.flatnonzero(ok & next_to)
        if found.size:
            ends[limit] = found
    return ends


def _draw(curves, x_label, ax, title):
    if ax is None:
        from matplotlib.figure import Figure
        figure = Figure(figsize=(8, 5), layout="constrained")
        ax = figure.add_subplot()
    figure = ax.figure
    colours = [f"C{i % 10}" for i in range(max(c.colour_index for c in curves) + 1)]
    limits_shown = set()
    for curve in curves:
        colour = colours[curve.colour_index]
        molality = np.asarray(curve.result.molality, dtype=float)
        ax.plot(curve.x, molality, color=colour,
                linestyle=_LINE_STYLES[curve.style_index % len(_LINE_STYLES)],
                label=curve.label, gid="curve")
        for limit, where in _limit_ends(curve.result.status).items():
            marker, _ = LIMIT_MARKERS[limit]
            ax.plot(curve.x[where], molality[where], linestyle="none", marker=marker,
                    markerfacecolor="none", color=colour, label=f"_{limit} limit",
                    gid=f"{limit} limit")
            limits_shown.add(limit)
    for limit in LIMIT_MARKERS:
        if limit in limits_shown:
            marker, text = LIMIT_MARKERS[limit]
            ax.plot([], [], linestyle="none", marker=marker, markerfacecolor="none",
                    color="0.3", label=text)
    ax.set_xlabel(x_label)
    ax.set_ylabel(MOLALITY_LABEL)
    # Molalities start at zero; the top follows every curve drawn so far into these Axes.
    ax.set_autoscaley_on(True)
    ax.relim()
    ax.autoscale_view(scalex=False)
    ax.set_ylim(bottom=0)
    ax.grid(True, color="0.9")
    if title:
        ax.set_title(title)
    if len(curves) > 8:  # beside the plot, where it hides no curve
        ax.legend(fontsize="small", loc="upper left", bbox_to_anchor=(1.01, 1))
    else:
        ax.legend(fontsize="small")
    _add_table(figure, curves)
    return figure


def _add_table(figure, curves):
    import pandas as pd

    frames = []
    for curve in curves:
        columns = {name: [""] * curve.x.size for name in TABLE_COLUMNS}
        columns["function"] = [str(curve.function)] * curve.x.size
        columns["T_K"] = [_number_text(v) for v in curve.T_K]
        columns["P_bar"] = [_number_text(v) for v in curve.P_bar]
        for name, values in curve.salts.items():
            columns[name] = [_number_text(v) for v in values]
        molality = np.ravel(curve.result.molality)
        status = np.ravel(curve.result.status)
        columns["m_CO2"] = [repr(float(m)) if s == "ok" else "" for m, s in zip(molality, status)]
        columns["status"] = [str(s) for s in status]
        columns["note"] = [str(n) for n in np.ravel(curve.result.note)]
        frames.append(pd.DataFrame(columns, columns=list(TABLE_COLUMNS)))
    previous = getattr(figure, "karventolumis_table", None)
    if previous is not None:
        frames.insert(0, previous)
    figure.karventolumis_table = pd.concat(frames, ignore_index=True)
