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
Tables: evaluate(DataFrame), with the batch program's columns.

Units by keyword: T_K= (K) or T_C= (degrees Celsius), P_bar= (bar) or P_MPa= (MPa).
help() on each function gives its units, statuses and options.
"""

from . import _core
from .errors import Co2Error, InputRefused, MathStop
from .frames import MissingColumn, evaluate
from .solubility import (
    Co2Solubility,
    co2_grams_per_kg_water,
    co2_molality,
    co2_molality_brine,
    co2_molality_seawater,
    co2_mole_fraction,
    co2_mole_fraction_brine,
    co2_mole_fraction_seawater,
    co2_solubility,
    co2_solubility_brine,
    co2_solubility_seawater,
)

__version__ = _core.__version__

__all__ = [
    "Co2Error",
    "Co2Solubility",
    "InputRefused",
    "MathStop",
    "MissingColumn",
    "co2_grams_per_kg_water",
    "co2_molality",
    "co2_molality_brine",
    "co2_molality_seawater",
    "co2_mole_fraction",
    "co2_mole_fraction_brine",
    "co2_mole_fraction_seawater",
    "co2_solubility",
    "co2_solubility_brine",
    "co2_solubility_seawater",
    "evaluate",
]
