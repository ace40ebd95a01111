#pragma once
// A short English note on a refused point, for tables and messages, in the units its
// temperature and pressure were given in.
//
// Installed as <karventolumis/point_text/refusal_notes.h>.

#include <string>

#include "../model/co2_saturation.h"
#include "../model/co2_solubility.h"
#include "unit_text.h"

namespace karventolumis {

// "T_K at or above 533.2", "P_bar at or below the vapour pressure 0.03535 bar", "P_bar at
// or above the hydrate pressure 44.92 bar", "m_NaCl at or above 4.5", "NaCl-equivalent
// molality of the salinity at or above 4.5", "Na+K+Mg+Ca at or above 4.5"; empty for no
// refusal. Range bounds are written as their single-precision values read back, pressures
// met to 4 significant digits.
//
// A temperature given in degrees Celsius or a pressure in MPa is refused in that unit: the
// text of the kelvin or bar note converted exactly on its digits ("T_C at or above 260.05",
// "P_MPa at or above the hydrate pressure 2.241 MPa"), the unit rule of the input the
// other way, so a bound reads as the same decimal in every unit.
std::string refusal_note(const Co2Refusal& refusal, InputUnits units = {});

// The note on a saturation pressure that was not answered, in the input's units; empty
// for an answer:
//   a refusal of the temperature or the salt: refusal_note's words;
//   "m_CO2 not a number", "m_CO2 at or below 0";
//   "m_CO2 above the solubility 1.2345678 at the highest pressure 2001 bar": the solution
//     is undersaturated throughout the range (the molality as the shortest text that reads
//     back to it, the pressure to 4 significant digits);
//   "m_CO2 at or below the solubility 1.2e-07 at the lowest pressure 0.03535 bar": it
//     stays dissolved down to the vapour pressure of water, which the search meets too
//     where the ions make m flat or decreasing in pressure;
//   a math stop: "met at P_bar 1234.5678901234567", the pressure of the search at which it
//     stopped (the shortest text that reads back to it; the stop's own words are its
//     status, status_text).
std::string saturation_note(const Co2SaturationOutcome& outcome, InputUnits units = {});

// A range bound of `quantity` as the notes write it, in the input's units: the bound's
// single-precision value read back ("533.2", "2001", "4.5"), converted exactly on its
// digits for a temperature in degrees Celsius ("260.05") or a pressure in MPa ("200.1").
std::string bound_text(CheckedQuantity quantity, double bound, InputUnits units = {});

}  // namespace karventolumis
