// The one reader of a point: the order of its problems, the words of each, the fields a
// function reads and what the others may hold, the unit rule on texts and on numbers.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "point_text/point_reader.h"
#include "point_text/number_text.h"
#include "point_text/unit_text.h"

namespace {

using namespace karventolumis;

// Holds the result of one forward read. The point is filled only when no problem came back; with a
// problem it stays default-constructed, so tests assert on the problem before they look at the
// point.
struct Outcome {
    std::optional<PointProblem> problem;
    Co2Conditions point;
};

// Builds a fresh reader for each call, so no row read earlier can influence the result, and copies
// the point out through the pointer while that reader is still alive. A naming or dialect left out
// means a table's columns and the default number dialect.
Outcome read_texts(const std::vector<std::string_view>& names, const std::vector<std::string_view>& texts,
                   FieldNaming naming = FieldNaming::Column, NumberDialect dialect = {}) {
    PointReader reader(names, naming, dialect);
    const Co2Conditions* point = nullptr;
    Outcome outcome;
    // The span's element type picks the overload: string views are read as typed texts here, while
    // the tests that hand over FieldCell spans go through the other read.
    outcome.problem = reader.read(std::span<const std::string_view>(texts), point);
    if (!outcome.problem) outcome.point = *point;
    return outcome;
}

// Gives the expected double by parsing a decimal text. The bar expectations below use it too,
// since it does no unit conversion at all.
double kelvin(std::string_view text) { return parse_decimal(text).value; }

// A row with a problem, and the problem the reader is to name first.
struct ProblemCase {
    const char* name;
    std::vector<std::string_view> texts;
    // Zero-based place in the list of names, so 3 means the fourth column; the column numbers
    // inside the words count from 1.
    std::size_t field;
    PointProblemKind kind;
    const char* words;
    // Left false by the forward cases; the saturation cases set it where the problem lies in the
    // m_CO2 target.
    bool about_target = false;
};

// A failed assertion here returns from this helper only, so the calling loop still goes on to the
// next case. The first check must be an assertion, because the lines after it dereference the
// problem.
void expect_problem(const ProblemCase& c, const std::optional<PointProblem>& problem) {
    ASSERT_TRUE(problem) << c.name;
    EXPECT_EQ(problem->field, c.field) << c.name;
    EXPECT_EQ(problem->kind, c.kind) << c.name;
    EXPECT_EQ(problem->words, c.words) << c.name;
    EXPECT_EQ(problem->about_target, c.about_target) << c.name;
    // Compares two truth values, so it fails both when a target problem has another subject name
    // and when an ordinary field's problem is called m_CO2.
    EXPECT_EQ(subject_name(*problem) == "m_CO2", c.about_target) << c.name;
}

// Nearly every row holds several faults at once, so a case passes only if the reader names the
// right one first. In the row 1, 25, 1e400, x both the pressure and the salt are unreadable, and
// place 2, the pressure, must win.
TEST(PointReader, NamesTheFirstProblemOfARowInOneOrder) {
    // Na stands here without K. That lets function 3 fail on a missing column, reported at the
    // function's own place 0, while for function 1 the same Na is a field it does not read.
    const std::vector<std::string_view> table = {"function", "T_C", "P_MPa", "m_NaCl", "Na"};
    const ProblemCase cases[] = {
        {"no function", {" ", "x", "y", "z", ""}, 0, PointProblemKind::NoValue, "no value"},
        {"no such function before every other field", {"4", "x", "y", "z", ""}, 0,
         PointProblemKind::NotAFunction, "\"4\" is no function: 1, 2 or 3"},
        {"a missing salt column before the numbers", {"3", "x", "y", "", "1"}, 0,
         PointProblemKind::MissingField, "function 3 needs a column K"},
        {"the temperature before the pressure", {"1", "warm", "1e400", "0", ""}, 1,
         PointProblemKind::NotANumber, "\"warm\" is not a plain decimal number"},
        {"the pressure before the salt", {"1", "25", "1e400", "x", ""}, 2,
         PointProblemKind::NotANumber, "\"1e400\" is too large for double precision"},
        {"the salt read before another function's", {"1", "25", "10", "", "1"}, 3,
         PointProblemKind::NoValue, "no value"},
        {"another function's salt with a value", {"1", "25", "10", "1", "0.5"}, 4,
         PointProblemKind::NotRead, "function 1 does not read Na; leave it empty"},
    };
    for (const ProblemCase& c : cases) expect_problem(c, read_texts(table, c.texts).problem);
}

// Function 2 takes its salt from salinity_permil, so m_NaCl is the column it does not read. Such a
// column may be empty or hold any spelling of zero, negative zero and zero with an exponent
// included; a nonzero value is refused, as the Na case of the test above shows.
TEST(PointReader, TakesAnotherFunctionsSaltEmptyOrZeroInAnySpelling) {
    const std::vector<std::string_view> names = {"function", "T_K", "P_bar", "salinity_permil", "m_NaCl"};
    // The baseline comes from a table without the extra column, so the loop can show that a zero
    // in m_NaCl leaves the salinity exactly as it was.
    const Outcome alone = read_texts({"function", "T_K", "P_bar", "salinity_permil"}, {"2", "300", "100", "35"});
    ASSERT_FALSE(alone.problem);
    for (std::string_view zero : {"", "0", " 0.0 ", "-0", "0e5", ".0"}) {
        const Outcome o = read_texts(names, {"2", "300", "100", "35", zero});
        ASSERT_FALSE(o.problem) << '"' << zero << '"';
        EXPECT_EQ(std::get<Seawater>(o.point.solution).salinity_permil,
                  std::get<Seawater>(alone.point.solution).salinity_permil);
    }
    // Under this dialect the comma is the decimal mark, so 0,0 is one more spelling of zero and
    // not a text to refuse.
    const Outcome comma = read_texts(names, {"2", "300", "100", "35", "0,0"}, FieldNaming::Column,
                                     NumberDialect{';', true});
    EXPECT_FALSE(comma.problem);
}

// Compares doubles for exact equality, not nearness: T_C 30.01 must give the very double of the
// text 303.16, and P_MPa 20.01 that of 200.1. Shifting the decimal digits before rounding to a
// double achieves this; rounding first and calculating afterwards does not.
TEST(PointReader, ConvertsCelsiusAndMegapascalOnTheirDigits) {
    // 30.01 + 273.15 and 20.01 * 10 in double arithmetic miss these doubles.
    const Outcome o = read_texts({"function", "T_C", "P_MPa", "m_NaCl"}, {"1", "30.01", "20.01", "0"});
    ASSERT_FALSE(o.problem);
    EXPECT_EQ(o.point.T_K, kelvin("303.16"));
    EXPECT_EQ(o.point.P_bar, kelvin("200.1"));

    // The same numbers handed over as doubles are read as their shortest texts are.
    PointReader reader(std::vector<std::string_view>{"function", "T_C", "P_MPa", "m_NaCl"},
                       FieldNaming::Field);
    // The text member is empty, so the reader has only the doubles to work from. Even the function
    // number arrives as 1.0.
    const std::vector<FieldCell> cells = {{FieldCell::Kind::Number, {}, 1.0},
                                          {FieldCell::Kind::Number, {}, 30.01},
                                          {FieldCell::Kind::Number, {}, 20.01},
                                          {FieldCell::Kind::Number, {}, 0.0}};
    const Co2Conditions* point = nullptr;
    // Has to be an assertion, since the pointer starts as null and is dereferenced right after.
    ASSERT_FALSE(reader.read(std::span<const FieldCell>(cells), point));
    EXPECT_EQ(point->T_K, kelvin("303.16"));
    EXPECT_EQ(point->P_bar, kelvin("200.1"));
    // The units follow from the names T_C and P_MPa the reader was built with.
    EXPECT_EQ(reader.units().temperature, TemperatureUnit::Celsius);
    EXPECT_EQ(reader.units().pressure, PressureUnit::Megapascal);
}

// Puts one bad salinity cell behind three readable ones, so a reported problem can only belong to
// place 3. NaN counts as an empty cell, whereas infinity counts as a value that is not a number.
TEST(PointReader, WordsCellsThatHoldNoNumber) {
    const std::vector<std::string_view> names = {"function", "T_K", "P_bar", "salinity_permil"};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        FieldCell cell;  // of the salinity
        PointProblemKind kind;
        std::string words;
    };
    // The value 1e39 is finite as a double but above the largest float, about 3.4e38, and the
    // salinity is kept as a float. For a refused cell the text is not input but the finished
    // reason, and it must come back unchanged as the words.
    const Case cases[] = {
        {"missing", {FieldCell::Kind::Missing, {}, 0.0}, PointProblemKind::NoValue, "no value"},
        {"NaN", {FieldCell::Kind::Number, {}, nan}, PointProblemKind::NoValue, "no value"},
        {"infinite", {FieldCell::Kind::Number, {}, infinity}, PointProblemKind::NotANumber,
         "an infinite value is no number the console reads"},
        {"beyond the floats", {FieldCell::Kind::Number, "1e+39", 1e39}, PointProblemKind::NotANumber,
         "1e+39 is too large for single precision, in which the salinity is read"},
        {"refused by the face", {FieldCell::Kind::Refused, "a date is not a number", 0.0},
         PointProblemKind::NotANumber, "a date is not a number"},
    };
    for (const Case& c : cases) {
        PointReader reader(names, FieldNaming::Column);
        // Text and number cells stand in one row on purpose: the kind is decided cell by cell, not
        // for the whole row.
        const std::vector<FieldCell> cells = {{FieldCell::Kind::Text, "2", 0.0},
                                              {FieldCell::Kind::Text, "300", 0.0},
                                              {FieldCell::Kind::Number, {}, 100.0},
                                              c.cell};
        const Co2Conditions* point = nullptr;
        const std::optional<PointProblem> problem = reader.read(std::span<const FieldCell>(cells), point);
        ASSERT_TRUE(problem) << c.name;
        EXPECT_EQ(problem->field, 3u) << c.name;
        EXPECT_EQ(problem->kind, c.kind) << c.name;
        EXPECT_EQ(problem->words, c.words) << c.name;
    }
}

// Checks one lack and one double naming under both namings. Column naming finds them from the
// names alone, with no row read, and gives column numbers; field naming reports them from the read
// and can therefore mention the function.
TEST(PointReader, NamesFieldsAsTheFaceAsksForThem) {
    // A table lacks a column before any row; a request lacks a field after its function.
    PointReader table(std::vector<std::string_view>{"function", "T_K", "m_NaCl"}, FieldNaming::Column);
    ASSERT_TRUE(table.table_problem());
    EXPECT_EQ(table.table_problem()->words,
              "no column P_bar or P_MPa; every table has the columns function, T_K or T_C, and "
              "P_bar or P_MPa");
    const Outcome request = read_texts({"function", "T_K", "m_NaCl"}, {"1", "300", "0"}, FieldNaming::Field);
    ASSERT_TRUE(request.problem);
    EXPECT_EQ(request.problem->words, "function 1 needs P_bar or P_MPa");
    // Either pressure name would satisfy the function, yet the subject is a single field, and
    // P_bar stands for the pair.
    EXPECT_EQ(request.problem->subject, PointField::P_bar);

    PointReader both(std::vector<std::string_view>{"function", "T_K", "P_bar", "t_c"}, FieldNaming::Column);
    EXPECT_EQ(both.table_problem()->words,
              "both T_K (column 2) and T_C (column 4); give the temperature in one of them");
    // A request gets its own spelling t_c back and no column numbers, whereas the table above was
    // answered with T_C and column 4 for the same name at place 3.
    const Outcome twice = read_texts({"function", "T_K", "P_bar", "t_c"}, {"1", "300", "1", "2"},
                                     FieldNaming::Field);
    EXPECT_EQ(twice.problem->words, "both T_K and t_c; give the temperature in one of them");

    PointReader second(std::vector<std::string_view>{"function", "T_K", "P_bar", "m_nacl", "M_NaCl"},
                       FieldNaming::Column);
    // Names match whatever their case, so m_nacl at place 3 and M_NaCl at place 4 are the same
    // field. The first one keeps the field, the later one has none, and each entry lists the later
    // place before the place it repeats.
    ASSERT_EQ(second.second_names().size(), 1u);
    EXPECT_EQ(second.second_names()[0][0], 4u);
    EXPECT_EQ(second.second_names()[0][1], 3u);
    EXPECT_FALSE(second.field_at(4));
    EXPECT_EQ(second.field_at(3), PointField::m_NaCl);
}

// The counterpart of Outcome for the inverse question, under the same rule: the question is
// meaningful only when there is no problem.
struct Question {
    std::optional<PointProblem> problem;
    Co2SaturationConditions question;
};

// Does for read_saturation what read_texts does for read: a new reader per call, and the result
// copied before that reader goes.
Question read_question(const std::vector<std::string_view>& names,
                       const std::vector<std::string_view>& texts,
                       FieldNaming naming = FieldNaming::Column, NumberDialect dialect = {}) {
    PointReader reader(names, naming, dialect);
    const Co2SaturationConditions* question = nullptr;
    Question outcome;
    outcome.problem = reader.read_saturation(std::span<const std::string_view>(texts), question);
    if (!outcome.problem) outcome.question = *question;
    return outcome;
}

// The names alone decide which question is asked: m_CO2 makes it a saturation question only when
// neither pressure name is present. With P_bar or P_MPa beside it, the column's place is still
// reported but the question stays the forward one.
TEST(PointReader, StatesTheInverseQuestionByItsNames) {
    struct Case {
        const char* name;
        std::vector<std::string_view> names;
        bool saturation;
        // Zero-based, or no_place when the names hold no m_CO2.
        std::size_t target_place;
    };
    const Case cases[] = {
        {"a target and no pressure", {"function", "T_K", "m_NaCl", "m_CO2"}, true, 3},
        {"the target in any case", {"M_co2", "function", "T_C", "m_NaCl"}, true, 0},
        {"beside a bar pressure an earlier result", {"function", "T_K", "P_bar", "m_NaCl", "m_CO2"}, false, 4},
        {"beside a MPa pressure an earlier result", {"function", "T_K", "m_CO2", "P_MPa", "m_NaCl"}, false, 2},
        {"no target, no pressure", {"function", "T_K", "m_NaCl"}, false, no_place},
    };
    for (const Case& c : cases) {
        PointReader reader(c.names, FieldNaming::Column);
        EXPECT_EQ(reader.saturation(), c.saturation) << c.name;
        EXPECT_EQ(reader.target_place(), c.target_place) << c.name;
        // Without a target there is no place to ask about, so field_at is not called with
        // no_place.
        if (c.target_place != no_place) {
            EXPECT_FALSE(reader.field_at(c.target_place)) << c.name << ": no field of the forward point";
        }
        if (c.saturation) {
            EXPECT_FALSE(reader.saturation_table_problem()) << c.name;
        }
    }
    // The forward question of a saturation table's names is refused for its pressure as
    // before, so no forward face changes.
    const Outcome forward = read_texts({"function", "T_K", "m_NaCl", "m_CO2"}, {"1", "300", "0", "1"},
                                       FieldNaming::Field);
    // The names fit a saturation question, but read asks the forward one and so still demands a
    // pressure; the m_CO2 value does not stand in for it.
    ASSERT_TRUE(forward.problem);
    EXPECT_EQ(forward.problem->words, "function 1 needs P_bar or P_MPa");
}

// The target takes the pressure's turn: after the function, its missing columns and the
// temperature, but before the salts. In the row 1, 25, much, x the target at place 2 is named, not
// the salt at place 3.
TEST(PointReader, ReadsTheSaturationPointInTheForwardPointsOrder) {
    const std::vector<std::string_view> table = {"function", "T_C", "m_CO2", "m_NaCl", "Na"};
    const ProblemCase cases[] = {
        {"no function", {"", "x", "y", "z", ""}, 0, PointProblemKind::NoValue, "no value", false},
        {"a missing salt column before the numbers", {"3", "x", "y", "", "1"}, 0,
         PointProblemKind::MissingField, "function 3 needs a column K", false},
        {"the temperature before the target", {"1", "warm", "much", "0", ""}, 1,
         PointProblemKind::NotANumber, "\"warm\" is not a plain decimal number", false},
        {"the target before the salt", {"1", "25", "much", "x", ""}, 2,
         PointProblemKind::NotANumber, "\"much\" is not a plain decimal number", true},
        {"a target too large", {"1", "25", "1e400", "0", ""}, 2, PointProblemKind::NotANumber,
         "\"1e400\" is too large for double precision", true},
        {"an empty target", {"1", "25", " ", "0", ""}, 2, PointProblemKind::NoValue, "no value", true},
        {"the salt before another function's", {"1", "25", "1", "", "1"}, 3,
         PointProblemKind::NoValue, "no value", false},
        {"another function's salt with a value", {"1", "25", "1", "1", "0.5"}, 4,
         PointProblemKind::NotRead, "function 1 does not read Na; leave it empty", false},
    };
    for (const ProblemCase& c : cases) expect_problem(c, read_question(table, c.texts).problem);
}

TEST(PointReader, LeavesTheTargetsRefusalsToTheLibrary) {
    const std::vector<std::string_view> names = {"function", "T_C", "m_CO2", "m_NaCl"};
    struct Case {
        const char* name;
        std::string_view temperature;
        std::string_view target;
        NumberDialect dialect;
        double m_CO2;
    };
    // The dialect covers the whole row: in the comma case the temperature is written 30,01 as well
    // and must still come out as the double of 303.16.
    const Case cases[] = {
        {"a plain decimal", "30.01", " 0.85 ", {}, 0.85},
        {"an exponent", "30.01", "8.5e-1", {}, 0.85},
        {"zero", "30.01", "0", {}, 0.0},
        {"a negative target", "30.01", "-1.5", {}, -1.5},
        {"a decimal comma", "30,01", "0,85", {';', true}, 0.85},
    };
    for (const Case& c : cases) {
        const Question q = read_question(names, {"1", c.temperature, c.target, "1"}, FieldNaming::Column,
                                         c.dialect);
        // The streamed words are evaluated only when the assertion fails, which is exactly when a
        // problem exists to dereference.
        ASSERT_FALSE(q.problem) << c.name << ": " << q.problem->words;
        EXPECT_EQ(q.question.m_CO2, c.m_CO2) << c.name;
        // The temperature by the unit rule, the solution the function's.
        EXPECT_EQ(q.question.T_K, kelvin("303.16")) << c.name;
        EXPECT_EQ(std::get<NaClSolution>(q.question.solution).m_NaCl, 1.0) << c.name;
    }
    // A number handed over as a double is the target as it is.
    PointReader reader(std::vector<std::string_view>{"function", "T_K", "salinity_permil", "m_CO2"},
                       FieldNaming::Field);
    // The sum 0.1 + 0.2 is the double 0.30000000000000004, not the one nearest 0.3. Rounding the
    // target to fewer digits anywhere on the way would therefore show up in the comparison.
    const std::vector<FieldCell> cells = {{FieldCell::Kind::Number, {}, 2.0},
                                          {FieldCell::Kind::Number, {}, 300.0},
                                          {FieldCell::Kind::Number, {}, 35.0},
                                          {FieldCell::Kind::Number, {}, 0.1 + 0.2}};
    const Co2SaturationConditions* question = nullptr;
    const std::optional<PointProblem> problem = reader.read_saturation(std::span<const FieldCell>(cells), question);
    ASSERT_FALSE(problem) << problem->words;
    EXPECT_EQ(question->m_CO2, 0.1 + 0.2);
    EXPECT_EQ(std::get<Seawater>(question->solution).salinity_permil, 35.0f);
}

// Covers lacks found from the names before any row is read, then the target missing from a
// request, then a target column given twice.
TEST(PointReader, NamesWhatASaturationTableLacks) {
    struct Case {
        const char* name;
        std::vector<std::string_view> names;
        const char* words;
    };
    // In the last case the column numbers count the target standing between the two temperatures:
    // places 1 and 3 become columns 2 and 4.
    const Case cases[] = {
        {"no function", {"T_K", "m_CO2"},
         "no column function; every table has the columns function, T_K or T_C, and P_bar or P_MPa"},
        {"no temperature", {"function", "m_CO2", "m_NaCl"},
         "no column T_K or T_C; every table has the columns function, T_K or T_C, and P_bar or P_MPa"},
        {"a temperature twice", {"function", "T_K", "m_CO2", "T_C"},
         "both T_K (column 2) and T_C (column 4); give the temperature in one of them"},
    };
    for (const Case& c : cases) {
        PointReader reader(c.names, FieldNaming::Column);
        ASSERT_TRUE(reader.saturation_table_problem()) << c.name;
        EXPECT_EQ(reader.saturation_table_problem()->words, c.words) << c.name;
    }
    // A request's point names the target it lacks after its function.
    PointReader request(std::vector<std::string_view>{"function", "T_K", "m_NaCl"}, FieldNaming::Field);
    // All three texts are readable for function 1, so the only thing left to report is the absent
    // target.
    const std::vector<std::string_view> texts = {"1", "300", "0"};
    const Co2SaturationConditions* question = nullptr;
    const std::optional<PointProblem> missing = request.read_saturation(texts, question);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->words, "function 1 needs m_CO2");
    EXPECT_EQ(subject_name(*missing), "m_CO2");
    // A second target column of a saturation table is named, not read.
    PointReader second(std::vector<std::string_view>{"function", "T_K", "m_CO2", "m_NaCl", "M_CO2"},
                       FieldNaming::Column);
    // The rule for repeated names holds for the target too, whatever the case of its letters:
    // M_CO2 at place 4 repeats m_CO2 at place 2.
    ASSERT_EQ(second.second_names().size(), 1u);
    EXPECT_EQ(second.second_names()[0][0], 4u);
    EXPECT_EQ(second.second_names()[0][1], 2u);
}

}  // namespace
