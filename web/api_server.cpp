/*
 * Turns a request into a response: the Host is checked first, then the path picks a handler, then
 * the method is checked against that path. Handlers that take input pass it to a reader returning
 * either a value or a RequestError, and each such error leaves through refusal_response. Successes
 * and refusals alike are built by response(), which is where the common headers are set. Nothing
 * is kept between requests; the assets and the host list are only read.
 */
#include "web/api_server.h"

#include <algorithm>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include <boost/beast/core/string.hpp>
#include <nlohmann/json.hpp>

#include "web/curve_points.h"
#include "web/curve_ranges.h"
#include "web/documents.h"
#include "web/field_catalogue.h"
#include "web/json_points.h"
#include "web/json_text.h"
#include "web/point_results.h"
#include "web/request_errors.h"
#include "web/request_target.h"
#include "web/unit_conversion.h"

namespace karventolumis::web {

namespace {

namespace http = boost::beast::http;
using json = nlohmann::ordered_json;

// Both the type sent with JSON answers and the one declared_json compares with. It must stay free
// of parameters: those are cut from the request's header before comparing, so a charset added here
// would turn away every POST.
constexpr const char* json_type = "application/json";
constexpr const char* get_methods = "GET, HEAD";

// The one place where a response object is made, so a header added here reaches pages, API answers
// and refusals alike. The 11 is Beast's notation for HTTP/1.1.
HttpResponse response(int status, std::string body, std::string_view content_type) {
    HttpResponse res{static_cast<http::status>(status), 11};
    res.set("Content-Security-Policy", content_security_policy);
    res.set("X-Content-Type-Options", "nosniff");
    res.set("Referrer-Policy", "no-referrer");
    res.set(http::field::cache_control, "no-store");
    res.set(http::field::content_type, content_type);
    res.body() = std::move(body);
    return res;
}

HttpResponse json_response(const json& body, int status = 200) {
    // Texts from the request (a name, a cut-off value) may hold bytes that are not UTF-8.
    return response(status, json_text(body), json_type);
}

HttpResponse not_allowed(const HttpRequest& req, const std::string& path, const char* allowed) {
    HttpResponse res = refusal_response(request_error::method_not_allowed(req.method_string(), path, allowed));
    res.set(http::field::allow, allowed);
    return res;
}

// A body must be declared JSON (parameters such as charset allowed). A page of another
// origin can send a POST without a preflight only as a form, as text/plain or with no
// Content-Type at all, so none of those is read: one declared JSON needs the preflight,
// which is answered without the headers that would let it through.
bool declared_json(std::string_view content_type) {
    // Without a semicolon, find gives npos and substr keeps the whole text. " Application/JSON ;
    // charset=utf-8" is cut and trimmed to "Application/JSON", which matches; a missing header
    // leaves an empty text, which does not.
    std::string_view media = content_type.substr(0, content_type.find(';'));
    while (!media.empty() && (media.back() == ' ' || media.back() == '\t')) media.remove_suffix(1);
    while (!media.empty() && (media.front() == ' ' || media.front() == '\t')) media.remove_prefix(1);
    return boost::beast::iequals(media, json_type);
}

HttpResponse post_co2(const HttpRequest& req) {
    const auto content_type = req[http::field::content_type];
    if (!declared_json(content_type))
        return refusal_response(request_error::not_json_content_type(content_type));
    auto request = read_points_json(req.body());
    if (auto* error = std::get_if<RequestError>(&request)) return refusal_response(*error);
    const PointsRequest& points = std::get<PointsRequest>(request);
    // Outcomes and saturations are matched to the points by index, so the three must keep the same
    // order and length.
    const auto outcomes = evaluate_points(points.points);
    const auto saturations = evaluate_saturations(points.points);
    return response(200,
                    points.is_array ? results_json(points.points, outcomes, saturations, points.malformed)
                                    : result_json(points.points[0], outcomes[0], saturations[0]),
                    json_type);
}

HttpResponse get_fields() { return json_response(field_catalogue_json()); }

HttpResponse get_curve(const RequestTarget& target) {
    FieldTexts fields;
    std::string format = "json";
    // The format is taken out because the remaining parameters are read as fields of the point. If
    // it is given twice the last one counts, and the comparison is exact, so "CSV" is refused.
    for (const auto& [name, value] : target.query) {
        if (name == "format") {
            format = value;
        } else {
            fields.push_back({name, value});
        }
    }
    if (format != "json" && format != "csv") return refusal_response(request_error::bad_format(format));
    auto curve = read_curve(fields);
    if (auto* error = std::get_if<RequestError>(&curve)) return refusal_response(*error);
    const CurvePoints& c = std::get<CurvePoints>(curve);
    const auto outcomes = evaluate_points(c.points);
    const auto saturations = evaluate_saturations(c.points);
    if (format == "csv") {
        HttpResponse res = response(200, result_csv(c.points, outcomes, saturations), "text/csv; charset=utf-8");
        res.set(http::field::content_disposition, "attachment; filename=\"co2_curve.csv\"");
        return res;
    }
    return response(200, curve_json(c, outcomes, saturations), json_type);
}

HttpResponse get_range(const RequestTarget& target) {
    FieldTexts fields;
    for (const auto& [name, value] : target.query) fields.push_back({name, value});
    auto answer = curve_range_json(fields);
    if (auto* error = std::get_if<RequestError>(&answer)) return refusal_response(*error);
    return json_response(std::get<json>(answer));
}

HttpResponse post_convert(const HttpRequest& req) {
    const auto content_type = req[http::field::content_type];
    if (!declared_json(content_type))
        return refusal_response(request_error::not_json_content_type(content_type));
    auto answer = convert_units(req.body());
    if (auto* error = std::get_if<RequestError>(&answer)) return refusal_response(*error);
    return json_response(std::get<json>(answer));
}

// Paths are compared whole and before the method, so an unknown path gives 404 whatever the
// method, and a known one with the wrong method gives 405. HEAD takes the same way as GET and
// builds the same response, body included.
HttpResponse route(const HttpRequest& req, const LoadedAssets& assets) {
    const RequestTarget target = read_target(req.target());
    const bool get = req.method() == http::verb::get || req.method() == http::verb::head;
    for (std::size_t i = 0; i < asset_files.size(); ++i) {
        if (target.path != asset_files[i].url_path) continue;
        if (!get) return not_allowed(req, target.path, get_methods);
        // Contents and file list are paired by index: the loaded assets must be in the order of
        // asset_files.
        return response(200, assets.contents[i], asset_files[i].content_type);
    }
    if (target.path == "/api/co2") {
        if (req.method() != http::verb::post) return not_allowed(req, target.path, "POST");
        return post_co2(req);
    }
    if (target.path == "/api/fields") {
        if (!get) return not_allowed(req, target.path, get_methods);
        return get_fields();
    }
    if (target.path == "/api/convert") {
        if (req.method() != http::verb::post) return not_allowed(req, target.path, "POST");
        return post_convert(req);
    }
    if (target.path == "/api/accuracy") {
        if (!get) return not_allowed(req, target.path, get_methods);
        return response(200, std::string(accuracy_table_csv()), "text/csv; charset=utf-8");
    }
    if (target.path == "/docs/model.md") {
        if (!get) return not_allowed(req, target.path, get_methods);
        return response(200, std::string(model_manual_markdown()), "text/plain; charset=utf-8");
    }
    if (target.path == "/api/curve") {
        if (!get) return not_allowed(req, target.path, get_methods);
        return get_curve(target);
    }
    if (target.path == "/api/range") {
        if (!get) return not_allowed(req, target.path, get_methods);
        return get_range(target);
    }
    // The path is cut to 80 bytes so that a long one is not echoed in full.
    return json_response({{"error", "no such page or API: " + std::string(req.method_string()) + " " +
                                        target.path.substr(0, 80)}},
                         404);
}

}  // namespace

HttpResponse answer_request(const HttpRequest& request, const LoadedAssets& assets, const AllowedHosts& hosts) {
    try {
        const auto host = request[http::field::host];
        // Checked before routing, so the page's own files are withheld from a foreign Host as well
        // as the API. Beast gives an empty text for a missing header, which allows() refuses.
        if (!hosts.allows(host)) return refusal_response(request_error::not_this_host(host));
        return route(request, assets);
    } catch (const std::exception&) {
        // The exception's text stays out of the answer; the client learns only that the request
        // failed.
        return json_response({{"error", "internal error"}}, 500);
    }
}

HttpResponse refusal_response(const RequestError& error) {
    json body = {{"error", error.message}};
    if (!error.field.empty()) body["field"] = error.field;
    // A negative index means that no point is to blame. Zero is the first point and has to be
    // reported, hence the comparison with >= rather than >.
    if (error.index >= 0) body["index"] = error.index;
    return json_response(body, error.http_status);
}

AnswerCost answer_cost(const HttpRequest& request) {
    // A curve has up to 2001 points; a body of 16 KiB holds some 250, one of 160 KiB some
    // 2,500.
    constexpr std::size_t long_body_bytes = 16 * 1024;
    constexpr std::size_t bulk_body_bytes = 160 * 1024;
    // The larger limit is tested first, or a bulk body would stop at the short_task test. Both
    // limits are exclusive: 16,384 bytes is still quick, 16,385 is a short task, and bulk begins
    // at 163,841. The path test is on the raw target, query included.
    if (request.body().size() > bulk_body_bytes) return AnswerCost::bulk;
    if (request.body().size() > long_body_bytes || request.target().starts_with("/api/curve"))
        return AnswerCost::short_task;
    return AnswerCost::quick;
}

HttpHandlers api_handlers(const LoadedAssets& assets, const AllowedHosts& hosts) {
    return {[&assets, &hosts](const HttpRequest& request) { return answer_request(request, assets, hosts); },
            answer_cost,
            refusal_response};
}

}  // namespace karventolumis::web
