#include "web/api_server.h"

#include <string>
#include <sys/socket.h>
#include <variant>

#include <nlohmann/json.hpp>

#include "web/curve_points.h"
#include "web/documents.h"
#include "web/json_points.h"
#include "web/json_text.h"
#include "web/point_results.h"
#include "web/request_errors.h"
#include "web/unit_conversion.h"

namespace karventolumis::web {

namespace {

using json = nlohmann::ordered_json;

constexpr const char* json_type = "application/json";

void send_json(httplib::Response& res, const json& body, int status = 200) {
    res.status = status;
    res.set_content(json_text(body), json_type);
}

void send_error(httplib::Response& res, const RequestError& error) {
    json body = {{"error", error.message}};
    if (!error.field.empty()) body["field"] = error.field;
    if (error.index >= 0) body["index"] = error.index;
    send_json(res, body, error.http_status);
}

std::string regex_escaped(std::string_view path) {
    std::string out;
    for (char c : path) {
        if (std::string_view(".^$|()[]{}*+?\\").find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    return out;
}

void post_co2(const httplib::Request& req, httplib::Response& res) {
    auto request = read_points_json(req.body);
    if (auto* error = std::get_if<RequestError>(&request)) return send_error(res, *error);
    const PointsRequest& points = std::get<PointsRequest>(request);
    const auto outcomes = evaluate_points(points.points);
    if (!points.is_array) return send_json(res, result_json(points.points[0], outcomes[0]));
    json results = json::array();
    for (std::size_t i = 0; i < outcomes.size(); ++i)
        results.push_back(result_json(points.points[i], outcomes[i]));
    send_json(res, results);
}

void get_curve(const httplib::Request& req, httplib::Response& res) {
    FieldTexts fields;
    std::string format = "json";
    for (const auto& [name, value] : req.params) {
        if (name == "format") {
            format = value;
        } else {
            fields.push_back({name, value});
        }
    }
    if (format != "json" && format != "csv") return send_error(res, request_error::bad_format(format));
    auto curve = read_curve(fields);
    if (auto* error = std::get_if<RequestError>(&curve)) return send_error(res, *error);
    const CurvePoints& c = std::get<CurvePoints>(curve);
    const auto outcomes = evaluate_points(c.points);
    if (format == "csv") {
        res.set_header("Content-Disposition", "attachment; filename=\"co2_curve.csv\"");
        res.set_content(result_csv(c.points, outcomes), "text/csv; charset=utf-8");
        return;
    }
    send_json(res, curve_json(c, outcomes));
}

void post_convert(const httplib::Request& req, httplib::Response& res) {
    auto answer = convert_units(req.body);
    if (auto* error = std::get_if<RequestError>(&answer)) return send_error(res, *error);
    send_json(res, std::get<json>(answer));
}

}  // namespace

int WebServer::bind(const std::string& host, int port) {
    const int bound = port == 0 ? bind_to_any_port(host) : (bind_to_port(host, port) ? port : -1);
    if (bound <= 0) return -1;
    // Listening again on a listening socket only changes the length of its queue.
    ::listen(svr_sock_, SOMAXCONN);
    return bound;
}

void set_up_server(httplib::Server& server, const LoadedAssets& assets) {
    server.set_default_headers({
        {"Content-Security-Policy", content_security_policy},
        {"X-Content-Type-Options", "nosniff"},
        {"Referrer-Policy", "no-referrer"},
        {"Cache-Control", "no-store"},
    });
    server.set_payload_max_length(max_body_bytes);
    // A response goes out in two writes (headers, body): without this the second waits for
    // the client's delayed acknowledgement, some 40 ms per request.
    server.set_tcp_nodelay(true);
    server.set_keep_alive_max_count(1000);
    server.set_keep_alive_timeout(2);
    server.set_read_timeout(5);
    server.set_write_timeout(5);
    // A thread per open connection: enough for a browser's connections and a load test's.
    server.new_task_queue = [] { return new httplib::ThreadPool(32); };

    for (std::size_t i = 0; i < asset_files.size(); ++i) {
        const AssetFile& file = asset_files[i];
        const std::string& content = assets.contents[i];
        server.Get(regex_escaped(file.url_path), [&content, &file](const httplib::Request&, httplib::Response& res) {
            res.set_content(content, std::string(file.content_type));
        });
    }
    server.Post("/api/co2", post_co2);
    server.Get("/api/curve", get_curve);
    server.Post("/api/convert", post_convert);
    server.Get("/api/accuracy", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(accuracy_table_csv()), "text/csv; charset=utf-8");
    });
    server.Get("/docs/model.md", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(model_manual_markdown()), "text/plain; charset=utf-8");
    });

    // Statuses set without a body (no route, a body past the limit, a bad request line) get
    // a JSON message; the handlers' own error bodies are left as they are.
    server.set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request& req, httplib::Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        if (res.status == 413) {
            send_error(res, request_error::body_too_large());
        } else if (res.status == 404) {
            send_json(res, {{"error", "no such page or API: " + req.method + " " + req.path.substr(0, 80)}}, 404);
        } else {
            send_json(res, {{"error", std::string("HTTP ") + std::to_string(res.status)}}, res.status);
        }
        return httplib::Server::HandlerResponse::Handled;
    }));
    server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        send_json(res, {{"error", "internal error"}}, 500);
    });
}

}  // namespace karventolumis::web
