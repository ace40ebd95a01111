#pragma once
// The text of an answer's JSON tree. Every floating-point number is written by one function,
// shortest_text (the shortest text that reads back as the same double, as the batch program
// writes m_CO2); a number that is not finite is null. Strings that hold bytes that are not
// UTF-8 (a name or a value from the request) are written with U+FFFD in their place.

#include <string>

#include <nlohmann/json.hpp>

namespace karventolumis::web {

std::string json_text(const nlohmann::ordered_json& value);

}  // namespace karventolumis::web
