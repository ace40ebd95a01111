#include "web/request_errors.h"

#include "point_text/quoted_text.h"

namespace karventolumis::web::request_error {

namespace {

// A text of the request inside a message: escaped and cut as every face shows input text.
std::string quoted(std::string_view text) { return shown(text); }

RequestError about(std::string_view field, std::string message) {
    return {400, std::string(field), std::move(message)};
}

}  // namespace

RequestError unknown_field(std::string_view name) {
    return about(name, "unknown field " + quoted(name) +
                           "; the fields are function, T_K or T_C, P_bar or P_MPa, m_NaCl, "
                           "salinity_permil, Na, K, Mg, Ca, Cl, SO4");
}

RequestError not_read_by_function(std::string_view name, int function) {
    return about(name, std::string(name) + " is not read by function " + std::to_string(function));
}

RequestError missing_field(std::string_view name, int function) {
    if (function == 0) return about(name, "the point needs " + std::string(name));
    return about(name, "function " + std::to_string(function) + " needs " + std::string(name));
}

RequestError duplicate_field(std::string_view name) {
    return about(name, escaped(name) + " is given more than once");
}

RequestError given_twice(std::string_view quantity, std::string_view one, std::string_view other) {
    return about(one, "give the " + std::string(quantity) + " once, as " + std::string(one) +
                          " or as " + std::string(other));
}

RequestError bad_function() {
    return about("function", "function must be 1 (NaCl solution), 2 (seawater) or 3 (brine)");
}

RequestError not_text_or_number(std::string_view name) {
    return about(name, std::string(name) + " must be a number or a string holding one");
}

RequestError not_a_number(std::string_view name, std::string_view text) {
    if (text.empty()) return about(name, std::string(name) + ": no value; write a number");
    return about(name, std::string(name) + ": " + quoted(text) +
                           " is not a number; write a plain decimal such as 298.15, -5, .5 "
                           "or 2.5e-3");
}

RequestError too_large(std::string_view name, bool single_precision) {
    return about(name, std::string(name) + ": beyond the range of " +
                           (single_precision ? "single-precision" : "double-precision") +
                           " numbers");
}

RequestError bad_range(std::string_view name, std::string_view why) {
    // The words quote the range as typed: escaped as every face shows input text.
    return about(name, escaped(name) + ": " + escaped(why, why.size()));
}

RequestError one_range_needed() {
    return about("", "a curve needs exactly one field written as a range START:END:STEP");
}

RequestError too_many_curve_points(std::size_t count) {
    return about("", "the range gives " + std::to_string(count) + " points; at most " +
                         std::to_string(max_curve_points) + " points make one curve");
}

RequestError bad_json(std::string_view why) {
    return about("", "the request body is not valid JSON: " + std::string(why));
}

RequestError not_a_point(std::size_t index) {
    return about("", "item " + std::to_string(index) +
                         " is not a point: the body is one object or an array of objects");
}

RequestError too_many_points(std::size_t count) {
    return {413, "",
            std::to_string(count) + " points in one request; at most " +
                std::to_string(max_points_per_request) + " are taken"};
}

RequestError body_too_large() {
    return {413, "",
            "the request body is larger than " + std::to_string(max_body_bytes) +
                " bytes (1 MiB); send fewer points per request"};
}

RequestError bad_format(std::string_view format) {
    return about("format", "format " + quoted(format) + " is not known; use json or csv");
}

RequestError malformed_request(std::string_view why) {
    return about("", "the request is not valid HTTP: " + std::string(why));
}

RequestError header_too_large() {
    return {431, "",
            "the request's header is larger than " + std::to_string(max_header_bytes) +
                " bytes or has more than " + std::to_string(max_header_fields) + " fields"};
}

RequestError method_not_allowed(std::string_view method, std::string_view path, std::string_view allowed) {
    return {405, "",
            std::string(method.substr(0, 20)) + " is not served at " + std::string(path.substr(0, 80)) +
                "; it takes " + std::string(allowed)};
}

RequestError not_json_content_type(std::string_view content_type) {
    return {415, "",
            "the body is read as JSON: send it with the header Content-Type: application/json, "
            "not " + quoted(content_type)};
}

RequestError bad_unit_pair(std::string_view from, std::string_view to) {
    return about("to", "cannot convert from " + quoted(from) + " to " + quoted(to) +
                           "; the units are T_K and T_C, P_bar and P_MPa");
}

}  // namespace karventolumis::web::request_error
