"""The saturation pressure: the pressure at which a solution holding a given amount of
dissolved CO2 is saturated, vectorised with numpy broadcasting."""

import warnings

import numpy as np

from . import _core
from ._arguments import as_numbers, broadcast_shape, temperature_K, thread_count
from ._parallel import run
from .errors import InputRefused, MathStop, RefusedPointWarning
from .solubility import _user_stack_level

# The ufunc and the salt argument names of each kind of solution; the kind's number is the
# one the library's words take (1 NaCl, 2 seawater, 3 brine).
_NACL = (1, _core.saturation_nacl, ("m_NaCl",))
_SEAWATER = (2, _core.saturation_seawater, ("salinity_permil",))
_BRINE = (3, _core.saturation_brine, ("Na", "K", "Mg", "Ca", "Cl", "SO4"))


# Plain numbers go straight to the ufuncs' loop, as co2_molality's do; None sends the call
# down the array path.
_scalar_saturation = _core.scalar_saturation


def _scalar_or_array(array):
    return array.item() if array.ndim == 0 else array


def _first_refusal(kind, model, given_T_C, shape, flat):
    """(status, note, index, inputs, shown) of the question at flat index `flat`."""
    index = None if shape == () else tuple(int(i) for i in np.unravel_index(flat, shape))
    inputs = {name: float(np.broadcast_to(a, shape).flat[flat]) for name, a in model.items()}
    values = list(inputs.values())
    status, note = _core.saturation_words(kind, values[0], values[1], values[2:],
                                          "T_K" if given_T_C is None else "T_C")
    return status, note, index


def _warn_failures(function_name, kind, model, given_T_C, shape, code):
    """One RefusedPointWarning for the questions without an answer, as co2_molality warns."""
    failed = np.flatnonzero(code != _core.CODE_OK)
    if failed.size == 0:
        return
    status, note, index = _first_refusal(kind, model, given_T_C, shape, int(failed[0]))
    size = int(np.prod(shape, dtype=np.int64))
    where = "" if index is None else f" at index {index}"
    warnings.warn(f"{function_name}(): {failed.size} of {size} question{'s' if size != 1 else ''} "
                  f"without a saturation pressure, NaN; the first{where}: {status}: {note} "
                  "(errors='ignore' silences this)",
                  RefusedPointWarning, stacklevel=_user_stack_level())


def _raise_first_refusal(function_name, kind, model, given_T_C, shape, code):
    failed = np.flatnonzero(code != _core.CODE_OK)
    if failed.size == 0:
        return
    flat = int(failed[0])
    index = None if shape == () else tuple(int(i) for i in np.unravel_index(flat, shape))
    inputs = {name: float(np.broadcast_to(a, shape).flat[flat]) for name, a in model.items()}
    shown = ", ".join(f"{name}={v!r}" for name, v in inputs.items())
    if given_T_C is not None:
        shown += f" from T_C={float(np.broadcast_to(given_T_C, shape).flat[flat])!r}"
    where = "" if index is None else f" at index {index}"
    values = list(inputs.values())
    status, note = _core.saturation_words(kind, values[0], values[1], values[2:],
                                          "T_K" if given_T_C is None else "T_C")
    fields = {"status": status, "index": index, "inputs": inputs}
    if code.flat[flat] == _core.CODE_MATH_STOP:
        raise MathStop(f"{function_name}({shown}){where}: the console stops with {status} "
                       f"({note})", note=note, **fields)
    raise InputRefused(f"{function_name}({shown}){where} is refused ({status}): {note}",
                       note=note, limit=float("nan"), value=float("nan"), **fields)


def _saturation(function, solution, T_K, T_C, m_CO2, salts, threads, errors):
    if errors not in ("nan", "ignore", "raise"):
        raise ValueError(f"errors must be 'nan', 'ignore' or 'raise', not {errors!r}")
    kind, ufunc, names = solution
    model = {"T_K": temperature_K(T_K, T_C)}
    if m_CO2 is None:
        raise TypeError("m_CO2 is required: the molality of dissolved CO2, mol/kg of water")
    model["m_CO2"] = as_numbers("m_CO2", m_CO2)
    for name in names:
        if salts[name] is None:
            raise TypeError(f"{name} is required")
        model[name] = as_numbers(name, salts[name])
    shape = broadcast_shape(model)
    pressure, code = run(ufunc, list(model.values()), shape, thread_count(threads))
    given_T_C = None if T_C is None else as_numbers("T_C", T_C)
    if errors == "raise":
        _raise_first_refusal(function.__name__, kind, model, given_T_C, shape, code)
    elif errors == "nan":
        _warn_failures(function.__name__, kind, model, given_T_C, shape, code)
    return _scalar_or_array(pressure)


_DEFINITION = """
    The saturation pressure P_s is where CO2 starts to come out of a solution holding
    m_CO2 as the pressure falls: at every pressure above it, up to the top of the model's
    range, the solution holds its CO2. Where the molality m(P) is not monotonic (it steps
    where the fugacity equation changes region, at the boundary pressure P1 and at
    1001 bar; some brines have a maximum below the top of the range) it is the highest
    crossing, decompressing from the top: the double P_s with m(P_s) >= m_CO2 and m at
    the double below it < m_CO2, the same in every face of the library (docs/model.md,
    "The saturation pressure").

    NaN where there is none: the temperature or the salt outside the model's range (as
    co2_molality refuses them); m_CO2 not a number, zero or less, above the solubility at
    the top of the range (2001 bar, or at 293 K and below the CO2 hydrate pressure), or at
    or below the solubility at its bottom (just above the vapour pressure of water); or a
    math stop of the model met by the search.

    Temperature by keyword: T_K (K) or T_C (degrees Celsius, T_K = T_C + 273.15); giving
    both or neither is a TypeError. Every argument may be a number or an array; all of
    them broadcast together as in numpy. Scalars in give a scalar out.

    threads : int, default 1
        Threads that share a large call, as for co2_molality; the result is the same for
        every count.
    errors : {'nan', 'ignore', 'raise'}, default 'nan'
        'nan': a question without an answer gives NaN, and the call warns once
        (RefusedPointWarning) with their count and the first one's note; 'ignore': NaN
        without a word; 'raise': the first one raises
        InputRefused (its ``note`` says why: 'm_CO2 above the solubility 2.51 at the
        highest pressure 2001 bar') or MathStop."""


def co2_saturation_pressure(T_K=None, m_CO2=None, m_NaCl=0.0, *, T_C=None, threads=1,
                            errors="nan"):
    """Saturation pressure, bar, of pure water or an NaCl solution (m_NaCl, mol/kg of
    water) holding m_CO2 mol of dissolved CO2 per kg of water.
    {definition}

    Examples
    --------
    >>> karventolumis.co2_saturation_pressure(323.15, m_CO2=0.5, m_NaCl=1.0)
    36.999860347005686
    """
    pressure = _scalar_saturation(0, T_K, T_C, m_CO2, threads, errors, m_NaCl)
    if pressure is not None:
        return pressure
    return _saturation(co2_saturation_pressure, _NACL, T_K, T_C, m_CO2, {"m_NaCl": m_NaCl},
                       threads, errors)


def co2_saturation_pressure_seawater(T_K=None, m_CO2=None, salinity_permil=None, *, T_C=None,
                                     threads=1, errors="nan"):
    """Saturation pressure, bar, of seawater of a salinity (permil, read in single
    precision as co2_molality_seawater reads it) holding m_CO2 mol of dissolved CO2 per kg
    of water.
    {definition}

    Examples
    --------
    >>> karventolumis.co2_saturation_pressure_seawater(T_C=25, m_CO2=0.3, salinity_permil=35)
    10.87502341753311
    """
    pressure = _scalar_saturation(1, T_K, T_C, m_CO2, threads, errors, salinity_permil)
    if pressure is not None:
        return pressure
    return _saturation(co2_saturation_pressure_seawater, _SEAWATER, T_K, T_C, m_CO2,
                       {"salinity_permil": salinity_permil}, threads, errors)


def co2_saturation_pressure_brine(T_K=None, m_CO2=None, Na=0.0, K=0.0, Mg=0.0, Ca=0.0, Cl=0.0,
                                  SO4=0.0, *, T_C=None, threads=1, errors="nan"):
    """Saturation pressure, bar, of a brine of six ions (Na+, K+, Mg2+, Ca2+, Cl-, SO4(2-),
    mol/kg of water) holding m_CO2 mol of dissolved CO2 per kg of water.
    {definition}
    """
    pressure = _scalar_saturation(2, T_K, T_C, m_CO2, threads, errors, Na, K, Mg, Ca, Cl, SO4)
    if pressure is not None:
        return pressure
    return _saturation(co2_saturation_pressure_brine, _BRINE, T_K, T_C, m_CO2,
                       {"Na": Na, "K": K, "Mg": Mg, "Ca": Ca, "Cl": Cl, "SO4": SO4},
                       threads, errors)


for _function in (co2_saturation_pressure, co2_saturation_pressure_seawater,
                  co2_saturation_pressure_brine):
    _function.__doc__ = _function.__doc__.format(definition=_DEFINITION)
del _function
