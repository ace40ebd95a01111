#pragma once
// What the page needs to know of a point's fields, from the text layer rather than a copy in
// the page: each field's name, unit and description and the functions that read it, the
// salt fields of each function, and the model's range bounds in each unit of the
// temperature and the pressure, written as the refusal notes write them.

#include <nlohmann/json.hpp>

namespace karventolumis::web {

// {"fields": [{"name", "unit", "description", "functions": [1, 2, 3]}, ...],
//  "salt_fields": {"1": ["m_NaCl"], "2": [...], "3": [...]},
//  "bounds": {"T_K": {"above": "272.5", "below": "533.2"}, "T_C": {...},
//             "P_bar": {"below": "2001"}, "P_MPa": {"below": "200.1"}}}
nlohmann::ordered_json field_catalogue_json();

}  // namespace karventolumis::web
