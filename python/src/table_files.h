#pragma once
// The table functions of karventolumis._core: CSV table files through the table engine.

#include <pybind11/pybind11.h>

namespace karventolumis::python {

void add_table_functions(pybind11::module_& module);

}  // namespace karventolumis::python
