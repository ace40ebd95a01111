#include "tables/output_file.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "point_text/quoted_text.h"

namespace karventolumis::tables {

namespace {

// A file name is shown whole unless it is absurdly long.
constexpr std::size_t longest_shown_path = 1024;

// The named temporary to remove when a signal ends the run: the handler may use only what
// is safe in a signal handler, so the name waits in a fixed buffer, armed once complete.
char pending_name[PATH_MAX + 1];
volatile std::sig_atomic_t pending_armed = 0;
constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction earlier_actions[std::size(ending_signals)];

extern "C" void remove_and_end(int signal_number) {
    if (pending_armed != 0) ::unlink(pending_name);
    pending_armed = 0;
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    ::sigaction(signal_number, &default_action, nullptr);
    // Delivered once the handler returns: the process ends as the signal ends it.
    ::raise(signal_number);
}

// While a named temporary exists, the ending signals remove it first.
void arm(const std::string& name) {
    if (name.size() > PATH_MAX) return;  // cannot be: the name was made by open()
    std::memcpy(pending_name, name.c_str(), name.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    pending_armed = 1;
    struct sigaction action {};
    action.sa_handler = remove_and_end;
    sigemptyset(&action.sa_mask);
    for (int s : ending_signals) sigaddset(&action.sa_mask, s);
    for (std::size_t i = 0; i < std::size(ending_signals); ++i) {
        ::sigaction(ending_signals[i], nullptr, &earlier_actions[i]);
        // A signal the process ignores (SIGHUP under nohup) stays ignored.
        if (earlier_actions[i].sa_handler == SIG_IGN) continue;
        ::sigaction(ending_signals[i], &action, nullptr);
    }
}

void disarm() {
    for (std::size_t i = 0; i < std::size(ending_signals); ++i) {
        ::sigaction(ending_signals[i], &earlier_actions[i], nullptr);
    }
    pending_armed = 0;
}

// The directory part of a path and its last name: "a/b" gives "a" and "b", "b" gives ".".
std::string directory_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string name_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A fresh name beside `target` for a temporary: ".NAME.XXXXXX", hidden from a listing.
std::string temporary_name(const std::string& target) {
    static std::mt19937_64 random(std::random_device{}() ^ static_cast<unsigned>(::getpid()));
    constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string suffix(8, 'x');
    for (char& c : suffix) c = letters[random() % (sizeof letters - 1)];
    const std::string directory = directory_of(target);
    return (directory == "." ? std::string() : directory == "/" ? "/" : directory + "/") + "." +
           name_of(target) + "." + suffix;
}

// The mode a new file gets: 0666 less the umask, as open(2) would give it.
mode_t new_file_mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

OutputFile::OutputFile(const std::string& path, Temporary temporary)
    : shown_path_(escaped(path, longest_shown_path)) {
    // A process's own open file (/dev/stdout is /proc/self/fd/1) is written as named, to
    // whatever the file descriptor is: it is no file of the directory to be replaced.
    const bool special_name = path == "/dev/stdout" || path == "/dev/stderr" ||
                              path.starts_with("/dev/fd/") || path.starts_with("/proc/");
    // The target is the file the path names at the end of its symbolic links: the
    // temporary goes beside it, so that the rename replaces that file and keeps the link.
    std::string target = path;
    struct stat status {};
    bool exists = false;
    for (int links = 0; !special_name; ++links) {
        if (::lstat(target.c_str(), &status) != 0) {
            if (errno != ENOENT) {
                fail("cannot write", errno);
                return;
            }
            break;
        }
        if (!S_ISLNK(status.st_mode)) {
            exists = true;
            break;
        }
        if (links == 40) {
            fail("cannot write", ELOOP);
            return;
        }
        char linked[PATH_MAX + 1];
        const ssize_t size = ::readlink(target.c_str(), linked, PATH_MAX);
        if (size < 0) {
            fail("cannot write", errno);
            return;
        }
        const std::string to(linked, static_cast<std::size_t>(size));
        const std::string directory = directory_of(target);
        target = to.starts_with('/') || directory == "." ? to : directory + "/" + to;
    }
    if (special_name || (exists && !S_ISREG(status.st_mode))) {
        if (exists && S_ISDIR(status.st_mode)) {
            fail("cannot write", EISDIR);
            return;
        }
        direct_ = true;
        fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd_ < 0) fail("cannot write", errno);
        return;
    }
    // A file the user may not write stays so, though its directory would allow a rename.
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        fail("cannot write", errno);
        return;
    }
    target_ = target;
    const std::string directory = directory_of(target);
    if (temporary == Temporary::unnamed_if_possible) {
        fd_ = ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            unnamed_ = true;
        } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            fail_beside(errno, exists);
            return;
        }
    }
    if (fd_ < 0) {
        for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
            named_ = temporary_name(target);
            fd_ = ::open(named_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd_ < 0 && errno != EEXIST) break;
        }
        if (fd_ < 0) {
            named_.clear();
            fail_beside(errno, exists);
            return;
        }
        arm(named_);
        if (!exists) ::fchmod(fd_, new_file_mode());
    }
    // The results keep the mode of the file they replace (a file kept private stays so).
    if (exists) ::fchmod(fd_, status.st_mode & 07777);
}

OutputFile::~OutputFile() { discard(); }

void OutputFile::fail(const std::string& what, int error_number) {
    error_ = what + " " + shown_path_ + ": " + std::strerror(error_number);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void OutputFile::fail_beside(int error_number, bool exists) {
    fail("cannot write", error_number);
    // A file that may be written in a folder that may not: the results would have to
    // overwrite it in place, which a failed run would leave half written.
    if (exists && (error_number == EACCES || error_number == EPERM || error_number == EROFS)) {
        error_ += " (the results are written to a temporary file beside it first, and its "
                  "folder may not be written)";
    }
}

void OutputFile::discard() {
    if (!named_.empty()) {
        ::unlink(named_.c_str());
        disarm();
        named_.clear();
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

std::string OutputFile::commit() {
    if (fd_ < 0) return error_;
    if (direct_) {
        const int closed = ::close(fd_);
        fd_ = -1;
        if (closed == 0 || errno == EINTR) return {};
        return "cannot write " + shown_path_ + ": " + std::strerror(errno);
    }
    if (unnamed_) {
        // An unnamed file gets a name beside the target, which the rename then moves.
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        for (int attempt = 0; attempt < 100 && named_.empty(); ++attempt) {
            std::string name = temporary_name(target_);
            arm(name);
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) ==
                0) {
                named_ = name;
                break;
            }
            const int error_number = errno;
            disarm();
            if (error_number != EEXIST) {
                const std::string message =
                    "cannot write " + shown_path_ + ": " + std::strerror(error_number);
                discard();
                return message;
            }
        }
    }
    if (::close(fd_) != 0 && errno != EINTR) {
        const std::string message = "cannot write " + shown_path_ + ": " + std::strerror(errno);
        fd_ = -1;
        discard();
        return message;
    }
    fd_ = -1;
    if (::rename(named_.c_str(), target_.c_str()) != 0) {
        const std::string message = "cannot write " + shown_path_ + ": " + std::strerror(errno);
        discard();
        return message;
    }
    disarm();
    named_.clear();
    return {};
}

}  // namespace karventolumis::tables
