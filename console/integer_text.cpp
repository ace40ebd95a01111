// Integer text of the value list. The text is read from left to right and the first
// offending character decides the error, so "99999999999x" overflows while "1x9999999999"
// holds an invalid character.

#include "console/integer_text.h"

#include <bit>
#include <cstdint>
#include <limits>
#include <string_view>

namespace karventolumis {
namespace {

constexpr std::uint64_t largest_decimal = 2147483647;
// Any base but 10 reads a 32-bit pattern, so "16#FFFFFFFF" is -1.
constexpr std::uint64_t largest_pattern = 4294967295;

constexpr char ctrl_z = 26;

// The value of a digit in bases up to 36 (letters in either case), or -1.
int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    return -1;
}

Conversion<std::int32_t> refused(RunTimeError error) { return {0, error}; }

}  // namespace

Conversion<std::int32_t> convert_integer_text(std::string_view text) {
    // The sign is taken off before the digits are read, so the one negative value without
    // a positive counterpart is accepted only as this exact text.
    if (text == "-2147483648") return {std::numeric_limits<std::int32_t>::min(), {}};

    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }

    std::uint64_t value = 0;
    std::uint64_t base = 10;
    std::uint64_t largest = largest_decimal;
    bool base_given = false;
    for (char c : text) {
        if (c == '\0' || c == ctrl_z) break;
        if (c == '#') {
            if (base_given) return refused(RunTimeError::SecondBaseMark);
            base = value == 0 ? 16 : value;
            if (base < 2 || base > 36) return refused(RunTimeError::BaseOutOfRange);
            base_given = true;
            largest = base == 10 ? largest_decimal : largest_pattern;
            value = 0;
            continue;
        }
        const int digit = digit_value(c);
        if (digit < 0 || static_cast<std::uint64_t>(digit) >= base) {
            return refused(RunTimeError::InvalidIntegerCharacter);
        }
        value = value * base + static_cast<std::uint64_t>(digit);
        if (value > largest) return refused(RunTimeError::IntegerOverflow);
    }

    // Negation in 32-bit two's complement: a pattern such as 16#80000000 stays itself.
    std::uint32_t pattern = static_cast<std::uint32_t>(value);
    if (negative) pattern = 0U - pattern;
    return {std::bit_cast<std::int32_t>(pattern), {}};
}

}  // namespace karventolumis
