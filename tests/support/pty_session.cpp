#include "tests/support/pty_session.h"

#include <cerrno>
#include <csignal>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace karventolumis::testing {
namespace {

using Clock = std::chrono::steady_clock;

std::vector<char*> c_strings(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

int exit_status(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

PtySession::PtySession(const std::string& program, const std::vector<std::string>& arguments,
                       const std::vector<std::string>& environment,
                       bool standard_error_on_terminal) {
    int slave = -1;
    if (::openpty(&master_, &slave, nullptr, nullptr, nullptr) != 0) {
        throw std::runtime_error("openpty failed");
    }
    // Canonical mode stays, so the program reads typed lines as it would at a terminal.
    // Without echo the transcript holds only what the program wrote; without output
    // processing its CR LF pairs arrive as written (no LF to CR LF mapping).
    termios modes{};
    ::tcgetattr(slave, &modes);
    modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    modes.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(slave, TCSANOW, &modes);

    int error_pipe[2] = {-1, -1};
    if (!standard_error_on_terminal && ::pipe2(error_pipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }

    std::vector<std::string> argv_strings{program};
    argv_strings.insert(argv_strings.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envp_strings = environment;
    std::vector<char*> argv = c_strings(argv_strings);
    std::vector<char*> envp = c_strings(envp_strings);

    child_ = ::fork();
    if (child_ < 0) throw std::runtime_error("fork failed");
    if (child_ == 0) {
        // The terminal becomes the child's controlling terminal, as a login's would be.
        ::setsid();
        ::ioctl(slave, TIOCSCTTY, 0);
        ::dup2(slave, 0);
        ::dup2(slave, 1);
        ::dup2(standard_error_on_terminal ? slave : error_pipe[1], 2);
        ::close(slave);
        ::close(master_);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    // Only the child holds the slave now: once it ends, reading the master fails with EIO.
    ::close(slave);
    if (!standard_error_on_terminal) {
        ::close(error_pipe[1]);
        error_pipe_ = error_pipe[0];
    }
}

PtySession::~PtySession() {
    if (child_ > 0) {
        ::kill(child_, SIGKILL);
        int status = 0;
        while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (master_ >= 0) ::close(master_);
    if (error_pipe_ >= 0) ::close(error_pipe_);
}

bool PtySession::collect(std::chrono::milliseconds timeout) {
    pollfd fds[2];
    nfds_t count = 0;
    if (master_ >= 0) fds[count++] = {master_, POLLIN, 0};
    if (error_pipe_ >= 0) fds[count++] = {error_pipe_, POLLIN, 0};
    if (count == 0) return false;
    const int ready = ::poll(fds, count, static_cast<int>(timeout.count()));
    if (ready < 0 && errno != EINTR) throw std::runtime_error("poll failed");
    char buffer[4096];
    for (nfds_t i = 0; i < count && ready > 0; ++i) {
        if (fds[i].revents == 0) continue;
        const bool terminal = fds[i].fd == master_;
        const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
        if (got > 0) {
            (terminal ? output_ : standard_error_).append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            // EIO on the master: every holder of the slave has closed it, the program ended.
            ::close(fds[i].fd);
            (terminal ? master_ : error_pipe_) = -1;
        }
    }
    return master_ >= 0 || error_pipe_ >= 0;
}

bool PtySession::wait_for(std::string_view text, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        const std::size_t found = output_.find(text, matched_up_to_);
        if (found != std::string::npos) {
            matched_up_to_ = found + text.size();
            return true;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || master_ < 0) return false;
        collect(left);
    }
}

void PtySession::type(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(master_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("cannot type at the terminal");
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

int PtySession::finish(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) break;
        if (!collect(left)) break;
    }
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(child_, &status, WNOHANG);
        if (done == child_) {
            child_ = -1;
            return exit_status(status);
        }
        if (done < 0 && errno != EINTR) return -1;
        if (Clock::now() >= deadline) return -1;  // the destructor kills it
        ::usleep(10'000);
    }
}

}  // namespace karventolumis::testing
