#pragma once
// A form's field switched to another unit: its texts written in the new unit by the text
// layer's exact unit rule, so that the double the server reads stays the same to the bit
// (323.15 K is 50 degrees Celsius, 100 bar is 10 MPa). The page keeps no copy of the rule.
//
//   POST /api/convert  {"from":"T_K","to":"T_C","values":["323.15","273.15"]}
//   answers            {"from":"T_K","to":"T_C","values":["50","0"]}
//
// A value that is not a plain decimal (or lies beyond 10^+-400) is null: the field keeps its
// text and shows the reader's error when it is next sent.

#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "web/request_errors.h"

namespace karventolumis::web {

std::variant<nlohmann::ordered_json, RequestError> convert_units(std::string_view body);

}  // namespace karventolumis::web
