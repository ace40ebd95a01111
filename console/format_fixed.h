#pragma once
// Fixed-point editing of one number field, in two steps: the decimal digits of the value
// rounded half up to 17 significant digits, then the field's own rounding to its decimals
// (at most 16 significant digits of a double, 7 of a single-precision value).

#include <array>

#include "console/console_output.h"

namespace karventolumis {

// A finite magnitude written as 0.D x 10^exponent. D holds `count` digits (1 to 17), is
// rounded half up at the 17th significant digit (the 18th decides) and has no trailing
// zeros; zero is D = "0", exponent 0.
struct DecimalDigits {
    std::array<char, 17> digits;
    int count;
    int exponent;
};

// `magnitude` must be finite and not negative (its sign bit clear).
DecimalDigits decimal_digits(double magnitude);

// The same digits from the value's exact decimal expansion, for every finite magnitude;
// decimal_digits takes a cheaper integer path where it can, and tests hold the two equal.
DecimalDigits decimal_digits_exact(double magnitude);

// Writes the field's text, exactly `width` characters (a negative width counts as 0), to
// `out`. Allocates nothing and raises no floating-point exception, NaNs included.
void format_fixed_into(char* out, double value, FieldPrecision precision, int width,
                       int decimals);

}  // namespace karventolumis
