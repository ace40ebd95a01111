#pragma once
// One plain sentence after the console's words on a refusal or a math stop, saying what
// happened in terms of the input: the console's own words name neither the quantity nor
// which way it left the range (one warning serves T, P and the salt), its vapour words say
// "CO2 solubility is zero" even of a pressure below zero, and a math stop names only the
// arithmetic.
//
// Installed as <karventolumis/point_text/refusal_explanations.h>.

#include <string>

#include "../model/co2_solubility.h"
#include "unit_text.h"

namespace karventolumis {

// "A salinity of 1000 permil is a kilogram of salt per kilogram of seawater: it leaves no
// water, and the model divides by zero.", "A negative salinity is below zero: ...",
// "A temperature of 600 K is above the model's range, which ends below 533.2 K.", "At 100
// bar and 275 K CO2 and water form a solid hydrate ...", ...; temperatures and pressures in
// the units of the input. Empty for a result.
std::string refusal_explanation(const Co2Conditions& conditions, const Co2Outcome& outcome,
                                InputUnits units = {});

// Why no temperature, or no pressure, is valid at the other fixed conditions: `outcome` holds
// the refusal (or math stop) that refuses them all, met at `conditions` (its temperature the
// one that is fixed when pressures are asked for, and the other way round). "No pressure is
// valid here. A temperature of 600 K is above the model's range, ...", "No temperature is
// valid at 0.001 bar: it is at or below the vapour pressure of water (0.004897 bar) already
// just above 272.5 K, the coldest the model takes."
std::string empty_range_explanation(bool of_temperature, const Co2Conditions& conditions,
                                    const Co2Outcome& outcome, InputUnits units = {});

}  // namespace karventolumis
