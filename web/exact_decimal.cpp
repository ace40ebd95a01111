/*
 * Decimal arithmetic without rounding: a number is a 128-bit integer coefficient times a power of
 * ten, and an operation that cannot hold its result exactly returns nothing. Sums and comparisons
 * first bring both numbers to a common exponent through align and widen, which refuse to pass the
 * digit limit. Results are normalised, so that equal values have a single form. Coefficients
 * handed in must already be below the limit, since the headroom of the 128-bit type is counted on
 * throughout.
 */
#include "web/exact_decimal.h"

#include <algorithm>
#include <iterator>

namespace karventolumis::web {

namespace {

constexpr __int128 power_of_ten(int n) {
    __int128 p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

// 10^36: one more than the largest coefficient.
constexpr __int128 coefficient_limit = power_of_ten(exact_decimal_max_digits);

__int128 magnitude(__int128 v) { return v < 0 ? -v : v; }

// The coefficient times 10^n, or nothing past the digit limit.
std::optional<__int128> widen(__int128 coefficient, int n) {
    if (n < 0) return std::nullopt;
    // Zero fits any exponent, so it is let through before the limit on n.
    if (coefficient == 0) return 0;
    if (n >= exact_decimal_max_digits) return std::nullopt;
    const __int128 p = power_of_ten(n);
    // Dividing the limit instead of multiplying the coefficient keeps the test itself from
    // overflowing.
    if (magnitude(coefficient) > (coefficient_limit - 1) / p) return std::nullopt;
    return coefficient * p;
}

// Trailing zeros of the coefficient moved into the exponent, so that equal values compare
// and print alike.
ExactDecimal normalised(ExactDecimal a) {
    // Zero is divisible by ten for ever, so the loop below would not end; it also gets one fixed
    // form.
    if (a.coefficient == 0) return {0, 0};
    while (a.coefficient % 10 == 0) {
        a.coefficient /= 10;
        ++a.exponent;
    }
    return a;
}

// Both on the smaller exponent, or nothing past the digit limit.
bool align(ExactDecimal& a, ExactDecimal& b) {
    const int e = std::min(a.exponent, b.exponent);
    const auto ca = widen(a.coefficient, a.exponent - e);
    const auto cb = widen(b.coefficient, b.exponent - e);
    // Returns before either argument is changed; compare goes on using them after a failure.
    if (!ca || !cb) return false;
    a = {*ca, e};
    b = {*cb, e};
    return true;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Reads an optional sign, digits with at most one point, and an optional exponent; the text must
// be used up, so spaces fail. "-1.50e2" gives coefficient 150 and exponent -2, the e2 brings that
// to 0, and normalising leaves -15 and 1. "1." and ".5" are accepted, "." is not.
std::optional<ExactDecimal> parse_exact_decimal(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    __int128 coefficient = 0;
    int digits = 0;  // significant digits held, leading zeros not counted
    int exponent = 0;
    int mantissa_digits = 0;
    bool seen_point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !seen_point) {
            seen_point = true;
            continue;
        }
        if (!is_digit(c)) break;
        ++mantissa_digits;
        if (coefficient != 0 || c != '0') {
            // Trailing zeros count as digits here, since normalising comes only after the whole
            // text is read.
            if (++digits > exact_decimal_max_digits) return std::nullopt;
        }
        coefficient = coefficient * 10 + (c - '0');
        if (seen_point) --exponent;
    }
    if (mantissa_digits == 0) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool exponent_negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            exponent_negative = text[i++] == '-';
        if (i == text.size()) return std::nullopt;
        long long e = 0;
        for (; i < text.size() && is_digit(text[i]); ++i) {
            e = e * 10 + (text[i] - '0');
            if (e > 100000) return std::nullopt;  // far past any exactly held value
        }
        exponent += static_cast<int>(exponent_negative ? -e : e);
    }
    if (i != text.size()) return std::nullopt;
    ExactDecimal a = normalised({negative ? -coefficient : coefficient, exponent});
    if (a.exponent > 1000 || a.exponent < -1000) return std::nullopt;
    return a;
}

std::optional<ExactDecimal> add(ExactDecimal a, ExactDecimal b) {
    // Zeros are settled before aligning: one with a far smaller exponent would otherwise force the
    // other number past the digit limit.
    if (a.coefficient == 0) return normalised(b);
    if (b.coefficient == 0) return normalised(a);
    if (!align(a, b)) return std::nullopt;
    const __int128 sum = a.coefficient + b.coefficient;
    // Two coefficients below 10^36 cannot overflow 128 bits when added, so the sum can be tested
    // afterwards.
    if (magnitude(sum) >= coefficient_limit) return std::nullopt;
    return normalised({sum, a.exponent});
}

std::optional<ExactDecimal> scale_by_power_of_ten(ExactDecimal a, int power) {
    if (power > 1000 || power < -1000) return std::nullopt;
    return normalised({a.coefficient, a.exponent + power});
}

std::optional<ExactDecimal> add_multiple(ExactDecimal a, std::int64_t k, ExactDecimal b) {
    b = normalised(b);
    // Negated in 128 bits because the lowest 64-bit integer has no positive counterpart in its own
    // type.
    const __int128 factor = k < 0 ? -static_cast<__int128>(k) : static_cast<__int128>(k);
    if (factor != 0 && magnitude(b.coefficient) > (coefficient_limit - 1) / factor)
        return std::nullopt;
    // Computes a + k*b with no rounding at any step: for 1 + 3*0.25 the product is 75 with
    // exponent -2, 1 is widened to 100, and the sum 175 reads 1.75.
    return add(a, {b.coefficient * k, b.exponent});
}

int compare(ExactDecimal a, ExactDecimal b) {
    // Different signs or a zero are decided by sign alone, however far apart the exponents are.
    if ((a.coefficient < 0) != (b.coefficient < 0) || a.coefficient == 0 || b.coefficient == 0) {
        const auto sign = [](__int128 c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); };
        const int sa = sign(a.coefficient);
        const int sb = sign(b.coefficient);
        if (sa != sb) return sa < sb ? -1 : 1;
        return 0;
    }
    if (!align(a, b)) {
        // Same sign, too far apart to align: the one with the larger exponent after
        // normalising has the larger magnitude.
        a = normalised(a);
        b = normalised(b);
        const auto digits = [](__int128 c) {
            int n = 0;
            for (c = magnitude(c); c != 0; c /= 10) ++n;
            return n;
        };
        // Digits plus exponent give the position of the leading digit: 5e40 gives 41 and 123 gives
        // 3. They cannot be equal here, as two numbers with the same leading position fit the
        // digit limit and would have been aligned.
        const int ma = digits(a.coefficient) + a.exponent;
        const int mb = digits(b.coefficient) + b.exponent;
        const int by_magnitude = ma < mb ? -1 : 1;
        return a.coefficient < 0 ? -by_magnitude : by_magnitude;
    }
    if (a.coefficient == b.coefficient) return 0;
    return a.coefficient < b.coefficient ? -1 : 1;
}

std::string decimal_text(ExactDecimal a) {
    a = normalised(a);
    char reversed[exact_decimal_max_digits + 1];
    std::size_t count = 0;
    __int128 c = magnitude(a.coefficient);
    // A do loop, so that zero still yields one digit.
    do {
        reversed[count++] = static_cast<char>('0' + static_cast<int>(c % 10));
        c /= 10;
    } while (c != 0);
    const std::string digits(std::make_reverse_iterator(reversed + count),
                             std::make_reverse_iterator(reversed));
    std::string text = a.coefficient < 0 ? "-" : "";
    if (a.exponent >= 0) {
        text += digits;
        if (a.coefficient != 0) text.append(static_cast<std::size_t>(a.exponent), '0');
        return text;
    }
    const auto fraction = static_cast<std::size_t>(-a.exponent);
    // The point falls before all the digits, so zeros fill the gap: 5 with exponent -3 becomes
    // "0.005", while 1234 with exponent -2 takes the other branch and becomes "12.34".
    if (digits.size() <= fraction) {
        text += "0.";
        text.append(fraction - digits.size(), '0');
        text += digits;
    } else {
        text += digits.substr(0, digits.size() - fraction);
        text += '.';
        text += digits.substr(digits.size() - fraction);
    }
    return text;
}

}  // namespace karventolumis::web
