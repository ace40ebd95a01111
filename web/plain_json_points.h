#pragma once
// The common body of POST /api/co2 read at the speed of its bytes: an object of a point, or
// an array of them, whose names and strings are printable ASCII without escapes and whose
// values are strings or numbers, every point read well. Such a body is a small part of the
// JSON grammar, and it is read here to the very points that the full reader
// (read_points_json) makes of it; any other body, and any body with a problem, is declined
// and left to the full reader, which alone words problems. The tests hold the two readers
// to the same points over the same bodies.

#include <optional>
#include <string_view>

#include "web/points_request.h"

namespace karventolumis::web {

// The points of a plain body, or nothing: not plain, or not read well.
std::optional<PointsRequest> read_plain_points_json(std::string_view body);

}  // namespace karventolumis::web
