// karventolumis._tables, the table command of the Python package: a CSV table file through
// the table engine (tables/), the very code of the batch program, so that the two give the
// same bytes and the same exit status for any table. A module of its own, without numpy:
// the command then starts without loading it.

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <string>
#include <vector>

#include "point_text/quoted_text.h"
#include "tables/output_file.h"
#include "tables/table_columns.h"
#include "tables/table_file.h"

namespace py = pybind11;

namespace karventolumis::python {

namespace {

int evaluate_table_file(const std::string& path, const std::string& separator,
                        bool decimal_comma, const std::vector<std::string>& extras,
                        std::size_t record_limit, bool escape_formulas,
                        const std::string& output_path, int output_fd, int error_fd,
                        const std::string& program) {
    // Every message names the program and the file; the engine's own name the line and
    // the column.
    constexpr std::size_t longest_shown_path = 1024;
    tables::Diagnostics diagnostics(
        error_fd, program + ": " +
                      (path == "-" ? std::string("standard input")
                                   : karventolumis::escaped(path, longest_shown_path)) +
                      ": ");
    tables::TableOptions options;
    options.record_limit = record_limit;
    options.escape_formulas = escape_formulas;
    if (const std::string error =
            tables::read_table_options(separator, decimal_comma, extras, options);
        !error.empty()) {
        diagnostics.message(error);
        return tables::table_not_done;
    }
    const py::gil_scoped_release unlocked;
    return tables::evaluate_table_file(path, options, output_path, output_fd, diagnostics);
}

}  // namespace
}  // namespace karventolumis::python

PYBIND11_MODULE(_tables, module) {
    using namespace karventolumis;
    using namespace karventolumis::python;
    module.doc() = "CSV tables through the batch program's table engine.";
    module.attr("__version__") = KARVENTOLUMIS_VERSION;
    // The columns the program writes after the input's, and its optional extras.
    const auto names = [](const auto& list) {
        py::list out;
        for (std::string_view name : list) out.append(std::string(name));
        return py::tuple(out);
    };
    module.attr("RESULT_COLUMNS") = names(tables::result_names);
    module.attr("EXTRA_COLUMNS") = names(tables::extra_names);
    module.def(
        "earlier_results",
        [](const std::vector<std::string>& names) -> py::object {
            const auto found = tables::earlier_results(names);
            if (!found) return py::none();
            return py::make_tuple(found->begin, found->end);
        },
        py::arg("names"),
        "(begin, end) of the results of an earlier run in a header's names, found as the "
        "batch program finds them (m_CO2, status, note side by side after an input column, "
        "then its extras; names matched without regard to case); None when there are none.");
    module.def("evaluate_table_file", &evaluate_table_file, py::arg("path"),
               py::arg("separator") = ",", py::arg("decimal_comma") = false,
               py::arg("extras") = std::vector<std::string>{},
               py::arg("record_limit") = tables::default_record_limit,
               py::arg("escape_formulas") = false, py::arg("output_path") = std::string(),
               py::arg("output_fd") = 1, py::arg("error_fd") = 2,
               py::arg("program") = "karventolumis",
               "Evaluates the CSV table in the file at `path` ('-': standard input) as the "
               "batch program does, writing the results to the file `output_path` (replaced "
               "only when the run completes) or, without one, to the file descriptor "
               "`output_fd`, and the messages, each naming `program` and the file, to "
               "`error_fd`; returns the batch program's exit status (0 all rows read, 1 some "
               "malformed, 2 not done). The GIL is released while the table runs.");
    // The engine's way of writing a file, for the files the package writes itself (a
    // workbook): the same temporary, rename and rules as the tables'.
    py::class_<tables::OutputFile>(module, "OutputFile",
                                  "A file written through a temporary beside it, which "
                                  "replaces it only at commit(); see docs/python.md.")
        .def(py::init([](const std::string& path, bool named) {
                 auto file = std::make_unique<tables::OutputFile>(
                     path, named ? tables::OutputFile::Temporary::named
                                 : tables::OutputFile::Temporary::unnamed_if_possible);
                 if (file->fd() < 0) throw py::value_error(file->error());
                 return file;
             }),
             py::arg("path"), py::arg("named_temporary") = false,
             "Opens the output for `path`; ValueError with the message when it cannot be.")
        .def_property_readonly("fd", &tables::OutputFile::fd,
                               "The file descriptor to write to; -1 once committed or discarded.")
        .def_property_readonly("direct", &tables::OutputFile::direct,
                               "True when the target is no regular file and written directly.")
        .def(
            "commit",
            [](tables::OutputFile& file) {
                if (const std::string error = file.commit(); !error.empty()) {
                    throw py::value_error(error);
                }
            },
            "The written file in place of the target; ValueError with the message when it "
            "cannot be.")
        .def("discard", &tables::OutputFile::discard,
             "The temporary removed, the target left as it was.");
}
