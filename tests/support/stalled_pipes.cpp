#include "tests/support/stalled_pipes.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace karventolumis::testing {

namespace {

constexpr char filler = '#';

std::vector<char*> c_strings(const std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (const std::string& s : strings) out.push_back(const_cast<char*>(s.c_str()));
    out.push_back(nullptr);
    return out;
}

// Writes filler into the non-blocking descriptor until the pipe is full; returns how many.
std::size_t fill_pipe(int descriptor) {
    const std::string block(4096, filler);
    std::size_t total = 0;
    for (;;) {
        const ssize_t k = ::write(descriptor, block.data(), block.size());
        if (k > 0) {
            total += static_cast<std::size_t>(k);
        } else if (!(k < 0 && errno == EINTR)) {
            return total;  // EAGAIN: full
        }
    }
}

// Reads what one read gives into `sink`; false at the end of the pipe.
bool read_some(int descriptor, std::string& sink) {
    char buffer[1 << 16];
    const ssize_t k = ::read(descriptor, buffer, sizeof buffer);
    if (k > 0) {
        sink.append(buffer, static_cast<std::size_t>(k));
        return true;
    }
    return k < 0 && errno == EINTR;
}

// True when the descriptor has something to read (or is at its end) within `timeout`.
bool readable_within(int descriptor, std::chrono::milliseconds timeout) {
    pollfd ready{descriptor, POLLIN, 0};
    return ::poll(&ready, 1, static_cast<int>(timeout.count())) > 0;
}

void write_whole(int descriptor, const std::string& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t k = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (k > 0) {
            written += static_cast<std::size_t>(k);
        } else if (!(k < 0 && errno == EINTR)) {
            return;  // the program has gone: the rest is not wanted
        }
    }
}

// Takes the leading filler off; output that does not start with all of it stays whole.
void drop_filler(std::string& bytes, std::size_t count) {
    if (bytes.size() >= count && bytes.find_first_not_of(filler) >= count) bytes.erase(0, count);
}

}  // namespace

ProgramRun run_with_stalled_pipes(const std::string& program,
                                  const std::vector<std::string>& pieces,
                                  std::chrono::milliseconds stall,
                                  const std::vector<std::string>& environment) {
    int in[2], out[2], err[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 ||
        ::pipe2(err, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    // O_NONBLOCK belongs to the open pipe end: the program's ends are non-blocking, ours
    // are not.
    for (const int descriptor : {in[0], out[1], err[1]}) {
        ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) | O_NONBLOCK);
    }
    std::signal(SIGPIPE, SIG_IGN);  // a program that stopped early closes its input
    const std::size_t out_filler = fill_pipe(out[1]);
    const std::size_t err_filler = fill_pipe(err[1]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    std::vector<std::string> argv_strings{program};
    std::vector<char*> argv = c_strings(argv_strings);
    std::vector<char*> envp = c_strings(environment);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    for (const int descriptor : {in[0], out[1], err[1]}) ::close(descriptor);
    if (rc != 0) throw std::runtime_error("cannot start " + program);

    // Nothing is read or given for a while: the program meets full outputs and no input.
    std::this_thread::sleep_for(stall);

    ProgramRun result;
    std::size_t next_piece = 0;
    bool in_open = true, out_open = true, err_open = true;
    while (out_open || err_open) {
        if (out_open && readable_within(out[0], stall)) {
            out_open = read_some(out[0], result.standard_output);
            continue;
        }
        // Standard output is quiet or at its end.
        if (next_piece < pieces.size()) {
            write_whole(in[1], pieces[next_piece++]);
        } else if (in_open) {
            ::close(in[1]);
            in_open = false;
        } else if (err_open && readable_within(err[0], stall)) {
            err_open = read_some(err[0], result.standard_error);
        }
    }
    if (in_open) ::close(in[1]);
    ::close(out[0]);
    ::close(err[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    drop_filler(result.standard_output, out_filler);
    drop_filler(result.standard_error, err_filler);
    return result;
}

}  // namespace karventolumis::testing
