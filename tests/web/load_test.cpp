// Load on the API over loopback: 16 connections send 20,000 requests, each a different
// point, and every answer must be the one for its own request. Bounded in count and time:
// it stops at 20,000 requests or 120 s, whichever comes first, and fails on the latter.
// Prints requests per second and latency percentiles (figures for bench/README.md).
//
// With a port as its argument it loads a server already running on 127.0.0.1 at that port
// instead of its own (to compare two builds of karventolumis-web with the same client).

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

#include "web/api_server.h"
#include "point_text/number_text.h"
#include "web/json_writer.h"
#include "web/point_results.h"
#include "point_text/status_words.h"

namespace {

using namespace karventolumis;
using namespace karventolumis::web;
using Clock = std::chrono::steady_clock;
namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

constexpr int connections = 16;
// Below 25,000 (250 whole degrees times 100 fractions) each request has a temperature text of its
// own, by which a swapped answer shows.
constexpr int requests = 20000;
constexpr auto time_limit = std::chrono::seconds(120);

// Temperature and pressure are kept as texts because the answer must repeat them character for
// character. An empty m_CO2 means that the answer must hold null there.
struct Request {
    std::string body;
    std::string T_K, P_bar;
    std::string status, m_CO2;  // what the answer must say
};

// Request i: a function in turn, and a temperature and pressure of its own.
Request make_request(int i) {
    Request r;
    const int function = i % 3 + 1;
    // The fraction is not padded, so i = 12501 gives function 1, T_K "276.50" and P_bar "508",
    // while i = 1251 gives T_K "276.5": equal values, yet different texts.
    r.T_K = std::to_string(275 + i % 250) + "." + std::to_string(i / 250 % 100);
    r.P_bar = std::to_string(1 + i % 1999);
    nlohmann::json point = {{"function", function}, {"T_K", r.T_K}, {"P_bar", r.P_bar}};
    Solution solution;
    if (function == 1) {
        point["m_NaCl"] = "1.5";
        // Each solution must hold the same amounts as the JSON fields beside it, or the expected
        // molality belongs to another point.
        solution = NaClSolution{1.5};
    } else if (function == 2) {
        point["salinity_permil"] = "35";
        solution = Seawater{35.0f};
    } else {
        point.update({{"Na", "0.5"}, {"K", "0.05"}, {"Mg", "0.1"}, {"Ca", "0.02"}, {"Cl", "0.8"}, {"SO4", "0.05"}});
        solution = Brine{0.5, 0.05, 0.1, 0.02, 0.8, 0.05};
    }
    r.body = point.dump();
    Co2Outcome outcome;
    const Co2Conditions conditions{parse_decimal(r.T_K).value, parse_decimal(r.P_bar).value, solution};
    // The expected answer comes from a direct call in this process, so the load checks that
    // answers reach their own requests, not the model against outside figures.
    evaluate_co2_molalities(std::span(&conditions, 1), std::span(&outcome, 1));
    r.status = status_text(outcome);
    r.m_CO2 = outcome.status == Co2Status::Ok ? shortest_text(outcome.molality) : "";
    return r;
}

// A keep-alive client on one connection, opened again when the server closes it.
class Client {
public:
    explicit Client(int port) : port_(port) {}

    // The answer's status and body, or status 0 and the error's words.
    std::pair<int, std::string> post(const std::string& path, const std::string& body) {
        boost::system::error_code ec;
        // A kept-alive connection may turn out closed only when it is used, so a failed write or
        // read gets one more try on a new connection. A failed connect is returned at once.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!socket_.is_open()) {
                socket_.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port_)}, ec);
                if (ec) return {0, ec.message()};
                // Without this, small writes may be held back to be joined with later ones, which
                // would distort the latencies.
                socket_.set_option(tcp::no_delay(true));
            }
            http::request<http::string_body> req{http::verb::post, path, 11};
            req.set(http::field::host, "127.0.0.1");
            req.set(http::field::content_type, "application/json");
            req.body() = body;
            // Sets Content-Length from the body, so it has to follow the assignment of the body.
            req.prepare_payload();
            http::write(socket_, req, ec);
            http::response<http::string_body> res;
            // Skipped after a failed write, so that ec keeps the write's error.
            if (!ec) http::read(socket_, buffer_, res, ec);
            if (!ec) {
                if (!res.keep_alive()) socket_.close();
                return {res.result_int(), std::move(res.body())};
            }
            socket_.close();
            // Bytes left from the broken connection would otherwise be read as the start of the
            // next answer.
            buffer_.clear();
        }
        return {0, ec.message()};
    }

private:
    int port_;
    asio::io_context io_;
    tcp::socket socket_{io_};
    // Lives as long as the connection, not one call: a read may take in more bytes than its
    // message, and the rest stays here for the next read.
    boost::beast::flat_buffer buffer_;
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<Request> work;
    // All expected answers are computed before the clock starts, so their cost is not in the
    // figures.
    for (int i = 0; i < requests; ++i) work.push_back(make_request(i));

    const LoadedAssets no_assets;
    const AllowedHosts hosts("127.0.0.1", {});
    HttpServer server(api_handlers(no_assets, hosts), 2);
    // No argument, or one that atoi reads as 0, means the program's own server.
    int port = argc > 1 ? std::atoi(argv[1]) : 0;
    std::thread serving;
    if (port == 0) {
        std::string failure;
        // Port 0 lets the system choose a free one. Listening comes before the thread starts, so
        // the clients know the port.
        port = server.listen("127.0.0.1", 0, failure);
        if (port <= 0) {
            std::fprintf(stderr, "cannot listen on 127.0.0.1: %s\n", failure.c_str());
            return 1;
        }
        serving = std::thread([&server] { server.run(); });
    }

    std::atomic<int> next{0};
    std::atomic<int> answered{0}, failed{0}, mismatched{0};
    // Guards both the printed reports and the merging of latencies.
    std::mutex report;
    std::vector<double> latencies_ms;
    latencies_ms.reserve(requests);
    const auto start = Clock::now();
    const auto deadline = start + time_limit;

    std::vector<std::thread> clients;
    for (int c = 0; c < connections; ++c) {
        clients.emplace_back([&] {
            Client client(port);
            std::vector<double> mine;
            // Each index goes to exactly one thread. One taken after the deadline is never sent,
            // which leaves the total short and fails the run.
            for (int i = next++; i < requests && Clock::now() < deadline; i = next++) {
                const Request& r = work[static_cast<std::size_t>(i)];
                const auto t0 = Clock::now();
                const auto [status, answer] = client.post("/api/co2", r.body);
                // Recorded before the status is looked at, so failed requests count as sent and
                // their times are in the percentiles.
                mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                if (status != 200) {
                    // Counts every failure but prints only the first five.
                    if (failed++ < 5) {
                        std::lock_guard lock(report);
                        std::fprintf(stderr, "request %d: %d %s\n", i, status, answer.c_str());
                    }
                    continue;
                }
                ++answered;
                const auto j = nlohmann::json::parse(answer, nullptr, false);
                // A discarded parse is ruled out first, since value() throws on anything but an
                // object. The molality is sought in the raw text to compare its digits; the
                // closing comma keeps 1.2 from matching 1.25.
                const bool same = !j.is_discarded() && j.value("T_K", "") == r.T_K &&
                                  j.value("P_bar", "") == r.P_bar && j.value("status", "") == r.status &&
                                  (r.m_CO2.empty() ? j["m_CO2"].is_null()
                                                   : answer.find("\"m_CO2\":" + r.m_CO2 + ",") != std::string::npos);
                if (!same && mismatched++ < 5) {
                    std::lock_guard lock(report);
                    std::fprintf(stderr, "request %d: answer %s does not belong to %s\n", i, answer.c_str(), r.body.c_str());
                }
            }
            std::lock_guard lock(report);
            latencies_ms.insert(latencies_ms.end(), mine.begin(), mine.end());
        });
    }
    for (std::thread& t : clients) t.join();
    // Taken before the server stops, so shutdown does not lower the rate.
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    server.stop();
    if (serving.joinable()) serving.join();

    std::sort(latencies_ms.begin(), latencies_ms.end());
    const auto percentile = [&](double p) {
        if (latencies_ms.empty()) return 0.0;
        // Needs the sorted list and rounds the rank down: of 20,000 latencies, p50 is index 9999,
        // p99 index 19799 and the maximum index 19999.
        return latencies_ms[static_cast<std::size_t>(p * static_cast<double>(latencies_ms.size() - 1))];
    };
    const int sent = static_cast<int>(latencies_ms.size());
    std::printf("web load: %d of %d requests over %d connections in %.2f s: %.0f requests/s, latency "
                "p50 %.2f ms, p99 %.2f ms, max %.2f ms; %d failed, %d mismatched\n",
                sent, requests, connections, seconds, sent / seconds, percentile(0.50), percentile(0.99),
                percentile(1.0), failed.load(), mismatched.load());
    const bool ok = sent == requests && answered == requests && failed == 0 && mismatched == 0;
    if (!ok) std::fprintf(stderr, "web load: FAILED\n");
    return ok ? 0 : 1;
}
