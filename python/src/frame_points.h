#pragma once
// The points of a data frame's rows, read by the one reader of a point in one compiled pass
// over the frame's columns: cells of text, numbers and missing values (None, NaN, pandas.NA)
// as a batch table's fields are read, with the batch program's order of problems and words.

#include <pybind11/pybind11.h>

namespace karventolumis::python {

void register_frame_points(pybind11::module_& module);

}  // namespace karventolumis::python
