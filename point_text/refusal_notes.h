#pragma once
// A short English note on a refused point, for tables and messages, in the units its
// temperature and pressure were given in.
//
// Installed as <karventolumis/point_text/refusal_notes.h>.

#include <string>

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

}  // namespace karventolumis
