#pragma once
// The text of an answer's JSON tree (the fields, a conversion, a refusal), strings and
// numbers by the rules of web/json_writer.h, through which the results are written without
// a tree.

#include <string>

#include <nlohmann/json.hpp>

namespace karventolumis::web {

std::string json_text(const nlohmann::ordered_json& value);

}  // namespace karventolumis::web
