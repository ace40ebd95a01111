#pragma once
// What a body of POST /api/co2 was read to: its points in order, and the items of an array
// that are no point, each answered in its place. Made by either reader of a body (the plain
// one, web/plain_json_points.h, and the full one, web/json_points.h).

#include <cstddef>
#include <vector>

#include "web/point_input.h"
#include "web/request_errors.h"

namespace karventolumis::web {

// An item of the array that is no point: its place and its problem (its words without the
// place, as a batch row's note).
struct MalformedPoint {
    std::size_t index = 0;
    RequestError problem;
};

struct PointsRequest {
    bool is_array = false;
    std::vector<PointInput> points;         // the points read, in their order
    std::vector<MalformedPoint> malformed;  // the items that are not, by their place
};

}  // namespace karventolumis::web
