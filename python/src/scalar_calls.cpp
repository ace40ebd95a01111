#include "scalar_calls.h"

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "molality_loops.h"
#include "saturation_loops.h"
#include "status_codes.h"
#include "unit_loops.h"

namespace py = pybind11;

namespace karventolumis::python {
namespace {

// A number as the array path reads it (as_numbers: numpy's float64 of it): a float, numpy's
// float64 among them, or an int within int64, converted as numpy converts it. Anything else
// (bool, text, arrays, other numpy scalars, None) is not the plain case.
bool plain_number(PyObject* object, double& number) {
    if (PyFloat_Check(object)) {
        number = PyFloat_AS_DOUBLE(object);
        return true;
    }
    if (PyLong_CheckExact(object)) {
        int overflow = 0;
        const long long value = PyLong_AsLongLongAndOverflow(object, &overflow);
        if (overflow != 0 || (value == -1 && PyErr_Occurred())) {
            PyErr_Clear();
            return false;
        }
        number = static_cast<double>(value);
        return true;
    }
    return false;
}

// threads=: a positive int (the array path's check refuses the rest).
bool plain_threads(PyObject* threads) {
    if (!PyLong_CheckExact(threads)) return false;
    int overflow = 0;
    const long long value = PyLong_AsLongLongAndOverflow(threads, &overflow);
    if (value == -1 && PyErr_Occurred()) {
        PyErr_Clear();
        return false;
    }
    return overflow > 0 || value >= 1;
}

enum class Errors { Nan, Ignore, Raise, Other };

Errors errors_option(PyObject* errors) {
    if (!PyUnicode_Check(errors)) return Errors::Other;
    if (PyUnicode_CompareWithASCIIString(errors, "nan") == 0) return Errors::Nan;
    if (PyUnicode_CompareWithASCIIString(errors, "ignore") == 0) return Errors::Ignore;
    if (PyUnicode_CompareWithASCIIString(errors, "raise") == 0) return Errors::Raise;
    return Errors::Other;
}

// Runs a loop on one point. False when it raised a floating-point flag other than inexact,
// which numpy would turn into a warning or an error after the loop: the array path then
// says it as numpy does. The caller's flags are left as they were.
bool run_one(LoopFunction loop, char** args) {
    constexpr int flags = FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW | FE_UNDERFLOW;
    std::fexcept_t before;
    std::fegetexceptflag(&before, FE_ALL_EXCEPT);
    std::feclearexcept(FE_ALL_EXCEPT);
    const LoopIndex one[1] = {1};
    const LoopIndex steps[16] = {};  // one point: no stride is taken
    loop(args, one, steps, nullptr);
    const bool raised = std::fetestexcept(flags) != 0;
    std::fesetexceptflag(&before, FE_ALL_EXCEPT);
    return !raised;
}

// A temperature or pressure given once, in the model's unit or in the other (converted by
// the unit rule's loop, as the array path converts it). False when not the plain case.
bool one_unit(PyObject* model_unit, PyObject* other_unit, LoopFunction convert, double& value) {
    const bool model_given = model_unit != Py_None;
    if (model_given == (other_unit != Py_None)) return false;
    if (model_given) return plain_number(model_unit, value);
    double given = 0.0;
    if (!plain_number(other_unit, given)) return false;
    char* args[2] = {reinterpret_cast<char*>(&given), reinterpret_cast<char*>(&value)};
    return run_one(convert, args);
}

SolutionKind kind_of(PyObject* kind) {
    const long k = PyLong_AsLong(kind);
    if (k < 0 || k > 2) throw py::value_error("the kinds are 0 (NaCl), 1 (seawater), 2 (brine)");
    return static_cast<SolutionKind>(k);
}

// The salts after the fixed arguments: as many as the kind takes, all plain numbers.
bool salts_of(SolutionKind kind, PyObject* const* args, Py_ssize_t count, double* salts) {
    const int n = salt_inputs(kind);
    if (count != n) throw py::type_error("the salts of the kind, one argument each");
    for (int i = 0; i < n; ++i) {
        if (!plain_number(args[i], salts[i])) return false;
    }
    return true;
}

PyObject* none() { Py_RETURN_NONE; }

// The point's inputs in the loops' order: T_K, P_bar (or m_CO2), the salts.
struct Point {
    double inputs[8] = {};
    int count = 0;
};

// The answer of a loop with two outputs (a double and its status code) at the point: a
// float, or None where the point has no number and errors= is not 'ignore'.
PyObject* number_of(LoopFunction loop, Point& point, Errors errors) {
    double number = 0.0;
    std::uint8_t code = 0;
    char* columns[10];
    for (int i = 0; i < point.count; ++i) columns[i] = reinterpret_cast<char*>(&point.inputs[i]);
    columns[point.count] = reinterpret_cast<char*>(&number);
    columns[point.count + 1] = reinterpret_cast<char*>(&code);
    if (!run_one(loop, columns)) return none();
    // A point without a number is warned of or raised by the array path.
    if (code != code_ok && errors != Errors::Ignore) return none();
    return PyFloat_FromDouble(number);
}

// A call's body, its C++ exceptions turned into Python's.
template <typename Body>
PyObject* guarded(Body body) {
    try {
        return body();
    } catch (py::error_already_set& error) {
        error.restore();
    } catch (py::builtin_exception& error) {
        error.set_error();
    }
    return nullptr;
}

// (kind, T_K, T_C, P_bar, P_MPa, threads, errors, *salts) -> the molality as a float, or None.
PyObject* scalar_molality(PyObject*, PyObject* const* args, Py_ssize_t n) {
    return guarded([&] {
        if (n < 7) throw py::type_error("scalar_molality: kind, T_K, T_C, P_bar, P_MPa, threads, errors, salts");
        const SolutionKind kind = kind_of(args[0]);
        Point point;
        point.count = 2 + salt_inputs(kind);
        const Errors errors = errors_option(args[6]);
        if (errors == Errors::Other || !plain_threads(args[5]) ||
            !one_unit(args[1], args[2], kelvin_of_celsius_loop(), point.inputs[0]) ||
            !one_unit(args[3], args[4], bar_of_megapascal_loop(), point.inputs[1]) ||
            !salts_of(kind, args + 7, n - 7, point.inputs + 2)) {
            return none();
        }
        return number_of(molality_loop(kind), point, errors);
    });
}

// (kind, T_K, T_C, P_bar, P_MPa, threads, *salts) -> (molality, code, limit, value, detail,
// stop number), or None.
PyObject* scalar_solubility(PyObject*, PyObject* const* args, Py_ssize_t n) {
    return guarded([&] {
        if (n < 6) throw py::type_error("scalar_solubility: kind, T_K, T_C, P_bar, P_MPa, threads, salts");
        const SolutionKind kind = kind_of(args[0]);
        Point point;
        point.count = 2 + salt_inputs(kind);
        if (!plain_threads(args[5]) ||
            !one_unit(args[1], args[2], kelvin_of_celsius_loop(), point.inputs[0]) ||
            !one_unit(args[3], args[4], bar_of_megapascal_loop(), point.inputs[1]) ||
            !salts_of(kind, args + 6, n - 6, point.inputs + 2)) {
            return none();
        }
        double molality = 0.0, limit = 0.0, value = 0.0;
        std::uint8_t code = 0, detail = 0;
        std::int32_t stop = 0;
        char* columns[14];
        for (int i = 0; i < point.count; ++i) columns[i] = reinterpret_cast<char*>(&point.inputs[i]);
        char** out = columns + point.count;
        out[0] = reinterpret_cast<char*>(&molality);
        out[1] = reinterpret_cast<char*>(&code);
        out[2] = reinterpret_cast<char*>(&limit);
        out[3] = reinterpret_cast<char*>(&value);
        out[4] = reinterpret_cast<char*>(&detail);
        out[5] = reinterpret_cast<char*>(&stop);
        if (!run_one(molality_detail_loop(kind), columns)) return none();
        return py::make_tuple(molality, code, limit, value, detail, stop).release().ptr();
    });
}

// (kind, T_K, T_C, m_CO2, threads, errors, *salts) -> the saturation pressure as a float, or
// None.
PyObject* scalar_saturation(PyObject*, PyObject* const* args, Py_ssize_t n) {
    return guarded([&] {
        if (n < 6) throw py::type_error("scalar_saturation: kind, T_K, T_C, m_CO2, threads, errors, salts");
        const SolutionKind kind = kind_of(args[0]);
        Point point;
        point.count = 2 + salt_inputs(kind);
        const Errors errors = errors_option(args[5]);
        if (errors == Errors::Other || !plain_threads(args[4]) ||
            !one_unit(args[1], args[2], kelvin_of_celsius_loop(), point.inputs[0]) ||
            !plain_number(args[3], point.inputs[1]) ||
            !salts_of(kind, args + 6, n - 6, point.inputs + 2)) {
            return none();
        }
        return number_of(saturation_loop(kind), point, errors);
    });
}

// numpy keeps nothing of these; Python keeps pointers to the method table for as long as the
// functions live, so it is static.
PyMethodDef methods[] = {
    {"scalar_molality", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&scalar_molality)),
     METH_FASTCALL,
     "(kind, T_K, T_C, P_bar, P_MPa, threads, errors, *salts) -> molality or None\n\n"
     "The molality of one point given as plain numbers (kind 0 NaCl, 1 seawater, 2 brine; "
     "the unit not given is None), by the ufunc's own loop; None when the call is not the "
     "plain case or the point has no number and errors= is not 'ignore'."},
    {"scalar_solubility", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&scalar_solubility)),
     METH_FASTCALL,
     "(kind, T_K, T_C, P_bar, P_MPa, threads, *salts) -> (molality, code, limit, value, "
     "detail, stop) or None\n\nThe detailed outcome of one point given as plain numbers."},
    {"scalar_saturation", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&scalar_saturation)),
     METH_FASTCALL,
     "(kind, T_K, T_C, m_CO2, threads, errors, *salts) -> pressure or None\n\n"
     "The saturation pressure of one question given as plain numbers, as scalar_molality."},
    {nullptr, nullptr, 0, nullptr}};

}  // namespace

void register_scalar_calls(py::module_& module) {
    for (PyMethodDef* method = methods; method->ml_name != nullptr; ++method) {
        PyObject* function = PyCFunction_NewEx(method, nullptr, module.attr("__name__").ptr());
        if (function == nullptr) throw py::error_already_set();
        module.attr(method->ml_name) = py::reinterpret_steal<py::object>(function);
    }
}

}  // namespace karventolumis::python
