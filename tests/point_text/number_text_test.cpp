// Number text: the console's rounding of a typed number (nearest double; below the
// subnormals a zero of the number's sign; beyond the doubles an error), in both grammars.
// Each case is read in both: a plain decimal is a console real too, and the console's
// extra forms are not plain decimals.

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "point_text/number_text.h"

namespace karventolumis {
namespace {

struct Outcome {
    double value;
    NumberError error;
};

struct NumberCase {
    const char* name;
    std::string text;
    Outcome plain;    // NumberGrammar::PlainDecimal
    Outcome console;  // NumberGrammar::ConsoleReal
};

void PrintTo(const NumberCase& c, std::ostream* out) { *out << c.name; }

constexpr NumberError none = NumberError::None;
constexpr NumberError not_number = NumberError::NotANumber;
constexpr NumberError too_large = NumberError::TooLarge;
constexpr Outcome refused{0.0, not_number};
constexpr Outcome overflow{0.0, too_large};

const NumberCase numbers[] = {
    // name                   text                         plain decimal              console real
    {"integer",               "300",                       {300.0, none},             {300.0, none}},
    {"plus_sign",             "+300",                      {300.0, none},             {300.0, none}},
    {"bare_fraction",         "-.5",                       {-0.5, none},              {-0.5, none}},
    {"trailing_point",        "5.",                        {5.0, none},               {5.0, none}},
    {"exponent_with_sign",    "2.5E-3",                    {0.0025, none},            {0.0025, none}},
    {"nearest_double",        "0.1",                       {0x1.999999999999ap-4, none}, {0x1.999999999999ap-4, none}},
    {"smallest_subnormal",    "4.9406564584124654e-324",   {0x1p-1074, none},         {0x1p-1074, none}},
    {"below_the_subnormals",  "1e-400",                    {0.0, none},               {0.0, none}},
    {"underflow_by_digits",   "100000e-330",               {0.0, none},               {0.0, none}},
    {"largest_double",        "1.7976931348623157e308",    {0x1.fffffffffffffp+1023, none}, {0x1.fffffffffffffp+1023, none}},
    {"rounds_beyond_doubles", "1.7976931348623159e308",    overflow,                  overflow},
    {"beyond_the_doubles",    "1.8e308",                   overflow,                  overflow},
    {"overflow_by_digits",    "10000000000e300",           overflow,                  overflow},
    {"huge_exponent",         "1e999999999999999999999",   overflow,                  overflow},
    {"tiny_exponent",         "1e-999999999999999999999",  {0.0, none},               {0.0, none}},
    // 10^-400000 as digits, then 10^400001 as exponent: 10, overflowing only were the
    // exponent cut short of the digit count.
    {"long_zeros_then_exponent", "0." + std::string(399'999, '0') + "1e400001",
                                                           {10.0, none},              {10.0, none}},
    {"zero_huge_exponent",    "0e999999",                  {0.0, none},               {0.0, none}},
    {"d_exponent",            "1.5D3",                     refused,                   {1500.0, none}},
    {"lower_d_exponent",      "-.5d-3",                    refused,                   {-0.0005, none}},
    {"sign_only_exponent",    "1.5+3",                     refused,                   {1500.0, none}},
    {"negative_sign_only",    "2-1",                       refused,                   {0.2, none}},
    {"d_exponent_overflow",   "1d400",                     refused,                   overflow},
    // The console refuses a number too large before the text after it; a plain decimal
    // must be all number first.
    {"overflow_then_text",    "1e400x",                    refused,                   overflow},
    {"underflow_then_text",   "1e-400x",                   refused,                   refused},
    {"empty_exponent",        "1.5e",                      refused,                   refused},
    {"exponent_sign_alone",   "1.5e+",                     refused,                   refused},
    {"second_point",          "1.2.3",                     refused,                   refused},
    {"infinity",              "inf",                       refused,                   refused},
    {"nan",                   "nan",                       refused,                   refused},
    {"hexadecimal",           "0x1p3",                     refused,                   refused},
    {"lone_point",            ".",                         refused,                   refused},
    {"lone_sign",             "-",                         refused,                   refused},
    {"empty",                 "",                          refused,                   refused},
    {"leading_blank",         " 1",                        refused,                   refused},
    {"trailing_blank",        "1 ",                        refused,                   refused},
    {"two_signs",             "+-1",                       refused,                   refused},
};

class NumberText : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberText, ReadsAsTheConsoleRoundsOrRefuses) {
    const NumberCase& c = GetParam();
    for (const auto& [grammar, expected] : {std::pair{NumberGrammar::PlainDecimal, c.plain},
                                            std::pair{NumberGrammar::ConsoleReal, c.console}}) {
        const ParsedNumber<double> read = parse_real(c.text, grammar);
        const bool plain = grammar == NumberGrammar::PlainDecimal;
        EXPECT_EQ(read.error, expected.error) << (plain ? "plain decimal" : "console real");
        EXPECT_EQ(std::bit_cast<std::uint64_t>(read.value),
                  std::bit_cast<std::uint64_t>(expected.value))
            << (plain ? "plain decimal: " : "console real: ") << std::hexfloat << read.value;
    }
    EXPECT_EQ(split_decimal(c.text).has_value(), c.plain.error != not_number);
}

INSTANTIATE_TEST_SUITE_P(Table, NumberText, ::testing::ValuesIn(numbers),
                         [](const ::testing::TestParamInfo<NumberCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(NumberText, UnderflowKeepsTheSign) {
    for (NumberGrammar grammar : {NumberGrammar::PlainDecimal, NumberGrammar::ConsoleReal}) {
        EXPECT_TRUE(std::signbit(parse_real("-1e-400", grammar).value));
        EXPECT_FALSE(std::signbit(parse_real("1e-400", grammar).value));
        EXPECT_TRUE(std::signbit(parse_real("-0", grammar).value));
    }
    EXPECT_TRUE(std::signbit(parse_real("-1d-400", NumberGrammar::ConsoleReal).value));
}

TEST(NumberText, SplitsAPlainDecimalIntoItsParts) {
    const std::optional<DecimalParts> parts = split_decimal("-012.340e+5");
    ASSERT_TRUE(parts.has_value());
    EXPECT_TRUE(parts->negative);
    EXPECT_EQ(parts->integer_digits, "012");
    EXPECT_EQ(parts->fraction_digits, "340");
    EXPECT_EQ(parts->exponent, 5);
    EXPECT_EQ(split_decimal("1e-99999999999999999999999")->exponent, -exponent_limit);
}

// The console takes a single-precision item up to the largest float plus one unit in the
// last place of a double, 3.402823466385289e38, and rounds it from the double.
TEST(NumberText, SinglePrecisionLimitIsTheConsoles) {
    EXPECT_EQ(largest_real32_item, 3.402823466385289e38);
    const ParsedNumber<float> at_limit = parse_decimal_real32("3.402823466385289e38");
    EXPECT_EQ(at_limit.error, NumberError::None);
    EXPECT_EQ(at_limit.value, 0x1.fffffep+127F);
    EXPECT_EQ(parse_decimal_real32("3.40282346638529e38").error, NumberError::TooLarge);
    EXPECT_EQ(parse_decimal_real32("1e39").error, NumberError::TooLarge);
    EXPECT_EQ(parse_decimal_real32("-1e39").error, NumberError::TooLarge);
    EXPECT_EQ(parse_decimal_real32("1e400").error, NumberError::TooLarge);
    EXPECT_EQ(parse_decimal_real32("x").error, NumberError::NotANumber);
}

TEST(NumberText, SinglePrecisionIsRoundedFromTheDouble) {
    // Above the float midpoint 1 + 2^-24 in decimal, exactly on it as a double: the tie
    // then goes to even, down to 1. Rounded straight from the text it would go up.
    const char* text = "1.00000005960464477539063";
    EXPECT_EQ(parse_decimal(text).value, 1.0 + 0x1p-24);
    EXPECT_EQ(parse_decimal_real32(text).value, 1.0F);
    EXPECT_EQ(narrow_to_real32(1e-46).value, 0.0F);
    EXPECT_EQ(narrow_to_real32(1e-45).value, 0x1p-149F);
    EXPECT_TRUE(std::signbit(narrow_to_real32(-1e-46).value));
}

// The double from_chars reads from a plain decimal's text (which it takes but for a '+').
double from_chars_value(const std::string& text) {
    double value = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Short decimals are read by one exact division or multiplication, the rest by from_chars:
// both must give from_chars's double. Random texts of 1 to 21 digits with the point
// anywhere and exponents around the fast path's reach of 10^22, then the edges of that
// reach: 2^53 and the integer after it, 19 and 20 digits, 10^22 and 10^23.
std::vector<std::string> short_decimal_texts() {
    std::vector<std::string> texts = {
        "9007199254740992",  "9007199254740993",  "9007199254740992e22", "9007199254740993e-22",
        "1e22",              "1e23",              "1e-22",               "1e-23",
        "0.0000000000000000000001",               "1234567890123456789", "12345678901234567890",
        "-0",                "-0.0e5",            "0.1",                 "298.15",
        ".5",                "5.",                "007.00",              "4.35",
    };
    std::mt19937_64 random(20261215);
    for (int i = 0; i < 200'000; ++i) {
        std::string text = random() % 4 == 0 ? "-" : "";
        const std::size_t digits = 1 + random() % 21;
        const std::size_t point = random() % (digits + 1);
        for (std::size_t d = 0; d < digits; ++d) {
            if (d == point) text += '.';
            text += static_cast<char>('0' + random() % 10);
        }
        if (random() % 3 == 0) {
            text += 'e';
            text += std::to_string(static_cast<int>(random() % 61) - 30);
        }
        texts.push_back(text);
    }
    return texts;
}

TEST(NumberText, ShortDecimalsAreFromCharsDouble) {
    for (const std::string& text : short_decimal_texts()) {
        const ParsedNumber<double> read = parse_decimal(text);
        ASSERT_EQ(read.error, NumberError::None) << text;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(read.value),
                  std::bit_cast<std::uint64_t>(from_chars_value(text)))
            << text << ": " << std::hexfloat << read.value;
    }
}

// A host that rounds otherwise still gets from_chars's double, whichever way from_chars
// then rounds: "0.1" and "-0.3" differ between the roundings, so a division made in the
// host's rounding that from_chars does not share would show here.
TEST(NumberText, OtherRoundingsGiveFromCharsDouble) {
    const std::vector<std::string> texts = {"0.1", "-0.3", "298.15", "1.7", "-4.35e-3", "123e5"};
    for (int rounding : {FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO}) {
        ASSERT_EQ(std::fesetround(rounding), 0);
        for (const std::string& text : texts) {
            const double read = parse_decimal(text).value;
            const double expected = from_chars_value(text);
            std::fesetround(FE_TONEAREST);
            EXPECT_EQ(std::bit_cast<std::uint64_t>(read), std::bit_cast<std::uint64_t>(expected))
                << text << " in rounding " << rounding;
            std::fesetround(rounding);
        }
        std::fesetround(FE_TONEAREST);
    }
}

}  // namespace
}  // namespace karventolumis
