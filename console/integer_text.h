#pragma once
// Integer text of the value list: a value text converted into a 32-bit integer item or a
// repeat count.

#include <cstdint>
#include <string_view>

#include "console/text_conversion.h"

namespace karventolumis {

// A 32-bit integer, also used for repeat counts: optional sign, decimal digits, or a base
// from 2 to 36 before '#' (none or 0 meaning 16) and digits of that base after it. Other
// bases give a 32-bit pattern up to 4294967295. The text ends early at NUL or Ctrl+Z.
Conversion<std::int32_t> convert_integer_text(std::string_view text);

}  // namespace karventolumis
