// Points per second of running web servers, side by side: POST /api/co2 with arrays of
// POINTS points (each a different point of the three functions, refusals among them) to
// every server given, in BURSTS interleaved bursts. Each burst sends REQUESTS requests to
// each server in turn on one keep-alive connection (the order turning every burst), so that
// the shared machine's slow and fast spells fall on all of them alike. Prints each server's
// median points per second and, burst by burst, the ratio of each to the first: median,
// quartiles and range.
//
//   web_points_bench PORT_BASE PORT_OTHER...   (POINTS=1000 BURSTS=30 REQUESTS=4)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

int from_environment(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text && std::atoi(text) > 0 ? std::atoi(text) : fallback;
}

// Point i, as the load test spreads them: a function in turn, T and P of its own.
std::string point_json(int i) {
    const int function = i % 3 + 1;
    std::string p = "{\"function\":" + std::to_string(function) + ",\"T_K\":\"" + std::to_string(275 + i % 250) +
                    "." + std::to_string(i / 250 % 100) + "\",\"P_bar\":\"" + std::to_string(1 + i % 1999) + "\"";
    if (function == 1) {
        p += ",\"m_NaCl\":\"1.5\"}";
    } else if (function == 2) {
        p += ",\"salinity_permil\":\"35\"}";
    } else {
        p += R"(,"Na":"0.5","K":"0.05","Mg":"0.1","Ca":"0.02","Cl":"0.8","SO4":"0.05"})";
    }
    return p;
}

std::string body_of(int points) {
    if (points == 1) return point_json(7);
    std::string body = "[";
    for (int i = 0; i < points; ++i) {
        if (i) body += ',';
        body += point_json(i * 7919);
    }
    return body + "]";
}

struct Server {
    int port;
    asio::io_context io;
    tcp::socket socket{io};
    boost::beast::flat_buffer buffer;
    std::vector<double> points_per_second;
    std::size_t answer_bytes = 0;

    explicit Server(int p) : port(p) {}

    // False on any failure or an answer not 200.
    bool post(const std::string& body) {
        boost::system::error_code ec;
        if (!socket.is_open()) {
            socket.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)}, ec);
            if (ec) return false;
            socket.set_option(tcp::no_delay(true));
        }
        http::request<http::string_body> req{http::verb::post, "/api/co2", 11};
        req.set(http::field::host, "127.0.0.1");
        req.set(http::field::content_type, "application/json");
        req.body() = body;
        req.prepare_payload();
        http::write(socket, req, ec);
        http::response_parser<http::string_body> parser;
        parser.body_limit(1ull << 30);
        if (!ec) http::read(socket, buffer, parser, ec);
        if (ec) {
            socket.close();
            buffer.clear();
            return false;
        }
        const auto& res = parser.get();
        if (!res.keep_alive()) socket.close();
        answer_bytes = res.body().size();
        return res.result_int() == 200 && !res.body().empty();
    }
};

double quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5)];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: web_points_bench PORT... (POINTS, BURSTS, REQUESTS in the environment)\n");
        return 2;
    }
    const int points = from_environment("POINTS", 1000);
    const int bursts = from_environment("BURSTS", 30);
    const int requests = from_environment("REQUESTS", 4);
    const std::string body = body_of(points);
    std::vector<std::unique_ptr<Server>> servers;
    for (int a = 1; a < argc; ++a) servers.push_back(std::make_unique<Server>(std::atoi(argv[a])));

    for (auto& s : servers) {
        if (!s->post(body)) {  // warm-up, and the check that it answers
            std::fprintf(stderr, "port %d: no answer 200\n", s->port);
            return 1;
        }
    }
    const std::size_t n = servers.size();
    for (int b = 0; b < bursts; ++b) {
        for (std::size_t k = 0; k < n; ++k) {
            Server& s = *servers[(k + static_cast<std::size_t>(b)) % n];
            const auto t0 = Clock::now();
            for (int r = 0; r < requests; ++r) {
                if (!s.post(body)) {
                    std::fprintf(stderr, "port %d: failed in burst %d\n", s.port, b);
                    return 1;
                }
            }
            const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
            s.points_per_second.push_back(points * requests / seconds);
        }
    }
    std::printf("%d points a request, %d bursts of %d requests to each server\n", points, bursts, requests);
    for (std::size_t k = 0; k < n; ++k) {
        const Server& s = *servers[k];
        std::printf("port %d: median %.0f points/s (range %.0f to %.0f), answer %zu bytes", s.port,
                    quantile(s.points_per_second, 0.5), quantile(s.points_per_second, 0),
                    quantile(s.points_per_second, 1), s.answer_bytes);
        if (k > 0) {
            std::vector<double> ratio;
            for (int b = 0; b < bursts; ++b)
                ratio.push_back(s.points_per_second[static_cast<std::size_t>(b)] /
                                servers[0]->points_per_second[static_cast<std::size_t>(b)]);
            std::printf("; ratio to port %d: median %.3f, quartiles %.3f to %.3f, range %.3f to %.3f",
                        servers[0]->port, quantile(ratio, 0.5), quantile(ratio, 0.25), quantile(ratio, 0.75),
                        quantile(ratio, 0), quantile(ratio, 1));
        }
        std::printf("\n");
    }
    return 0;
}
