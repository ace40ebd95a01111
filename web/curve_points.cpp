/*
 * Expands the one field written as a range into its values, then reads a complete point for each.
 * The values stay as text beside the points, index for index, and the first error ends the whole
 * curve.
 */
#include "web/curve_points.h"

#include "point_text/decimal_range.h"

namespace karventolumis::web {

namespace {

// The values of a field written as a range, by the text layer's one range rule.
std::variant<std::vector<std::string>, RequestError> range_values(const FieldText& field) {
    DecimalRange range = expand_decimal_range(field.text, max_curve_points);
    // Tested apart from the other problems because its message gives the count of values, not the
    // range rule's words.
    if (range.problem == RangeProblem::TooManyValues) {
        return request_error::too_many_curve_points(range.count);
    }
    if (range.problem != RangeProblem::None) return request_error::bad_range(field.name, range.words);
    return std::move(range.values);
}

}  // namespace

std::variant<CurvePoints, RequestError> read_curve(const FieldTexts& fields) {
    // The size of the list stands for "no range found yet". A colon marks a range, and a second
    // one is refused like none at all.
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
    // A working copy: only the ranged field's text changes from one point to the next.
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
