// The unit rule on doubles. The shortest text of a double (std::to_chars) gives its digits
// as an integer D (below 10^22) and a power q; the converted value is the integer
// D x 10^(q-e) + 27315 x 10^(-2-e) at the lower power e of the two (or D at q + 1 for MPa),
// exact in 128 bits, and one correctly rounded conversion makes the double. Temperatures
// whose terms do not fit (from about 10^21 degrees Celsius, or nonzero below about 10^-18)
// go through the unit rule on the shortest text itself: rare, and then a few allocations.

#include "point_text/exact_unit_numbers.h"

#include <algorithm>
#include <array>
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
    std::array<char, 32> text{};
    std::size_t length = 0;

    std::string_view written() const { return {text.data(), length}; }
};

ShortestDecimal shortest_decimal(double value) {
    ShortestDecimal d;
    char* const begin = d.text.data();
    const char* const end = std::to_chars(begin, begin + d.text.size(), value).ptr;
    d.length = static_cast<std::size_t>(end - begin);
    // "[-]digits[.digits][e(+|-)digits]"
    const char* p = begin;
    d.negative = *p == '-';
    if (d.negative) ++p;
    std::uint64_t digits = 0;  // the first 19 digits, then the rest in a wide integer
    int count = 0;
    Wide wide = 0;
    int fraction_digits = 0;
    bool in_fraction = false;
    for (; p != end && *p != 'e'; ++p) {
        if (*p == '.') {
            in_fraction = true;
            continue;
        }
        const auto digit = static_cast<std::uint64_t>(*p - '0');
        if (++count <= 19) {
            digits = digits * 10 + digit;
        } else {
            if (count == 20) wide = digits;
            wide = wide * 10 + digit;
        }
        fraction_digits += in_fraction ? 1 : 0;
    }
    int exponent = 0;
    if (p != end) {
        const bool exponent_negative = *++p == '-';
        for (++p; p != end; ++p) exponent = exponent * 10 + (*p - '0');
        if (exponent_negative) exponent = -exponent;
    }
    d.digits = count <= 19 ? Wide{digits} : wide;
    d.power = exponent - fraction_digits;
    return d;
}

// The double nearest to (-1)^negative x n x 10^power, n below 10^19 x 2^64. Where n and
// 10^|power| are both doubles exactly, one IEEE operation on them rounds once to it (when
// arithmetic rounds to nearest in the double format itself, as read_short_decimal in
// number_text.cpp requires too); else the number reader reads "digits e power" from a
// buffer on the stack, as the unit rule on text does. Beyond the doubles: an infinity.
double nearest(bool negative, Wide n, int power) {
    if constexpr (FLT_EVAL_METHOD == 0) {
        if (n <= (Wide{1} << 53) && power >= -22 && power <= 22 && rounds_to_nearest()) {
            const auto m = static_cast<double>(static_cast<std::uint64_t>(n));
            const double v = power < 0 ? m / exact_powers_of_ten[static_cast<std::size_t>(-power)]
                                       : m * exact_powers_of_ten[static_cast<std::size_t>(power)];
            return negative ? -v : v;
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
    const ShortestDecimal t = shortest_decimal(t_C);
    const int power = std::min(t.power, zero_celsius_power);
    const int t_shift = t.power - power;
    const int zero_shift = zero_celsius_power - power;
    // Each term below 10^38, so their sum stays below 10^19 x 2^64.
    if (t_shift > 38 || t.digits >= wide_powers_of_ten[static_cast<std::size_t>(38 - t_shift)] ||
        zero_shift > 33) {
        return value_or_infinity(parse_temperature_K(t.written(), TemperatureUnit::Celsius),
                                 t.negative);
    }
    const Wide a = t.digits * wide_powers_of_ten[static_cast<std::size_t>(t_shift)];
    const Wide b = Wide{zero_celsius_digits} * wide_powers_of_ten[static_cast<std::size_t>(zero_shift)];
    if (!t.negative) return nearest(false, a + b, power);
    if (a > b) return nearest(true, a - b, power);
    return nearest(false, b - a, power);  // -273.15 gives +0
}

double bar_of_megapascal(double p_MPa) {
    if (!std::isfinite(p_MPa)) return p_MPa;
    const ShortestDecimal p = shortest_decimal(p_MPa);
    return nearest(p.negative, p.digits, p.power + 1);  // 1 MPa = 10 bar
}

}  // namespace karventolumis
