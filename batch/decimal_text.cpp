#include "batch/decimal_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace karventolumis::batch {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::size_t digits_from(std::string_view text, std::size_t i) {
    while (i < text.size() && is_digit(text[i])) ++i;
    return i;
}

// The power of ten of the first non-zero digit: 2 for 123.4, -3 for 0.00123 (with the
// exponent part added). Only compared with zero, so saturation does no harm.
std::int64_t leading_digit_power(const DecimalParts& parts) {
    const std::size_t first = parts.integer_digits.find_first_not_of('0');
    if (first != std::string_view::npos) {
        return static_cast<std::int64_t>(parts.integer_digits.size() - first) - 1 +
               parts.exponent;
    }
    const std::size_t zeros = parts.fraction_digits.find_first_not_of('0');
    return -static_cast<std::int64_t>(zeros) - 1 + parts.exponent;
}

}  // namespace

std::optional<DecimalParts> split_decimal(std::string_view text) {
    DecimalParts parts;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        parts.negative = text[i] == '-';
        ++i;
    }
    parts.convertible = text.substr(text.starts_with('+') ? 1 : 0);

    const std::size_t integer_end = digits_from(text, i);
    parts.integer_digits = text.substr(i, integer_end - i);
    i = integer_end;
    if (i < text.size() && text[i] == '.') {
        const std::size_t fraction_end = digits_from(text, i + 1);
        parts.fraction_digits = text.substr(i + 1, fraction_end - i - 1);
        i = fraction_end;
    }
    if (parts.integer_digits.empty() && parts.fraction_digits.empty()) return std::nullopt;

    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool exponent_negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            exponent_negative = text[i] == '-';
            ++i;
        }
        const std::size_t exponent_end = digits_from(text, i);
        if (exponent_end == i) return std::nullopt;
        std::int64_t exponent = 0;
        for (; i < exponent_end; ++i) {
            exponent = std::min(exponent * 10 + (text[i] - '0'), exponent_limit);
        }
        parts.exponent = exponent_negative ? -exponent : exponent;
    }
    if (i != text.size()) return std::nullopt;
    return parts;
}

DecimalValue parse_decimal(std::string_view text) {
    const std::optional<DecimalParts> parts = split_decimal(text);
    if (!parts) return {0.0, DecimalError::NotPlainDecimal};

    const char* const first = parts->convertible.data();
    const char* const last = first + parts->convertible.size();
    double value = 0.0;
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (error == std::errc::result_out_of_range) {
        // from_chars says the same for overflow and underflow and leaves the value alone;
        // the magnitude tells them apart (overflow needs about 10^308, underflow 10^-324).
        if (leading_digit_power(*parts) > 0) return {0.0, DecimalError::TooLarge};
        return {parts->negative ? -0.0 : 0.0, DecimalError::None};
    }
    // The syntax was checked above: from_chars must take the whole text.
    if (error != std::errc{} || end != last) return {0.0, DecimalError::NotPlainDecimal};
    return {value, DecimalError::None};
}

SinglePrecisionValue parse_decimal_single(std::string_view text) {
    const DecimalValue wide = parse_decimal(text);
    if (wide.error != DecimalError::None) return {0.0F, wide.error};
    if (std::fabs(wide.value) > largest_single_precision_item) {
        return {0.0F, DecimalError::TooLarge};
    }
    // Round to nearest, ties to even; magnitudes too small become float subnormals or zero.
    return {static_cast<float>(wide.value), DecimalError::None};
}

}  // namespace karventolumis::batch
