#pragma once
// Number text read into doubles and floats: the one reader behind every face, so that a
// number typed at the console, written in a table or sent from a form becomes the very same
// double. The grammar is checked here character by character; std::from_chars then rounds
// the number to the nearest double (ties to even, locale-free). from_chars alone would also
// take "inf", "nan", hexadecimal significands and a number followed by other text.
//
// Installed as <karventolumis/point_text/number_text.h>.

#include <cstdint>
#include <optional>
#include <string_view>

namespace karventolumis {

enum class NumberGrammar {
    // [+|-] digits [. digits] [(e|E) [+|-] digits], with at least one digit before or after
    // the point; nothing else may stand in the text, not even a blank.
    PlainDecimal,
    // The console's reals: as PlainDecimal, and the exponent letter may also be D or d, or
    // be left out when a sign begins the exponent ("1.5+3" is 1500). An exponent letter or
    // sign without a digit after it is no part of the number, which is then followed by
    // other text. Such a number is read, and refused as too large, before the text after
    // it is refused: "1e400x" is too large, "1e-400x" is not a number.
    ConsoleReal,
};

enum class NumberError {
    None,
    NotANumber,  // the text is not a number of the grammar
    TooLarge,    // the number rounds beyond the range of the type it is read into
};

template <typename T>
struct ParsedNumber {
    T value{};  // zero unless error is None
    NumberError error = NumberError::None;
};

// The double nearest to the number. A magnitude too small for the double format becomes a
// subnormal or a zero of the number's sign; one too large (from about 1.8e308) is TooLarge.
ParsedNumber<double> parse_real(std::string_view text, NumberGrammar grammar);

// parse_real of a plain decimal.
ParsedNumber<double> parse_decimal(std::string_view text);

// The largest magnitude the console takes for a single-precision item: the largest float,
// 3.4028234663852886e38, plus one unit in the last place of the double format. A double at
// or below it rounds to at most the largest float; one above it is too large.
inline constexpr double largest_real32_item = 0x1.fffffe0000001p+127;

// A double narrowed to single precision as the console reads a single-precision item (the
// salinity in permil): rounded to the nearest float, ties to even; tiny magnitudes become
// float subnormals or zero; beyond largest_real32_item TooLarge. A float is always rounded
// from the double of its text, never from the text: straight from the text it could
// differ in the last bit.
ParsedNumber<float> narrow_to_real32(double value);

// A plain decimal read as the console reads a single-precision item: parse_decimal, then
// narrow_to_real32.
ParsedNumber<float> parse_decimal_real32(std::string_view text);

// The parts of a plain decimal, views into its text, for exact decimal arithmetic on it.
struct DecimalParts {
    bool negative = false;
    std::string_view integer_digits;   // before the point; may be empty
    std::string_view fraction_digits;  // after the point; may be empty
    std::int64_t exponent = 0;         // of the e/E part; saturated at +-exponent_limit
};

// Beyond the length of any text, so a saturated exponent never changes what a number
// means; small enough that an exponent plus a text's digit count stays within 64 bits.
inline constexpr std::int64_t exponent_limit = 100'000'000'000'000'000;

// The parts of `text`, or nothing when it is not a plain decimal.
std::optional<DecimalParts> split_decimal(std::string_view text);

}  // namespace karventolumis
