// The server's memory against clients that ask for large answers and never read them:
// 1,000 connections, each with a receive buffer of 4 KB, send one request for a curve of
// 2,001 points (an answer of 573 KB) and read nothing. The program under test (its path the
// first argument) must hold at most 100 MB more than before them while they wait, and come
// back near where it started once they close; twice, so that memory kept by the allocator
// after one round shows in the next. Bounded: 1,000 connections a round, two rounds, each
// wait at most 40 s.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int clients = 1000;
constexpr int rounds = 2;
constexpr double allowed_growth_mb = 100;
constexpr double allowed_after_mb = 20;
constexpr auto settle_limit = std::chrono::seconds(40);

const std::string curve_request =
    "GET /api/curve?function=3&T_K=373.15&P_bar=1:2001:1&Na=1.2&K=0.02&Mg=0.05&Ca=0.03&Cl=1.34&SO4=0.02 "
    "HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

struct Server {
    pid_t pid = -1;
    int port = 0;
};

// Starts the program on a free loopback port; its port from the address it prints.
Server start(const char* program) {
    int out[2];
    if (pipe(out) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl(program, program, "--host", "127.0.0.1", "--port", "0", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char chunk[256];
    const std::regex address(R"(http://127\.0\.0\.1:(\d+)/)");
    std::smatch m;
    while (!std::regex_search(text, m, address)) {
        const ssize_t n = read(out[0], chunk, sizeof chunk);
        if (n <= 0) break;
        text.append(chunk, static_cast<std::size_t>(n));
    }
    close(out[0]);
    if (m.empty()) return {pid, 0};
    return {pid, std::stoi(m[1])};
}

double rss_mb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return -1;
}

// The CPU time the process has used, in clock ticks.
long cpu_ticks(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(all.substr(all.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) {
            stime = std::stol(field);
            break;
        }
    }
    return utime + stime;
}

int connect_with_small_buffer(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    const int bytes = 4096;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);  // before connect: the window
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// One whole request and its answer on a connection of its own: the server's first use.
bool warm_up(int port) {
    const int fd = connect_with_small_buffer(port);
    if (fd < 0) return false;
    const std::string request = curve_request.substr(0, curve_request.size() - 2) + "Connection: close\r\n\r\n";
    if (send(fd, request.data(), request.size(), 0) != static_cast<ssize_t>(request.size())) return false;
    std::string answer;
    char chunk[65536];
    for (ssize_t n; (n = recv(fd, chunk, sizeof chunk, 0)) > 0;) answer.append(chunk, static_cast<std::size_t>(n));
    close(fd);
    return answer.rfind("HTTP/1.1 200 ", 0) == 0 && answer.size() > 500000;
}

// The highest RSS until the server has used no CPU for a second (its answers computed and
// queued), within the limit.
double peak_until_quiet(pid_t pid) {
    double peak = rss_mb(pid);
    long ticks = cpu_ticks(pid);
    auto quiet_since = Clock::now();
    const auto start = Clock::now();
    while (Clock::now() - start < settle_limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        peak = std::max(peak, rss_mb(pid));
        const long now = cpu_ticks(pid);
        if (now != ticks) {
            ticks = now;
            quiet_since = Clock::now();
        } else if (Clock::now() - quiet_since > std::chrono::seconds(1)) {
            break;
        }
    }
    return peak;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: web_memory_test PATH-OF-karventolumis-web\n");
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    const Server server = start(argv[1]);
    if (server.port == 0) {
        std::fprintf(stderr, "the server did not start\n");
        if (server.pid > 0) kill(server.pid, SIGKILL);
        return 1;
    }
    int failures = 0;
    if (!warm_up(server.port)) {
        std::fprintf(stderr, "no whole answer to the curve from the server\n");
        ++failures;
    }
    const double base = rss_mb(server.pid);
    for (int round = 1; round <= rounds && failures == 0; ++round) {
        std::vector<int> sockets;
        for (int i = 0; i < clients; ++i) {
            const int fd = connect_with_small_buffer(server.port);
            if (fd < 0) break;
            if (send(fd, curve_request.data(), curve_request.size(), 0) != static_cast<ssize_t>(curve_request.size())) {
                close(fd);
                break;
            }
            sockets.push_back(fd);
        }
        if (sockets.size() != static_cast<std::size_t>(clients)) {
            std::fprintf(stderr, "round %d: only %zu connections made\n", round, sockets.size());
            ++failures;
        }
        const double peak = peak_until_quiet(server.pid);
        // What each client was sent first: the curve, or the 503 of a busy server.
        int answered = 0, busy = 0;
        for (const int fd : sockets) {
            char head[16] = {};
            const ssize_t n = recv(fd, head, sizeof head - 1, MSG_DONTWAIT);
            if (n > 0 && std::strncmp(head, "HTTP/1.1 200 ", 13) == 0) ++answered;
            if (n > 0 && std::strncmp(head, "HTTP/1.1 503 ", 13) == 0) ++busy;
        }
        for (const int fd : sockets) close(fd);
        // The answers go with their connections; the allocator gives the memory back.
        double after = rss_mb(server.pid);
        for (int waited = 0; after > base + allowed_after_mb && waited < 50; ++waited) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            after = rss_mb(server.pid);
        }
        std::printf("round %d: %.0f MB before, %.0f MB at most with %zu clients that do not read (%d answered, "
                    "%d told the server is busy), %.0f MB after they closed\n",
                    round, base, peak, sockets.size(), answered, busy, after);
        if (peak > base + allowed_growth_mb) {
            std::fprintf(stderr, "round %d: %.0f MB more than before the clients (at most %.0f)\n", round,
                         peak - base, allowed_growth_mb);
            ++failures;
        }
        if (after > base + allowed_after_mb) {
            std::fprintf(stderr, "round %d: %.0f MB still held after the clients closed (at most %.0f more than "
                         "before)\n", round, after - base, allowed_after_mb);
            ++failures;
        }
        if (answered + busy != static_cast<int>(sockets.size()) || answered == 0) {
            std::fprintf(stderr, "round %d: %d answers and %d refusals for %zu requests\n", round, answered, busy,
                         sockets.size());
            ++failures;
        }
    }
    kill(server.pid, SIGTERM);
    int status = 0;
    waitpid(server.pid, &status, 0);
    std::printf("%d passed, %d failed\n", failures == 0 ? 1 : 0, failures == 0 ? 0 : 1);
    return failures == 0 ? 0 : 1;
}
