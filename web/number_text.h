#pragma once
// TEMPORARY SHIM, NOT TO BE SHIPPED: every number the server reads from text or writes as the
// console would passes through this file alone, so that switching to the model library's
// number-text functions (plain decimal parser, the console's fixed-point formatter, the exact
// unit rule) changes this file and nothing else. Until they are on main, the implementation
// borrows the batch program's parser and the console's formatter.

#include <optional>
#include <string>
#include <string_view>

namespace karventolumis::web {

enum class NumberTextError { None, NotPlainDecimal, TooLarge };

struct NumberRead {
    double value = 0.0;
    NumberTextError error = NumberTextError::None;
};

struct SingleRead {
    float value = 0.0F;
    NumberTextError error = NumberTextError::None;
};

// The double nearest to a plain decimal, as the batch program and the console read it.
NumberRead read_decimal(std::string_view text);

// The salinity as the console reads it: the double of read_decimal rounded to float.
SingleRead read_decimal_single(std::string_view text);

// The exact unit rule, on the decimal digits: degrees Celsius + 273.15 = kelvin, megapascal
// x 10 = bar. The result is plain decimal text ("25.37" -> "298.52"); nothing when the text
// is not a plain decimal or holds more digits than the rule works on.
std::optional<std::string> kelvin_text_from_celsius(std::string_view celsius);
std::optional<std::string> bar_text_from_megapascal(std::string_view megapascal);

// The console's fixed-point field of `width` characters with `decimals` digits after the
// point, rounded half up as the console rounds (0.0325 -> "     .0325" in 10 wide, 4 decimals).
std::string console_fixed(double value, int width, int decimals);

}  // namespace karventolumis::web
