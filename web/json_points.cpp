#include "web/json_points.h"

#include <cmath>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "web/point_results.h"

namespace karventolumis::web {

namespace {

using nlohmann::json;

std::variant<PointInput, RequestError> read_object(const json& object) {
    FieldTexts fields;
    fields.reserve(object.size());
    for (const auto& [name, value] : object.items()) {
        std::string text;
        if (value.is_string()) {
            text = value.get<std::string>();
        } else if (value.is_number_unsigned()) {
            text = std::to_string(value.get<std::uint64_t>());
        } else if (value.is_number_integer()) {
            text = std::to_string(value.get<std::int64_t>());
        } else if (value.is_number_float()) {
            const double v = value.get<double>();
            // The parser refuses a number beyond the doubles itself; kept in case it ever
            // hands one over as infinite.
            if (!std::isfinite(v)) return request_error::infinite_number(name);
            text = shortest_text(v);
        } else {
            return request_error::not_text_or_number(name);
        }
        fields.push_back({name, std::move(text)});
    }
    return read_point(fields);
}

RequestError at_index(RequestError error, std::size_t index) {
    error.message = "point " + std::to_string(index) + ": " + error.message;
    error.index = static_cast<long>(index);
    return error;
}

// A name given twice in one object: the parser would keep only its last value, so it is
// refused, as a field repeated in a curve's query is.
struct DuplicateName {
    std::string name;
    long index;  // the point of an array it is in; -1 for a single point
};

// The document, or DuplicateName thrown for the first object with a name given twice.
json parse_without_duplicates(std::string_view body) {
    std::vector<std::set<std::string>> open_objects;  // the names read so far in each
    bool array_body = false;
    long points = 0;
    return json::parse(body, [&](int depth, json::parse_event_t event, json& parsed) {
        switch (event) {
            case json::parse_event_t::array_start:
                if (depth == 0) array_body = true;
                break;
            case json::parse_event_t::object_start:
                open_objects.emplace_back();
                if (depth == 1 && array_body) ++points;
                break;
            case json::parse_event_t::object_end:
                open_objects.pop_back();
                break;
            case json::parse_event_t::key:
                if (!open_objects.back().insert(parsed.get<std::string>()).second)
                    throw DuplicateName{parsed.get<std::string>(), array_body ? points - 1 : -1};
                break;
            default:
                break;
        }
        return true;
    });
}

}  // namespace

std::variant<PointsRequest, RequestError> read_points_json(std::string_view body) {
    json document;
    try {
        document = parse_without_duplicates(body);
    } catch (const json::exception& e) {
        return request_error::bad_json(e.what());
    } catch (const DuplicateName& duplicate) {
        const RequestError error = request_error::duplicate_field(duplicate.name);
        return duplicate.index < 0 ? error : at_index(error, static_cast<std::size_t>(duplicate.index));
    }
    PointsRequest request;
    if (document.is_object()) {
        auto point = read_object(document);
        if (auto* error = std::get_if<RequestError>(&point)) return *error;
        request.points.push_back(std::get<PointInput>(std::move(point)));
        return request;
    }
    if (!document.is_array()) return request_error::not_a_point(0);
    if (document.size() > max_points_per_request) return request_error::too_many_points(document.size());
    request.is_array = true;
    request.points.reserve(document.size());
    for (std::size_t i = 0; i < document.size(); ++i) {
        if (!document[i].is_object()) return request_error::not_a_point(i);
        auto point = read_object(document[i]);
        if (auto* error = std::get_if<RequestError>(&point)) return at_index(*error, i);
        request.points.push_back(std::get<PointInput>(std::move(point)));
    }
    return request;
}

}  // namespace karventolumis::web
