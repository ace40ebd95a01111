/*
 * Starts a child with posix_spawn, feeds its input and drains both its outputs from one poll loop,
 * then reaps it and returns a ProgramRun. The work is done in run; the public functions differ in
 * what they hand it as standard input, either an open file with nothing to feed or the two ends of
 * a pipe. The feeding end belongs to run, which closes it, while the caller closes the end the
 * child reads from once run has returned.
 */
#include "tests/support/run_program.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace karventolumis::testing {

namespace {

// The pointers lead into `strings`, which must outlive the result and stay unchanged until the
// spawn is done. The closing null is how posix_spawn finds the end of argv and envp.
std::vector<char*> c_strings(const std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (const std::string& s : strings) out.push_back(const_cast<char*>(s.c_str()));
    out.push_back(nullptr);
    return out;
}

// Spawns `program` with `arguments` and `stdin_fd` as its standard input and drains its
// output pipes, writing `input` into `input_fd` (if any) as the child reads it.
ProgramRun run(const std::string& program, const std::vector<std::string>& arguments,
               int stdin_fd, int input_fd, const std::string& input,
               const std::vector<std::string>& environment) {
    int out_pipe[2], err_pipe[2];
    // Close-on-exec keeps the child from inheriting these descriptors under their own numbers; the
    // copies that dup2 makes on 1 and 2 do not carry the flag and survive the exec.
    if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, stdin_fd, 0);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);

    // By convention argv[0] is the program itself, so the caller's arguments start at argv[1]. The
    // strings sit in a named vector because argv only points into them.
    std::vector<std::string> argv_strings{program};
    argv_strings.insert(argv_strings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv = c_strings(argv_strings);
    std::vector<char*> envp = c_strings(environment);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held a write end, the reads below would never return 0 and the loop would
    // not finish.
    close(out_pipe[1]);
    close(err_pipe[1]);
    if (rc != 0) throw std::runtime_error("cannot start " + program);

    ProgramRun result;
    std::size_t written = 0;
    // With nothing to feed, the child gets its end of input before the loop starts.
    if (input_fd >= 0 && input.empty()) {
        close(input_fd);
        input_fd = -1;
    }
    bool out_open = true, err_open = true;
    char buffer[4096];
    // Only the two outputs keep the loop going; input still unwritten does not.
    while (out_open || err_open) {
        pollfd fds[3];
        nfds_t n = 0;
        if (out_open) fds[n++] = {out_pipe[0], POLLIN, 0};
        if (err_open) fds[n++] = {err_pipe[0], POLLIN, 0};
        if (input_fd >= 0) fds[n++] = {input_fd, POLLOUT, 0};
        if (poll(fds, n, -1) < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("poll failed");
        }
        for (nfds_t i = 0; i < n; ++i) {
            // A pipe whose writer has closed can report POLLHUP without POLLIN, so whatever is
            // reported leads to the read, which then returns 0 and marks the end.
            if (fds[i].revents == 0) continue;
            if (fds[i].fd == input_fd) {
                // A non-blocking write may take only part: if 65536 of 100000 bytes go in, the
                // next attempt offers the remaining 34464.
                const ssize_t k = write(input_fd, input.data() + written, input.size() - written);
                if (k > 0) written += static_cast<std::size_t>(k);
                if ((k < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) {  // done, or the reader has gone
                    close(input_fd);
                    input_fd = -1;
                }
                continue;
            }
            const ssize_t k = read(fds[i].fd, buffer, sizeof buffer);
            std::string& sink =
                fds[i].fd == out_pipe[0] ? result.standard_output : result.standard_error;
            if (k > 0) {
                sink.append(buffer, static_cast<std::size_t>(k));
            } else if (k == 0 || errno != EINTR) {
                (fds[i].fd == out_pipe[0] ? out_open : err_open) = false;
            }
        }
    }
    // A child that ended without taking all its input leaves this descriptor open.
    if (input_fd >= 0) close(input_fd);
    close(out_pipe[0]);
    close(err_pipe[0]);
    int status = 0;
    // Waiting comes after draining, since a child blocked on a full output pipe would never exit.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by SIGKILL, signal 9, gives 137.
    result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

}  // namespace

std::vector<std::string> pinned_environment() {
    return {"SHELL=/bin/sh", "PATH=/usr/bin:/bin"};
}

ProgramRun run_with_input_file(const std::string& program, const std::string& input_path,
                               const std::vector<std::string>& environment) {
    const int fd = open(input_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + input_path);
    ProgramRun result = run(program, {}, fd, -1, {}, environment);
    close(fd);
    return result;
}

ProgramRun run_with_input_text(const std::string& program, const std::string& input,
                               const std::vector<std::string>& environment) {
    return run_with_arguments(program, {}, input, environment);
}

ProgramRun run_with_arguments(const std::string& program,
                              const std::vector<std::string>& arguments,
                              const std::string& input,
                              const std::vector<std::string>& environment) {
    int in_pipe[2];
    if (pipe2(in_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    // Non-blocking, so that a child busy writing its output never deadlocks with us.
    fcntl(in_pipe[1], F_SETFL, O_NONBLOCK);
    // A child that stops before reading everything closes the pipe: no SIGPIPE for us.
    std::signal(SIGPIPE, SIG_IGN);
    // From here on in_pipe[1] is closed by run, so only the read end is left to close.
    ProgramRun result = run(program, arguments, in_pipe[0], in_pipe[1], input, environment);
    close(in_pipe[0]);
    return result;
}

}  // namespace karventolumis::testing
