#pragma once
// Calls on single numbers: the ufuncs' own loops run on one point, without numpy's dispatch,
// for the package's functions called with plain numbers. Each call answers None when its
// arguments are anything but the plain case (text, arrays, a missing or doubled unit, a bad
// option, a point without a number that must be warned of or raised, a floating-point flag
// that numpy would report): the caller then takes the array path, which says why.

#include <pybind11/pybind11.h>

namespace karventolumis::python {

void register_scalar_calls(pybind11::module_& module);

}  // namespace karventolumis::python
