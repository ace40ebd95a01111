// The pause after each result. The reply is run by the user's own command interpreter,
// with the user's rights: running what is typed here is the pause's whole purpose.

#include "console/pause.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <string_view>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "console/console_output.h"
#include "console/input_buffer.h"
#include "console/run_time_stop.h"

extern char** environ;

namespace karventolumis {
namespace {

constexpr std::string_view prompt =
    "Pause - Please enter a blank line (to continue) or a DOS command.\r\n";

// The end of redirected input at the pause is reported with the kind of the console
// statement before it, which is always the WRITE of the result record.
constexpr StatementKind pause_stop_kind = StatementKind::Write;

// The reply line, at most 128 characters of it; the rest of the line is read and dropped.
class Reply {
public:
    static constexpr std::size_t longest = 128;

    void add(char c) {
        if (length_ < longest) characters_[length_++] = c;
    }
    void drop_trailing_blanks() {
        while (length_ > 0 &&
               (characters_[length_ - 1] == ' ' || characters_[length_ - 1] == '\t')) {
            --length_;
        }
    }
    std::size_t length() const { return length_; }
    // The reply as one argument of the interpreter (a NUL byte in the reply ends it).
    char* c_str() {
        characters_[length_] = '\0';
        return characters_.data();
    }

private:
    std::array<char, longest + 1> characters_{};
    std::size_t length_ = 0;
};

// A console reply is read straight from the device, past the input buffer and its line
// limit: one read is one line, with or without its line end (Ctrl+D hands a line over
// without one). A read that fails or returns nothing (Ctrl+D at the start of the line) is
// a blank reply.
void read_console_reply(Reply& reply) {
    // A terminal in canonical mode hands over at most 4095 characters and the line end in
    // one read, so one read of this size is one whole line, however it was ended.
    std::array<char, 4096> line;
    ssize_t count = 0;
    do {
        count = ::read(console_input().descriptor, line.data(), line.size());
    } while (count < 0 && errno == EINTR);
    const std::size_t taken = count > 0 ? static_cast<std::size_t>(count) : 0;
    for (const char c : std::string_view(line.data(), taken)) {
        if (c == '\r' || c == '\n') return;
        reply.add(c);
    }
}

// A file or pipe reply is the next line of the input buffer, refilled with all of its
// rules. After a CR the next character is its LF and is skipped, whatever it is.
void read_redirected_reply(Reply& reply) {
    for (;;) {
        const char c = take_input_byte(pause_stop_kind);
        if (c == '\n') return;
        if (c == '\r') {
            take_input_byte(pause_stop_kind);
            return;
        }
        reply.add(c);
    }
}

// Runs `$SHELL -c line` when SHELL names an absolute path that can be started, otherwise
// `sh -c line` found through PATH, and waits for it; its status is of no interest. The
// child shares the process group, descriptors, environment and directory, so an
// interrupt typed while it runs ends the program too. This process ignores SIGPIPE for its
// own writes only: the child gets the default action back, or every pipeline typed here
// would inherit the ignored signal.
void run_command_line(char* line) {
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) return;
    sigset_t default_signals;
    sigemptyset(&default_signals);
    sigaddset(&default_signals, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &default_signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    char option[] = "-c";
    pid_t child = -1;
    int failure = ENOENT;
    const char* const shell = std::getenv("SHELL");
    if (shell != nullptr && shell[0] == '/') {
        std::string name(shell);
        char* arguments[] = {name.data(), option, line, nullptr};
        failure = posix_spawn(&child, shell, nullptr, &attributes, arguments, environ);
    }
    if (failure != 0) {
        char name[] = "sh";
        char* arguments[] = {name, option, line, nullptr};
        failure = posix_spawnp(&child, name, nullptr, &attributes, arguments, environ);
    }
    posix_spawnattr_destroy(&attributes);
    if (failure != 0) return;  // no interpreter could be started: nothing to report

    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

void pause_for_user() {
    end_open_line();
    write_console_bytes(prompt);  // no record: line control and line_open stay out of it

    Reply reply;
    if (console_input().is_console) {
        read_console_reply(reply);
    } else {
        read_redirected_reply(reply);
    }
    reply.drop_trailing_blanks();
    // A single character, such as the Ctrl+Z of a console, continues like a blank line.
    if (reply.length() < 2) return;
    run_command_line(reply.c_str());
}

}  // namespace karventolumis
