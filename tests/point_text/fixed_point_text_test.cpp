// Fixed-point fields. Expected texts were worked out by hand from the editing rules; the
// exact decimal expansions they rest on (2.675, 1.00105, 0.1f, 2^-25, 1e-14, ...) were
// taken from Python's decimal.Decimal(float) and rounded by hand.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "point_text/fixed_point_text.h"

namespace karventolumis {
namespace {

// Checks format_fixed, which writes a number into a field of given width and decimals, and
// decimal_digits, which gives a magnitude's significant digits and decimal exponent. Hand-worked
// tables go through expect_fields and pin the rounding: first to 17 digits, then at the field's
// last place or at the 16th or 7th digit, whichever comes first. The last test feeds a large set
// of values to AgreesWithExactPath, which compares decimal_digits with decimal_digits_exact and
// counts its comparisons, so that the test can end by checking that enough were made.
constexpr auto R64 = FieldPrecision::Real64;
constexpr auto R32 = FieldPrecision::Real32;

// Builds NaNs whose sign, quiet bit and payload are chosen exactly, which arithmetic or a library
// constant would not promise.
double from_bits(std::uint64_t bits) { return std::bit_cast<double>(bits); }
// Widening a float is exact, so the double still holds the float's own value, such as
// 0.100000001490116... for 0.1F; the precision passed beside it tells the formatter how many
// digits to show.
double widened(float value) { return static_cast<double>(value); }

// A rounded decimal could print two neighbouring doubles alike. The hexadecimal form is exact, and
// the bits also tell NaNs apart.
std::string describe(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%a (bits %016llx)", value,
                  static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(value)));
    return text;
}

struct FieldCase {
    const char* name;
    double value;
    FieldPrecision precision;
    int width;
    int decimals;
    // The whole field, leading blanks included, so the comparison checks the width as well as the
    // digits.
    std::string_view expected;
};

void expect_fields(std::initializer_list<FieldCase> cases) {
    for (const FieldCase& c : cases) {
        EXPECT_EQ(format_fixed(c.value, c.precision, c.width, c.decimals), c.expected)
            << c.name << ": value " << describe(c.value) << ", w=" << c.width
            << ", d=" << c.decimals;
    }
}

// A minus sign is written only if a digit other than 0 is left after rounding: -0.00004 shows as
// .0000 but -0.00005 as -.0001. Width is judged after rounding too: 99999.99996 becomes
// 100000.0000, eleven characters, and so fills its field of ten with asterisks.
TEST(FormatFixed, ShowsTheDocumentedEdgeCases) {
    expect_fields({
        {"one half",                      0.5,         R64, 10, 4, "     .5000"},
        {"zero",                          0.0,         R64, 10, 4, "     .0000"},
        {"negative zero",                 -0.0,        R64, 10, 4, "     .0000"},
        {"negative below half a place",   -0.00004,    R64, 10, 4, "     .0000"},
        {"negative at half a place",      -0.00005,    R64, 10, 4, "    -.0001"},
        {"carry into an integer digit",   0.99996,     R64, 10, 4, "    1.0000"},
        {"300 with three decimals",       300.0,       R64, 10, 3, "   300.000"},
        {"six integer digits after round", 99999.99996, R64, 10, 4, "**********"},
        {"negative, five integer digits", -12345.5,    R64, 10, 4, "**********"},
        {"positive infinity",             std::numeric_limits<double>::infinity(),
                                                       R64, 10, 4, "1#INF....."},
        {"single-precision 0.7",          widened(0.7F), R32, 10, 4, "     .7000"},
    });
}

// The 0 before the point is dropped when decimals follow (.0) but kept when none do (0.), since
// otherwise the point would stand alone. The point itself takes a place: 1.5 needs three
// characters and overflows a width of 2.
TEST(FormatFixed, FillsTheFieldExactlyOrWithAsterisks) {
    expect_fields({
        {"five integer digits fit",       99999.9999,  R64, 10, 4, "99999.9999"},
        {"negative, four integer digits", -1234.5,     R64, 10, 4, "-1234.5000"},
        {"one character too many",        123456.0,    R64, 10, 4, "**********"},
        {"narrow field",                  1.5,         R64, 2,  1, "**"},
        {"no decimals",                   42.0,        R64, 5,  0, "  42."},
        {"no decimals, below one",        0.3,         R64, 5,  0, "   0."},
        {"no decimals, rounds to one",    0.7,         R64, 5,  0, "   1."},
        {"no decimals, negative to zero", -0.3,        R64, 5,  0, "   0."},
        {"no decimals, negative to one",  -0.7,        R64, 5,  0, "  -1."},
        {"far below the last place",      0.004,       R64, 5,  1, "   .0"},
        {"below the last place, d = 0",   -0.04,       R64, 5,  0, "   0."},
        {"smallest denormal",             0x1p-1074,   R64, 10, 4, "     .0000"},
        {"largest double is too wide",    std::numeric_limits<double>::max(),
                                                       R64, 10, 4, "**********"},
        {"zero width",                    1.0,         R64, 0,  2, ""},
        {"negative decimals count as 0",  2.0,         R64, 4, -3, "  2."},
    });
}

// Rounding happens twice, and the first pass can create a half that the value did not have:
// 1.00105 lies just below the half as a double, becomes 1.0010500000000000 at 17 digits and then
// goes up to 1.0011. Rounding straight from the exact value would give 1.0010.
TEST(FormatFixed, RoundsHalfUpAtTheFieldsLastPlace) {
    expect_fields({
        {"exact half",                    0.125,       R64, 10, 2, "       .13"},
        {"next double below the half",    std::nextafter(0.125, 0.0),
                                                       R64, 10, 2, "       .12"},
        {"exact half, no decimals",       2.5,         R64, 10, 0, "        3."},
        {"negative exact half",           -2.5,        R64, 10, 0, "       -3."},
        // 2.675 is 2.67499999999999982236... as a double: just below the half.
        {"typed value just below a half", 2.675,       R64, 10, 2, "      2.67"},
        // 1.005 is 1.00499999999999989341...: 17 digits give 1.0049999999999999.
        {"below a half after 17 digits",  1.005,       R64, 10, 2, "      1.00"},
        // 1.00105 is 1.00104999999999999538...: 17 digits give 1.0010500000000000, a half.
        {"17 digits first, then field",   1.00105,     R64, 10, 4, "    1.0011"},
        {"carry through nines",           9.96875,     R64, 10, 1, "      10.0"},
    });
}

// Places beyond the 16th or 7th digit are filled with zeros: 2^54 is 18014398509481984 and shows
// as 18014398509481980. The same double, 0.1F widened, gives two texts depending only on the
// precision passed.
TEST(FormatFixed, ShowsAtMost16Or7SignificantDigits) {
    expect_fields({
        // 1234567890123.456787109375: 17 digits ...34568, then 16 digits ...3457.
        {"16 digits of a double",         1234567890123.4567, R64, 20, 4, "  1234567890123.4570"},
        {"2^53 has exactly 16 digits",    0x1p53,      R64, 20, 0, "   9007199254740992."},
        {"2^54 is cut to 16 digits",      0x1p54,      R64, 20, 0, "  18014398509481980."},
        {"7 digits of a single",          widened(12345678.0F), R32, 12, 1, "  12345680.0"},
        {"7 digits fit a single",         widened(1234567.0F),  R32, 12, 2, "  1234567.00"},
        // 0.1F is 0.100000001490116119384765625.
        {"0.1F as a single",              widened(0.1F), R32, 13, 10, "  .1000000000"},
        {"0.1F as a double",              widened(0.1F), R64, 13, 10, "  .1000000015"},
    });
}

// The sign bit matters only for the NaN with the quiet bit set and no payload: with the sign it is
// IND, without it QNAN. A clear quiet bit gives SNAN. Infinity shows no sign. Points fill the rest
// of the field, and a word too long for it is cut, where a number would turn into asterisks.
TEST(FormatFixed, ShowsTheClassWordOfInfinitiesAndNaNs) {
    expect_fields({
        {"negative infinity",             -std::numeric_limits<double>::infinity(),
                                                       R64, 10, 4, "1#INF....."},
        {"indefinite NaN",                from_bits(0xFFF8'0000'0000'0000), R64, 10, 4, "1#IND....."},
        {"positive quiet NaN",            from_bits(0x7FF8'0000'0000'0000), R64, 10, 4, "1#QNAN...."},
        {"negative NaN with a payload",   from_bits(0xFFF8'0000'0000'0001), R64, 10, 4, "1#QNAN...."},
        {"signalling NaN",                from_bits(0x7FF0'0000'0000'0001), R64, 10, 4, "1#SNAN...."},
        {"negative signalling NaN",       from_bits(0xFFF4'0000'0000'0000), R64, 10, 4, "1#SNAN...."},
        {"class word cut to the width",   from_bits(0x7FF0'0000'0000'0001), R64, 3,  4, "1#S"},
        {"single-precision infinity",     widened(std::numeric_limits<float>::infinity()),
                                                       R32, 6,  2, "1#INF."},
    });
}

struct DigitsCase {
    const char* name;
    double magnitude;
    std::string_view digits;
    // The digits stand behind a decimal point, so the value is 0.DIGITS times 10 to this power,
    // with trailing zeros dropped: 300 is "3" with 3, and 1e-14 is "1" with -13.
    int exponent;
};

TEST(DecimalDigits, RoundsHalfUpAtThe17thSignificantDigit) {
    const DigitsCase cases[] = {
        {"zero",                          0.0,         "0", 0},
        {"one half",                      0.5,         "5", 0},
        {"300",                           300.0,       "3", 3},
        // 2.98023223876953125e-8: an exact tie at the 18th digit goes up (to_chars: ...312).
        {"2^-25, a tie",                  0x1p-25,     "29802322387695313", -7},
        // 0.1000000000000000055511...: 16 zeros, then 555.
        {"0.1",                           0.1,         "10000000000000001", 0},
        // 9.99999999999999998819e-15: seventeen nines, then 8: the carry makes a new digit.
        {"1e-14, carry past the first",   1e-14,       "1", -13},
        {"smallest denormal",             0x1p-1074,   "49406564584124654", -323},
        {"largest double",                std::numeric_limits<double>::max(),
                                                       "17976931348623157", 309},
        {"2^53",                          0x1p53,      "9007199254740992", 16},
    };
    for (const DigitsCase& c : cases) {
        const DecimalDigits got = decimal_digits(c.magnitude);
        // The digits sit in an array and count says how many of them are valid, so the view is cut
        // to that length and does not rely on a terminator.
        EXPECT_EQ(std::string_view(got.digits.data(), static_cast<std::size_t>(got.count)),
                  c.digits)
            << c.name << ": " << describe(c.magnitude);
        EXPECT_EQ(got.exponent, c.exponent) << c.name << ": " << describe(c.magnitude);
    }
}

// The sanitizers make the exact path many times slower: fewer random values there.
#if defined(__SANITIZE_ADDRESS__)
constexpr int random_scale = 10;
#else
// Divides the lengths of the larger random loops and also the minimum checked at the end, so the
// two shrink together.
constexpr int random_scale = 1;
#endif

// decimal_digits takes an integer shortcut for values from 2^-16 to 2^53; it must give
// the very digits and exponent of the exact expansion. Every value is tried with its two
// neighbours, so that each case also probes both sides of itself.
class AgreesWithExactPath {
public:
    void check(double magnitude) {
        for (double x : {magnitude, std::nextafter(magnitude, 0.0),
                         std::nextafter(magnitude, std::numeric_limits<double>::infinity())}) {
            // decimal_digits works on magnitudes, so a sign is removed first.
            x = std::fabs(x);
            // The neighbour above the largest double is infinity, which has no digits. It is
            // skipped before the count, so checked_ holds only comparisons really made.
            if (!std::isfinite(x)) continue;
            ++checked_;
            const DecimalDigits fast = decimal_digits(x);
            const DecimalDigits exact = decimal_digits_exact(x);
            const std::string_view fast_digits(fast.digits.data(),
                                               static_cast<std::size_t>(fast.count));
            const std::string_view exact_digits(exact.digits.data(),
                                                static_cast<std::size_t>(exact.count));
            // failures_ grows only on a disagreement, because && stops at the first false part.
            // After ten reports further disagreements are silent, but the test has already failed.
            if ((fast_digits != exact_digits || fast.exponent != exact.exponent) &&
                ++failures_ <= 10) {
                ADD_FAILURE() << describe(x) << ": 0." << fast_digits << "e" << fast.exponent
                              << ", exact 0." << exact_digits << "e" << exact.exponent;
            }
        }
    }
    void check_text(const std::string& text) { check(std::strtod(text.c_str(), nullptr)); }
    long checked() const { return checked_; }

private:
    long checked_ = 0;
    int failures_ = 0;
};

TEST(DecimalDigits, FastPathAgreesWithTheExactExpansion) {
    AgreesWithExactPath agrees;
    // The fixed seed repeats the same sequence of raw random numbers on every run, so a failure
    // can be reproduced.
    std::mt19937_64 random(20240611);
    auto uniform = [&](std::uint64_t low, std::uint64_t high) {
        return std::uniform_int_distribution<std::uint64_t>(low, high)(random);
    };
    // Powers up to 10^18, which still fit in 64 bits; the tie loop needs the last one for the
    // largest 18-digit number.
    std::uint64_t pow10[19] = {1};
    for (int i = 1; i < 19; ++i) pow10[i] = pow10[i - 1] * 10;

    // Random bit patterns: mostly biased exponents of the shortcut's range (1007 to 1075)
    // with a margin either side, some anywhere at all.
    for (int i = 0; i < 400'000 / random_scale; ++i) {
        // Every eighth value takes an exponent from 0 to 2046, leaving out 2047, which would mean
        // infinity or NaN. The others run from 995 to 1085, that is from 2^-28 to 2^62.
        const std::uint64_t exponent = i % 8 == 0 ? uniform(0, 2046) : uniform(995, 1085);
        const std::uint64_t fraction = uniform(0, (std::uint64_t{1} << 52) - 1);
        agrees.check(std::bit_cast<double>(exponent << 52 | fraction));
    }

    // Exact ties at the 18th digit: a x 2^-j with a odd has the digits of a x 5^j, which
    // ends in 5; taken where a x 5^j has 18 digits (2^-25 is one of them).
    std::uint64_t five_to_j = 1;
    for (int j = 1; j <= 25; ++j) {
        five_to_j *= 5;
        // The smallest a for which a x 5^j reaches 10^17, by division rounded up. For j = 25, 5^25
        // is 298023223876953125, so a runs from 1 to 3.
        const std::uint64_t low = (pow10[17] + five_to_j - 1) / five_to_j;
        // The largest a that keeps the product at 18 digits, held below 2^53 so that a is exact as
        // a double.
        const std::uint64_t high =
            std::min((pow10[18] - 1) / five_to_j, (std::uint64_t{1} << 53) - 1);
        // For j = 1 the product needs a of at least 2 x 10^16, which is above 2^53, so there is
        // nothing to draw.
        if (low > high) continue;
        for (int i = 0; i < 4'000 / random_scale; ++i) {
            // Setting the lowest bit makes a odd; an even a would make a x 5^j end in 0 and lose
            // the tie. ldexp only moves the exponent, so the value is exactly a / 2^j.
            agrees.check(std::ldexp(static_cast<double>(uniform(low, high) | 1), -j));
        }
        agrees.check(std::ldexp(static_cast<double>(low | 1), -j));
        // This is the largest odd number not above high, and the line before takes the smallest
        // odd one not below low, so both ends are tried whatever the random draws hit.
        agrees.check(std::ldexp(static_cast<double>((high - 1) | 1), -j));
    }
    agrees.check(0x1p-25);

    // Near-ties in decimal: 17 random digits, then 5, read as the nearest double, across
    // the decimal exponents of the shortcut and a few beyond.
    char text[64];
    for (int i = 0; i < 100'000 / random_scale; ++i) {
        const int exponent = static_cast<int>(uniform(0, 26)) - 8;
        // Drawing from 10^16 upwards keeps the first digit from being 0, so the appended 5 really
        // is the 18th significant digit.
        std::snprintf(text, sizeof text, "0.%017llu5e%d",
                      static_cast<unsigned long long>(uniform(pow10[16], pow10[17] - 1)),
                      exponent);
        agrees.check_text(text);
    }
    for (int exponent = -8; exponent <= 18; ++exponent) {
        // The runs of nines lie next to a power of ten, where a carry changes the exponent as well
        // as the digits.
        for (const char* digits : {"123456789012345675", "999999999999999995",
                                   "999999999999999994", "100000000000000005",
                                   "99999999999999999", "9999999999999999",
                                   "999999999999999", "5", "15", "25"}) {
            std::snprintf(text, sizeof text, "0.%se%d", digits, exponent);
            agrees.check_text(text);
        }
    }

    // Powers of ten and of two.
    for (int p = -30; p <= 30; ++p) {
        std::snprintf(text, sizeof text, "1e%d", p);
        agrees.check_text(text);
    }
    for (int p = -1074; p <= 1023; ++p) agrees.check(std::ldexp(1.0, p));

    // Integers up to 2^53: the first ones all, then random ones of every length.
    for (int i = 0; i <= 20'000; ++i) agrees.check(i);
    for (int bits = 1; bits <= 53; ++bits) {
        for (int i = 0; i < 2'000 / random_scale; ++i) {
            // Each bit length gets its own draws, from 2^(bits-1) to 2^bits - 1. A single draw
            // over the whole range would give 53-bit numbers about half the time and hardly ever a
            // short one.
            const std::uint64_t lowest = std::uint64_t{1} << (bits - 1);
            agrees.check(static_cast<double>(uniform(lowest, 2 * lowest - 1)));
        }
    }
    // The upper end of the shortcut's range, tried by itself because the loop above stops at 2^53
    // - 1.
    agrees.check(0x1p53);

    // Values as typed: fixed decimals in the model's ranges, and a few by hand.
    for (int i = 0; i < 100'000 / random_scale; ++i) {
        const int decimals = static_cast<int>(uniform(0, 7));
        const std::uint64_t whole = uniform(0, i % 2 == 0 ? 2'000 : 10);
        // The number of decimals is passed as the zero-padded width, so 7 at three decimals is
        // written .007 and not .7.
        std::snprintf(text, sizeof text, "%llu.%0*llu", static_cast<unsigned long long>(whole),
                      decimals,
                      static_cast<unsigned long long>(uniform(0, pow10[decimals] - 1)));
        // With no decimals the print above would still add ".0", so the whole number is written
        // alone, as it would be typed.
        agrees.check_text(decimals == 0 ? std::to_string(whole) : std::string(text));
    }
    for (double typed : {300.15, 0.3, 1.0446, 0.1, 0.7, 2.675, 1.005, 1.00105, 273.15,
                         1900.0, 4.5, 0.0001, 0.00001, 99999.99996, 1234567890123.4567}) {
        agrees.check(typed);
    }

    // Guards against a pass that compared too little, for instance after a loop bound was changed.
    // The random bit patterns alone bring about 1,200,000 comparisons at full scale, three to a
    // value.
    EXPECT_GT(agrees.checked(), 1'000'000 / random_scale);
}

}  // namespace
}  // namespace karventolumis
