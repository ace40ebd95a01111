#pragma once
// The body of POST /api/co2: one point as a JSON object, or an array of them. A field's value
// is a string holding a plain decimal, or a JSON number. A JSON number is read as the
// shortest decimal text of the double nearest to it (an integer as its digits), so 298.15
// means the typed 298.15 and 25.37 in T_C is the typed 298.52 K.
//
// A point of an array that cannot be read is answered in its place as malformed, as the
// batch program answers a row it cannot read, and the others are computed; the body is
// refused whole when it is not JSON, not one object or an array of objects, or too large.

#include <string_view>
#include <variant>

#include "web/points_request.h"
#include "web/request_errors.h"

namespace karventolumis::web {

// A plain body (web/plain_json_points.h) is read at the speed of its bytes; any other by
// read_points_json_by_events, to the same points.
std::variant<PointsRequest, RequestError> read_points_json(std::string_view body);

// Any body, read event by event by nlohmann's parser: the one grammar of the API's JSON.
std::variant<PointsRequest, RequestError> read_points_json_by_events(std::string_view body);

}  // namespace karventolumis::web
