// Fixed-point editing of number fields. The value's decimal digits come from integer
// arithmetic on its bits where the first 18 of them fit a 128-bit product, and otherwise
// from the exact decimal expansion that <charconv> writes; both roundings on top of them
// (to 17 significant digits, then to the field) are the console's own, half up, because
// to_chars rounds ties to even. Everything works on the bits and on integers: no
// floating-point operation runs here, so a field can show a signalling NaN while the
// invalid-operation trap is armed.

#include "point_text/fixed_point_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>

namespace karventolumis {
namespace {

constexpr std::uint64_t sign_mask = 0x8000'0000'0000'0000;
constexpr std::uint64_t exponent_mask = 0x7FF0'0000'0000'0000;
constexpr std::uint64_t fraction_mask = 0x000F'FFFF'FFFF'FFFF;
constexpr std::uint64_t quiet_bit = 0x0008'0000'0000'0000;
// The NaN of an indefinite result (0/0, infinity minus infinity): sign and quiet bit set,
// the rest of the fraction zero.
constexpr std::uint64_t indefinite_nan = 0xFFF8'0000'0000'0000;

// The most significant digits the exact decimal expansion of a double can have.
constexpr int max_exact_digits = 767;
// Digits kept before the field's rounding; the digit after them decides, half up.
constexpr int kept_digits = 17;

int decimal_length(std::uint64_t value) {
    int length = 1;
    while (value >= 10) {
        value /= 10;
        ++length;
    }
    return length;
}

// An upper bound of the significant digits in the exact decimal expansion of m x 2^q
// (m odd). For q >= 0 it is an integer of at most (bits of m + q) x log10(2) + 1 digits;
// for q < 0 it equals m x 5^-q / 10^-q, whose digits are those of m x 5^-q.
int exact_digits_bound(std::uint64_t m, int q) {
    int bound = q >= 0 ? (static_cast<int>(std::bit_width(m)) + q) * 302 / 1000 + 2
                       : decimal_length(m) + (-q * 699 + 999) / 1000 + 1;
    return std::min(bound, max_exact_digits);
}

// The fast path computes n = floor(m x 10^k / 2^shift) for the 53-bit significand m of a
// normal value m x 2^-shift. Scales up to 10^22 keep m x 10^k below 2^127 and shifts up to
// 127 keep the shift defined, so the product is exact in unsigned __int128. That takes in
// the values from 2^-16 (about 1.5e-5) up to 2^53, those typed and shown in the model's
// fields; anything else takes the exact path.
constexpr int max_fast_scale = 22;
constexpr int max_fast_shift = 127;
constexpr int exponent_bias_plus_52 = 1075;  // biased exponent of m x 2^0

constexpr std::array<unsigned __int128, max_fast_scale + 1> powers_of_ten = [] {
    std::array<unsigned __int128, max_fast_scale + 1> table{};
    unsigned __int128 power = 1;
    for (auto& entry : table) {
        entry = power;
        power *= 10;
    }
    return table;
}();

constexpr std::uint64_t ten_to_8 = 100'000'000;
constexpr std::uint64_t ten_to_16 = ten_to_8 * ten_to_8;
constexpr std::uint64_t ten_to_17 = 10 * ten_to_16;
constexpr std::uint64_t ten_to_18 = 10 * ten_to_17;

// "00" to "99": two digits per division halves the divisions of writing a number.
constexpr std::array<char, 200> digit_pairs = [] {
    std::array<char, 200> table{};
    for (std::size_t i = 0; i < 100; ++i) {
        table[2 * i] = static_cast<char>('0' + i / 10);
        table[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return table;
}();

// Writes the `count` (odd or even) low decimal digits of `value`, leading zeros included.
void write_digits(char* out, std::uint32_t value, int count) {
    char* p = out + count;
    while (count >= 2) {
        p -= 2;
        std::copy_n(digit_pairs.data() + 2 * (value % 100U), 2, p);
        value /= 100;
        count -= 2;
    }
    if (count == 1) *--p = static_cast<char>('0' + value % 10U);
}

// Shortens D to its last non-zero digit; a single digit always stays.
void drop_trailing_zeros(DecimalDigits& d) {
    const char* const digits = d.digits.data();
    while (d.count > 1 && digits[d.count - 1] == '0') --d.count;
}

// Adds one unit in the last of the first `count` digits of D and shortens D to them, the
// carry running through nines; when it runs past the first digit D becomes "1" and the
// result is true: the caller moves the point one place.
bool round_up_at(DecimalDigits& d, int count) {
    char* const digits = d.digits.data();
    d.count = count;
    int i = count - 1;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0) {
        ++digits[i];
        return false;
    }
    digits[0] = '1';
    d.count = 1;
    return true;
}

// The result of decimal_digits_exact for values whose first 18 significant digits a
// 128-bit product gives exactly; false, with `result` untouched, for the others.
bool fast_decimal_digits(std::uint64_t bits, DecimalDigits& result) {
    // A set sign bit makes the biased exponent too large: such input never passes here.
    const int biased_exponent = static_cast<int>(bits >> 52);
    const int shift = exponent_bias_plus_52 - biased_exponent;
    if (shift < 0 || shift > max_fast_shift) return false;
    const std::uint64_t m = (bits & fraction_mask) | (fraction_mask + 1);

    // 2^e2 <= value < 2^(e2+1), so floor(log10 value) is floor(e2 x log10 2) or one more;
    // 78913 / 2^18 is log10 2 a little low, and the loop below puts any miss right.
    const int e2 = 52 - shift;
    int k = 17 - ((e2 * 78913) >> 18);  // arithmetic shift: rounds toward minus infinity
    std::uint64_t n = 0;
    for (;;) {
        if (k < 0 || k > max_fast_scale) return false;
        const unsigned __int128 scaled =
            (static_cast<unsigned __int128>(m) * powers_of_ten[static_cast<std::size_t>(k)]) >>
            shift;
        if (scaled >= ten_to_18) {
            --k;
        } else if (scaled < ten_to_17) {
            ++k;
        } else {
            n = static_cast<std::uint64_t>(scaled);
            break;
        }
    }

    // n holds the first 18 significant digits, truncated; its last digit is the true 18th
    // digit, and half up at the 17th needs nothing more: 5 followed by anything goes up.
    std::uint64_t kept = n / 10;
    result.exponent = 18 - k;  // n / 10^18 x 10^(18-k) is 0.ddd x 10^(18-k)
    if (n % 10 >= 5 && ++kept == ten_to_17) {
        // Seventeen nines and a 5: no double from 1e-6 to 2^53 has those digits (1e-14
        // has), but the carry costs nothing to keep right should the range ever widen.
        kept = ten_to_16;  // 0.999...9 rounded up is 0.1 x 10^(exponent+1)
        ++result.exponent;
    }
    write_digits(result.digits.data(), static_cast<std::uint32_t>(kept / ten_to_8), 9);
    write_digits(result.digits.data() + 9, static_cast<std::uint32_t>(kept % ten_to_8), 8);
    result.count = kept_digits;
    drop_trailing_zeros(result);
    return true;
}

std::string_view class_word(std::uint64_t bits) {
    const std::uint64_t magnitude = bits & ~sign_mask;
    if (magnitude == exponent_mask) return "1#INF";
    if (bits == indefinite_nan) return "1#IND";
    if ((bits & quiet_bit) == 0) return "1#SNAN";
    return "1#QNAN";
}

}  // namespace

DecimalDigits decimal_digits(double magnitude) {
    DecimalDigits result{};
    if (fast_decimal_digits(std::bit_cast<std::uint64_t>(magnitude), result)) return result;
    return decimal_digits_exact(magnitude);
}

DecimalDigits decimal_digits_exact(double magnitude) {
    DecimalDigits result{};
    const auto bits = std::bit_cast<std::uint64_t>(magnitude);
    if (bits == 0) {
        result.digits[0] = '0';
        result.count = 1;
        result.exponent = 0;
        return result;
    }

    // magnitude = m x 2^q with m odd.
    const int biased_exponent = static_cast<int>(bits >> 52);
    std::uint64_t m = bits & fraction_mask;
    int q = -1074;
    if (biased_exponent != 0) {
        m |= fraction_mask + 1;
        q = biased_exponent - 1075;
    }
    const int trailing_zero_bits = std::countr_zero(m);
    m >>= trailing_zero_bits;
    q += trailing_zero_bits;

    // Asking for at least as many digits as the expansion has makes to_chars exact: it has
    // nothing to round, and the 18th digit is the true one.
    char text[max_exact_digits + 16];
    const int precision = exact_digits_bound(m, q) - 1;
    const char* const end = std::to_chars(text, text + sizeof text, magnitude,
                                          std::chars_format::scientific, precision)
                                .ptr;

    // "d.ddd...e+XX": collect the first 18 digits and the decimal exponent.
    char leading[kept_digits + 1];
    int digit_count = 0;
    const char* p = text;
    for (; p != end && *p != 'e'; ++p) {
        if (*p == '.') continue;
        if (digit_count < kept_digits + 1) leading[digit_count] = *p;
        ++digit_count;
    }
    int exponent = 0;
    bool negative_exponent = false;
    for (++p; p < end; ++p) {
        if (*p == '-') negative_exponent = true;
        if (*p >= '0' && *p <= '9') exponent = exponent * 10 + (*p - '0');
    }
    if (negative_exponent) exponent = -exponent;

    result.count = std::min(digit_count, kept_digits);
    std::copy_n(leading, result.count, result.digits.begin());
    result.exponent = exponent + 1;  // d.ddd x 10^e is 0.dddd x 10^(e+1)
    if (digit_count > kept_digits && leading[kept_digits] >= '5' &&
        round_up_at(result, kept_digits)) {
        ++result.exponent;
    }
    drop_trailing_zeros(result);
    return result;
}

void format_fixed_into(char* out, double value, FieldPrecision precision, int width,
                       int decimals) {
    if (width <= 0) return;
    const long long w = width;
    const long long d = std::max(decimals, 0);
    const auto bits = std::bit_cast<std::uint64_t>(value);

    if ((bits & exponent_mask) == exponent_mask) {
        // Infinities and NaNs show their class word, filled up with points, never a sign.
        const std::string_view word = class_word(bits);
        const long long shown = std::min<long long>(static_cast<long long>(word.size()), w);
        std::copy_n(word.data(), shown, out);
        std::fill(out + shown, out + w, '.');
        return;
    }

    DecimalDigits digits = decimal_digits(std::bit_cast<double>(bits & ~sign_mask));
    const bool is_zero = digits.count == 1 && digits.digits.front() == '0';
    bool negative = (bits & sign_mask) != 0 && !is_zero;  // zero counts as positive
    long long integer_digits = is_zero ? 0 : digits.exponent;

    if (integer_digits < -d) {
        // Every digit lies below the last place shown: only zeros, and no sign.
        digits.count = 0;
        negative = false;
        integer_digits = -d;
    } else {
        const long long total_digits = integer_digits + d;
        const long long limit = precision == FieldPrecision::Real64 ? 16 : 7;
        const int n = static_cast<int>(std::min(limit, total_digits));
        const char* const first = digits.digits.data();
        if (digits.count > n) {
            if (first[n] >= '5') {
                if (round_up_at(digits, n)) ++integer_digits;
            } else {
                digits.count = n;
                // Nothing non-zero left to show: the minus sign goes too.
                if (std::all_of(first, first + n, [](char c) { return c == '0'; })) {
                    negative = false;
                }
            }
        }
    }

    // No zero before the point, except that a field without decimals shows at least "0.".
    const long long integer_length = integer_digits > 0 ? integer_digits : (d == 0 ? 1 : 0);
    const long long length = (negative ? 1 : 0) + integer_length + 1 + d;
    if (length > w) {
        std::fill(out, out + w, '*');
        return;
    }

    auto digit_at = [&](long long index) {
        return index >= 0 && index < digits.count ? digits.digits.data()[index] : '0';
    };
    char* p = std::fill_n(out, w - length, ' ');
    if (negative) *p++ = '-';
    if (integer_digits > 0) {
        for (long long k = 0; k < integer_digits; ++k) *p++ = digit_at(k);
    } else if (d == 0) {
        *p++ = '0';
    }
    *p++ = '.';
    for (long long j = 0; j < d; ++j) *p++ = digit_at(integer_digits + j);
}

std::string format_fixed(double value, FieldPrecision precision, int width, int decimals) {
    std::string field(static_cast<std::size_t>(std::max(width, 0)), ' ');
    format_fixed_into(field.data(), value, precision, width, decimals);
    return field;
}

}  // namespace karventolumis
