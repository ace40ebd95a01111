// Real text of the value list. The syntax is this program's own: std::from_chars alone
// would take "inf", "nan" and hexadecimal significands, and knows neither D exponents nor
// the sign-only exponent of "1.5+3". So the longest leading number is found here first,
// rewritten into the form from_chars reads, converted (correctly rounded, locale-free), and
// only after the overflow check is anything that follows the number refused.

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <system_error>

#include "console/text_conversion.h"

namespace karventolumis {
namespace {

// The largest 32-bit value plus one unit in the last place of the 64-bit format: a 64-bit
// value above it is too large for a 32-bit item, one at or below it rounds to at most
// the largest 32-bit value.
constexpr double largest_real32_item = 0x1.fffffe0000001p+127;

// Exponents are saturated here: far past any value that could still change the outcome
// (the 64-bit format spans decimal exponents -323 to 309, a significand at most 519).
constexpr std::int64_t exponent_saturation = 1'000'000;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The longest leading part of a text that is a number of the value list's syntax.
struct LeadingNumber {
    std::size_t length = 0;  // characters of the text it takes; 0 when there is none
    // The same number as from_chars reads it: no '+', 'e' for the exponent letter, an 'e'
    // put before a sign-only exponent. At most one character longer than the text.
    std::array<char, longest_value_text + 1> form{};
    std::size_t form_length = 0;
    bool negative = false;
    // E in 0.d1d2... x 10^E with d1 the first non-zero digit; 0 for a zero significand.
    std::int64_t decimal_exponent = 0;

    void put(char c) { form[form_length++] = c; }
};

LeadingNumber leading_number(std::string_view text) {
    LeadingNumber number;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        number.negative = text[i] == '-';
        if (number.negative) number.put('-');
        ++i;
    }

    std::int64_t integer_digits = 0;
    std::int64_t fraction_digits = 0;
    bool nonzero_seen = false;
    std::int64_t significand_exponent = 0;
    while (i < text.size() && is_digit(text[i])) {
        if (!nonzero_seen && text[i] != '0') {
            nonzero_seen = true;
            significand_exponent = -integer_digits;  // completed by the digit count below
        }
        number.put(text[i++]);
        ++integer_digits;
    }
    if (nonzero_seen) significand_exponent += integer_digits;
    if (i < text.size() && text[i] == '.') {
        number.put('.');
        ++i;
        while (i < text.size() && is_digit(text[i])) {
            if (!nonzero_seen && text[i] != '0') {
                nonzero_seen = true;
                significand_exponent = -fraction_digits;
            }
            number.put(text[i++]);
            ++fraction_digits;
        }
    }
    if (integer_digits + fraction_digits == 0) return LeadingNumber{};

    // The exponent belongs to the number only when at least one digit follows its letter
    // and sign; otherwise the number ends with the significand and the rest is trailing text.
    std::size_t j = i;
    const bool letter =
        j < text.size() && (text[j] == 'E' || text[j] == 'e' || text[j] == 'D' || text[j] == 'd');
    if (letter) ++j;
    bool exponent_negative = false;
    const bool sign = j < text.size() && (text[j] == '+' || text[j] == '-');
    if (sign) {
        exponent_negative = text[j] == '-';
        ++j;
    }
    std::int64_t exponent = 0;
    if ((letter || sign) && j < text.size() && is_digit(text[j])) {
        number.put('e');
        if (exponent_negative) number.put('-');
        while (j < text.size() && is_digit(text[j])) {
            exponent = std::min(exponent * 10 + (text[j] - '0'), exponent_saturation);
            number.put(text[j++]);
        }
        i = j;
    }

    number.length = i;
    if (nonzero_seen) {
        number.decimal_exponent = significand_exponent + (exponent_negative ? -exponent : exponent);
    }
    return number;
}

}  // namespace

Conversion<double> convert_real_text(std::string_view text) {
    if (text.size() > longest_value_text) return {0.0, RunTimeError::InvalidReal};

    const LeadingNumber number = leading_number(text);
    if (number.length == 0) return {0.0, RunTimeError::InvalidReal};

    const char* const first = number.form.data();
    const char* const last = first + number.form_length;
    double value = 0.0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error == std::errc::result_out_of_range) {
        // from_chars reports overflow and underflow alike and leaves the value alone; the
        // magnitude tells them apart: overflow begins near 10^309, underflow below 10^-323.
        if (number.decimal_exponent > 0) return {0.0, RunTimeError::RealOverflow};
        value = number.negative ? -0.0 : 0.0;
    } else if (error != std::errc{} || end != last) {
        return {0.0, RunTimeError::InvalidReal};  // the form above is always complete
    }

    if (number.length != text.size()) return {0.0, RunTimeError::InvalidReal};
    return {value, {}};
}

Conversion<float> convert_real32_text(std::string_view text) {
    const Conversion<double> real64 = convert_real_text(text);
    if (real64.error) return {0.0F, real64.error};
    if (std::fabs(real64.value) > largest_real32_item) return {0.0F, RunTimeError::Real32Overflow};
    // Round to nearest, ties to even, from the 64-bit value; tiny magnitudes become
    // 32-bit subnormals or zero without a word.
    return {static_cast<float>(real64.value), {}};
}

}  // namespace karventolumis
