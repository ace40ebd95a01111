#pragma once
// The points of a curve: the fields of one point, one of them written as a range
// START:END:STEP in its own unit. Value k is START + k*STEP computed exactly on the decimal
// digits, while it has not passed END (END is a point when a step lands on it).

#include <string>
#include <variant>
#include <vector>

#include "web/point_input.h"
#include "web/request_errors.h"

namespace karventolumis::web {

struct CurvePoints {
    std::string varied;           // the field given as a range: "P_bar", "T_C", "Na", ...
    std::vector<std::string> x;   // its values, as decimal text in its own unit
    std::vector<PointInput> points;
};

std::variant<CurvePoints, RequestError> read_curve(const FieldTexts& fields);

}  // namespace karventolumis::web
