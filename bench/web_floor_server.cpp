// The floor of web_points_bench: the web calculator's own transport (web/http_server.h, the
// same threads, limits, compute pool and headers) answering every request with one constant
// body of BYTES bytes, without reading it. Loaded beside the calculator with an answer of
// the same size, its points per second are what the transport and the client cost alone.
//
//   web_floor_server PORT BYTES   (PORT 0: one the system picks, printed)

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "web/api_server.h"
#include "web/http_server.h"

int main(int argc, char** argv) {
    namespace web = karventolumis::web;
    if (argc != 3) {
        std::fprintf(stderr, "usage: web_floor_server PORT BYTES\n");
        return 2;
    }
    // A JSON array of the size asked for, as an answer of points is.
    const std::size_t bytes = static_cast<std::size_t>(std::max(2L, std::atol(argv[2])));
    std::string body(bytes, ' ');
    body.front() = '[';
    body.back() = ']';
    web::HttpHandlers handlers{
        [&body](const web::HttpRequest&) {
            web::HttpResponse res{boost::beast::http::status::ok, 11};
            // The calculator's headers, so that the floor writes as many bytes.
            res.set("Content-Security-Policy", web::content_security_policy);
            res.set("X-Content-Type-Options", "nosniff");
            res.set("Referrer-Policy", "no-referrer");
            res.set(boost::beast::http::field::cache_control, "no-store");
            res.set(boost::beast::http::field::content_type, "application/json");
            res.body() = body;
            return res;
        },
        web::answer_cost, web::refusal_response};
    web::HttpServer server(std::move(handlers), std::max(2u, std::thread::hardware_concurrency()));
    std::string failure;
    const int port = server.listen("127.0.0.1", std::atoi(argv[1]), failure);
    if (port <= 0) {
        std::fprintf(stderr, "web_floor_server: %s\n", failure.c_str());
        return 2;
    }
    std::printf("web_floor_server: port %d, %zu bytes an answer\n", port, bytes);
    std::fflush(stdout);
    server.run();
}
