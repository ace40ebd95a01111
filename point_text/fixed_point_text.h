#pragma once
// Fixed-point text of one number, as the console shows its results: the decimal digits of
// the value rounded half up to 17 significant digits, then the field's own rounding, half
// up, to its decimals (at most 16 significant digits of a double, 7 of a single-precision
// value). A face that shows a result as the console does (the web page, a report) calls
// format_fixed with the console's field: width 10, 3 decimals for T in K, 4 for the rest.
//
// Installed as <karventolumis/point_text/fixed_point_text.h>.

#include <array>
#include <string>

namespace karventolumis {

// The precision in which a value was read and is shown: a Real32 value is a float widened
// exactly to double and shows at most 7 significant digits; a Real64 value at most 16.
enum class FieldPrecision { Real64, Real32 };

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

// The field's text, exactly `width` characters (a negative width counts as 0): blanks,
// an optional '-', the integer digits (none for a magnitude below 1, "0" when there are no
// decimals), '.', `decimals` digits (a negative count counts as 0). A value too wide for
// the field is all asterisks; an infinity or NaN is its class word (1#INF, 1#IND, 1#QNAN,
// 1#SNAN) filled up with points. Zero and values that round to zero show no sign.
std::string format_fixed(double value, FieldPrecision precision, int width, int decimals);

// The same text written to `out`, which must hold `width` characters. Allocates nothing
// and raises no floating-point exception, NaNs included.
void format_fixed_into(char* out, double value, FieldPrecision precision, int width,
                       int decimals);

}  // namespace karventolumis
