// Units converted on the decimal digits: a temperature typed in degrees Celsius or a
// pressure typed in megapascal must give, bit for bit, the double of the same value typed
// in kelvin or bar. Each expected value is the kelvin or bar text read by parse_decimal.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <ostream>
#include <string>

#include "point_text/unit_text.h"

namespace karventolumis {
namespace {

enum class Unit { Celsius, Megapascal };

struct UnitCase {
    const char* name;
    Unit unit;
    std::string text;       // in degrees Celsius or megapascal
    std::string same_text;  // the same value in kelvin or bar
};

void PrintTo(const UnitCase& c, std::ostream* out) { *out << c.name; }

constexpr Unit C = Unit::Celsius;
constexpr Unit MPa = Unit::Megapascal;

const UnitCase unit_cases[] = {
    {"C_typed_value",              C, "25.37",       "298.52"},
    // 0.01 and 273.15 as doubles sum to one unit above the double of 273.16.
    {"C_double_sum_would_miss",    C, "0.01",        "273.16"},
    {"C_thousandth",               C, "1e-3",        "273.151"},
    {"C_negative",                 C, "-5",          "268.15"},
    {"C_below_absolute_zero",      C, "-300",        "-26.85"},
    {"C_absolute_zero_is_plus_0",  C, "-273.15",     "0"},
    {"C_zero",                     C, "0",           "273.15"},
    {"C_negative_zero",            C, "-0",          "273.15"},
    {"C_zero_with_huge_exponent",  C, "0e999999",    "273.15"},
    {"C_plus_sign_and_exponent",   C, "+2.5E1",      "298.15"},
    {"C_leading_zeros",            C, "0025.370",    "298.52"},
    {"C_many_digits",              C, "26.850000000000000000000000000000000001",
                                      "300.000000000000000000000000000000000001"},
    {"C_between_integers",         C, "9007199254740993", "9007199254741266.15"},
    {"C_largest_double",           C, "1.7976931348623157e308", "1.7976931348623157e308"},
    {"C_tiny_positive",            C, "1e-500",      "273.15" + std::string(497, '0') + "1"},
    {"C_tiny_negative",            C, "-1e-500",     "273.14" + std::string(497, '9') + "9"},
    {"C_below_the_subnormals",     C, "-273.15" + std::string(400, '0') + "1",
                                      "-0." + std::string(401, '0') + "1"},
    {"MPa_typed_value",            MPa, "10.5",      "105"},
    // 20.01 x 10 in double arithmetic is one unit above the double of 200.1.
    {"MPa_double_product_would_miss", MPa, "20.01",  "200.1"},
    {"MPa_exponent",               MPa, "1e1",       "100"},
    {"MPa_negative_exponent",      MPa, "2.5e-3",    "0.025"},
    {"MPa_negative",               MPa, "-0.1",      "-1"},
    {"MPa_negative_zero",          MPa, "-0",        "-0"},
    {"MPa_point_last",             MPa, "5.",        "50"},
    {"MPa_many_digits",            MPa, "0.123456789012345678901234567890",
                                        "1.23456789012345678901234567890"},
    {"MPa_largest_double",         MPa, "1.7976931348623157e307", "1.7976931348623157e308"},
    {"MPa_smallest_subnormal",     MPa, "4.9406564584124654e-325", "4.9406564584124654e-324"},
    {"MPa_underflow_keeps_sign",   MPa, "-1e-400",   "-1e-399"},
};

class UnitConversion : public ::testing::TestWithParam<UnitCase> {};

TEST_P(UnitConversion, IsTheTextOfTheSameValueInKelvinOrBar) {
    const UnitCase& c = GetParam();
    const bool celsius = c.unit == Unit::Celsius;
    const ParsedNumber<double> converted =
        celsius ? parse_temperature_K(c.text, TemperatureUnit::Celsius)
                : parse_pressure_bar(c.text, PressureUnit::Megapascal);
    const ParsedNumber<double> same = celsius
                                          ? parse_temperature_K(c.same_text, TemperatureUnit::Kelvin)
                                          : parse_pressure_bar(c.same_text, PressureUnit::Bar);
    const ParsedNumber<double> expected = parse_decimal(c.same_text);
    ASSERT_EQ(expected.error, NumberError::None) << c.same_text;
    for (const ParsedNumber<double>& got : {converted, same}) {
        EXPECT_EQ(got.error, NumberError::None);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(got.value),
                  std::bit_cast<std::uint64_t>(expected.value))
            << std::hexfloat << got.value << " against " << expected.value;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, UnitConversion, ::testing::ValuesIn(unit_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UnitText, RefusesWhatIsNoPlainDecimalOrBeyondTheDoubles) {
    struct Refusal {
        const char* text;
        NumberError error;
    };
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
    EXPECT_EQ(parse_pressure_bar("1.7976931348623157e308", PressureUnit::Megapascal).error,
              NumberError::TooLarge);
}

}  // namespace
}  // namespace karventolumis
