#pragma once
// Real text of the value list: a value text converted into a 64-bit or a 32-bit real item.

#include <string_view>

#include "console/text_conversion.h"

namespace karventolumis {

// A 64-bit real: optional sign, significand with at most one point, optional exponent
// (E, e, D or d with optional sign and digits, or a sign and digits straight after the
// significand), rounded to nearest. Too large: RealOverflow, even when invalid text follows
// the number; too small: zero or a subnormal with the text's sign. Text longer than
// longest_value_text is InvalidReal.
Conversion<double> convert_real_text(std::string_view text);

// A 32-bit real: always rounded from the 64-bit value of the text, never from its digits.
// Beyond the 32-bit range: Real32Overflow.
Conversion<float> convert_real32_text(std::string_view text);

}  // namespace karventolumis
