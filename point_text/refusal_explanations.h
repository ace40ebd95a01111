#pragma once
// One plain sentence after the console's words on a salt refusal or a math stop, saying what
// happened in terms of the input: the console's own words name neither the salinity nor
// which way the salt left the range, and a math stop names only the arithmetic.
//
// Installed as <karventolumis/point_text/refusal_explanations.h>.

#include <string>

#include "../model/co2_solubility.h"

namespace karventolumis {

// "A salinity of 1000 permil is a kilogram of salt per kilogram of seawater: it leaves no
// water, and the model divides by zero.", "A negative salinity is below zero: ...", ...;
// empty for a result and for refusals of the temperature or pressure, whose notes say it.
std::string refusal_explanation(const Co2Conditions& conditions, const Co2Outcome& outcome);

}  // namespace karventolumis
