#pragma once
// The HTTP transport: connections accepted and served by a few threads running Boost.Asio,
// each connection a chain of asynchronous reads and writes rather than a thread of its own,
// so that slow, idle or hostile clients cost a little memory each and never a turn of a
// normal client; answers that take long are computed on a pool of threads beside them. Every request is held to the limits of request_errors.h:
//
//   - its head and body must arrive whole within request_deadline of the wait's start
//     (a deadline for the request, not for each read: a trickle of bytes does not extend it);
//   - its header within max_header_bytes and max_header_fields (else 431);
//   - its body, declared by Content-Length or chunked, within max_body_bytes (else 413,
//     answered before the body is read; a declared length past it is refused on sight);
//   - a malformed request line, field or length: 400 at once.
//
// Requests on one connection, pipelined or not, are answered in their order. A refused
// request ends its connection.
//
// Memory is bounded whatever the clients do: at most max_connections are served at once
// (one more is answered 503 and closed as it is accepted); a connection reads its next
// request only once its answer has been written whole, so a client that does not read holds
// one answer and no more is computed for it; and the answers written but not yet taken by
// their clients are at most max_queued_answer_bytes together: past that, a long answer is
// not computed, and one computed is not queued, but answered 503.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include "web/request_errors.h"

namespace karventolumis::web {

using HttpRequest = boost::beast::http::request<boost::beast::http::string_body>;
using HttpResponse = boost::beast::http::response<boost::beast::http::string_body>;

inline constexpr std::chrono::seconds request_deadline{10};
inline constexpr std::chrono::seconds response_deadline{30};

inline constexpr std::size_t default_max_connections = 4096;

struct ServerLimits {
    std::size_t max_connections = default_max_connections;
    // Some 110 curves of 2,001 points (573 KB each) waiting for clients that do not read.
    std::size_t max_queued_answer_bytes = 64 * 1024 * 1024;
};

// How long a request takes to answer: quick ones are answered on the thread that read them;
// the others are computed on a pool beside (compute_pool.h), short ones (a curve, a few
// hundred points) and bulk ones (thousands of points) on threads of their own.
enum class AnswerCost { quick, short_task, bulk };

struct HttpHandlers {
    // The response to a request read whole within the limits.
    std::function<HttpResponse(const HttpRequest&)> answer;
    std::function<AnswerCost(const HttpRequest&)> cost;
    // The response to a request refused by the transport (its status in the error): also
    // the 503 of a server whose answers wait for too many clients.
    std::function<HttpResponse(const RequestError&)> refuse;
};

class HttpServer {
public:
    // `threads`: how many threads read and write, and how many compute long answers (at
    // least 1 each).
    HttpServer(HttpHandlers handlers, unsigned threads, ServerLimits limits = {});
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Listens on host:port (a name or an address; port 0: one the system picks) with a long
    // queue. Returns the port, or 0 with `failure` saying why ("the port is in use"). The
    // port is never shared with another listener.
    int listen(const std::string& host, int port, std::string& failure);

    // Whether the address listened on is a loopback one (after listen()).
    bool loopback_only() const;

    // Serves until stop(): on this thread and threads-1 more.
    void run();

    // Ends run() at once, whatever the clients are doing; safe from any thread. A
    // computation under way ends with the server's destruction.
    void stop();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace karventolumis::web
