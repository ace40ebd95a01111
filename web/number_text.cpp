// TEMPORARY SHIM, NOT TO BE SHIPPED: see number_text.h. The two includes below reach into
// other programs' code only until the model library carries these functions.
#include "web/number_text.h"

#include "batch/decimal_text.h"
#include "console/console_output.h"
#include "web/exact_decimal.h"

namespace karventolumis::web {

namespace {

NumberTextError error_of(batch::DecimalError error) {
    switch (error) {
        case batch::DecimalError::None: return NumberTextError::None;
        case batch::DecimalError::NotPlainDecimal: return NumberTextError::NotPlainDecimal;
        case batch::DecimalError::TooLarge: return NumberTextError::TooLarge;
    }
    // A value that matches none of the cases is reported as unreadable text, so it cannot pass for
    // None and let its number be used.
    return NumberTextError::NotPlainDecimal;
}

}  // namespace

NumberRead read_decimal(std::string_view text) {
    const batch::DecimalValue v = batch::parse_decimal(text);
    return {v.value, error_of(v.error)};
}

SingleRead read_decimal_single(std::string_view text) {
    const batch::SinglePrecisionValue v = batch::parse_decimal_single(text);
    return {v.value, error_of(v.error)};
}

std::optional<std::string> kelvin_text_from_celsius(std::string_view celsius) {
    const auto c = parse_exact_decimal(celsius);
    if (!c) return std::nullopt;
    // 27315 with the power -2 is 273.15 held exactly, so the sum is made on digits and not on a
    // binary double: 25.37 is 2537 with the power -2, the sum is 29852, and the text is 298.52.
    const auto k = add(*c, ExactDecimal{27315, -2});
    if (!k) return std::nullopt;
    return decimal_text(*k);
}

std::optional<std::string> bar_text_from_megapascal(std::string_view megapascal) {
    const auto mpa = parse_exact_decimal(megapascal);
    if (!mpa) return std::nullopt;
    // Ten bar to the megapascal makes the conversion a shift of the decimal point by one place,
    // which changes no digit: 2.5 becomes 25. A shift that cannot be held gives nothing, as an
    // unreadable text does.
    const auto bar = scale_by_power_of_ten(*mpa, 1);
    if (!bar) return std::nullopt;
    return decimal_text(*bar);
}

std::string console_fixed(double value, int width, int decimals) {
    return format_fixed(value, FieldPrecision::Real64, width, decimals);
}

}  // namespace karventolumis::web
