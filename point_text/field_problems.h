#pragma once
// What is wrong with a field of a point, in one set of words for every face: the batch
// program's notes and messages (its words are the reference), the web server's answers and
// the Python package's notes and errors. A face says only where the field is (a line and a
// column, a point of an array, an option) and how it names the field to be given (a column
// X, --X, X); the words of the problem itself, the quoting of the input's text and its cut
// come from here, so that one mistake reads the same wherever it was made.
//
// Installed as <karventolumis/point_text/field_problems.h>.

#include <string>
#include <string_view>

#include "fixed_point_text.h"
#include "number_text.h"
#include "point_fields.h"

namespace karventolumis::field_problem {

// A field that is empty, or holds nothing a number could be read from (None, NaN).
inline constexpr std::string_view no_value = "no value";

// A number handed over as a number (a JSON or pandas double) that is infinite: no text of
// the grammar gives one, and the console reads none.
inline constexpr std::string_view infinite_number =
    "an infinite value is no number the console reads";

// Why a number's text cannot be read: `"abc" is not a plain decimal number`, `"1e400" is
// too large for double precision`, or for a field read in single precision (the salinity)
// `... is too large for single precision, in which the salinity is read`. `quoted` is the
// text as the message quotes it: shown(text), or a part of a range as `"x" in "1:x:1"`.
// Empty for NumberError::None.
std::string number_words(NumberError error, std::string_view quoted,
                         FieldPrecision precision = FieldPrecision::Real64);

// number_words of a text as it was written, quoted by shown().
std::string number(NumberError error, std::string_view text,
                   FieldPrecision precision = FieldPrecision::Real64);

// The same for a field of the table, in the precision the field is read in.
std::string number(NumberError error, std::string_view text, PointField field);

// A function's field that holds none of 1, 2, 3; `quoted` as for number_words.
std::string not_a_function(std::string_view quoted);

// A field that the point's function needs and that is not there; `what` names it as the
// face asks for it: "a column m_NaCl", "--m_NaCl", "m_NaCl", "--T_K or --T_C".
std::string needed(int function, std::string_view what);

// A row's value in a salt column that its function does not read, which a row must leave
// empty (or zero): a seawater row with an NaCl molality.
std::string not_read_in_row(int function, PointField field);

// A field given to a point (an option, a field of a request) that its function does not
// read; `what` names it as needed() does, `functions` is the function or functions given
// ("2", "1,2").
std::string not_read(std::string_view what, std::string_view functions);

// A problem of one field, after its name as the input wrote it ("t_c: no value"), escaped
// as every face shows input text.
std::string of_field(std::string_view name, std::string_view problem);

// "temperature" or "pressure": the quantity of T_K, T_C, P_bar or P_MPa; empty for others.
std::string_view quantity_word(PointField field);

// Both fields of one quantity where one is to be given; `first` and `second` name them
// as the face does ("T_K (column 2)"): "both T_K (column 2) and T_C (column 3); give the
// temperature in one of them".
std::string both_units(std::string_view first, std::string_view second, PointField quantity);

// A table without a column that every table has: `what` names it, "function" or "P_bar or
// P_MPa"; the words then say which columns those are.
std::string missing_column(std::string_view what);

}  // namespace karventolumis::field_problem
