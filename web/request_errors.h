#pragma once
// Every message the API answers a bad request with, in one place. A RequestError names the
// field it is about (empty for the request as a whole) and the HTTP status to answer with.

#include <cstddef>
#include <string>
#include <string_view>

#include "point_text/number_text.h"
#include "point_text/point_fields.h"

namespace karventolumis::web {

struct RequestError {
    int http_status = 400;
    std::string field;  // the field the message is about; empty for the whole request
    std::string message;
    long index = -1;    // the point of an array the message is about; -1 for none
};

// Limits of one request.
inline constexpr std::size_t max_body_bytes = 1024 * 1024;
inline constexpr std::size_t max_header_bytes = 8 * 1024;  // the request line and the fields
inline constexpr std::size_t max_header_fields = 100;
inline constexpr std::size_t max_points_per_request = 10000;
inline constexpr std::size_t max_curve_points = 2001;

namespace request_error {

// The problems of a point's fields are worded by the text layer's catalogue
// (point_text/field_problems.h), as the batch program words them; a message names the field
// as the request wrote it ("t_c: ..."), as the batch program names a column as its header
// does, and `field` is the field's name in the layer's table, for the page to mark it.
RequestError unknown_field(std::string_view name);
RequestError not_read_by_function(PointField field, int function);
// `field` of the point's function is not there; for T_K and P_bar, neither unit was given.
RequestError missing_field(PointField field, int function);
RequestError missing_function();
// The target of the inverse question, m_CO2, given with a pressure: a point asks one
// question or the other.
RequestError target_beside_pressure(std::string_view target_name, std::string_view pressure_name);
RequestError duplicate_field(std::string_view name);
RequestError given_twice(PointField first, PointField second);
// `text` (trimmed) of the function's field, named `name` in the request, is none of 1, 2, 3.
RequestError bad_function(std::string_view name, std::string_view text);
RequestError not_text_or_number(std::string_view name);
// `text` (trimmed) of `field`, named `name` in the request, refused by the number grammar.
RequestError bad_number(PointField field, std::string_view name, NumberError error,
                        std::string_view text);
// A JSON number beyond the doubles, which the parser reads as infinite.
RequestError infinite_number(std::string_view name);
RequestError bad_range(std::string_view name, std::string_view why);
RequestError one_range_needed();
RequestError too_many_curve_points(std::size_t count);
RequestError bad_json(std::string_view why);
RequestError not_a_point(std::size_t index);
RequestError too_many_points(std::size_t count);
RequestError body_too_large();
RequestError bad_format(std::string_view format);
RequestError malformed_request(std::string_view why);
RequestError header_too_large();
// 503: the answers already computed wait for their clients to read them.
RequestError server_busy();
RequestError method_not_allowed(std::string_view method, std::string_view path, std::string_view allowed);
// A body sent without Content-Type: application/json (`content_type` empty: no header).
RequestError not_json_content_type(std::string_view content_type);
// A Host header that names no address of this server (421), or none.
RequestError not_this_host(std::string_view host);
RequestError bad_unit_pair(std::string_view from, std::string_view to);

}  // namespace request_error

}  // namespace karventolumis::web
