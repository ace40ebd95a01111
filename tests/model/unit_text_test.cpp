// Units converted on the decimal digits: a temperature typed in degrees Celsius or a
// pressure typed in megapascal must give, bit for bit, the double of the same value typed
// in kelvin or bar. Each expected value is the kelvin or bar text read by parse_decimal.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <ostream>
#include <string>

#include "model/unit_text.h"

namespace karventolumis {
namespace {

// One row gives the same quantity twice, so the expected double comes from parsing a second text,
// not from a number worked out in double arithmetic. The texts are std::string because some
// Celsius rows append hundreds of digits.
struct UnitCase {
    // Becomes part of the test's name, so it must be unique within its table and use only letters,
    // digits and underscores.
    const char* name;
    std::string text;      // in degrees Celsius or megapascal
    std::string same_text; // the same value in kelvin or bar
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// UnitCase. A failing row is then shown by name.
void PrintTo(const UnitCase& c, std::ostream* out) { *out << c.name; }

void expect_same(const ParsedNumber<double>& got, const std::string& same_text) {
    const ParsedNumber<double> expected = parse_decimal(same_text);
    // Without a readable reference there is nothing to compare. ASSERT leaves only this helper, so
    // the calling test still runs its next check.
    ASSERT_EQ(expected.error, NumberError::None) << same_text;
    EXPECT_EQ(got.error, NumberError::None);
    // Comparing bits tells -0 from +0, which operator== would not.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(got.value), std::bit_cast<std::uint64_t>(expected.value))
        << std::hexfloat << got.value << " against " << expected.value << " of " << same_text;
}

// The shift is 273.15, as in 25.37 + 273.15 = 298.52. Some rows cannot survive a first rounding to
// double: 9007199254740993 is 2^53 + 1, which no double holds.
const UnitCase celsius_cases[] = {
    {"typed_value",               "25.37",       "298.52"},
    // 0.01 and 273.15 as doubles sum to one unit above the double of 273.16.
    {"double_sum_would_miss",     "0.01",        "273.16"},
    {"thousandth",                "1e-3",        "273.151"},
    {"negative",                  "-5",          "268.15"},
    {"below_absolute_zero",       "-300",        "-26.85"},
    {"absolute_zero_is_plus_0",   "-273.15",     "0"},
    {"zero",                      "0",           "273.15"},
    {"negative_zero",             "-0",          "273.15"},
    {"zero_with_huge_exponent",   "0e999999",    "273.15"},
    {"plus_sign_and_exponent",    "+2.5E1",      "298.15"},
    {"leading_zeros",             "0025.370",    "298.52"},
    {"many_digits",               "26.850000000000000000000000000000000001",
                                  "300.000000000000000000000000000000000001"},
    {"between_integers",          "9007199254740993",  "9007199254741266.15"},
    {"largest_double_less_273",   "1.7976931348623157e308", "1.7976931348623157e308"},
    {"tiny_positive",             "1e-500",      "273.15" + std::string(497, '0') + "1"},
    {"tiny_negative",             "-1e-500",     "273.14" + std::string(497, '9') + "9"},
    {"below_the_subnormals",      "-273.15" + std::string(400, '0') + "1",
                                  "-0." + std::string(401, '0') + "1"},
};

class CelsiusText : public ::testing::TestWithParam<UnitCase> {};

TEST_P(CelsiusText, IsTheKelvinTextOfTheSameValue) {
    const UnitCase& c = GetParam();
    expect_same(parse_temperature_K(c.text, TemperatureUnit::Celsius), c.same_text);
    // The kelvin text must pass through unshifted, even when negative: -26.85 is parsed here, and
    // the range is left to check_inputs.
    expect_same(parse_temperature_K(c.same_text, TemperatureUnit::Kelvin), c.same_text);
}

INSTANTIATE_TEST_SUITE_P(Table, CelsiusText, ::testing::ValuesIn(celsius_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The factor is ten, so 10.5 becomes 105. 4.9406564584124654e-325 alone would round to zero as a
// double, yet ten times it is the smallest subnormal, so the scaling must come before the
// rounding. Unlike the Celsius shift, scaling keeps the sign of a zero.
const UnitCase megapascal_cases[] = {
    {"typed_value",               "10.5",        "105"},
    // 20.01 x 10 in double arithmetic is one unit above the double of 200.1.
    {"double_product_would_miss", "20.01",       "200.1"},
    {"exponent",                  "1e1",         "100"},
    {"negative_exponent",         "2.5e-3",      "0.025"},
    {"negative",                  "-0.1",        "-1"},
    {"negative_zero",             "-0",          "-0"},
    {"point_last",                "5.",          "50"},
    {"many_digits",               "0.123456789012345678901234567890",
                                  "1.23456789012345678901234567890"},
    {"largest_double",            "1.7976931348623157e307", "1.7976931348623157e308"},
    {"smallest_subnormal",        "4.9406564584124654e-325", "4.9406564584124654e-324"},
    {"underflow_keeps_sign",      "-1e-400",     "-1e-399"},
};

class MegapascalText : public ::testing::TestWithParam<UnitCase> {};

TEST_P(MegapascalText, IsTheBarTextOfTheSameValue) {
    const UnitCase& c = GetParam();
    expect_same(parse_pressure_bar(c.text, PressureUnit::Megapascal), c.same_text);
    // Bar is the unit of the result, so this text must come back unscaled.
    expect_same(parse_pressure_bar(c.same_text, PressureUnit::Bar), c.same_text);
}

// The prefix Table can be reused because the suite name is part of the full test name.
INSTANTIATE_TEST_SUITE_P(Table, MegapascalText, ::testing::ValuesIn(megapascal_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UnitText, RefusesWhatIsNoPlainDecimalOrBeyondTheDoubles) {
    struct Refusal {
        const char* text;
        NumberError error;
    };
    // The exponent 99999999999999999999 does not fit in 64 bits, yet must be reported as too large
    // and not as malformed. 1.8e308 lies just above the largest double, about 1.7977e308.
    for (const Refusal& r : {Refusal{"", NumberError::NotANumber},
                             Refusal{"25 C", NumberError::NotANumber},
                             Refusal{" 25", NumberError::NotANumber},
                             Refusal{"abc", NumberError::NotANumber},
                             Refusal{"1.5D3", NumberError::NotANumber},
                             Refusal{"1.5+3", NumberError::NotANumber},
                             Refusal{"inf", NumberError::NotANumber},
                             Refusal{"1e400", NumberError::TooLarge},
                             Refusal{"-1e400", NumberError::TooLarge},
                             Refusal{"1e99999999999999999999", NumberError::TooLarge},
                             Refusal{"1.8e308", NumberError::TooLarge}}) {
        // The error must not depend on the unit: adding 273.15 or multiplying by ten brings none
        // of these values back into range.
        for (TemperatureUnit unit : {TemperatureUnit::Kelvin, TemperatureUnit::Celsius}) {
            EXPECT_EQ(parse_temperature_K(r.text, unit).error, r.error) << r.text;
        }
        for (PressureUnit unit : {PressureUnit::Bar, PressureUnit::Megapascal}) {
            EXPECT_EQ(parse_pressure_bar(r.text, unit).error, r.error) << r.text;
        }
    }
    // Within the doubles in one unit, beyond them in the other.
    EXPECT_EQ(parse_temperature_K("1.7976931348623157e308", TemperatureUnit::Kelvin).error,
              NumberError::None);
    // Ten times this value is about 1.8e309, so the limit applies to the converted value and not
    // to the typed one.
    EXPECT_EQ(parse_pressure_bar("1.7976931348623157e308", PressureUnit::Megapascal).error,
              NumberError::TooLarge);
}

}  // namespace
}  // namespace karventolumis
