// karventolumis._core: the model as numpy ufuncs, and the words of their status codes. The
// Python package (karventolumis/) puts units, keywords, statuses and threads on top.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <numpy/arrayobject.h>
#include <numpy/ufuncobject.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "model/co2_solubility.h"
#include "point_text/number_text.h"
#include "point_text/unit_text.h"
#include "molality_loops.h"
#include "unit_loops.h"
#include "saturation_loops.h"
#include "status_codes.h"
#include "frame_points.h"
#include "scalar_calls.h"
#include "point_text/point_fields.h"
#include "point_text/quoted_text.h"
#include "point_text/decimal_range.h"
#include "point_text/field_problems.h"

namespace py = pybind11;

namespace karventolumis::python {
namespace {

// numpy_loop() casts the loop pointers, which silences the compiler about their parameter types.
// This check stands in for that on the index type: where npy_intp and LoopIndex differed in type,
// the dimensions and strides numpy passes would be read wrongly.
static_assert(std::is_same_v<npy_intp, LoopIndex>, "the loops index as numpy does");

// numpy keeps pointers to a ufunc's loops, types and data for as long as it lives: all of it
// is static here.
struct UfuncDefinition {
    // numpy stores the name and doc pointers without copying the characters, so both must point to
    // string literals or other storage that is never freed.
    const char* name;
    const char* doc;
    int inputs;
    int outputs;
    // One entry, because make_ufunc() registers exactly one type signature. numpy converts other
    // input types, such as integers, to double before it calls the loop.
    PyUFuncGenericFunction loops[1];
    // One byte per input and output of the single loop, inputs first. The widest row is the brine
    // detail ufunc: 2 + 6 inputs and 6 outputs, 14 of the 16 places. A ufunc with more than 16
    // arguments needs a larger array, since set_types() does not check the bound.
    char types[16];
    // One user pointer per loop, handed to it on every call. It is null here, so whatever a loop
    // needs to know, such as the kind of solution, has to be settled when the loop function is
    // chosen.
    void* data[1] = {nullptr};
};

// Takes the definition by reference because the ufunc goes on pointing into its arrays. Passing a
// local or temporary definition would leave numpy with dangling pointers after the call.
py::object make_ufunc(UfuncDefinition& d) {
    // The literal 1 is the number of type signatures, matching the one-element loops array.
    // PyUFunc_None says the operation has no identity element, and the final 0 is an argument
    // numpy does not use.
    PyObject* ufunc = PyUFunc_FromFuncAndData(d.loops, d.data, d.types, 1, d.inputs, d.outputs,
                                              PyUFunc_None, d.name, d.doc, 0);
    // On failure numpy has already set the Python exception; error_already_set carries that one on
    // instead of replacing it.
    if (ufunc == nullptr) throw py::error_already_set();
    // The call returned a new reference, so it is stolen. Borrowing would add a second count and
    // the object would never be freed.
    return py::reinterpret_steal<py::object>(ufunc);
}

// The loop's type list: `inputs` doubles, then the outputs.
template <std::size_t n>
void set_types(UfuncDefinition& d, const char (&outputs)[n]) {
    // One running index fills both parts, so the outputs start right after the inputs. For
    // molality_nacl with its 3 inputs, places 0 to 2 are doubles, 3 is the double result and 4 the
    // uint8 code. `inputs` must therefore be set before this is called.
    int at = 0;
    for (int i = 0; i < d.inputs; ++i) d.types[at++] = NPY_DOUBLE;
    for (std::size_t i = 0; i < n; ++i) d.types[at++] = outputs[i];
}

// Only the pointer type changes; the loop must have the parameters numpy calls with: the argument
// pointers, the dimensions, the strides and the user data.
PyUFuncGenericFunction numpy_loop(LoopFunction loop) {
    return reinterpret_cast<PyUFuncGenericFunction>(loop);
}

// Builds either the plain or the detail variant. `detail` decides three things that have to move
// together: the loop, the number of outputs and their types.
UfuncDefinition molality_ufunc(const char* name, const char* doc, SolutionKind kind,
                               bool detail) {
    // The 2 stands for temperature and pressure, and the salt's own inputs follow. Brine has six
    // ions, which gives 8 inputs; NaCl has one molality, which gives 3.
    UfuncDefinition d{name, doc, 2 + salt_inputs(kind), detail ? 6 : 2,
                      {numpy_loop(detail ? molality_detail_loop(kind) : molality_loop(kind))},
                      {}};
    if (detail) {
        // The order follows the documented outputs: m_CO2, code, limit, value, detail, stop. numpy
        // allocates each output array from this type, so an entry narrower than what the loop
        // writes would let it run past the end of the buffer.
        set_types(d, {NPY_DOUBLE, NPY_UINT8, NPY_DOUBLE, NPY_DOUBLE, NPY_UINT8, NPY_INT32});
    } else {
        set_types(d, {NPY_DOUBLE, NPY_UINT8});
    }
    return d;
}

// The mole fraction depends on the dissolved CO2 and the salt alone, hence 1 + salt inputs with
// neither temperature nor pressure. There is no status code among the outputs.
UfuncDefinition mole_fraction_ufunc(const char* name, const char* doc, SolutionKind kind) {
    UfuncDefinition d{name, doc, 1 + salt_inputs(kind), 1, {numpy_loop(mole_fraction_loop(kind))},
                      {}};
    set_types(d, {NPY_DOUBLE});
    return d;
}

// One float64 in, one out.
UfuncDefinition unary_ufunc(const char* name, const char* doc, LoopFunction loop) {
    // No solution kind is involved, so the caller passes the finished loop instead of having it
    // looked up here.
    UfuncDefinition d{name, doc, 1, 1, {numpy_loop(loop)}, {}};
    set_types(d, {NPY_DOUBLE});
    return d;
}

// Has as many inputs as the molality ufunc of the same kind, but the second one is m_CO2 and the
// first output is the pressure: the question is asked the other way round.
UfuncDefinition saturation_ufunc(const char* name, const char* doc, SolutionKind kind) {
    UfuncDefinition d{name, doc, 2 + salt_inputs(kind), 2, {numpy_loop(saturation_loop(kind))},
                      {}};
    set_types(d, {NPY_DOUBLE, NPY_UINT8});
    return d;
}

// A macro rather than a function, because joining adjacent literals gives one string with static
// lifetime, which the doc pointer needs. `salt` must therefore be a string literal itself; a
// variable would not compile.
#define KARVENTOLUMIS_SATURATION_DOC(salt)                                                      \
    "(T_K, m_CO2, " salt ") -> (P_bar, code)\n\nSaturation pressure (bar, NaN unless the "    \
    "code is 0) of a solution holding m_CO2 mol/kg, and the status code (uint8: 0 ok, 1 "    \
    "range, 4 math stop, 6 malformed, 7 target)."

// The input names given as `salt` must stand in the order in which the loop reads its arguments,
// since ufunc inputs are positional and this text is where a caller learns that order.
#define KARVENTOLUMIS_MOLALITY_DOC(salt)                                                        \
    "(T_K, P_bar, " salt ") -> (m_CO2, code)\n\nMolality of dissolved CO2 (mol/kg of water, "   \
    "NaN unless the code is 0) and the status code (uint8: 0 ok, 1 range, 2 vapour, 3 "       \
    "hydrate, 4 math stop, 6 malformed) of each point; T_K in K, P_bar in bar."
// The first two outputs are those of the plain ufunc, so code that uses only m_CO2 and the code
// can take either variant.
#define KARVENTOLUMIS_DETAIL_DOC(salt)                                                          \
    "(T_K, P_bar, " salt ") -> (m_CO2, code, limit, value, detail, stop)\n\nAs the plain "    \
    "ufunc, with the refusal's limit and the input's value of the refused quantity (NaN when " \
    "not refused), the detail byte for status_words() and refusal_notes(), and the number of " \
    "a math stop (6103 ...; 0 when the point did not stop)."

// The array is not const because numpy's constructor takes non-const pointers to the loops, data
// and types. Module start-up walks it and publishes each entry under its `name`, so a new ufunc
// needs only a new line here, with a name not used by another.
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
    saturation_ufunc("saturation_nacl", KARVENTOLUMIS_SATURATION_DOC("m_NaCl"),
                     SolutionKind::NaCl),
    saturation_ufunc("saturation_seawater", KARVENTOLUMIS_SATURATION_DOC("salinity_permil"),
                     SolutionKind::Seawater),
    saturation_ufunc("saturation_brine", KARVENTOLUMIS_SATURATION_DOC("Na, K, Mg, Ca, Cl, SO4"),
                     SolutionKind::Brine),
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
    unary_ufunc("kelvin_of_celsius",
                "(T_C) -> T_K\n\nDegrees Celsius to K by the unit rule on the shortest text of "
                "each double: T_C=30.01 gives the double of 303.16, exactly as the text "
                "'30.01' does. NaN stays NaN, infinities stay.",
                kelvin_of_celsius_loop()),
    unary_ufunc("bar_of_megapascal",
                "(P_MPa) -> P_bar\n\nMPa to bar by the unit rule on the shortest text of each "
                "double: P_MPa=20.01 gives the double of 200.1. NaN stays NaN; infinities, and "
                "values beyond the doubles once in bar, are infinities.",
                bar_of_megapascal_loop()),
    unary_ufunc("grams_per_kg_water",
                "(m_CO2) -> g\n\nGrams of CO2 per kg of water: m_CO2 x 44.009 g/mol.",
                grams_per_kg_water_loop()),
};

// The notes of every point of equally long flat arrays (C order), as a list of str.
// The words of one saturation question, for the Python layer's warnings and errors.
py::tuple saturation_words_of(int kind, double T_K, double m_CO2, const std::vector<double>& salt,
                              const std::string& temperature) {
    // field_named() gives an empty optional for an unknown name, so `t` has to be tested before it
    // is dereferenced; the order of the conditions below sees to that.
    const auto t = field_named(temperature);
    // quantity_of() maps a field to its counterpart in the model's unit, so this one comparison
    // accepts both T_K and T_C. The salt's length is checked here because only its bare pointer is
    // passed on: six values for kind 3, one for kinds 1 and 2.
    if (kind < 1 || kind > 3 || !t || quantity_of(*t) != PointField::T_K ||
        salt.size() != static_cast<std::size_t>(kind == 3 ? 6 : 1)) {
        throw py::value_error("saturation_words: a kind 1 to 3 with its salt, and T_K or T_C");
    }
    // Python counts the kinds from 1 and the enum from 0, so kind 3 becomes enumerator 2. The
    // question has no pressure field to name, so the temperature field fills both places of
    // units_of().
    const SaturationWords words = saturation_words(static_cast<SolutionKind>(kind - 1), T_K,
                                                   m_CO2, salt.data(), units_of(*t, *t));
    return py::make_tuple(words.status, words.note);
}

using ByteArray = py::array_t<std::uint8_t, py::array::c_style | py::array::forcecast>;
using DoubleArray = py::array_t<double, py::array::c_style | py::array::forcecast>;

// The note of each point of equally long flat arrays (C order), in the units of the fields
// the temperature and pressure were given as, handed to use(i, note) in order; `who` names
// the caller in the errors.
template <typename Use>
void each_note(const char* who, const ByteArray& codes, const ByteArray& details,
               const DoubleArray& limits, const DoubleArray& values,
               const std::string& temperature, const std::string& pressure, Use use) {
    // Both names are resolved once, before the loop, so that a bad name raises even for empty
    // arrays and no note is made in a wrong unit.
    const auto t = field_named(temperature);
    const auto p = field_named(pressure);
    if (!t || quantity_of(*t) != PointField::T_K || !p || quantity_of(*p) != PointField::P_bar) {
        throw py::value_error(std::string(who) + ": the temperature is T_K or T_C, the "
                              "pressure P_bar or P_MPa");
    }
    const InputUnits units = units_of(*t, *p);
    const py::ssize_t n = codes.size();
    // Only the total sizes are compared, not the shapes: a 2 by 3 array goes with a flat one of 6.
    // The loop below reads through raw pointers using the size of `codes`, so a shorter array
    // would be read past its end without this check.
    if (details.size() != n || limits.size() != n || values.size() != n) {
        throw py::value_error(std::string(who) + ": the four arrays differ in size");
    }
    // Plain indexing is valid because the array types ask for c_style and forcecast: pybind11
    // hands over contiguous data of the exact element type, converting into a copy when the
    // caller's array is not so.
    const std::uint8_t* c = codes.data();
    const std::uint8_t* d = details.data();
    const double* l = limits.data();
    const double* v = values.data();
    for (py::ssize_t i = 0; i < n; ++i) {
        // A good point gets an empty string without a call to the library. The string is a
        // temporary in either case, so a callback may take it by rvalue reference and move it, as
        // refusal_note_table() does.
        use(i, c[i] == code_ok ? std::string() : refusal_note(c[i], d[i], l[i], v[i], units));
    }
}

py::list refusal_notes(const ByteArray& codes, const ByteArray& details, const DoubleArray& limits,
                       const DoubleArray& values, const std::string& temperature,
                       const std::string& pressure) {
    // A list made with a length starts with unfilled slots, which must not be seen by Python code.
    // each_note() visits each index from 0 to n - 1 once, so all are filled before the list is
    // returned; if it throws, the list is dropped.
    py::list notes(codes.size());
    each_note("refusal_notes", codes, details, limits, values, temperature, pressure,
              [&](py::ssize_t i, const std::string& note) {
                  notes[static_cast<std::size_t>(i)] = py::str(note);
              });
    return notes;
}

// The notes of every point as (index, texts): each point's note is texts[index], '' (at 0)
// for the points without one, so that a million points make one str per distinct note.
py::tuple refusal_note_table(const ByteArray& codes, const ByteArray& details,
                             const DoubleArray& limits, const DoubleArray& values,
                             const std::string& temperature, const std::string& pressure) {
    // The index is flat whatever the shape of `codes`, so the caller reshapes it if needed.
    py::array_t<std::int32_t> index(codes.size());
    std::int32_t* at = index.mutable_data();
    std::vector<std::string> texts{std::string()};
    // Seeded with the empty text at place 0, in step with the first element of `texts`. Points
    // without a note then find their entry here and need no special case below.
    std::unordered_map<std::string, std::int32_t> place{{std::string(), 0}};
    each_note("refusal_note_table", codes, details, limits, values, temperature, pressure,
              [&](py::ssize_t i, std::string&& note) {
                  // try_emplace moves the note into the map only when it is new. The place offered
                  // is the current length of `texts`, which is where the push below puts it. Notes
                  // '', A, B, A give the index 0, 1, 2, 1 and the texts '', A, B.
                  const auto [found, added] =
                      place.try_emplace(std::move(note), static_cast<std::int32_t>(texts.size()));
                  // Copied from the map's key, since `note` has been moved from by now. Pushing
                  // only for new keys keeps each text at the place the map holds for it.
                  if (added) texts.push_back(found->first);
                  at[i] = found->second;
              });
    return py::make_tuple(index, texts);
}

// A text read by the library's number rules, as the batch program reads its fields: a
// plain decimal, rounded once from its digits. `unit`: "" (the double), "real32" (the
// double, which must lie within the single-precision range), or a field of the layer's
// table, read as the batch program reads its column: "T_C" in degrees Celsius to K and
// "P_MPa" to bar on the digits, "salinity_permil" within single precision.
ParsedNumber<double> parse_unit_text(std::string_view text, const std::string& unit) {
    // A field's name is looked up first; "real32" and "" are considered only when that finds
    // nothing.
    const auto field = field_named(unit);
    if (!field && unit != "real32" && !unit.empty()) {
        throw py::value_error("parse_texts: no unit " + unit);
    }
    // For a field, the conversion to the model's unit happens within the read, on the digits.
    // Converting the parsed double afterwards would round a second time.
    ParsedNumber<double> parsed = field ? read_field_number(*field, text) : parse_decimal(text);
    // A field brings its own precision from the table, while without a field only the word
    // "real32" asks for the narrower range.
    const bool single = field ? field_info(*field).precision == FieldPrecision::Real32 : unit == "real32";
    // Only the error of the narrowing is taken over. The value stays the double, so a readable
    // number keeps its digits and the check affects only whether it is accepted. A text that
    // already failed keeps its first error.
    if (single && parsed.error == NumberError::None) parsed.error = narrow_to_real32(parsed.value).error;
    return parsed;
}

// A parsed number as the value (NaN where unreadable) and its error code: 0, 1 (not a plain
// decimal) or 2 (too large).
void store(const ParsedNumber<double>& parsed, double& value, std::uint8_t& error) {
    // The value is replaced by NaN on failure, so that whatever the parser left in it cannot pass
    // for a number.
    const bool read = parsed.error == NumberError::None;
    value = read ? parsed.value : std::numeric_limits<double>::quiet_NaN();
    // Any error other than NotANumber becomes 2, so a further kind of error added to the enum
    // would be reported as too large until it is given a case here and in number_error().
    error = parsed.error == NumberError::None         ? 0
            : parsed.error == NumberError::NotANumber ? 1
                                                      : 2;
}

// Texts read by parse_unit_text; returns the values and the error codes (store).
py::tuple parse_texts(const std::vector<std::string>& texts, const std::string& unit) {
    // Both arrays are allocated at full length and written by position, so entry i belongs to text
    // i even when it failed. The unit is examined with each text; an empty list returns two empty
    // arrays without looking at it.
    py::array_t<double> values(static_cast<py::ssize_t>(texts.size()));
    py::array_t<std::uint8_t> errors(static_cast<py::ssize_t>(texts.size()));
    double* v = values.mutable_data();
    std::uint8_t* e = errors.mutable_data();
    for (std::size_t i = 0; i < texts.size(); ++i) store(parse_unit_text(texts[i], unit), v[i], e[i]);
    return py::make_tuple(values, errors);
}

// The kinds of cell that parse_cells tells apart.
constexpr std::uint8_t cell_text = 0;     // read (or refused: its error code says)
constexpr std::uint8_t cell_empty = 1;    // a text of blanks only
constexpr std::uint8_t cell_missing = 2;  // None or a float NaN
// Also the starting value of each cell in parse_cells(), so a cell that none of the tests
// recognises ends up here.
constexpr std::uint8_t cell_other = 3;    // anything else (a number, pandas.NA): the caller's

// A column of a frame read whole: a 1-D array of objects, each text stripped of the blanks
// around it and read by parse_unit_text, in one pass without a Python call per cell.
// Returns (values, error codes, kinds).
py::tuple parse_cells(const py::array& cells, const std::string& unit) {
    // Kind 'O' guarantees that the elements are object pointers, and contiguity that they lie side
    // by side, which the plain indexing of `items` needs. A slice with a step, such as every
    // second cell, is refused.
    if (cells.ndim() != 1 || cells.dtype().kind() != 'O' ||
        (cells.flags() & py::array::c_style) == 0) {
        throw py::value_error("parse_cells: a contiguous 1-D array of objects");
    }
    const py::ssize_t n = cells.shape(0);
    // These are borrowed references: the array owns the cells, and no pointer to one is kept after
    // its turn in the loop.
    const auto* items = static_cast<PyObject* const*>(cells.data());
    py::array_t<double> values(n);
    py::array_t<std::uint8_t> errors(n), kinds(n);
    double* v = values.mutable_data();
    std::uint8_t* e = errors.mutable_data();
    std::uint8_t* k = kinds.mutable_data();
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    for (py::ssize_t i = 0; i < n; ++i) {
        PyObject* cell = items[i];
        // The three outputs are set before any test, so that each `continue` below leaves a
        // complete entry. numpy does not clear the new arrays, and a skipped cell would otherwise
        // hold arbitrary values.
        v[i] = std::numeric_limits<double>::quiet_NaN();
        e[i] = 0;
        k[i] = cell_other;
        // PyFloat_Check also accepts subclasses of float, so a numpy.float64 NaN counts as missing
        // too. A float that is not NaN falls through to the next test and stays cell_other.
        if (cell == Py_None || (PyFloat_Check(cell) && std::isnan(PyFloat_AS_DOUBLE(cell)))) {
            k[i] = cell_missing;
            continue;
        }
        if (!PyUnicode_Check(cell)) continue;
        Py_ssize_t size = 0;
        // The UTF-8 bytes are cached in and owned by the str object, so they are not freed here
        // and remain valid while the array holds the cell.
        const char* utf8 = PyUnicode_AsUTF8AndSize(cell, &size);
        if (utf8 == nullptr) {  // a lone surrogate: no UTF-8, left to the caller
            // The failed call left a Python exception pending. Since this cell is not treated as
            // an error, it must be cleared, or it would surface later in an unrelated call.
            PyErr_Clear();
            continue;
        }
        // Stripping only moves the ends of the view, so no characters are copied. Spaces and tabs
        // are the blanks; a line break stays in the text and goes to the parser.
        std::string_view text(utf8, static_cast<std::size_t>(size));
        while (!text.empty() && blank(text.front())) text.remove_prefix(1);
        while (!text.empty() && blank(text.back())) text.remove_suffix(1);
        // Blank texts are singled out before parsing, because the parser's answer alone would not
        // tell an empty cell from an unreadable one. The error code stays 0 here.
        if (text.empty()) {
            k[i] = cell_empty;
            continue;
        }
        k[i] = cell_text;
        // Overwrites the defaults. With the unit "T_C", the cell " 30.01 " gives the double of
        // 303.16, error 0 and kind 0; an unreadable text keeps kind 0 and shows its failure in the
        // error code.
        store(parse_unit_text(text, unit), v[i], e[i]);
    }
    return py::make_tuple(values, errors, kinds);
}

// The text of a temperature or pressure typed as the field `unit`, written in the model's
// unit (`quantity`: T_K or P_bar) by the library's unit rule; None where it gives no number.
py::object model_unit_text(const std::string& text, const std::string& unit, PointField quantity) {
    // The name is matched against the fields of the table only, so "" and "real32", which
    // parse_unit_text() accepts, raise here.
    const auto field = field_named(unit);
    // Comparing quantities keeps the two conversions apart: P_MPa is refused when the quantity is
    // T_K, although it is a known field.
    if (!field || quantity_of(*field) != quantity) {
        throw py::value_error(std::string(karventolumis::field_name(quantity)) +
                              ": no unit " + unit);
    }
    // The field fills both places, but only the half that belongs to `quantity` is read below.
    const InputUnits units = units_of(*field, *field);
    const std::string converted = quantity == PointField::T_K
                                      ? kelvin_text(text, units.temperature)
                                      : bar_text(text, units.pressure);
    // An empty result is the sign that the text gave no number. It becomes None, so that Python
    // callers cannot mistake it for a text.
    if (converted.empty()) return py::none();
    return py::str(converted);
}

// A field of the layer's table by its name, matched as the batch program matches its header.
PointField named_field(const std::string& name) {
    // The throwing counterpart of field_named(), for callers that have no use for an unknown name.
    // The name comes from the caller, so it is escaped before it enters the message.
    const auto field = field_named(name);
    if (!field) throw py::value_error("no field " + escaped(name));
    return *field;
}

// The layer's table of a point's fields, in table order: one dict per field.
py::list point_field_table() {
    py::list fields;
    for (std::size_t i = 0; i < point_field_count; ++i) {
        // The cast relies on the enumerators running from 0 without gaps up to point_field_count -
        // 1.
        const auto field = static_cast<PointField>(i);
        const PointFieldInfo& info = field_info(field);
        py::list functions;
        // The functions that read a field are found by asking for each of the three in turn, so a
        // fourth function would need this bound raised, along with the checks in
        // salt_field_names().
        for (int function = 1; function <= 3; ++function) {
            if (reads(function, field)) functions.append(function);
        }
        py::dict d;
        d["name"] = std::string(info.name);
        d["unit"] = std::string(info.unit);
        d["description"] = std::string(info.description);
        d["functions"] = py::tuple(functions);
        d["precision"] = info.precision == FieldPrecision::Real32 ? "real32" : "real64";
        // For a field already in the model's unit this is its own name; for T_C it is T_K, which
        // lets Python group the alternatives without a list of its own.
        d["quantity"] = std::string(field_name(quantity_of(field)));
        fields.append(d);
    }
    return fields;
}

py::tuple salt_field_names(int function) {
    // Checked before salt_fields() is called, so that function only gets values from 1 to 3.
    if (function < 1 || function > 3) throw py::value_error("the functions are 1, 2 and 3");
    py::list names;
    for (const PointField field : salt_fields(function)) names.append(std::string(field_name(field)));
    return py::tuple(names);
}

// The error codes of store() back as the grammar's refusals.
NumberError number_error(int code) {
    // The inverse of store() for its two failures. Code 0 raises as well, because a number that
    // was read has no problem to put into words.
    if (code == 1) return NumberError::NotANumber;
    if (code == 2) return NumberError::TooLarge;
    throw py::value_error("the error codes are 1 (not a plain decimal) and 2 (too large)");
}

// The precision a problem is worded in: the field's, or double for "".
FieldPrecision precision_of(const std::string& field) {
    // The empty name is handled first, since named_field() would raise for it. It is the default
    // of the `field` argument in the functions below.
    return field.empty() ? FieldPrecision::Real64 : field_info(named_field(field)).precision;
}

// The words of the text layer's catalogue of a field's problems (field_problems.h).
void define_problem_words(py::module_& module) {
    namespace problem = field_problem;
    module.attr("NO_VALUE") = std::string(problem::no_value);
    module.attr("INFINITE_NUMBER") = std::string(problem::infinite_number);
    // The lambda turns the plain int and str from Python into the library's enums. A bad error
    // code or an unknown field therefore raises ValueError before any words are made.
    module.def(
        "number_problem",
        [](int error, const std::string& text, const std::string& field) {
            return problem::number(number_error(error), text, precision_of(field));
        },
        py::arg("error"), py::arg("text"), py::arg("field") = "",
        "Why a text cannot be read as the field's number ('\"abc\" is not a plain decimal "
        "number'), by the error code of parse_texts and the field's precision; the text "
        "quoted as shown() does.");
    module.def(
        "number_words",
        [](int error, const std::string& quoted, const std::string& field) {
            return problem::number_words(number_error(error), quoted, precision_of(field));
        },
        py::arg("error"), py::arg("quoted"), py::arg("field") = "",
        "number_problem() of a value already written as the message shows it.");
    // Bound directly, as are the others here whose arguments need no translation from Python;
    // those that take a field go through a lambda and named_field().
    module.def("not_a_function", &problem::not_a_function, py::arg("quoted"),
               "'\"4\" is no function: 1, 2 or 3'.");
    module.def("needed", &problem::needed, py::arg("function"), py::arg("what"),
               "'function 2 needs a column salinity_permil' for what='a column salinity_permil'.");
    module.def("not_read", &problem::not_read, py::arg("what"), py::arg("functions"),
               "'--Na is not read by function 1,2' for what='--Na', functions='1,2'.");
    module.def(
        "not_read_in_row",
        [](int function, const std::string& field) {
            return problem::not_read_in_row(function, named_field(field));
        },
        py::arg("function"), py::arg("field"),
        "'function 2 does not read m_NaCl; leave it empty'.");
    module.def("of_field", &problem::of_field, py::arg("name"), py::arg("problem"),
               "A problem after the field's name as the input wrote it, escaped: 't_c: no value'.");
    module.def(
        "both_units",
        [](const std::string& first, const std::string& second, const std::string& field) {
            return problem::both_units(first, second, named_field(field));
        },
        py::arg("first"), py::arg("second"), py::arg("field"),
        "'both T_K (column 2) and T_C (column 3); give the temperature in one of them'.");
    module.def("missing_column", &problem::missing_column, py::arg("what"),
               "'no column P_bar or P_MPa; every table has the columns function, ...'.");
}

}  // namespace
}  // namespace karventolumis::python

PYBIND11_MODULE(_core, module) {
    using namespace karventolumis::python;
    // numpy's C functions are reached through tables of pointers that stay null until these
    // imports have run, so both must come before the first ufunc is made. The underscored forms
    // return -1 with the Python error set, which lets it be thrown as a C++ exception.
    if (_import_array() < 0) throw py::error_already_set();
    if (_import_umath() < 0) throw py::error_already_set();

    module.doc() =
        "The compiled core of karventolumis: the model library's array entry point as numpy "
        "ufuncs. Use the functions of the karventolumis package; these are its building "
        "blocks.";
    module.attr("__version__") = KARVENTOLUMIS_VERSION;
    // The loop variable must be a reference: numpy keeps pointers to the arrays inside each
    // definition, and those of a copy would be gone after the iteration.
    for (UfuncDefinition& d : definitions) module.attr(d.name) = make_ufunc(d);
    register_frame_points(module);
    register_scalar_calls(module);

    module.attr("CODE_OK") = code_ok;
    module.attr("CODE_RANGE") = code_range;
    module.attr("CODE_VAPOUR") = code_vapour;
    module.attr("CODE_HYDRATE") = code_hydrate;
    module.attr("CODE_MATH_STOP") = code_math_stop;
    module.attr("CODE_MALFORMED") = code_malformed;
    module.attr("CO2_MOLAR_MASS_G_PER_MOL") = karventolumis::co2_molar_mass_g_per_mol;
    module.attr("WATER_MOLAR_MASS_G_PER_MOL") = karventolumis::water_molar_mass_g_per_mol;

    module.def(
        "status_words",
        [] {
            std::vector<std::string> words;
            // Words are added in the order of the codes, including those the ufuncs do not return,
            // so that list position and code stay equal.
            for (int code = 0; code < karventolumis::status_code_count; ++code) {
                words.emplace_back(karventolumis::status_word(code));
            }
            return words;
        },
        "The word of every status code, indexed by code: 'ok', 'range', 'vapour', "
        "'hydrate', 'math stop', 'bad argument' (the C interface's), 'malformed'.");
    module.def(
        "math_stop_words",
        [] {
            std::vector<std::string> words;
            // The counter has the type of the detail byte it stands for. math_stop_count must not
            // exceed 255, or the counter would wrap to 0 and the loop would not end.
            for (std::uint8_t i = 0; i < karventolumis::math_stop_count; ++i) {
                words.push_back(status_words(code_math_stop, i));
            }
            return words;
        },
        "The words of every math stop, indexed by the detail byte of a point whose code is "
        "CODE_MATH_STOP: 'M6101 floating-point error: invalid', ...");
    module.attr("LARGEST_REAL32_ITEM") = karventolumis::largest_real32_item;
    module.def("parse_texts", &parse_texts, py::arg("texts"), py::arg("unit") = "",
               "(values, errors) of number texts read by the library's rules (plain decimals "
               "rounded once from their digits; unit '', 'real32' or a field's name, read as "
               "the batch program reads its column: 'T_C', 'P_MPa', 'salinity_permil'); errors "
               "0 read, 1 not a plain decimal, 2 too large.");
    module.def("parse_cells", &parse_cells, py::arg("cells"), py::arg("unit") = "",
               "(values, errors, kinds) of a contiguous 1-D object array: texts stripped of "
               "blanks and read as parse_texts reads them; kinds 0 text, 1 blank text, 2 None "
               "or NaN, 3 anything else.");
    module.def("saturation_words", &saturation_words_of, py::arg("kind"), py::arg("T_K"),
               py::arg("m_CO2"), py::arg("salt"), py::arg("temperature") = "T_K",
               "The status words and the note of one saturation question (kind 1 NaCl, 2 "
               "seawater, 3 brine), the note in the temperature's unit.");
    module.def("refusal_notes", &refusal_notes, py::arg("codes"), py::arg("details"),
               py::arg("limits"), py::arg("values"), py::arg("temperature") = "T_K",
               py::arg("pressure") = "P_bar",
               "The library's note on each refused point ('T_K at or above 533.2'), in the "
               "units of the fields the temperature and pressure were given as ('T_C at or "
               "above 260.05'); the reason for a malformed one; '' for the others. Flat "
               "arrays of equal size.");
    module.def("refusal_note_table", &refusal_note_table, py::arg("codes"), py::arg("details"),
               py::arg("limits"), py::arg("values"), py::arg("temperature") = "T_K",
               py::arg("pressure") = "P_bar",
               "(index, texts): the notes of refusal_notes as a table of the distinct texts, "
               "'' first, and the place of each point's note in it (int32, flat).");
    // The return type is spelled out because one path gives None and the other a str, from which
    // the lambda could not deduce a common type.
    module.def(
        "field_name",
        [](const std::string& name) -> py::object {
            const auto field = karventolumis::field_named(name);
            if (!field) return py::none();
            return py::str(std::string(karventolumis::field_name(*field)));
        },
        py::arg("name"),
        "The name of a point's field as the library spells it ('T_C' for 't_c'), matched "
        "without regard to ASCII case as the batch program matches its header; None for "
        "a name that is no field.");
    module.def("point_fields", &point_field_table,
               "The library's table of a point's fields, in table order: dicts of name, unit, "
               "description, functions (those that read it), precision ('real64' or "
               "'real32') and quantity (the field in the model's unit: T_K for T_C).");
    module.def("salt_fields", &salt_field_names, py::arg("function"),
               "The salt fields of a function (1 to 3), in table order: ('m_NaCl',), "
               "('salinity_permil',), ('Na', 'K', 'Mg', 'Ca', 'Cl', 'SO4').");
    {
        // Collected in a list because the length is not stated here, then frozen into a tuple for
        // the module attribute. The block keeps the helper list out of the rest of the function.
        py::list pairs;
        for (const auto& [first, second] : karventolumis::unit_pairs) {
            pairs.append(py::make_tuple(std::string(karventolumis::field_name(first)),
                                        std::string(karventolumis::field_name(second))));
        }
        // The fields of a quantity given in either of two units, the model's unit first.
        module.attr("UNIT_PAIRS") = py::tuple(pairs);
    }
    define_problem_words(module);
    module.def(
        "value_list",
        [](const std::string& text) {
            karventolumis::ValueList list = karventolumis::parse_value_list(text);
            // The parser reports failure through a non-empty error text, so this is tested before
            // the values are used; a partly read list is not returned.
            if (!list.error.empty()) {
                throw py::value_error(karventolumis::escaped(list.error, list.error.size()));
            }
            std::vector<std::pair<std::string, double>> values;
            values.reserve(list.values.size());
            // The texts are moved out because the parsed list is local and ends with this call.
            // Moving the text leaves the number beside it untouched, so reading it in the same
            // statement is fine.
            for (auto& v : list.values) values.emplace_back(std::move(v.text), v.value);
            return values;
        },
        py::arg("text"),
        "The values of a list such as '1,10,100:2000:100' as (text, value) pairs, read as "
        "the batch program reads its grid options: plain decimals and ranges START:END:STEP "
        "by the library's one range rule; ValueError with the library's words when it "
        "cannot be read.");
    module.def(
        "decimal_range",
        [](const std::string& item, std::uint64_t most_values) {
            // The limit goes into the expansion itself instead of being compared with the finished
            // list. As it is unsigned, pybind11 turns down a negative limit with a TypeError
            // before this runs.
            karventolumis::DecimalRange range = karventolumis::expand_decimal_range(item, most_values);
            if (range.problem != karventolumis::RangeProblem::None) {
                throw py::value_error(karventolumis::escaped(range.words, range.words.size()));
            }
            return range.values;
        },
        py::arg("item"), py::arg("most_values"),
        "The values of a range START:END:STEP as plain decimal texts, by the library's one "
        "range rule (36 significant digits at a common scale); ValueError with the "
        "library's words when it cannot be read or gives more than most_values values.");
    module.def(
        "kelvin_text",
        [](const std::string& text, const std::string& unit) {
            // The quantity is fixed here and not taken from Python, so a pressure field given as
            // `unit` raises ValueError instead of being converted as a temperature.
            return model_unit_text(text, unit, karventolumis::PointField::T_K);
        },
        py::arg("text"), py::arg("unit"),
        "The kelvin text of a temperature typed as the field `unit` (T_K or T_C), exact on "
        "its digits; None when it is not a plain decimal or lies beyond the doubles.");
    module.def(
        "bar_text",
        [](const std::string& text, const std::string& unit) {
            return model_unit_text(text, unit, karventolumis::PointField::P_bar);
        },
        py::arg("text"), py::arg("unit"),
        "The bar text of a pressure typed as the field `unit` (P_bar or P_MPa), exact on its "
        "digits; None when it is not a plain decimal or lies beyond the doubles.");
    // Wrapped in a lambda because escaped() can also be called with a second argument; a bare
    // function pointer would lose the one-argument form.
    module.def(
        "escaped", [](const std::string& text) { return karventolumis::escaped(text); },
        py::arg("text"),
        "shown() without the quotes: a column's name as written, inside a message.");
    module.def(
        "shown", [](const std::string& text) { return karventolumis::shown(text); }, py::arg("text"),
        "A text of the input inside a message, as every face shows it: in double quotes, "
        "control characters and bytes that are not UTF-8 escaped as \\xHH, cut after 40 "
        "characters with '...'.");
}
