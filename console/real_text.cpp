// Real text of the value list, read by the model's number text in the console's grammar
// (D exponents, sign-only exponents) and its refusals named by the console's errors.

#include "console/real_text.h"

#include "point_text/number_text.h"

namespace karventolumis {
namespace {

// The console's error for each refusal of the number text; `too_large` depends on the
// item's precision.
template <typename T>
Conversion<T> as_conversion(const ParsedNumber<T>& number, RunTimeError too_large) {
    switch (number.error) {
        case NumberError::None: return {number.value, {}};
        case NumberError::NotANumber: return {T{}, RunTimeError::InvalidReal};
        case NumberError::TooLarge: return {T{}, too_large};
    }
    return {T{}, RunTimeError::InvalidReal};  // not reached: every outcome is named above
}

}  // namespace

Conversion<double> convert_real_text(std::string_view text) {
    if (text.size() > longest_value_text) return {0.0, RunTimeError::InvalidReal};
    return as_conversion(parse_real(text, NumberGrammar::ConsoleReal), RunTimeError::RealOverflow);
}

Conversion<float> convert_real32_text(std::string_view text) {
    const Conversion<double> real64 = convert_real_text(text);
    if (real64.error) return {0.0F, real64.error};
    return as_conversion(narrow_to_real32(real64.value), RunTimeError::Real32Overflow);
}

}  // namespace karventolumis
