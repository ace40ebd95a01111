// Plain decimals as the batch program reads them: the console's rounding of a typed number
// (nearest double; below the subnormals a zero of the number's sign; beyond the doubles an
// error), on the console's plain syntax only.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "batch/decimal_text.h"

namespace karventolumis::batch {
namespace {

// Runs texts through parse_decimal and compares both parts of the result, the value and the error,
// with a table of expected pairs. Two plain tests follow for what the table cannot show: the sign
// of a zero, and the upper limit that parse_decimal_single puts on a single-precision item. The
// tests share only constants, so they can run in any order.
struct DecimalCase {
    const char* name;
    const char* text;
    double value;
    DecimalError error;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DecimalCase; without it a failure would show the struct's raw bytes.
void PrintTo(const DecimalCase& c, std::ostream* out) { *out << c.name; }

constexpr DecimalError none = DecimalError::None;
constexpr DecimalError not_plain = DecimalError::NotPlainDecimal;
constexpr DecimalError too_large = DecimalError::TooLarge;

// The value column counts on refused rows too: an error must come with 0.0. Underflow is no error,
// so 1e-400 expects 0.0 with none, while 1.8e308 expects 0.0 with too_large. Hexadecimal literals
// fix the exact bits expected.
const DecimalCase decimals[] = {
    // name                        text                         value                     error
    {"integer",                    "300",                       300.0,                    none},
    {"plus_sign",                  "+300",                      300.0,                    none},
    {"bare_fraction",              "-.5",                       -0.5,                     none},
    {"trailing_point",             "5.",                        5.0,                      none},
    {"exponent_with_sign",         "2.5E-3",                    0.0025,                   none},
    {"nearest_double",             "0.1",                       0x1.999999999999ap-4,     none},
    {"smallest_subnormal",         "4.9406564584124654e-324",   0x1p-1074,                none},
    {"below_the_subnormals",       "1e-400",                    0.0,                      none},
    {"largest_double",             "1.7976931348623157e308",    0x1.fffffffffffffp+1023,  none},
    {"beyond_the_doubles",         "1.8e308",                   0.0,                      too_large},
    {"huge_exponent",              "1e999999999999999999999",   0.0,                      too_large},
    {"tiny_exponent",              "1e-999999999999999999999",  0.0,                      none},
    {"console_d_exponent",         "1.5D3",                     0.0,                      not_plain},
    {"console_sign_exponent",      "1.5+3",                     0.0,                      not_plain},
    {"infinity",                   "inf",                       0.0,                      not_plain},
    {"nan",                        "nan",                       0.0,                      not_plain},
    {"hexadecimal",                "0x1p3",                     0.0,                      not_plain},
    {"lone_point",                 ".",                         0.0,                      not_plain},
    {"lone_sign",                  "-",                         0.0,                      not_plain},
    {"empty",                      "",                          0.0,                      not_plain},
    {"leading_blank",              " 1",                        0.0,                      not_plain},
    {"two_signs",                  "+-1",                       0.0,                      not_plain},
};

class DecimalTextTest : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(DecimalTextTest, ReadsAsTheConsoleRoundsOrRefuses) {
    const DecimalCase& c = GetParam();
    const DecimalValue read = parse_decimal(c.text);
    EXPECT_EQ(read.error, c.error);
    // The comparison is exact, without a tolerance, so a result one bit off fails; hexfloat makes
    // that bit visible in the message.
    EXPECT_EQ(read.value, c.value) << std::hexfloat << read.value;
}

INSTANTIATE_TEST_SUITE_P(Table, DecimalTextTest, ::testing::ValuesIn(decimals),
                         [](const ::testing::TestParamInfo<DecimalCase>& info) {
                             // GoogleTest takes this as the last part of the test's name, so each
                             // name in the table must be unique and hold only letters, digits and
                             // underscores.
                             return std::string(info.param.name);
                         });

TEST(DecimalText, UnderflowKeepsTheSign) {
    // -0.0 == 0.0 holds, so an equality check would pass with the sign lost; signbit tells the two
    // apart.
    EXPECT_TRUE(std::signbit(parse_decimal("-1e-400").value));
    EXPECT_FALSE(std::signbit(parse_decimal("1e-400").value));
}

// The console takes a single-precision item up to the largest float plus one unit in the
// last place of a double, 3.402823466385289e38, and rounds it from the double.
TEST(DecimalText, SinglePrecisionLimitIsTheConsoles) {
    EXPECT_EQ(largest_single_precision_item, 3.402823466385289e38);
    const SinglePrecisionValue at_limit = parse_decimal_single("3.402823466385289e38");
    EXPECT_EQ(at_limit.error, DecimalError::None);
    // The text lies just above the largest float and is rounded down to it, not refused.
    EXPECT_EQ(at_limit.value, 0x1.fffffep+127F);
    // A bare conversion to float would still round this down to the largest float, so the refusal
    // has to come from comparing the double with the limit.
    EXPECT_EQ(parse_decimal_single("3.40282346638529e38").error, DecimalError::TooLarge);
    EXPECT_EQ(parse_decimal_single("1e39").error, DecimalError::TooLarge);
    // The limit holds for the magnitude, so negative numbers are refused alike.
    EXPECT_EQ(parse_decimal_single("-1e39").error, DecimalError::TooLarge);
}

}  // namespace
}  // namespace karventolumis::batch
