#include "web/request_errors.h"

#include "point_text/field_problems.h"
#include "point_text/point_fields.h"
#include "point_text/quoted_text.h"

namespace karventolumis::web::request_error {

namespace {

// The field is named as the request wrote it when it is no field of the table (an unknown
// name of a megabyte): it is cut as a message quotes it.
RequestError about(std::string_view field, std::string message) {
    return {400, escaped(field), std::move(message)};
}

// The fields a point may have, from the text layer's table: "function, T_K or T_C, P_bar or
// P_MPa, m_NaCl, ..., SO4".
std::string field_list() {
    std::string list;
    for (std::size_t i = 0; i < point_field_count; ++i) {
        const auto field = static_cast<PointField>(i);
        if (quantity_of(field) != field) continue;  // named beside its quantity's field
        if (!list.empty()) list += ", ";
        list += field_name(field);
        for (const auto& [first, second] : unit_pairs) {
            if (first == field) list += " or " + std::string(field_name(second));
        }
    }
    // The target of the inverse question, in place of a pressure.
    list += "; ";
    list += target_field.name;
    list += " in place of the pressure asks the saturation pressure";
    return list;
}

}  // namespace

RequestError unknown_field(std::string_view name) {
    return about(name, "unknown field " + shown(name) + "; the fields are " + field_list());
}

RequestError not_read_by_function(PointField field, int function) {
    return about(field_name(field), field_problem::not_read(field_name(field), std::to_string(function)));
}

RequestError missing_field(PointField field, int function) {
    std::string what(field_name(field));
    for (const auto& [first, second] : unit_pairs) {
        if (first == field) what += " or " + std::string(field_name(second));
    }
    return about(field_name(field), field_problem::needed(function, what));
}

RequestError missing_function() { return about("function", "the point needs function"); }

RequestError target_beside_pressure(std::string_view target_name, std::string_view pressure_name) {
    return about(target_name, escaped(target_name) + " is the CO2 content whose saturation pressure is asked; "
                              "give it without " + escaped(pressure_name) + ", or give " +
                              escaped(pressure_name) + " without it");
}

RequestError duplicate_field(std::string_view name) {
    return about(name, escaped(name) + " is given more than once");
}

RequestError given_twice(PointField first, PointField second) {
    return about(field_name(first),
                 field_problem::both_units(field_name(first), field_name(second), first));
}

RequestError bad_function(std::string_view name, std::string_view text) {
    const std::string problem = text.empty() ? std::string(field_problem::no_value)
                                             : field_problem::not_a_function(shown(text));
    return about("function", field_problem::of_field(name, problem));
}

RequestError not_text_or_number(std::string_view name) {
    return about(name, escaped(name) + " must be a number or a string holding one");
}

RequestError bad_number(PointField field, std::string_view name, NumberError error,
                        std::string_view text) {
    // An empty text is no number of the grammar either; the words say what is missing.
    const std::string problem = text.empty() ? std::string(field_problem::no_value)
                                             : field_problem::number(error, text, field);
    return about(field_name(field), field_problem::of_field(name, problem));
}

RequestError infinite_number(std::string_view name) {
    return about(name, field_problem::of_field(name, field_problem::infinite_number));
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
    // The parser's words quote the token it stopped at whole ("last read: '<token>'", "number
    // overflow parsing '<token>'"): a string of a megabyte, a number of a million digits. The
    // token is cut as every message quotes input.
    std::string words(why);
    for (const std::string_view marker : {std::string_view("last read: '"), std::string_view("parsing '")}) {
        const auto at = words.find(marker);
        if (at == std::string::npos) continue;
        const auto start = at + marker.size();
        auto end = words.find("'; expected ", start);
        if (end == std::string::npos && words.size() > start && words.back() == '\'') end = words.size() - 1;
        if (end == std::string::npos) continue;
        words = words.substr(0, start) + escaped(std::string_view(words).substr(start, end - start)) + words.substr(end);
        break;
    }
    // Whatever else the words hold, they stay a line.
    constexpr std::size_t longest_words = 300;
    if (words.size() > longest_words) words = escaped(words, longest_words);
    return about("", "the request body is not valid JSON: " + words);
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
    return about("format", "format " + shown(format) + " is not known; use json or csv");
}

RequestError malformed_request(std::string_view why) {
    return about("", "the request is not valid HTTP: " + std::string(why));
}

RequestError header_too_large() {
    return {431, "",
            "the request's header is larger than " + std::to_string(max_header_bytes) +
                " bytes or has more than " + std::to_string(max_header_fields) + " fields"};
}

RequestError server_busy() {
    return {503, "",
            "the server is busy: the answers it has computed are waiting for their clients to read "
            "them; try again in a moment"};
}

RequestError method_not_allowed(std::string_view method, std::string_view path, std::string_view allowed) {
    return {405, "",
            std::string(method.substr(0, 20)) + " is not served at " + std::string(path.substr(0, 80)) +
                "; it takes " + std::string(allowed)};
}

RequestError not_json_content_type(std::string_view content_type) {
    const std::string sent = content_type.empty() ? std::string(" (none was sent)") : ", not " + shown(content_type);
    return {415, "", "the body is read as JSON: send it with the header Content-Type: application/json" + sent};
}

RequestError not_this_host(std::string_view host) {
    const std::string named = host.empty() ? std::string("no Host header") : "the Host " + shown(host);
    return {421, "",
            named + " does not name this server; open the address the server printed (a page of "
                    "another site is not answered)"};
}

RequestError bad_unit_pair(std::string_view from, std::string_view to) {
    return about("to", "cannot convert from " + shown(from) + " to " + shown(to) +
                           "; the units are T_K and T_C, P_bar and P_MPa");
}

}  // namespace karventolumis::web::request_error
