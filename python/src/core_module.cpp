// karventolumis._core: the model as numpy ufuncs, and the words of their status codes. The
// Python package (karventolumis/) puts units, keywords, statuses and threads on top.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <numpy/arrayobject.h>
#include <numpy/ufuncobject.h>

#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "model/co2_solubility.h"
#include "point_text/number_text.h"
#include "point_text/unit_text.h"
#include "molality_loops.h"
#include "status_codes.h"

namespace py = pybind11;

namespace karventolumis::python {
namespace {

static_assert(std::is_same_v<npy_intp, LoopIndex>, "the loops index as numpy does");

// numpy keeps pointers to a ufunc's loops, types and data for as long as it lives: all of it
// is static here.
struct UfuncDefinition {
    const char* name;
    const char* doc;
    int inputs;
    int outputs;
    PyUFuncGenericFunction loops[1];
    char types[16];
    void* data[1] = {nullptr};
};

py::object make_ufunc(UfuncDefinition& d) {
    PyObject* ufunc = PyUFunc_FromFuncAndData(d.loops, d.data, d.types, 1, d.inputs, d.outputs,
                                              PyUFunc_None, d.name, d.doc, 0);
    if (ufunc == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(ufunc);
}

// The loop's type list: `inputs` doubles, then the outputs.
template <std::size_t n>
void set_types(UfuncDefinition& d, const char (&outputs)[n]) {
    int at = 0;
    for (int i = 0; i < d.inputs; ++i) d.types[at++] = NPY_DOUBLE;
    for (std::size_t i = 0; i < n; ++i) d.types[at++] = outputs[i];
}

PyUFuncGenericFunction numpy_loop(LoopFunction loop) {
    return reinterpret_cast<PyUFuncGenericFunction>(loop);
}

UfuncDefinition molality_ufunc(const char* name, const char* doc, SolutionKind kind,
                               bool detail) {
    UfuncDefinition d{name, doc, 2 + salt_inputs(kind), detail ? 5 : 2,
                      {numpy_loop(detail ? molality_detail_loop(kind) : molality_loop(kind))},
                      {}};
    if (detail) {
        set_types(d, {NPY_DOUBLE, NPY_UINT8, NPY_DOUBLE, NPY_DOUBLE, NPY_UINT8});
    } else {
        set_types(d, {NPY_DOUBLE, NPY_UINT8});
    }
    return d;
}

UfuncDefinition mole_fraction_ufunc(const char* name, const char* doc, SolutionKind kind) {
    UfuncDefinition d{name, doc, 1 + salt_inputs(kind), 1, {numpy_loop(mole_fraction_loop(kind))},
                      {}};
    set_types(d, {NPY_DOUBLE});
    return d;
}

#define KARVENTOLUMIS_MOLALITY_DOC(salt)                                                        \
    "(T_K, P_bar, " salt ") -> (m_CO2, code)\n\nMolality of dissolved CO2 (mol/kg of water, "   \
    "NaN unless the code is 0) and the status code (uint8) of each point; T_K in K, P_bar in " \
    "bar. The words of a code: status_words()."
#define KARVENTOLUMIS_DETAIL_DOC(salt)                                                          \
    "(T_K, P_bar, " salt ") -> (m_CO2, code, limit, value, detail)\n\nAs the plain ufunc, "      \
    "with the refusal's limit and the input's value of the refused quantity (NaN when not "    \
    "refused) and its detail byte, for refusal_notes()."

UfuncDefinition definitions[] = {
    molality_ufunc("molality_nacl", KARVENTOLUMIS_MOLALITY_DOC("m_NaCl"), SolutionKind::NaCl,
                   false),
    molality_ufunc("molality_seawater", KARVENTOLUMIS_MOLALITY_DOC("salinity_permil"),
                   SolutionKind::Seawater, false),
    molality_ufunc("molality_brine", KARVENTOLUMIS_MOLALITY_DOC("Na, K, Mg, Ca, Cl, SO4"),
                   SolutionKind::Brine, false),
    molality_ufunc("molality_nacl_detail", KARVENTOLUMIS_DETAIL_DOC("m_NaCl"),
                   SolutionKind::NaCl, true),
    molality_ufunc("molality_seawater_detail", KARVENTOLUMIS_DETAIL_DOC("salinity_permil"),
                   SolutionKind::Seawater, true),
    molality_ufunc("molality_brine_detail", KARVENTOLUMIS_DETAIL_DOC("Na, K, Mg, Ca, Cl, SO4"),
                   SolutionKind::Brine, true),
    mole_fraction_ufunc("mole_fraction_nacl",
                        "(m_CO2, m_NaCl) -> x_CO2\n\nMole fraction of CO2 in the liquid.",
                        SolutionKind::NaCl),
    mole_fraction_ufunc("mole_fraction_seawater",
                        "(m_CO2, salinity_permil) -> x_CO2\n\nMole fraction of CO2 in the liquid.",
                        SolutionKind::Seawater),
    mole_fraction_ufunc("mole_fraction_brine",
                        "(m_CO2, Na, K, Mg, Ca, Cl, SO4) -> x_CO2\n\nMole fraction of CO2 in "
                        "the liquid.",
                        SolutionKind::Brine),
    [] {
        UfuncDefinition d{"grams_per_kg_water",
                          "(m_CO2) -> g\n\nGrams of CO2 per kg of water: m_CO2 x 44.009 g/mol.",
                          1, 1, {numpy_loop(grams_per_kg_water_loop())}, {}};
        set_types(d, {NPY_DOUBLE});
        return d;
    }(),
};

// The notes of every point of equally long flat arrays (C order), as a list of str.
py::list refusal_notes(py::array_t<std::uint8_t, py::array::c_style | py::array::forcecast> codes,
                       py::array_t<std::uint8_t, py::array::c_style | py::array::forcecast> details,
                       py::array_t<double, py::array::c_style | py::array::forcecast> limits,
                       py::array_t<double, py::array::c_style | py::array::forcecast> values) {
    const py::ssize_t n = codes.size();
    if (details.size() != n || limits.size() != n || values.size() != n) {
        throw py::value_error("refusal_notes: the four arrays differ in size");
    }
    const std::uint8_t* c = codes.data();
    const std::uint8_t* d = details.data();
    const double* l = limits.data();
    const double* v = values.data();
    py::list notes(n);
    for (py::ssize_t i = 0; i < n; ++i) {
        notes[static_cast<std::size_t>(i)] = py::str(refusal_note(c[i], d[i], l[i], v[i]));
    }
    return notes;
}

// Texts read by the library's number rules, as the batch program reads its fields: each a
// plain decimal, rounded once from its digits. `unit`: "" (the double), "T_C" (degrees
// Celsius to K on the digits), "P_MPa" (MPa to bar on the digits) or "real32" (the double,
// which must lie within the single-precision range in which the salinity is read).
// Returns the values (NaN where unreadable) and per text 0, 1 (not a plain decimal) or 2
// (too large).
py::tuple parse_texts(const std::vector<std::string>& texts, const std::string& unit) {
    py::array_t<double> values(static_cast<py::ssize_t>(texts.size()));
    py::array_t<std::uint8_t> errors(static_cast<py::ssize_t>(texts.size()));
    double* v = values.mutable_data();
    std::uint8_t* e = errors.mutable_data();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string_view text = texts[i];
        ParsedNumber<double> parsed;
        if (unit == "T_C") {
            parsed = parse_temperature_K(text, TemperatureUnit::Celsius);
        } else if (unit == "P_MPa") {
            parsed = parse_pressure_bar(text, PressureUnit::Megapascal);
        } else if (unit == "real32" || unit.empty()) {
            parsed = parse_decimal(text);
            if (unit == "real32" && parsed.error == NumberError::None) {
                parsed.error = narrow_to_real32(parsed.value).error;
            }
        } else {
            throw py::value_error("parse_texts: no unit " + unit);
        }
        const bool read = parsed.error == NumberError::None;
        v[i] = read ? parsed.value : std::numeric_limits<double>::quiet_NaN();
        e[i] = parsed.error == NumberError::None       ? 0
               : parsed.error == NumberError::NotANumber ? 1
                                                         : 2;
    }
    return py::make_tuple(values, errors);
}

}  // namespace
}  // namespace karventolumis::python

PYBIND11_MODULE(_core, module) {
    using namespace karventolumis::python;
    if (_import_array() < 0) throw py::error_already_set();
    if (_import_umath() < 0) throw py::error_already_set();

    module.doc() =
        "The compiled core of karventolumis: the model library's array entry point as numpy "
        "ufuncs. Use the functions of the karventolumis package; these are its building "
        "blocks.";
    module.attr("__version__") = KARVENTOLUMIS_VERSION;
    for (UfuncDefinition& d : definitions) module.attr(d.name) = make_ufunc(d);

    module.attr("CODE_OK") = code_ok;
    module.attr("CODE_RANGE") = code_range;
    module.attr("CODE_VAPOUR") = code_vapour;
    module.attr("CODE_HYDRATE") = code_hydrate;
    module.attr("CODE_MALFORMED") = code_malformed;
    module.attr("FIRST_STOP_CODE") = first_stop_code;
    module.attr("CO2_MOLAR_MASS_G_PER_MOL") = karventolumis::co2_molar_mass_g_per_mol;
    module.attr("WATER_MOLAR_MASS_G_PER_MOL") = karventolumis::water_molar_mass_g_per_mol;

    module.def(
        "status_words",
        [] {
            std::vector<std::string> words;
            const unsigned count = status_code_count();
            for (unsigned code = 0; code < count; ++code) {
                words.push_back(status_words(static_cast<std::uint8_t>(code)));
            }
            return words;
        },
        "The words of every status code given out so far, indexed by code: 'ok', 'range', "
        "'vapour', 'hydrate', 'malformed', then the math stops met, such as 'M6103 "
        "floating-point error: divide by zero'.");
    module.attr("LARGEST_REAL32_ITEM") = karventolumis::largest_real32_item;
    module.def("parse_texts", &parse_texts, py::arg("texts"), py::arg("unit") = "",
               "(values, errors) of number texts read by the library's rules (plain decimals "
               "rounded once from their digits; unit '', 'T_C', 'P_MPa' or 'real32'); errors "
               "0 read, 1 not a plain decimal, 2 too large.");
    module.def("refusal_notes", &refusal_notes, py::arg("codes"), py::arg("details"),
               py::arg("limits"), py::arg("values"),
               "The library's note on each refused point ('T_K at or above 533.2'); the reason "
               "for a malformed one; '' for the others. Flat arrays of equal size.");
}
