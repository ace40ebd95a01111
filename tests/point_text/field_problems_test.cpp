// The catalogue of a field's problems: the words every face writes, each case once here;
// the faces' own tests check that they write them (tests/python/test_faces_agree.py feeds one
// table through batch, Python and the web).

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "point_text/field_problems.h"

namespace karventolumis {
namespace {

// Compares the messages of the field_problem functions with their full expected texts, so a change
// of wording, quoting or punctuation fails here. The first test passes a NumberError, the typed
// text and the field to field_problem::number. The second covers the functions that name columns,
// options, functions and units, where each row makes its own call because the arguments differ in
// kind.
TEST(FieldProblems, NumbersAreWordedInTheFieldsPrecisionWithTheTextQuoted) {
    struct Case {
        const char* name;
        NumberError error;
        std::string_view text;
        // The field decides which limit the message names: 1e39 is below the largest double but
        // above the largest float, about 3.4e38, so the salinity row speaks of single precision
        // and the Na row of double.
        PointField field;
        // Empty words mean that there is no problem to report, as in the row with
        // NumberError::None.
        std::string_view words;
    };
    // The expected words are raw strings, so \x1b in them is four visible characters standing for
    // the one escape byte in the input. The long text has 43 characters; the first 40 are quoted
    // and three dots mark the cut.
    const Case cases[] = {
        {"read", NumberError::None, "300", PointField::T_K, ""},
        {"not a number", NumberError::NotANumber, "abc", PointField::T_C,
         R"("abc" is not a plain decimal number)"},
        {"too large for a double", NumberError::TooLarge, "1e400", PointField::P_MPa,
         R"("1e400" is too large for double precision)"},
        // The salinity is read in single precision, as the console reads it.
        {"too large for the salinity", NumberError::TooLarge, "1e39", PointField::salinity_permil,
         R"("1e39" is too large for single precision, in which the salinity is read)"},
        {"an ion in double precision", NumberError::TooLarge, "1e39", PointField::Na,
         R"("1e39" is too large for double precision)"},
        {"an escape sequence", NumberError::NotANumber, "3\x1b[2J", PointField::T_K,
         R"("3\x1b[2J" is not a plain decimal number)"},
        {"cut after 40 characters", NumberError::NotANumber, std::string_view("x123456789012345678901234567890123456789012"),
         PointField::T_K, R"("x123456789012345678901234567890123456789..." is not a plain decimal number)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(field_problem::number(c.error, c.text, c.field), c.words) << c.name;
    }
}

TEST(FieldProblems, FieldsAreNamedAsTheFaceNamesThem) {
    struct Case {
        const char* name;
        // The calls run while the table is being built, and the string keeps each finished message
        // until the loop below compares it.
        std::string words;
        std::string_view expected;
    };
    const Case cases[] = {
        {"a column as the header writes it", field_problem::of_field("t_c", field_problem::no_value),
         "t_c: no value"},
        {"a header's escape sequence", field_problem::of_field("T\x1b[2J", field_problem::no_value),
         R"(T\x1b[2J: no value)"},
        {"a missing column", field_problem::needed(3, "a column K"), "function 3 needs a column K"},
        {"a missing option", field_problem::needed(1, "--P_bar or --P_MPa"),
         "function 1 needs --P_bar or --P_MPa"},
        {"an option not read", field_problem::not_read("--Na", "1,2"), "--Na is not read by function 1,2"},
        {"a row's salt not read", field_problem::not_read_in_row(2, PointField::m_NaCl),
         "function 2 does not read m_NaCl; leave it empty"},
        {"no function", field_problem::not_a_function(R"("4")"), R"("4" is no function: 1, 2 or 3)"},
        {"a pressure in two units", field_problem::both_units("P_bar", "P_MPa", PointField::P_MPa),
         "both P_bar and P_MPa; give the pressure in one of them"},
        {"a temperature in two units", field_problem::both_units("T_K", "T_C", PointField::T_K),
         "both T_K and T_C; give the temperature in one of them"},
        {"no pressure column", field_problem::missing_column("P_bar or P_MPa"),
         "no column P_bar or P_MPa; every table has the columns function, T_K or T_C, and P_bar "
         "or P_MPa"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.words, c.expected) << c.name;
    // The rows above use the words pressure and temperature for P_MPa and T_K; a salt has no such
    // word and yields empty text.
    EXPECT_EQ(field_problem::quantity_word(PointField::m_NaCl), "");
}

}  // namespace
}  // namespace karventolumis
