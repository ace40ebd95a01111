"""CO2 solubility in pure water, NaCl solutions, seawater and brines, with exactly the
checks and numbers of the KARVENTOLUMIS console program, vectorised over numpy arrays.

Molality of dissolved CO2 (mol per kg of water), NaN where a point has none:
    co2_molality(T_K, P_bar, m_NaCl=0.0)
    co2_molality_seawater(T_K, P_bar, salinity_permil)
    co2_molality_brine(T_K, P_bar, Na=0, K=0, Mg=0, Ca=0, Cl=0, SO4=0)
The same with the status of every point ('ok', 'range', 'vapour', 'hydrate', or the
console's math stop), the refusal notes and derived quantities, as a Co2Solubility:
    co2_solubility(...), co2_solubility_seawater(...), co2_solubility_brine(...)
Derived quantities: co2_mole_fraction*(m_CO2, salt), co2_grams_per_kg_water(m_CO2).
The inverse question, the pressure (bar) at which a solution holding m_CO2 is saturated:
    co2_saturation_pressure(T_K, m_CO2, m_NaCl=0.0), co2_saturation_pressure_seawater(...),
    co2_saturation_pressure_brine(...)
Tables: evaluate(DataFrame), with the batch program's columns.

Units by keyword: T_K= (K) or T_C= (degrees Celsius), P_bar= (bar) or P_MPa= (MPa).
Points without a molality are NaN, with one RefusedPointWarning per call (errors="ignore"
silences it, errors="raise" raises at the first); masked arrays give masked results.
help() on each function gives its units, statuses and options.
"""

import importlib

# The package's names are imported when first used: the table command (python3 -m
# karventolumis evaluate) then starts without numpy, which the functions below need.
from ._tables import __version__

_NAMES = {
    "Co2Error": "errors",
    "InputRefused": "errors",
    "MathStop": "errors",
    "RefusedPointWarning": "errors",
    "MissingColumn": "frames",
    "evaluate": "frames",
    "Co2Solubility": "solubility",
    "co2_grams_per_kg_water": "solubility",
    "co2_molality": "solubility",
    "co2_molality_brine": "solubility",
    "co2_molality_seawater": "solubility",
    "co2_mole_fraction": "solubility",
    "co2_mole_fraction_brine": "solubility",
    "co2_mole_fraction_seawater": "solubility",
    "co2_solubility": "solubility",
    "co2_solubility_brine": "solubility",
    "co2_solubility_seawater": "solubility",
    "co2_saturation_pressure": "saturation",
    "co2_saturation_pressure_brine": "saturation",
    "co2_saturation_pressure_seawater": "saturation",
}

__all__ = sorted(_NAMES)


def __getattr__(name):
    module = _NAMES.get(name)
    if module is None:
        raise AttributeError(f"module {__name__!r} has no attribute {name!r}")
    value = getattr(importlib.import_module(f".{module}", __name__), name)
    globals()[name] = value
    return value


def __dir__():
    return sorted(set(globals()) | set(_NAMES))
