// The unit rule on doubles. The shortest text of a double (std::to_chars) gives its digits
// as an integer D (below 10^22) and a power q; the converted value is the integer
// D x 10^(q-e) + 27315 x 10^(-2-e) at the lower power e of the two (or D at q + 1 for MPa),
// exact in 128 bits, and one correctly rounded conversion makes the double. Temperatures
// whose terms do not fit (from about 10^21 degrees Celsius, or nonzero below about 10^-18)
// go through the unit rule on the shortest text itself: rare, and then a few allocations.

#include "point_text/exact_unit_numbers.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "model/floating_point_scope.h"
#include "point_text/number_text.h"
#include "point_text/unit_text.h"

namespace karventolumis {
namespace {

__extension__ typedef unsigned __int128 Wide;

constexpr std::array<Wide, 39> wide_powers_of_ten = [] {
    std::array<Wide, 39> powers{};
    Wide power = 1;
    for (Wide& p : powers) {
        p = power;
        power *= 10;
    }
    return powers;
}();

// 10^0 to 10^22, each a double exactly (5^22 is below 2^53).
constexpr std::array<double, 23> exact_powers_of_ten = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A finite double as its shortest text, std::to_chars's: the fewest characters that read
// back as the double, as the web writes a JSON number. It is fixed or scientific, whichever
// is shorter, and fixed may write an integer's exact digits (6808309394463764480, where
// scientific would write 6.808309394463764e+18): the digits are taken as written, so the
// value is always the text's. Up to 24 characters, at most 22 digits: below 10^22.
struct ShortestDecimal {
    bool negative = false;
    Wide digits = 0;
    int power = 0;  // the value is (-1)^negative x digits x 10^power
    std::array<char, 32> text;  // written only when the text is needed
    std::size_t length = 0;

    std::string_view written() const { return {text.data(), length}; }
};

// Whether doubles are rounded once, to nearest, in the double format itself: then an IEEE
// operation on exact operands gives the nearest double (as read_short_decimal in
// number_text.cpp requires too; with x87 arithmetic a quotient would be rounded twice).
bool exact_operations_round_once() {
    if constexpr (FLT_EVAL_METHOD != 0) return false;
    return rounds_to_nearest();
}

// The shortest decimal of a double that a few decimals write, without writing its text: the
// integer n = value x 10^k for k = 0, 1, ... up to most_short_decimals, when n / 10^k reads
// back as the value. Below 10^15 no other decimal of at most 15 significant digits lies
// within half a unit in the last place of the value (their spacing, at least 10^-14 of
// its magnitude, exceeds the unit, at most 2^-52 of it), so n x 10^-k is the very value
// of the shortest text, which has no more digits than n. False for other values; the
// caller has checked exact_operations_round_once().
constexpr int most_short_decimals = 8;
constexpr double short_decimal_limit = 1e15;

bool short_decimal(double value, ShortestDecimal& d) {
    const double magnitude = std::fabs(value);
    for (int k = 0; k <= most_short_decimals; ++k) {
        const double n = magnitude * exact_powers_of_ten[static_cast<std::size_t>(k)];
        if (!(n < short_decimal_limit)) return false;
        const auto digits = static_cast<std::uint64_t>(n);
        if (static_cast<double>(digits) == n &&
            n / exact_powers_of_ten[static_cast<std::size_t>(k)] == magnitude) {
            d.negative = std::signbit(value);
            d.digits = digits;
            d.power = -k;
            return true;
        }
    }
    return false;
}

// Below 2^53 the fixed form, when shorter, writes the shortest digits too; the scientific
// form alone is a little faster to write.
constexpr double scientific_digits_limit = 9007199254740992.0;

// The exponent of a scientific text after its 'e', which to_chars always signs.
int exponent_after(const char* p, const char* end) {
    const bool negative = *p++ == '-';
    int exponent = 0;
    for (; p != end; ++p) exponent = exponent * 10 + (*p - '0');
    return negative ? -exponent : exponent;
}

void write_shortest_decimal(double value, ShortestDecimal& d) {
    char* const begin = d.text.data();
    const char* p = begin;
    if (std::fabs(value) < scientific_digits_limit) {
        // "[-]d[.ddd]e(+|-)dd": at most 17 digits, which 64 bits hold.
        const char* const end =
            std::to_chars(begin, begin + d.text.size(), value, std::chars_format::scientific).ptr;
        d.length = static_cast<std::size_t>(end - begin);
        d.negative = *p == '-';
        if (d.negative) ++p;
        std::uint64_t digits = static_cast<std::uint64_t>(*p++ - '0');
        int fraction_digits = 0;
        if (*p == '.') {
            for (++p; *p != 'e'; ++p, ++fraction_digits) {
                digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
            }
        }
        d.digits = digits;
        d.power = exponent_after(p + 1, end) - fraction_digits;
        return;
    }
    // "[-]digits[.digits][e(+|-)digits]", up to 22 digits.
    const char* const end = std::to_chars(begin, begin + d.text.size(), value).ptr;
    d.length = static_cast<std::size_t>(end - begin);
    d.negative = *p == '-';
    if (d.negative) ++p;
    Wide digits = 0;
    int fraction_digits = 0;
    bool in_fraction = false;
    for (; p != end && *p != 'e'; ++p) {
        if (*p == '.') {
            in_fraction = true;
            continue;
        }
        digits = digits * 10 + static_cast<unsigned>(*p - '0');
        fraction_digits += in_fraction ? 1 : 0;
    }
    d.digits = digits;
    d.power = (p != end ? exponent_after(p + 1, end) : 0) - fraction_digits;
}

// The double nearest to (-1)^negative x n x 10^power, n below 10^19 x 2^64. Where n and
// 10^|power| are both doubles exactly, one IEEE operation on them rounds once to it (when
// `round_once`: exact_operations_round_once(), asked once by the caller); else the number reader reads "digits e power" from a
// buffer on the stack, as the unit rule on text does. Beyond the doubles: an infinity.
int bit_length(Wide n) {
    const auto high = static_cast<std::uint64_t>(n >> 64);
    if (high != 0) return 128 - std::countl_zero(high);
    return 64 - std::countl_zero(static_cast<std::uint64_t>(n));
}

// The double nearest to n / 10^k, n > 0, in integers: a quotient of 55 or 56 bits and the
// remainder's sticky bit, rounded to 53 bits, ties to even. Nothing when the quotient's
// numerator would not fit 128 bits (10^k beyond 10^21 with n small) or the result would
// not be a normal double.
bool integer_quotient(Wide n, int k, double& value) {
    const Wide divisor = wide_powers_of_ten[static_cast<std::size_t>(k)];
    const int shift = 55 + bit_length(divisor) - bit_length(n);  // 2^54 <= quotient < 2^56
    Wide quotient;
    bool sticky;
    if (shift >= 0) {
        if (bit_length(n) + shift > 127) return false;
        const Wide numerator = n << shift;
        quotient = numerator / divisor;
        sticky = numerator != quotient * divisor;
    } else {
        if (bit_length(divisor) - shift > 127) return false;
        const Wide scaled = divisor << -shift;
        quotient = n / scaled;
        sticky = n != quotient * scaled;
    }
    const int dropped = bit_length(quotient) - 53;  // 2 or 3
    auto mantissa = static_cast<std::uint64_t>(quotient >> dropped);
    const auto rest = static_cast<std::uint64_t>(quotient) & ((std::uint64_t{1} << dropped) - 1);
    const std::uint64_t half = std::uint64_t{1} << (dropped - 1);
    if (rest > half || (rest == half && (sticky || (mantissa & 1) != 0))) ++mantissa;
    int exponent = dropped - shift;  // value = mantissa x 2^exponent, 2^52 <= mantissa <= 2^53
    if (mantissa >> 53 != 0) {
        mantissa >>= 1;
        ++exponent;
    }
    const int biased = exponent + 52 + 1023;
    if (biased < 1 || biased > 2046) return false;
    value = std::bit_cast<double>((static_cast<std::uint64_t>(biased) << 52) |
                                  (mantissa & ((std::uint64_t{1} << 52) - 1)));
    return true;
}

double nearest(bool negative, Wide n, int power, bool round_once) {
    if (round_once && power >= -22 && power <= 22) {
        if (n <= (Wide{1} << 53)) {
            const auto m = static_cast<double>(static_cast<std::uint64_t>(n));
            const double v = power < 0 ? m / exact_powers_of_ten[static_cast<std::size_t>(-power)]
                                       : m * exact_powers_of_ten[static_cast<std::size_t>(power)];
            return negative ? -v : v;
        }
        if (power < 0) {
            if (double v; integer_quotient(n, -power, v)) return negative ? -v : v;
        }
    }
    std::array<char, 64> text;
    char* p = text.data();
    char* const end = p + text.size();
    if (negative) *p++ = '-';
    constexpr std::uint64_t ten_to_19 = 10'000'000'000'000'000'000U;
    if (n >> 64 == 0) {
        p = std::to_chars(p, end, static_cast<std::uint64_t>(n)).ptr;
    } else {
        // Its leading part, below 2^64, then 19 digits.
        p = std::to_chars(p, end, static_cast<std::uint64_t>(n / ten_to_19)).ptr;
        std::uint64_t low = static_cast<std::uint64_t>(n % ten_to_19);
        for (int i = 18; i >= 0; --i, low /= 10) p[i] = static_cast<char>('0' + low % 10);
        p += 19;
    }
    *p++ = 'e';
    p = std::to_chars(p, end, power).ptr;
    const ParsedNumber<double> read =
        parse_decimal(std::string_view(text.data(), static_cast<std::size_t>(p - text.data())));
    if (read.error != NumberError::None) {
        return negative ? -std::numeric_limits<double>::infinity()
                        : std::numeric_limits<double>::infinity();
    }
    return read.value;
}

double value_or_infinity(const ParsedNumber<double>& read, bool negative) {
    if (read.error == NumberError::None) return read.value;
    return negative ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::infinity();
}

// 273.15 K = 27315 x 10^-2.
constexpr std::uint64_t zero_celsius_digits = 27315;
constexpr int zero_celsius_power = -2;

}  // namespace

double kelvin_of_celsius(double t_C) {
    if (!std::isfinite(t_C)) return t_C;  // NaN, and infinities that 273.15 does not move
    const bool round_once = exact_operations_round_once();
    ShortestDecimal t;
    if (!round_once || !short_decimal(t_C, t)) write_shortest_decimal(t_C, t);
    const int power = std::min(t.power, zero_celsius_power);
    const int t_shift = t.power - power;
    const int zero_shift = zero_celsius_power - power;
    // Each term below 10^38, so their sum stays below 10^19 x 2^64.
    if (t_shift > 38 || t.digits >= wide_powers_of_ten[static_cast<std::size_t>(38 - t_shift)] ||
        zero_shift > 33) {
        if (t.length == 0) write_shortest_decimal(t_C, t);
        return value_or_infinity(parse_temperature_K(t.written(), TemperatureUnit::Celsius),
                                 t.negative);
    }
    const Wide a = t.digits * wide_powers_of_ten[static_cast<std::size_t>(t_shift)];
    const Wide b = Wide{zero_celsius_digits} * wide_powers_of_ten[static_cast<std::size_t>(zero_shift)];
    if (!t.negative) return nearest(false, a + b, power, round_once);
    if (a > b) return nearest(true, a - b, power, round_once);
    return nearest(false, b - a, power, round_once);  // -273.15 gives +0
}

double bar_of_megapascal(double p_MPa) {
    if (!std::isfinite(p_MPa)) return p_MPa;
    const bool round_once = exact_operations_round_once();
    ShortestDecimal p;
    if (!round_once || !short_decimal(p_MPa, p)) write_shortest_decimal(p_MPa, p);
    return nearest(p.negative, p.digits, p.power + 1, round_once);  // 1 MPa = 10 bar
}

}  // namespace karventolumis
