#pragma once
// The conversions of one value text of the value list into an item's kind. They are pure:
// a refusal is returned as the error that the read statement stops with.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "console/run_time_stop.h"

namespace karventolumis {

// The longest value text the value list holds; a longer one is refused as invalid text for
// the item's kind.
inline constexpr std::size_t longest_value_text = 519;

template <typename T>
struct Conversion {
    T value{};                          // meaningful only without an error
    std::optional<RunTimeError> error;  // the first offence found
};

// A 32-bit integer, also used for repeat counts: optional sign, decimal digits, or a base
// from 2 to 36 before '#' (none or 0 meaning 16) and digits of that base after it. Other
// bases give a 32-bit pattern up to 4294967295. The text ends early at NUL or Ctrl+Z.
Conversion<std::int32_t> convert_integer_text(std::string_view text);

// A 64-bit real: optional sign, significand with at most one point, optional exponent
// (E, e, D or d with optional sign and digits, or a sign and digits straight after the
// significand), rounded to nearest. Too large: RealOverflow, even when invalid text follows
// the number; too small: zero or a subnormal with the text's sign. Text longer than
// longest_value_text is InvalidReal.
Conversion<double> convert_real_text(std::string_view text);

// A 32-bit real: always rounded from the 64-bit value of the text, never from its digits.
Conversion<float> convert_real32_text(std::string_view text);

}  // namespace karventolumis
