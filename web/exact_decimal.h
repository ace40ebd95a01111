#pragma once
// Decimal numbers as typed, with exact addition and scaling by powers of ten: the points of
// a curve are START + k*STEP computed on the digits, so the 4th point of 0:1:0.1 is the
// typed 0.3, not the double sum of three 0.1s.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace karventolumis::web {

// value = coefficient x 10^exponent. The coefficient has at most max_digits digits, which
// covers every number a person types into the form many times over.
struct ExactDecimal {
    __int128 coefficient = 0;
    int exponent = 0;
};

inline constexpr int exact_decimal_max_digits = 36;

// A plain decimal [+|-] digits [. digits] [(e|E) [+|-] digits], nothing around it; nothing
// when the text is not one or needs more digits than the coefficient holds.
std::optional<ExactDecimal> parse_exact_decimal(std::string_view text);

// a + b, a * 10^power and a + k*b, exact; nothing when the result needs more digits.
std::optional<ExactDecimal> add(ExactDecimal a, ExactDecimal b);
std::optional<ExactDecimal> scale_by_power_of_ten(ExactDecimal a, int power);
std::optional<ExactDecimal> add_multiple(ExactDecimal a, std::int64_t k, ExactDecimal b);

// -1, 0 or 1 as a < b, a == b, a > b.
int compare(ExactDecimal a, ExactDecimal b);

// Plain positional text without an exponent and without trailing zeros after the point:
// "298.52", "-0.001", "2000", "0".
std::string decimal_text(ExactDecimal a);

}  // namespace karventolumis::web
