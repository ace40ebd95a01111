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

struct Outcome {
    std::optional<PointProblem> problem;
    Co2Conditions point;
};

Outcome read_texts(const std::vector<std::string_view>& names, const std::vector<std::string_view>& texts,
                   FieldNaming naming = FieldNaming::Column, NumberDialect dialect = {}) {
    PointReader reader(names, naming, dialect);
    const Co2Conditions* point = nullptr;
    Outcome outcome;
    outcome.problem = reader.read(std::span<const std::string_view>(texts), point);
    if (!outcome.problem) outcome.point = *point;
    return outcome;
}

double kelvin(std::string_view text) { return parse_decimal(text).value; }

TEST(PointReader, NamesTheFirstProblemOfARowInOneOrder) {
    const std::vector<std::string_view> table = {"function", "T_C", "P_MPa", "m_NaCl", "Na"};
    struct Case {
        const char* name;
        std::vector<std::string_view> texts;
        std::size_t field;
        PointProblemKind kind;
        const char* words;
    };
    const Case cases[] = {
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
    for (const Case& c : cases) {
        const Outcome o = read_texts(table, c.texts);
        ASSERT_TRUE(o.problem) << c.name;
        EXPECT_EQ(o.problem->field, c.field) << c.name;
        EXPECT_EQ(o.problem->kind, c.kind) << c.name;
        EXPECT_EQ(o.problem->words, c.words) << c.name;
    }
}

TEST(PointReader, TakesAnotherFunctionsSaltEmptyOrZeroInAnySpelling) {
    const std::vector<std::string_view> names = {"function", "T_K", "P_bar", "salinity_permil", "m_NaCl"};
    const Outcome alone = read_texts({"function", "T_K", "P_bar", "salinity_permil"}, {"2", "300", "100", "35"});
    ASSERT_FALSE(alone.problem);
    for (std::string_view zero : {"", "0", " 0.0 ", "-0", "0e5", ".0"}) {
        const Outcome o = read_texts(names, {"2", "300", "100", "35", zero});
        ASSERT_FALSE(o.problem) << '"' << zero << '"';
        EXPECT_EQ(std::get<Seawater>(o.point.solution).salinity_permil,
                  std::get<Seawater>(alone.point.solution).salinity_permil);
    }
    const Outcome comma = read_texts(names, {"2", "300", "100", "35", "0,0"}, FieldNaming::Column,
                                     NumberDialect{';', true});
    EXPECT_FALSE(comma.problem);
}

TEST(PointReader, ConvertsCelsiusAndMegapascalOnTheirDigits) {
    // 30.01 + 273.15 and 20.01 * 10 in double arithmetic miss these doubles.
    const Outcome o = read_texts({"function", "T_C", "P_MPa", "m_NaCl"}, {"1", "30.01", "20.01", "0"});
    ASSERT_FALSE(o.problem);
    EXPECT_EQ(o.point.T_K, kelvin("303.16"));
    EXPECT_EQ(o.point.P_bar, kelvin("200.1"));

    // The same numbers handed over as doubles are read as their shortest texts are.
    PointReader reader(std::vector<std::string_view>{"function", "T_C", "P_MPa", "m_NaCl"},
                       FieldNaming::Field);
    const std::vector<FieldCell> cells = {{FieldCell::Kind::Number, {}, 1.0},
                                          {FieldCell::Kind::Number, {}, 30.01},
                                          {FieldCell::Kind::Number, {}, 20.01},
                                          {FieldCell::Kind::Number, {}, 0.0}};
    const Co2Conditions* point = nullptr;
    ASSERT_FALSE(reader.read(std::span<const FieldCell>(cells), point));
    EXPECT_EQ(point->T_K, kelvin("303.16"));
    EXPECT_EQ(point->P_bar, kelvin("200.1"));
    EXPECT_EQ(reader.units().temperature, TemperatureUnit::Celsius);
    EXPECT_EQ(reader.units().pressure, PressureUnit::Megapascal);
}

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
    EXPECT_EQ(request.problem->subject, PointField::P_bar);

    PointReader both(std::vector<std::string_view>{"function", "T_K", "P_bar", "t_c"}, FieldNaming::Column);
    EXPECT_EQ(both.table_problem()->words,
              "both T_K (column 2) and T_C (column 4); give the temperature in one of them");
    const Outcome twice = read_texts({"function", "T_K", "P_bar", "t_c"}, {"1", "300", "1", "2"},
                                     FieldNaming::Field);
    EXPECT_EQ(twice.problem->words, "both T_K and t_c; give the temperature in one of them");

    PointReader second(std::vector<std::string_view>{"function", "T_K", "P_bar", "m_nacl", "M_NaCl"},
                       FieldNaming::Column);
    ASSERT_EQ(second.second_names().size(), 1u);
    EXPECT_EQ(second.second_names()[0][0], 4u);
    EXPECT_EQ(second.second_names()[0][1], 3u);
    EXPECT_FALSE(second.field_at(4));
    EXPECT_EQ(second.field_at(3), PointField::m_NaCl);
}

}  // namespace
