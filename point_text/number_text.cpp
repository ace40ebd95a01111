// Number text. The numbers of tables and forms are mostly short decimals without exponent,
// such as 298.15: one pass adds up their digits and one exact operation makes the double.
// Any other text goes to the scan, which finds the longest leading number of the grammar
// and notes where its parts lie; from_chars then reads the text itself where it can, and a
// copy with the exponent rewritten (e for D or d, an e put before a sign-only exponent)
// where it cannot.

#include "point_text/number_text.h"

#include "model/floating_point_scope.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <string>
#include <system_error>

namespace karventolumis {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::size_t digits_from(std::string_view text, std::size_t i) {
    while (i < text.size() && is_digit(text[i])) ++i;
    return i;
}

// Where the leading number of a text lies.
struct NumberScan {
    std::size_t length = 0;  // characters of the text the number takes; 0 when there is none
    DecimalParts parts;
    std::size_t first = 0;            // where from_chars starts: past a '+', at a '-'
    std::size_t significand_end = 0;  // past the significand's last digit or point
    std::size_t exponent_digits = 0;  // where the exponent's digits start; 0 without exponent
    bool exponent_rewritten = false;  // the exponent is not in the form from_chars reads
};

// The result is made from locals in one expression at the end. Built up in place as a
// default-initialised NumberScan, GCC first cleared it with `rep stos`, and with a second
// object returned early it copied it out through 16-byte loads of 8-byte stores (stalls):
// either cost more than the scan itself.
NumberScan scan_number(std::string_view text, NumberGrammar grammar) {
    const bool console = grammar == NumberGrammar::ConsoleReal;
    DecimalParts parts;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        parts.negative = text[i] == '-';
        ++i;
    }
    const std::size_t first = parts.negative ? 0 : i;  // from_chars takes a '-' but not a '+'

    const std::size_t integer_end = digits_from(text, i);
    parts.integer_digits = text.substr(i, integer_end - i);
    i = integer_end;
    if (i < text.size() && text[i] == '.') {
        const std::size_t fraction_end = digits_from(text, i + 1);
        parts.fraction_digits = text.substr(i + 1, fraction_end - i - 1);
        i = fraction_end;
    }
    if (parts.integer_digits.empty() && parts.fraction_digits.empty()) return NumberScan{};
    const std::size_t significand_end = i;

    // The exponent belongs to the number only when a digit follows its letter and sign.
    std::size_t exponent_digits = 0;
    bool exponent_rewritten = false;
    std::size_t j = i;
    const char letter = j < text.size() ? text[j] : '\0';
    const bool e_letter = letter == 'e' || letter == 'E';
    const bool has_letter = e_letter || (console && (letter == 'd' || letter == 'D'));
    if (has_letter) ++j;
    bool exponent_negative = false;
    const bool sign = j < text.size() && (text[j] == '+' || text[j] == '-');
    if (sign) {
        exponent_negative = text[j] == '-';
        ++j;
    }
    if ((has_letter || (console && sign)) && j < text.size() && is_digit(text[j])) {
        exponent_digits = j;
        exponent_rewritten = !e_letter;
        const std::size_t exponent_end = digits_from(text, j);
        std::int64_t exponent = 0;
        for (; j < exponent_end; ++j) {
            exponent = std::min(exponent * 10 + (text[j] - '0'), exponent_limit);
        }
        parts.exponent = exponent_negative ? -exponent : exponent;
        i = exponent_end;
    }
    return NumberScan{i, parts, first, significand_end, exponent_digits, exponent_rewritten};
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

// 10^0 to 10^19, each a double exactly (5^19 is below 2^53).
constexpr std::array<double, 20> exact_powers_of_ten = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
    1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};

// A short decimal, [+|-] digits [. digits] with at least one digit, at most 19 of them,
// and nothing else, read exactly. Its digits make an integer M below 10^19; when M is at
// most 2^53 it is a double exactly, as is 10^k for its k fraction digits. M / 10^k is then
// one operation on exact operands, which IEEE arithmetic rounds once, to the double nearest
// to the decimal: the double from_chars gives. Such a text is a number of either grammar.
// False, and nothing read, for any other text (the scan then reads it), when arithmetic
// does not round to nearest (from_chars then rounds as it will, and is left to), or when
// the compiler evaluates doubles in a wider format (x87): the quotient would be rounded
// twice, first to 64 bits of significand and then to 53, and miss the nearest double about
// once in 5,000 texts.
bool read_short_decimal(std::string_view text, double& value) {
    if constexpr (FLT_EVAL_METHOD != 0) return false;
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = p != end && *p == '-';
    if (p != end && (*p == '-' || *p == '+')) ++p;
    std::uint64_t significand = 0;  // below 10^19 < 2^64 while digits are counted
    const char* const integer_begin = p;
    for (; p != end && is_digit(*p); ++p) significand = significand * 10 + unsigned(*p - '0');
    std::size_t digits = static_cast<std::size_t>(p - integer_begin);
    std::size_t fraction_digits = 0;
    if (p != end && *p == '.') {
        const char* const fraction_begin = ++p;
        for (; p != end && is_digit(*p); ++p) significand = significand * 10 + unsigned(*p - '0');
        fraction_digits = static_cast<std::size_t>(p - fraction_begin);
        digits += fraction_digits;
    }
    if (p != end || digits == 0 || digits > 19 || significand > (std::uint64_t{1} << 53) ||
        !rounds_to_nearest()) {
        return false;
    }
    const double magnitude =
        static_cast<double>(significand) / exact_powers_of_ten[fraction_digits];
    value = negative ? -magnitude : magnitude;
    return true;
}

// from_chars on the scanned number: the text itself, or a copy with the exponent in the
// form from_chars reads ('e', an optional '-', the digits). invalid_argument also when
// from_chars leaves part of the number unread.
std::errc convert(std::string_view text, const NumberScan& scan, double& value) {
    auto read = [&value](const char* first, const char* last) {
        const auto [end, error] = std::from_chars(first, last, value);
        return error == std::errc{} && end != last ? std::errc::invalid_argument : error;
    };
    if (!scan.exponent_rewritten) return read(text.data() + scan.first, text.data() + scan.length);

    const std::string_view significand =
        text.substr(scan.first, scan.significand_end - scan.first);
    const std::string_view exponent_digits =
        text.substr(scan.exponent_digits, scan.length - scan.exponent_digits);
    // Console texts fit the buffer on the stack; a longer one is copied to the heap.
    std::array<char, 640> small;
    std::string large;
    char* form = small.data();
    if (significand.size() + 2 + exponent_digits.size() > small.size()) {
        large.resize(significand.size() + 2 + exponent_digits.size());
        form = large.data();
    }
    char* p = std::copy(significand.begin(), significand.end(), form);
    *p++ = 'e';
    if (scan.parts.exponent < 0) *p++ = '-';
    p = std::copy(exponent_digits.begin(), exponent_digits.end(), p);
    return read(form, p);
}

}  // namespace

ParsedNumber<double> parse_real(std::string_view text, NumberGrammar grammar) {
    if (double value; read_short_decimal(text, value)) return {value, NumberError::None};
    const NumberScan scan = scan_number(text, grammar);
    const bool whole_text = scan.length == text.size();
    if (scan.length == 0 || (grammar == NumberGrammar::PlainDecimal && !whole_text)) {
        return {0.0, NumberError::NotANumber};
    }

    double value = 0.0;
    const std::errc error = convert(text, scan, value);
    if (error == std::errc::result_out_of_range) {
        // from_chars says the same for overflow and underflow and leaves the value alone;
        // the magnitude tells them apart (overflow needs about 10^308, underflow 10^-324).
        if (leading_digit_power(scan.parts) > 0) return {0.0, NumberError::TooLarge};
        value = scan.parts.negative ? -0.0 : 0.0;
    } else if (error != std::errc{}) {
        return {0.0, NumberError::NotANumber};  // the scan above leaves nothing to refuse
    }

    if (!whole_text) return {0.0, NumberError::NotANumber};
    return {value, NumberError::None};
}

ParsedNumber<double> parse_decimal(std::string_view text) {
    return parse_real(text, NumberGrammar::PlainDecimal);
}

ParsedNumber<float> narrow_to_real32(double value) {
    if (std::fabs(value) > largest_real32_item) return {0.0F, NumberError::TooLarge};
    // The narrowing must stay behind the test. Left to itself a compiler may narrow first
    // and choose the result afterwards (clang does), raising the very overflow that the
    // test avoids, which the console, with its traps armed, would stop at as a math error.
    // A volatile read cannot be moved ahead of the branch, nor can what depends on it.
    const volatile double checked = value;
    return {static_cast<float>(checked), NumberError::None};
}

ParsedNumber<float> parse_decimal_real32(std::string_view text) {
    const ParsedNumber<double> wide = parse_decimal(text);
    if (wide.error != NumberError::None) return {0.0F, wide.error};
    return narrow_to_real32(wide.value);
}

std::optional<DecimalParts> split_decimal(std::string_view text) {
    const NumberScan scan = scan_number(text, NumberGrammar::PlainDecimal);
    if (scan.length == 0 || scan.length != text.size()) return std::nullopt;
    return scan.parts;
}

}  // namespace karventolumis
