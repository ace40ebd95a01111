#include "tables/diagnostics.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <poll.h>
#include <string>
#include <utility>
#include <unistd.h>

namespace karventolumis::tables {

namespace {

using namespace std::chrono_literals;

constexpr auto quiet_start = 1s;          // runs shorter than this show no progress at all
constexpr auto refresh_interval = 250ms;  // fast enough to look alive, rare enough to cost nothing

// Standard error is unbuffered: each message is one write, retried after an interruption,
// and waited for when standard error was inherited in non-blocking mode and is full. A
// failure to write a message has nowhere to be reported and is let go.
void write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd ready{fd, POLLOUT, 0};
            ::poll(&ready, 1, -1);
            continue;
        }
        if (n <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace

std::string time_left_text(std::chrono::duration<double> left) {
    // Rounded up: a run is not said to be done before it is.
    const auto seconds = static_cast<std::uint64_t>(std::ceil(std::max(0.0, left.count())));
    if (seconds < 60) return std::to_string(seconds) + " s";
    if (seconds < 3600) {
        return std::to_string(seconds / 60) + " min " + std::to_string(seconds % 60) + " s";
    }
    const std::uint64_t minutes = (seconds + 30) / 60;
    return std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min";
}

std::string progress_text(std::uint64_t rows_so_far, std::uint64_t total_rows,
                          std::chrono::duration<double> elapsed) {
    std::string text = std::to_string(rows_so_far);
    if (total_rows == 0) return text + " rows";
    text += " of " + std::to_string(total_rows) + " rows (" +
            std::to_string(static_cast<int>(100.0 * static_cast<double>(rows_so_far) /
                                            static_cast<double>(total_rows))) +
            "%)";
    if (rows_so_far == 0 || rows_so_far >= total_rows) return text;
    // The rows left at the speed so far: a grid's rows cost alike, near enough.
    const double left = elapsed.count() * static_cast<double>(total_rows - rows_so_far) /
                        static_cast<double>(rows_so_far);
    return text + ", about " + time_left_text(std::chrono::duration<double>(left)) + " left";
}

Diagnostics::Diagnostics(int fd, std::string prefix)
    : fd_(fd),
      prefix_(std::move(prefix)),
      show_progress_(::isatty(fd) == 1),
      start_(std::chrono::steady_clock::now()),
      last_shown_(start_) {}

void Diagnostics::message(std::string_view text) {
    clear_progress();
    std::string line = prefix_;
    line += text;
    line += '\n';
    write_all(fd_, line);
}

void Diagnostics::update_progress(std::uint64_t rows_so_far) {
    const auto now = std::chrono::steady_clock::now();
    if (now - start_ < quiet_start || now - last_shown_ < refresh_interval) return;
    last_shown_ = now;
    std::string line = "\r" + prefix_ + progress_text(rows_so_far, total_rows_, now - start_);
    line += "\x1b[K";  // erase what a longer line before left
    write_all(fd_, line);
    progress_shown_ = true;
}

void Diagnostics::clear_progress() {
    if (!progress_shown_) return;
    write_all(fd_, "\r\x1b[K");
    progress_shown_ = false;
}

void Diagnostics::finish() { clear_progress(); }

}  // namespace karventolumis::tables
