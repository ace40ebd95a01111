#include "web/curve_points.h"

#include "web/exact_decimal.h"

namespace karventolumis::web {

namespace {

std::variant<std::vector<std::string>, RequestError> range_values(const FieldText& field) {
    const std::string_view text = field.text;
    const auto first = text.find(':');
    const auto second = text.find(':', first + 1);
    if (second == std::string_view::npos || text.find(':', second + 1) != std::string_view::npos)
        return request_error::bad_range(field.name, "a range is START:END:STEP");
    const auto start = parse_exact_decimal(trimmed(text.substr(0, first)));
    const auto end = parse_exact_decimal(trimmed(text.substr(first + 1, second - first - 1)));
    const auto step = parse_exact_decimal(trimmed(text.substr(second + 1)));
    if (!start || !end || !step)
        return request_error::bad_range(field.name,
                                        "START, END and STEP must be plain decimals of at most 36 digits");
    const int direction = compare(*end, *start);
    const int step_sign = compare(*step, ExactDecimal{});
    if (step_sign == 0) return request_error::bad_range(field.name, "STEP must not be 0");
    if (direction != 0 && direction != step_sign)
        return request_error::bad_range(field.name, "STEP must lead from START toward END");

    std::vector<std::string> values;
    for (std::int64_t k = 0;; ++k) {
        const auto v = add_multiple(*start, k, *step);
        if (!v) return request_error::bad_range(field.name, "too many digits");
        if (compare(*v, *end) == step_sign) break;
        if (values.size() == max_curve_points) return request_error::too_many_curve_points(values.size() + 1);
        values.push_back(decimal_text(*v));
    }
    return values;
}

}  // namespace

std::variant<CurvePoints, RequestError> read_curve(const FieldTexts& fields) {
    std::size_t ranged = fields.size();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].text.find(':') == std::string::npos) continue;
        if (ranged != fields.size()) return request_error::one_range_needed();
        ranged = i;
    }
    if (ranged == fields.size()) return request_error::one_range_needed();
    if (fields[ranged].name == "function")
        return request_error::bad_range("function", "the function cannot be a range");

    auto values = range_values(fields[ranged]);
    if (auto* error = std::get_if<RequestError>(&values)) return *error;
    CurvePoints curve;
    curve.varied = fields[ranged].name;
    curve.x = std::get<std::vector<std::string>>(std::move(values));
    FieldTexts point_fields = fields;
    for (const std::string& x : curve.x) {
        point_fields[ranged].text = x;
        auto point = read_point(point_fields);
        if (auto* error = std::get_if<RequestError>(&point)) return *error;
        curve.points.push_back(std::get<PointInput>(std::move(point)));
    }
    return curve;
}

}  // namespace karventolumis::web
