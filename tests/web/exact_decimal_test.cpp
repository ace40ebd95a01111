// Exact decimal arithmetic for the points of a curve: the digits as typed, sums
// without rounding, and honest refusal past the digits it holds.
#include <gtest/gtest.h>

#include "web/exact_decimal.h"

namespace karventolumis::web {
namespace {

std::string round_trip(std::string_view text) {
    const auto d = parse_exact_decimal(text);
    return d ? decimal_text(*d) : "<none>";
}

TEST(ExactDecimal, ReadsPlainDecimalsAndWritesThemPositionally) {
    struct Case { const char* text; const char* written; };
    const Case cases[] = {
        {"298.15", "298.15"}, {"+5", "5"}, {"-0.001", "-0.001"}, {".5", "0.5"}, {"5.", "5"},
        {"2.5e-3", "0.0025"}, {"1E3", "1000"}, {"0.000", "0"}, {"-0", "0"}, {"120.500", "120.5"},
        {"123456789012345678901234567890123456", "123456789012345678901234567890123456"},
        {"", "<none>"}, {".", "<none>"}, {"1e", "<none>"}, {"nan", "<none>"}, {"inf", "<none>"},
        {" 1", "<none>"}, {"1 ", "<none>"}, {"1.5D3", "<none>"}, {"1..2", "<none>"}, {"--1", "<none>"},
        {"1234567890123456789012345678901234567", "<none>"},  // 37 digits
    };
    for (const Case& c : cases) EXPECT_EQ(round_trip(c.text), c.written) << c.text;
}

TEST(ExactDecimal, StepsLandExactlyOnDecimals) {
    const auto start = *parse_exact_decimal("0");
    const auto step = *parse_exact_decimal("0.1");
    EXPECT_EQ(decimal_text(*add_multiple(start, 3, step)), "0.3");
    EXPECT_EQ(decimal_text(*add_multiple(*parse_exact_decimal("273.15"), -7, *parse_exact_decimal("0.05"))), "272.8");
    EXPECT_EQ(compare(*add_multiple(start, 10, step), *parse_exact_decimal("1")), 0);
    EXPECT_EQ(compare(*parse_exact_decimal("-2"), *parse_exact_decimal("1e-30")), -1);
    EXPECT_EQ(compare(*parse_exact_decimal("1e30"), *parse_exact_decimal("1e-30")), 1);
    EXPECT_EQ(compare(*parse_exact_decimal("-1e30"), *parse_exact_decimal("-1e-30")), -1);
    // Too far apart to add within 36 digits: no result rather than a rounded one.
    EXPECT_FALSE(add(*parse_exact_decimal("1e30"), *parse_exact_decimal("1e-30")));
}

}  // namespace
}  // namespace karventolumis::web
