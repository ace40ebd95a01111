#pragma once
// The console's 4-decimal text of a result, for tests that compare a program's numbers with
// what the console printed.

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <string>

namespace karventolumis::testing {

// The calculator's 4-decimal text of a non-negative value, as it edits a number field: the
// exact decimal expansion rounded half up to 17 significant digits, then half up to 4
// decimals. Written here from the exact digits, not taken from the console's code.
inline std::string four_decimals(double value) {
    char buffer[1200];  // a double's exact expansion has at most 1074 decimals
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1100).ptr;
    const std::string text(buffer, end);
    const std::size_t point = text.find('.');
    std::string digits = text.substr(0, point) + text.substr(point + 1);
    std::size_t integer_digits = point;

    // Keeps digits [0, keep) and rounds half up on the next one.
    const auto round_half_up = [&](std::size_t keep) {
        const bool up = digits[keep] >= '5';
        std::fill(digits.begin() + static_cast<std::ptrdiff_t>(keep), digits.end(), '0');
        if (!up) return;
        for (std::size_t i = keep; i-- > 0;) {
            if (digits[i] != '9') {
                ++digits[i];
                return;
            }
            digits[i] = '0';
        }
        digits.insert(digits.begin(), '1');
        ++integer_digits;
    };
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return "0.0000";
    round_half_up(first + 17);
    round_half_up(integer_digits + 4);

    std::string integer = digits.substr(0, integer_digits);
    integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size()));
    if (integer.empty()) integer = "0";
    return integer + "." + digits.substr(integer_digits, 4);
}

}  // namespace karventolumis::testing
