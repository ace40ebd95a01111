#pragma once
// The default range of an isotherm or an isobar: the pressures valid at the point's
// temperature and salt, or the temperatures valid at its pressure and salt, found by the
// library's checks (valid_pressure_range, valid_temperature_range), in the unit asked for.
// The page asks for it rather than keep a range of its own.

#include <variant>

#include <nlohmann/json.hpp>

#include "web/point_input.h"
#include "web/request_errors.h"

namespace karventolumis::web {

// `fields`: the point's fields (the varied quantity's own value, if any, is ignored) and
// `vary`, the name of the field the curve varies: T_K, T_C, P_bar or P_MPa. The answer:
//   {"field": "P_MPa", "from": "0.0008721", "to": "2.24", "lowest": 0.0087..., "highest": 22.40...}
// `lowest` and `highest` the exact ends (K or bar); `from` and `to` the shortest decimals
// of four or more significant digits inside them, in the field's unit, so that a curve
// from `from` to `to` has every point admitted. Where no value is valid:
//   {"field": ..., "from": null, "to": null, "status": "vapour", "note": ..., "explanation": ...}
// with the status, note and plain sentence of the refusal that refuses them all.
std::variant<nlohmann::ordered_json, RequestError> curve_range_json(const FieldTexts& fields);

}  // namespace karventolumis::web
