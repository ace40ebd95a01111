#include "web/http_server.h"

#include "web/compute_pool.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace karventolumis::web {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

// What one connection holds between requests: its read buffer is bounded (a header fits,
// a body passes through it into the request) and given back when it grew past a header.
constexpr std::size_t connection_buffer_bytes = 64 * 1024;
// After a refusal the rest of what the client sends is read and dropped for a moment, so
// that the refusal reaches it rather than a reset.
constexpr auto linger_time = std::chrono::seconds(1);
constexpr std::size_t linger_bytes = 4 * max_body_bytes;
// An answer this large leaves freed memory in the allocator's arenas; it is given back to
// the system once the answer is sent, so that a burst of large answers does not stay held.
constexpr std::size_t large_answer_bytes = 1024 * 1024;

// Answers this large and below are always queued: a single point's answer is never refused
// for the curves that wait for other clients.
constexpr std::size_t small_answer_bytes = 16 * 1024;
// Answers of hundreds of kilobytes (a curve's 573 KB) stay in the allocator's arenas when
// freed. After answers queued together past this much (clients that do not read), once this
// much of them has been freed, the free memory is given back to the system. Without such a
// pile the arenas hold no more than the answers being written at once, and giving their
// memory back would only have it faulted in again by the next answers, page by page.
constexpr std::size_t trim_after_freed_bytes = 8 * 1024 * 1024;

void give_back_free_memory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// What every connection shares: the handlers, the pool, the limits and their counts.
struct Shared {
    const HttpHandlers& handlers;
    ComputePool& compute;
    const ServerLimits limits;
    std::atomic<std::size_t> connections{0};
    std::atomic<std::size_t> queued_answer_bytes{0};
    std::atomic<std::size_t> freed_since_trim{0};
    std::atomic<bool> piled_since_trim{false};  // queued answers went past trim_after_freed_bytes

    bool answers_over_limit() const { return queued_answer_bytes.load() > limits.max_queued_answer_bytes; }

    // Counts an answer about to be written; false (and nothing counted) when it would take
    // the answers queued past the limit.
    bool queue_answer(std::size_t bytes) {
        const std::size_t before = queued_answer_bytes.fetch_add(bytes);
        if (before + bytes > trim_after_freed_bytes && !piled_since_trim.load(std::memory_order_relaxed))
            piled_since_trim.store(true);
        if (bytes <= small_answer_bytes || before + bytes <= limits.max_queued_answer_bytes) return true;
        queued_answer_bytes.fetch_sub(bytes);
        return false;
    }

    // An answer written (or dropped) and freed.
    void answer_gone(std::size_t bytes, std::size_t freed_capacity) {
        queued_answer_bytes.fetch_sub(bytes);
        if (freed_capacity <= small_answer_bytes) return;
        const std::size_t freed = freed_since_trim.fetch_add(freed_capacity) + freed_capacity;
        if (freed < trim_after_freed_bytes || !piled_since_trim.load()) return;
        if (freed_since_trim.exchange(0) == 0) return;
        // Still piled while the answers queued are past the bound: the next freed go back too.
        piled_since_trim.store(queued_answer_bytes.load() > trim_after_freed_bytes);
        give_back_free_memory();
    }
};

class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(tcp::socket socket, Shared& shared)
        : stream_(std::move(socket)), shared_(shared), handlers_(shared.handlers), compute_(shared.compute) {
        ++shared_.connections;
    }
    ~Connection() {
        if (queued_ > 0) shared_.answer_gone(queued_, 0);
        --shared_.connections;
    }

    void start() {
        asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->read_request(); });
    }

private:
    void read_request() {
        parser_.emplace();
        if (buffer_.capacity() > connection_buffer_bytes / 4) buffer_.shrink_to_fit();
        parser_->header_limit(static_cast<std::uint32_t>(max_header_bytes));
        parser_->body_limit(max_body_bytes);
        version_ = 11;
        // One deadline for the whole request, head and body, from the start of the wait.
        stream_.expires_after(request_deadline);
        http::async_read_header(stream_, buffer_, *parser_,
                                [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                    self->on_header(ec);
                                });
    }

    void on_header(beast::error_code ec) {
        if (ec) return on_read_error(ec);
        const HttpRequest& head = parser_->get();
        version_ = head.version();
        if (static_cast<std::size_t>(std::distance(head.begin(), head.end())) > max_header_fields)
            return refuse(request_error::header_too_large());
        if (beast::iequals(head[http::field::expect], "100-continue") && !parser_->is_done()) {
            go_on_.emplace(http::status::continue_, version_);
            return http::async_write(stream_, *go_on_,
                                     [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                         self->go_on_.reset();
                                         if (ec) return self->close();
                                         self->read_body();
                                     });
        }
        read_body();
    }

    void read_body() {
        // The reads take as much as the buffer has room for beyond what it holds, and no less
        // than 512 bytes: left at a header's size, a 100 KB body would come in some two hundred
        // reads, each with its own wait and deadline. Room for the body, up to the buffer's
        // bound, takes it in a few.
        const auto declared = parser_->content_length();
        const std::size_t wanted = declared ? static_cast<std::size_t>(*declared) : connection_buffer_bytes;
        buffer_.reserve(buffer_.size() + std::min(wanted, connection_buffer_bytes - buffer_.size()));
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_body(ec); });
    }

    // A request that takes long to answer is computed on the pool, away from the threads
    // that read and write, so that it never stalls other connections' reads (nor lets their
    // deadlines pass while their bytes wait unread); the request has no deadline while it
    // waits there, and its answer is written on the connection's own loop. A quick one is
    // answered where it was read, sparing the two hand-overs.
    void on_body(beast::error_code ec) {
        if (ec) return on_read_error(ec);
        HttpRequest request = parser_->release();
        const AnswerCost cost = handlers_.cost(request);
        if (cost == AnswerCost::quick) {
            auto [answered, response] = answer(request);
            if (!answered) return close();
            return send(std::move(response), request.keep_alive(), request.method() == http::verb::head, false);
        }
        // With the answers of others waiting for their clients past the limit, a long one is
        // not computed at all.
        if (shared_.answers_over_limit()) return send_busy(request.keep_alive());
        stream_.expires_never();
        auto task = [self = shared_from_this(), request = std::move(request)] {
            // Checked again as its turn comes: a thousand curves asked at once are not all
            // computed for clients that read none of them.
            if (self->shared_.answers_over_limit()) {
                return asio::post(self->stream_.get_executor(),
                                  [self, keep_alive = request.keep_alive()] { self->send_busy(keep_alive); });
            }
            auto [answered, response] = self->answer(request);
            asio::post(self->stream_.get_executor(),
                       [self, answered = answered, keep_alive = request.keep_alive(),
                        head_only = request.method() == http::verb::head,
                        response = std::move(response)]() mutable {
                           if (!answered) return self->close();
                           self->send(std::move(response), keep_alive, head_only, false);
                       });
        };
        if (cost == AnswerCost::bulk) {
            compute_.post_bulk(std::move(task));
        } else {
            compute_.post_short(std::move(task));
        }
    }

    void send_busy(bool keep_alive) {
        HttpResponse response;
        try {
            response = handlers_.refuse(request_error::server_busy());
        } catch (...) {
            return close();
        }
        send(std::move(response), keep_alive, false, false);
    }

    std::pair<bool, HttpResponse> answer(const HttpRequest& request) const {
        try {
            return {true, handlers_.answer(request)};
        } catch (...) {
            return {false, {}};
        }
    }

    void on_read_error(beast::error_code ec) {
        if (ec == http::error::body_limit) return refuse(request_error::body_too_large());
        if (ec == http::error::header_limit || ec == http::error::buffer_overflow)
            return refuse(request_error::header_too_large());
        // The client closed the connection or let the deadline pass: nothing to answer.
        if (ec == http::error::end_of_stream || ec == http::error::partial_message ||
            ec.category() != http::make_error_code(http::error::bad_method).category())
            return close();
        refuse(request_error::malformed_request(ec.message()));
    }

    // A refused request ends the connection: what follows it cannot be told apart.
    void refuse(const RequestError& error) {
        HttpResponse response;
        try {
            response = handlers_.refuse(error);
        } catch (...) {
            return close();
        }
        send(std::move(response), false, false, true);
    }

    void send(HttpResponse response, bool keep_alive, bool head_only, bool refused) {
        if (!shared_.queue_answer(response.body().size())) {
            // Its memory goes back now, not when a client that does not read lets it go.
            response = {};
            give_back_free_memory();
            return send_busy(keep_alive);
        }
        queued_ = response.body().size();
        response_ = std::move(response);
        response_.version(version_);
        response_.keep_alive(keep_alive);
        response_.prepare_payload();
        if (head_only) response_.body().clear();  // the length stays: that of the GET
        stream_.expires_after(response_deadline);
        http::async_write(stream_, response_,
                          [self = shared_from_this(), refused](beast::error_code ec, std::size_t) {
                              self->on_written(ec, refused);
                          });
    }

    void on_written(beast::error_code ec, bool refused) {
        const std::size_t capacity = response_.body().capacity();
        const bool large = capacity > large_answer_bytes;
        const bool keep_alive = response_.keep_alive() && !refused;
        // Moved out, so that its body's buffer goes with it: assigning an empty response
        // would keep the buffer (a short string moved into a long one keeps its capacity),
        // and a connection would hold its last answer, a curve's 573 KB, while it waits.
        { const HttpResponse written = std::move(response_); }
        response_ = {};
        shared_.answer_gone(std::exchange(queued_, 0), large ? 0 : capacity);
        if (large) {
            // The request that asked for a large answer was large too: its body goes back
            // with the answer, before the allocator is asked to return what is free.
            parser_.reset();
            if (buffer_.capacity() > connection_buffer_bytes / 4) buffer_.shrink_to_fit();
            give_back_free_memory();
        }
        if (ec) return close();
        if (!keep_alive) return linger_and_close();
        read_request();
    }

    void linger_and_close() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        stream_.expires_after(linger_time);
        buffer_.clear();
        drain();
    }

    void drain() {
        stream_.async_read_some(buffer_.prepare(4096),
                                [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                    self->drained_ += n;
                                    if (ec || self->drained_ > linger_bytes) return self->close();
                                    self->drain();
                                });
    }

    void close() { stream_.close(); }

    beast::tcp_stream stream_;
    Shared& shared_;
    const HttpHandlers& handlers_;
    ComputePool& compute_;
    std::size_t queued_ = 0;  // the bytes of the answer being written, counted in shared_
    beast::flat_buffer buffer_{connection_buffer_bytes};
    std::optional<http::request_parser<http::string_body>> parser_;
    std::optional<http::response<http::empty_body>> go_on_;  // 100 Continue
    HttpResponse response_;
    unsigned version_ = 11;
    std::size_t drained_ = 0;
};

}  // namespace

struct HttpServer::State {
    HttpHandlers handlers;
    unsigned threads;
    ServerLimits limits;
    // One event loop a thread, each connection on one of them, given out in turn: a
    // connection's reads, writes and deadlines then complete on the one thread that waits
    // for them. With one loop shared by every thread, each completion woke idle threads
    // to look for work (some forty futex calls a request on one keep-alive connection), and
    // a single point took about 170 us where a694d4d's server took 100.
    std::vector<std::unique_ptr<asio::io_context>> loops = make_loops(threads);
    // Kept until stop(), so that a loop with no connection yet waits for one.
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> keep_running =
        guards(loops);
    std::size_t next_loop = 0;
    tcp::acceptor acceptor{*loops.front()};
    asio::steady_timer accept_retry{*loops.front()};
    // Destroyed first: a computation under way ends before the connections it holds.
    ComputePool compute{threads};
    Shared shared{handlers, compute, limits};

    static std::vector<std::unique_ptr<asio::io_context>> make_loops(unsigned n) {
        std::vector<std::unique_ptr<asio::io_context>> made;
        for (unsigned i = 0; i < n; ++i) made.push_back(std::make_unique<asio::io_context>(1));
        return made;
    }

    static std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards(
        const std::vector<std::unique_ptr<asio::io_context>>& of) {
        std::vector<asio::executor_work_guard<asio::io_context::executor_type>> made;
        for (const auto& loop : of) made.push_back(asio::make_work_guard(*loop));
        return made;
    }

    // A connection past the limit: told so in as many bytes as the socket takes at once,
    // without waiting for its request, and closed.
    static void turn_away(tcp::socket& socket) {
        static const std::string body = "{\"error\":\"the server has too many connections; try again\"}";
        static const std::string busy =
            "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\n"
            "Retry-After: 1\r\nConnection: close\r\nContent-Length: " +
            std::to_string(body.size()) + "\r\n\r\n" + body;
        beast::error_code ignored;
        socket.non_blocking(true, ignored);
        socket.write_some(asio::buffer(busy), ignored);
        socket.shutdown(tcp::socket::shutdown_both, ignored);
        socket.close(ignored);
    }

    void accept() {
        asio::io_context& loop = *loops[next_loop];
        next_loop = (next_loop + 1) % loops.size();
        acceptor.async_accept(loop, [this](beast::error_code ec, tcp::socket socket) {
            if (ec == asio::error::operation_aborted) return;
            if (ec) {
                // Out of descriptors, or a connection gone before it was taken: try again in
                // a moment rather than spin.
                accept_retry.expires_after(std::chrono::milliseconds(100));
                accept_retry.async_wait([this](beast::error_code wait) {
                    if (!wait) accept();
                });
                return;
            }
            beast::error_code ignored;
            if (shared.connections.load() >= limits.max_connections) {
                turn_away(socket);
            } else {
                socket.set_option(tcp::no_delay(true), ignored);
                std::make_shared<Connection>(std::move(socket), shared)->start();
            }
            accept();
        });
    }
};

HttpServer::HttpServer(HttpHandlers handlers, unsigned threads, ServerLimits limits)
    : state_(new State{std::move(handlers), std::max(threads, 1u), limits}) {
#if defined(__GLIBC__)
    // Bodies and answers of thousands of points are megabytes each. glibc raises its mmap
    // threshold after the first such block is freed, and every later one then stays in the
    // heap's arenas, where a burst of them remains held; a fixed threshold keeps them mapped
    // on their own and returned to the system as each is freed. At 1 MiB the blocks of an
    // ordinary request (a thousand points) stay in the heap, where they are not faulted in
    // afresh on every request.
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
    // A fixed mmap threshold leaves the trim threshold at its default of 128 KiB: every
    // answer of a thousand points (some 230 KB) freed at the top of its arena was returned
    // to the system and faulted in afresh for the next one. Twice the mmap threshold, as
    // glibc sets it when it moves the mmap threshold itself.
    mallopt(M_TRIM_THRESHOLD, 2 * 1024 * 1024);
#endif
}

HttpServer::~HttpServer() = default;

int HttpServer::listen(const std::string& host, int port, std::string& failure) {
    beast::error_code ec;
    tcp::resolver resolver(*state_->loops.front());
    const auto endpoints = resolver.resolve(host, std::to_string(port),
                                            tcp::resolver::passive | tcp::resolver::numeric_service, ec);
    if (ec) {
        failure = ec.message();
        return 0;
    }
    tcp::acceptor& acceptor = state_->acceptor;
    for (const auto& entry : endpoints) {
        beast::error_code ignored;
        acceptor.close(ignored);
        acceptor.open(entry.endpoint().protocol(), ec);
        if (ec) continue;
        // SO_REUSEADDR only: a port left in TIME_WAIT by a stopped server can be taken again
        // at once, while a port another program listens on stays refused.
        acceptor.set_option(asio::socket_base::reuse_address(true), ignored);
        acceptor.bind(entry.endpoint(), ec);
        if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
        if (ec) continue;
        state_->accept();
        return acceptor.local_endpoint().port();
    }
    beast::error_code ignored;
    acceptor.close(ignored);
    failure = ec == asio::error::address_in_use ? "the port is in use" : ec.message();
    return 0;
}

bool HttpServer::loopback_only() const {
    beast::error_code ec;
    const auto address = state_->acceptor.local_endpoint(ec).address();
    if (ec) return false;
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        return address.to_v6().to_v4().is_loopback();  // ::ffff:127.0.0.1
    return address.is_loopback();
}

void HttpServer::run() {
    std::vector<std::thread> more;
    for (std::size_t i = 1; i < state_->loops.size(); ++i) {
        more.emplace_back([loop = state_->loops[i].get()] { loop->run(); });
    }
    state_->loops.front()->run();
    for (std::thread& t : more) t.join();
}

void HttpServer::stop() {
    for (const auto& loop : state_->loops) loop->stop();
    state_->compute.stop();
}

}  // namespace karventolumis::web
