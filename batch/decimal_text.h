#pragma once
// Numbers as the batch program reads them: plain decimals, by the model's number text,
// exactly as the console rounds a typed number; and what the program says of a number it
// cannot read.

#include <string>
#include <string_view>

#include "point_text/number_text.h"

namespace karventolumis::batch {

// The message for a T, P or molality text that parse_decimal refused; `shown` is the text
// as the message quotes it. Empty for NumberError::None.
std::string decimal_problem(NumberError error, std::string_view shown);

// The same for a salinity, which is read in single precision (parse_decimal_real32).
std::string salinity_problem(NumberError error, std::string_view shown);

}  // namespace karventolumis::batch
