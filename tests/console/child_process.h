#pragma once
// Runs a scenario that ends the process in a forked child and collects what it left: the
// exact bytes on its standard output and standard error and its exit status. gtest's death
// tests match standard error with a regular expression; the reports here are compared
// byte for byte, CR LF included.

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <string>

#include "console/console_output.h"

namespace karventolumis::testing {

struct ChildResult {
    int exit_status = -1;  // -1 when the child did not exit normally
    int signal = 0;        // the signal that ended it, if one did
    std::string out;       // standard output (both streams when they share one pipe)
    std::string err;       // standard error
};

enum class Streams { Separate, Shared };

// The child starts with a fresh console state on its standard output. A scenario that
// returns exits with status 0.
inline ChildResult run_in_child(const std::function<void()>& scenario,
                                Streams streams = Streams::Separate) {
    int out_pipe[2];
    int err_pipe[2];
    if (::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0) std::abort();
    const pid_t pid = ::fork();
    if (pid < 0) std::abort();
    if (pid == 0) {
        ::dup2(out_pipe[1], 1);
        ::dup2(streams == Streams::Shared ? out_pipe[1] : err_pipe[1], 2);
        for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) ::close(fd);
        console_output() = ConsoleOutput{};
        scenario();
        ::_exit(0);
    }
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);

    ChildResult result;
    std::array<pollfd, 2> readers{{{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}}};
    std::array<std::string*, 2> sinks{&result.out, &result.err};
    int open_readers = 2;
    while (open_readers > 0) {
        if (::poll(readers.data(), readers.size(), -1) < 0) continue;
        for (std::size_t i = 0; i < readers.size(); ++i) {
            if (readers[i].fd < 0 || readers[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t got = ::read(readers[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            } else {
                ::close(readers[i].fd);
                readers[i].fd = -1;
                --open_readers;
            }
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

}  // namespace karventolumis::testing
