#pragma once
// The inner loops of the ufuncs that convert a temperature in degrees Celsius to K and a
// pressure in MPa to bar by the text layer's unit rule on doubles (exact_unit_numbers.h):
// each double as its shortest text would be converted, so T_C=25.37 is the double that
// "25.37" typed in a table gives. One float64 column in, one out; no Python object.

#include "molality_loops.h"

namespace karventolumis::python {

// T_C -> T_K
LoopFunction kelvin_of_celsius_loop();
// P_MPa -> P_bar
LoopFunction bar_of_megapascal_loop();

}  // namespace karventolumis::python
