#include "frame_points.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "point_text/point_reader.h"
#include "point_text/quoted_text.h"

namespace py = pybind11;

namespace karventolumis::python {
namespace {

// Python's repr of a float ("4.0", "1e+39", "nan"), as a message quotes a number cell.
std::string float_repr(double value) {
    char* text = PyOS_double_to_string(value, 'r', 0, Py_DTSF_ADD_DOT_0, nullptr);
    if (text == nullptr) throw py::error_already_set();
    std::string repr(text);
    PyMem_Free(text);
    return repr;
}

// One column of the frame: a float64 array, or an object array of cells; its cells read
// through a plain pointer and stride, without the checks of pybind11's accessors per cell.
struct FrameColumn {
    py::array_t<double, py::array::forcecast> numbers;
    py::array objects;
    bool is_numbers = false;
    const char* data = nullptr;
    py::ssize_t stride = 0;

    double number(py::ssize_t row) const {
        return *reinterpret_cast<const double*>(data + row * stride);
    }
    PyObject* object(py::ssize_t row) const {
        return *reinterpret_cast<PyObject* const*>(data + row * stride);
    }
};

// A cell of an object column as the reader takes it. `keep` holds the words made here for
// an object that is no number, for as long as the cell is read.
FieldCell object_cell(PyObject* cell, const py::object& is_missing, PyObject* real,
                      std::string& keep) {
    if (PyUnicode_Check(cell)) {
        Py_ssize_t size = 0;
        const char* text = PyUnicode_AsUTF8AndSize(cell, &size);
        if (text != nullptr) {
            return {FieldCell::Kind::Text, std::string_view(text, static_cast<std::size_t>(size))};
        }
        PyErr_Clear();  // lone surrogates: no UTF-8 text, so no number
    } else if (cell == Py_None) {
        return {FieldCell::Kind::Missing, {}, 0.0};
    } else if (PyFloat_CheckExact(cell)) {
        return {FieldCell::Kind::Number, {}, PyFloat_AS_DOUBLE(cell)};
    } else {
        // Other kinds are rare in a column of text: pandas decides what is missing (NA,
        // NaT), the numbers' abstract base class what is a number (not a truth value).
        const py::handle object(cell);
        if (is_missing(object).cast<bool>()) return {FieldCell::Kind::Missing, {}, 0.0};
        const int is_real = PyObject_IsInstance(cell, real);
        if (is_real < 0) throw py::error_already_set();
        if (is_real == 1 && !PyBool_Check(cell)) {
            const double value = PyFloat_AsDouble(cell);
            if (value == -1.0 && PyErr_Occurred()) throw py::error_already_set();
            return {FieldCell::Kind::Number, {}, value};
        }
    }
    keep = py::repr(py::handle(cell)).cast<std::string>() + " is not a number";
    return {FieldCell::Kind::Refused, keep};
}

// (functions as int8, 0 where a row is malformed; {field: float64 values} of the fields read;
// notes of malformed rows (None elsewhere); the words of the first row whose function needs
// a column the frame lacks, or None). A frame with m_CO2 and no pressure asks for saturation
// pressures: its values hold m_CO2, the target, in the place of P_bar.
py::tuple read_frame_points(const std::vector<std::optional<std::string>>& labels,
                            const py::list& columns) {
    const std::size_t count = labels.size();
    std::vector<std::string_view> names(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (labels[i]) names[i] = *labels[i];
    }
    PointReader reader(names, FieldNaming::Column);
    const bool saturation = reader.saturation();
    // The columns read: the fields' and, for saturation pressures, the target's.
    const auto is_read = [&](std::size_t i) {
        return reader.field_at(i).has_value() || (saturation && i == reader.target_place());
    };
    if (const std::optional<PointProblem> problem =
            saturation ? reader.saturation_table_problem() : reader.table_problem()) {
        if (problem->kind == PointProblemKind::MissingField) throw py::key_error(problem->words);
        throw py::value_error(problem->words);
    }

    std::vector<FrameColumn> frame(count);
    py::ssize_t rows = -1;
    for (std::size_t i = 0; i < count; ++i) {
        if (!is_read(i)) continue;
        py::array column = py::reinterpret_borrow<py::array>(columns[i]);
        if (column.ndim() != 1 || (rows >= 0 && column.shape(0) != rows)) {
            throw py::value_error("read_frame_points: 1-D columns of one length");
        }
        rows = column.shape(0);
        if (column.dtype().kind() == 'O') {
            frame[i].objects = column;
            frame[i].data = static_cast<const char*>(column.data());
            frame[i].stride = column.strides(0);
        } else {
            frame[i].numbers = py::array_t<double, py::array::forcecast>(column);
            frame[i].is_numbers = true;
            frame[i].data = reinterpret_cast<const char*>(frame[i].numbers.data());
            frame[i].stride = frame[i].numbers.strides(0);
        }
    }
    if (rows < 0) rows = 0;

    const py::object is_missing = py::module_::import("pandas").attr("isna");
    const py::object real = py::module_::import("numbers").attr("Real");

    py::array_t<std::int8_t> functions(rows);
    auto function_at = functions.mutable_unchecked<1>();
    py::dict values;
    std::vector<double*> value_of(point_field_count, nullptr);
    for (std::size_t f = 0; f < point_field_count; ++f) {
        const auto field = static_cast<PointField>(f);
        if (field == PointField::Function || quantity_of(field) != field) continue;
        const bool given = field == PointField::T_K || field == PointField::P_bar ||
                           reader.place_of(field) != no_place;
        if (!given) continue;
        py::array_t<double> array(rows);
        double* data = array.mutable_data();
        std::fill(data, data + rows, std::numeric_limits<double>::quiet_NaN());
        value_of[f] = data;
        const bool target = saturation && field == PointField::P_bar;
        values[py::str(std::string(target ? target_field.name : field_name(field)))] = array;
    }
    py::array notes(py::dtype("O"), std::vector<py::ssize_t>{rows});
    // numpy fills a new array of objects with None.
    py::object missing_words = py::none();

    std::vector<FieldCell> cells(count);
    std::vector<std::string> kept(count);
    std::vector<std::size_t> read_columns;  // found once: field_at searches the fields
    for (std::size_t i = 0; i < count; ++i) {
        if (is_read(i)) read_columns.push_back(i);
    }
    for (py::ssize_t row = 0; row < rows; ++row) {
        for (const std::size_t i : read_columns) {
            if (frame[i].is_numbers) {
                const double x = frame[i].number(row);
                cells[i] = x == x ? FieldCell{FieldCell::Kind::Number, {}, x}
                                  : FieldCell{FieldCell::Kind::Missing, {}, 0.0};
                continue;
            }
            PyObject* cell = frame[i].object(row);
            cells[i] = object_cell(cell, is_missing, real.ptr(), kept[i]);
        }
        // A saturation question read into a point, its target in the place of the pressure.
        Co2Conditions asked;
        const Co2Conditions* point = nullptr;
        const auto read = [&] {
            if (!saturation) return reader.read(std::span<const FieldCell>(cells), point);
            const Co2SaturationConditions* question = nullptr;
            std::optional<PointProblem> found =
                reader.read_saturation(std::span<const FieldCell>(cells), question);
            if (!found) {
                asked = Co2Conditions{question->T_K, question->m_CO2, question->solution};
                point = &asked;
            }
            return found;
        };
        std::optional<PointProblem> problem = read();
        if (problem && cells[problem->field].kind == FieldCell::Kind::Number) {
            // The words quote a number cell (a function 4.0, a salinity beyond the floats)
            // as Python writes the float: made only for such a row, which is read again.
            kept[problem->field] = float_repr(cells[problem->field].number);
            cells[problem->field].text = kept[problem->field];
            problem = read();
        }
        if (problem) {
            function_at(row) = 0;
            if (problem->kind == PointProblemKind::MissingField && missing_words.is_none()) {
                missing_words = py::str(problem->words);
            }
            const std::string note = escaped(names[problem->field]) + ": " + problem->words;
            PyObject* text = PyUnicode_DecodeUTF8(note.data(), static_cast<Py_ssize_t>(note.size()), "replace");
            if (text == nullptr) throw py::error_already_set();
            PyObject** slot = static_cast<PyObject**>(notes.mutable_data(row));
            Py_XDECREF(*slot);
            *slot = text;
            continue;
        }
        const int function = static_cast<int>(point->solution.index()) + 1;
        function_at(row) = static_cast<std::int8_t>(function);
        value_of[static_cast<std::size_t>(PointField::T_K)][row] = point->T_K;
        value_of[static_cast<std::size_t>(PointField::P_bar)][row] = point->P_bar;
        Co2Conditions copy = *point;
        for (const PointField field : salt_fields(function)) {
            value_of[static_cast<std::size_t>(field)][row] =
                field == PointField::salinity_permil
                    ? static_cast<double>(std::get<Seawater>(copy.solution).salinity_permil)
                    : value_of_field(copy, field);
        }
    }
    return py::make_tuple(functions, values, notes, missing_words);
}

}  // namespace

void register_frame_points(py::module_& module) {
    module.def("read_frame_points", &read_frame_points, py::arg("labels"), py::arg("columns"),
               "The points of a frame's rows by the one reader of a point: (functions, values, "
               "notes, missing). `labels` are the columns' names (None for a name that is no "
               "text), `columns` their float64 or object arrays.");
}

}  // namespace karventolumis::python
