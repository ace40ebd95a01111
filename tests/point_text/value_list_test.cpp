// The values of a grid column. A range is computed in decimal: value k is START + k*STEP
// exactly, then read like a typed number, so it is the double a user typing that decimal
// gets; adding a binary step again and again would drift from it (0.1 + 0.1 + 0.1 is not
// 0.3). END is included when a value reaches it exactly.

#include <gtest/gtest.h>

#include <charconv>
#include <ostream>
#include <string>
#include <vector>

#include "point_text/decimal_range.h"

namespace karventolumis {
namespace {

// The double of a typed decimal, by the standard library's own correctly rounded reading.
double typed(const std::string& text) {
    double value = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

struct ListCase {
    const char* name;
    const char* list;
    std::vector<std::string> texts;  // the values, as written to the output
};

void PrintTo(const ListCase& c, std::ostream* out) { *out << c.name; }

const ListCase lists[] = {
    {"tenths_with_end",          "0:1:0.1",           {"0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1"}},
    {"end_not_reached_exactly",  "0:1:0.3",           {"0", "0.3", "0.6", "0.9"}},
    {"falling",                  "1:0:-0.25",         {"1", "0.75", "0.5", "0.25", "0"}},
    {"single_point_range",       "5:5:1",             {"5"}},
    {"numbers_and_a_range",      "1, 10 ,100:300:100", {"1", "10", "100", "200", "300"}},
    {"typed_numbers_kept",       "1e2,+3.50,-0",      {"1e2", "+3.50", "-0"}},
    {"exponents_in_a_range",     "1e-3:3E-3:1e-3",    {"0.001", "0.002", "0.003"}},
    {"negative_to_positive",     "-0.2:0.2:0.1",      {"-0.2", "-0.1", "0", "0.1", "0.2"}},
    {"kelvin_steps",             "273.15:313.15:10",  {"273.15", "283.15", "293.15", "303.15", "313.15"}},
    {"eighteen_digits",          "0.000000000000000001:0.000000000000000003:0.000000000000000001",
                                 {"0.000000000000000001", "0.000000000000000002", "0.000000000000000003"}},
    // Beyond 18 digits: every face takes up to 36 significant digits at a common scale.
    {"twenty_digits",            "1:1.0000000000000000002:0.0000000000000000001",
                                 {"1", "1.0000000000000000001", "1.0000000000000000002"}},
    {"thirty_six_digits",        "0:2e-35:1e-35",     {"0", "0.00000000000000000000000000000000001",
                                                       "0.00000000000000000000000000000000002"}},
};

class ValueListTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(ValueListTest, ValuesAreTheTypedDecimals) {
    const ListCase& c = GetParam();
    const ValueList list = parse_value_list(c.list);
    ASSERT_EQ(list.error, "");
    ASSERT_EQ(list.values.size(), c.texts.size());
    for (std::size_t k = 0; k < c.texts.size(); ++k) {
        EXPECT_EQ(list.values[k].text, c.texts[k]) << "value " << k;
        const std::string unsigned_text = c.texts[k][0] == '+' ? c.texts[k].substr(1) : c.texts[k];
        EXPECT_EQ(list.values[k].value, typed(unsigned_text))
            << "value " << k << " is not the double of its decimal";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ValueListTest, ::testing::ValuesIn(lists),
                         [](const ::testing::TestParamInfo<ListCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(ValueList, RangeValueIsTheTypedDoubleWhereBinaryArithmeticDrifts) {
    const ValueList list = parse_value_list("0:1:0.1");
    ASSERT_EQ(list.values.size(), 11u);
    EXPECT_EQ(list.values[3].value, 0.3);

    // What a running sum, or START + k*STEP in binary, would have given instead.
    int sum_drifted = 0;
    int product_drifted = 0;
    double sum = 0.0;
    for (std::size_t k = 0; k < list.values.size(); ++k, sum += 0.1) {
        if (sum != list.values[k].value) ++sum_drifted;
        if (static_cast<double>(k) * 0.1 != list.values[k].value) ++product_drifted;
    }
    EXPECT_GT(sum_drifted, 0) << "the example no longer shows why the range is decimal";
    EXPECT_GT(product_drifted, 0) << "the example no longer shows why the range is decimal";
}

struct BadList {
    const char* name;
    const char* list;
    const char* error;
};

void PrintTo(const BadList& c, std::ostream* out) { *out << c.name; }

const BadList bad_lists[] = {
    {"zero_step",            "0:1:0",       "\"0:1:0\": the step is zero"},
    {"step_away_from_end",   "1:0:0.1",     "\"1:0:0.1\": the step leads away from the end"},
    {"two_parts",            "0:1",         "\"0:1\" is not a range START:END:STEP"},
    {"four_parts",           "0:1:0.1:2",   "\"0:1:0.1:2\" is not a range START:END:STEP"},
    {"not_a_number",         "300,abc",     "\"abc\" is not a plain decimal number"},
    {"console_exponent",     "3.0D2",       "\"3.0D2\" is not a plain decimal number"},
    {"infinity_in_a_range",  "0:inf:1",     "\"inf\" in \"0:inf:1\" is not a plain decimal number"},
    {"empty_item",           "1,,2",        "an empty item in \"1,,2\""},
    {"too_many_digits",      "0:1e36:1",    "\"0:1e36:1\" needs more than 36 significant digits at a common scale"},
    {"huge_range",           "0:1e30:1",    "\"0:1e30:1\" gives more than 1000000 values in one column"},
    {"too_many_values",      "0:1:1e-7",    "\"0:1:1e-7\" gives more than 1000000 values in one column"},
    {"too_large",            "1e400",       "\"1e400\" is too large for double precision"},
};

class BadValueList : public ::testing::TestWithParam<BadList> {};

TEST_P(BadValueList, IsRefusedWithItsReason) {
    const ValueList list = parse_value_list(GetParam().list);
    EXPECT_EQ(list.error, GetParam().error);
    EXPECT_TRUE(list.values.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, BadValueList, ::testing::ValuesIn(bad_lists),
                         [](const ::testing::TestParamInfo<BadList>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace karventolumis
