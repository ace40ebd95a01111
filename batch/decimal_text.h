#pragma once
// Numbers as the batch program reads them: plain decimals only. The text is checked
// character by character before std::from_chars converts it, because from_chars alone would
// also take "inf", "nan" and a number followed by other text.

#include <cstdint>
#include <optional>
#include <string_view>

namespace karventolumis::batch {

// The parts of a plain decimal [+|-] digits [. digits] [(e|E) [+|-] digits], with at least
// one digit before or after the point. Views into the checked text.
struct DecimalParts {
    bool negative = false;
    std::string_view integer_digits;   // before the point; may be empty
    std::string_view fraction_digits;  // after the point; may be empty
    std::int64_t exponent = 0;         // of the e/E part; saturated at +-exponent_limit
    std::string_view convertible;      // the text for from_chars: the text without a '+' sign
};

// Far beyond every exponent that can still give a finite non-zero double, so a saturated
// exponent never changes what a number means.
inline constexpr std::int64_t exponent_limit = 1'000'000'000;

// The parts of `text`, or nothing when it is not a plain decimal (nothing else may stand
// in it, not even a blank).
std::optional<DecimalParts> split_decimal(std::string_view text);

enum class DecimalError {
    None,
    NotPlainDecimal,
    TooLarge,  // beyond the double range (or, for a single-precision item, beyond its range)
};

struct DecimalValue {
    double value = 0.0;
    DecimalError error = DecimalError::None;
};

// The double nearest to the decimal, as the console rounds a typed number. A magnitude too
// small for the double format becomes a subnormal or a zero of the number's sign.
DecimalValue parse_decimal(std::string_view text);

struct SinglePrecisionValue {
    float value = 0.0F;
    DecimalError error = DecimalError::None;
};

// The largest magnitude the console takes for a single-precision item: the largest float,
// 3.4028234663852886e38, plus one unit in the last place of the double format.
inline constexpr double largest_single_precision_item = 0x1.fffffe0000001p+127;

// A single-precision item as the console reads the salinity: the double of parse_decimal,
// then rounded to the nearest float. The float always comes from the double, never from the
// text: rounding the text straight to float could differ in the last bit.
SinglePrecisionValue parse_decimal_single(std::string_view text);

}  // namespace karventolumis::batch
