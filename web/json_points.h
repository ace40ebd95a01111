#pragma once
// The body of POST /api/co2: one point as a JSON object, or an array of them. A field's value
// is a string holding a plain decimal, or a JSON number. A JSON number is read as the
// shortest decimal text of the double nearest to it (an integer as its digits), so 298.15
// means the typed 298.15 and 25.37 in T_C is the typed 298.52 K.

#include <string_view>
#include <variant>
#include <vector>

#include "web/point_input.h"
#include "web/request_errors.h"

namespace karventolumis::web {

struct PointsRequest {
    bool is_array = false;
    std::vector<PointInput> points;
};

std::variant<PointsRequest, RequestError> read_points_json(std::string_view body);

}  // namespace karventolumis::web
