// The unit rule on doubles must give, bit for bit, what the unit rule on text gives for the
// double's shortest text: kelvin_of_celsius(x) is parse_temperature_K(shortest text of x,
// Celsius), bar_of_megapascal(x) is parse_pressure_bar(shortest text of x, Megapascal).
// The doubles cover both of its ways (integer arithmetic with one IEEE operation or the
// number reader, and the text rule itself for the largest and smallest magnitudes).

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "point_text/exact_unit_numbers.h"
#include "point_text/number_text.h"
#include "point_text/unit_text.h"

namespace karventolumis {
namespace {

// The shortest text that reads back as the double, as the web writes a JSON number.
std::string shortest_text(double value) {
    std::array<char, 32> text;
    char* end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
    return std::string(text.data(), end);
}

double infinity_of(bool negative) {
    return negative ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::infinity();
}

double kelvin_by_text(double t_C) {
    const ParsedNumber<double> read =
        parse_temperature_K(shortest_text(t_C), TemperatureUnit::Celsius);
    return read.error == NumberError::None ? read.value : infinity_of(std::signbit(t_C));
}

double bar_by_text(double p_MPa) {
    const ParsedNumber<double> read =
        parse_pressure_bar(shortest_text(p_MPa), PressureUnit::Megapascal);
    return read.error == NumberError::None ? read.value : infinity_of(std::signbit(p_MPa));
}

// Counts the doubles of `values` where either conversion differs from the text rule in any
// bit, and reports the first few.
int disagreements(const std::vector<double>& values) {
    int found = 0;
    for (const double x : values) {
        const double kelvin = kelvin_of_celsius(x);
        const double bar = bar_of_megapascal(x);
        const bool kelvin_differs =
            std::bit_cast<std::uint64_t>(kelvin) != std::bit_cast<std::uint64_t>(kelvin_by_text(x));
        const bool bar_differs =
            std::bit_cast<std::uint64_t>(bar) != std::bit_cast<std::uint64_t>(bar_by_text(x));
        if ((kelvin_differs || bar_differs) && ++found <= 5) {
            ADD_FAILURE() << shortest_text(x) << ": " << shortest_text(kelvin) << " K (text rule "
                          << shortest_text(kelvin_by_text(x)) << "), " << shortest_text(bar)
                          << " bar (text rule " << shortest_text(bar_by_text(x)) << ")";
        }
    }
    return found;
}

std::vector<double> with_negatives(std::vector<double> values) {
    const std::size_t n = values.size();
    for (std::size_t i = 0; i < n; ++i) values.push_back(-values[i]);
    return values;
}

TEST(ExactUnitNumbers, TypedValuesGiveTheDoubleOfTheSameValueInKelvinOrBar) {
    struct Case {
        const char* name;
        double given;
        double kelvin;  // parse_decimal of the kelvin text
        double bar;     // parse_decimal of the bar text
    };
    const Case cases[] = {
        {"typed_temperature", 25.37, 298.52, 253.7},
        // 0.01 + 273.15 in double arithmetic is one unit above the double of 273.16.
        {"double_sum_misses", 0.01, 273.16, 0.1},
        {"double_product_misses", 20.01, 293.16, 200.1},
        {"absolute_zero", -273.15, 0.0, -2731.5},
        {"zero", 0.0, 273.15, 0.0},
        {"negative", -5.0, 268.15, -50.0},
        {"issue_example", 259.7, 532.85, 2597.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(kelvin_of_celsius(c.given)),
                  std::bit_cast<std::uint64_t>(c.kelvin)) << c.name;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(bar_of_megapascal(c.given)),
                  std::bit_cast<std::uint64_t>(c.bar)) << c.name;
    }
    EXPECT_NE(kelvin_of_celsius(0.01), 0.01 + 273.15);
    EXPECT_NE(bar_of_megapascal(20.01), 20.01 * 10.0);
    EXPECT_FALSE(std::signbit(kelvin_of_celsius(-273.15)));  // +0, as the text rule gives
    EXPECT_TRUE(std::signbit(bar_of_megapascal(-0.0)));
}

TEST(ExactUnitNumbers, NaNAndInfinitiesKeepTheirMeaning) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(std::isnan(kelvin_of_celsius(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_TRUE(std::isnan(bar_of_megapascal(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_EQ(kelvin_of_celsius(inf), inf);
    EXPECT_EQ(kelvin_of_celsius(-inf), -inf);
    EXPECT_EQ(bar_of_megapascal(inf), inf);
    EXPECT_EQ(bar_of_megapascal(-inf), -inf);
    // Beyond the doubles once multiplied by 10, as in double arithmetic.
    EXPECT_EQ(bar_of_megapascal(1e308), inf);
    EXPECT_EQ(bar_of_megapascal(-std::numeric_limits<double>::max()), -inf);
}

TEST(ExactUnitNumbers, ValuesWithOneDecimalAgreeWithTheTextRule) {
    std::vector<double> values;
    for (int tenths = -40000; tenths <= 40000; ++tenths) values.push_back(tenths / 10.0);
    EXPECT_EQ(disagreements(values), 0);
}

TEST(ExactUnitNumbers, ValuesWithManyDecimalsAgreeWithTheTextRule) {
    std::mt19937_64 random(30);
    std::vector<double> values;
    for (int decimals = 1; decimals <= 20; ++decimals) {
        std::uniform_int_distribution<std::int64_t> digits(0, 999'999'999'999'999'999);
        for (int i = 0; i < 20000; ++i) {
            // Up to 18 digits at `decimals` places: the shortest text has up to 17.
            values.push_back(static_cast<double>(digits(random) % 1'000'000'000'000'000) /
                             std::pow(10.0, decimals));
            values.push_back(static_cast<double>(digits(random) % 1'000'000) /
                             std::pow(10.0, decimals));
        }
    }
    EXPECT_EQ(disagreements(with_negatives(values)), 0);
}

TEST(ExactUnitNumbers, TinyHugeAndBoundaryMagnitudesAgreeWithTheTextRule) {
    std::vector<double> values = {
        0.0,
        273.15,
        -273.15,
        -273.15000000000003,
        -273.14999999999998,
        std::numeric_limits<double>::denorm_min(),
        std::numeric_limits<double>::min(),
        std::numeric_limits<double>::max(),
        std::numeric_limits<double>::epsilon(),
        std::nextafter(-273.15, 0.0),
        std::nextafter(-273.15, -1000.0),
        9007199254740992.0,
        9007199254740993e3,
        123456789012345678e4,
    };
    // Every power of ten and its neighbours: where the integer ways meet the text rule.
    for (int power = -325; power <= 309; ++power) {
        const double p = parse_decimal("1e" + std::to_string(power)).value;
        if (p == 0.0 || !std::isfinite(p)) continue;
        for (const double x : {p, 3.7 * p, 2.7315 * p, 9.999999999999999 * p,
                               std::nextafter(p, 0.0), std::nextafter(p, 1e308)}) {
            if (std::isfinite(x)) values.push_back(x);
        }
    }
    EXPECT_EQ(disagreements(with_negatives(values)), 0);
}

TEST(ExactUnitNumbers, RandomDoublesAgreeWithTheTextRule) {
    std::mt19937_64 random(2493);
    std::vector<double> values;
    // Random bits: every magnitude alike.
    while (values.size() < 200000) {
        const double x = std::bit_cast<double>(random());
        if (std::isfinite(x)) values.push_back(x);
    }
    // Random doubles in the model's range, with 15 to 17 shortest digits.
    std::uniform_real_distribution<double> temperature(-300.0, 600.0);
    for (int i = 0; i < 200000; ++i) values.push_back(temperature(random));
    EXPECT_EQ(disagreements(values), 0);
}

}  // namespace
}  // namespace karventolumis
