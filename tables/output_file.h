#pragma once
// The file a run writes its results to (-o), written so that the user's file is never lost:
// the results go to a temporary beside the target (beside the file a symbolic link names),
// which takes the target's place, by rename, only when the run has completed. Until then an
// existing file stays as it was, and a failed or interrupted run leaves no partial file;
// reading the target itself as the input is therefore safe. On Linux the temporary is an
// unnamed file (O_TMPFILE) that vanishes with the process however it ends; where the file
// system has none, a named one that is removed on SIGINT, SIGTERM and SIGHUP, which the
// engine handles itself (a Python handler would not run while the engine holds the thread).
// A target that is no regular file (/dev/null, /dev/stdout, a FIFO) is written directly.

#include <string>

namespace karventolumis::tables {

class OutputFile {
public:
    // How the temporary is made: unnamed where the file system allows it, or named always
    // (the way taken where there is no unnamed file).
    enum class Temporary { unnamed_if_possible, named };

    // Opens the output for `path`: fd() then takes the results, or is -1 and error() says
    // why ("cannot write out.csv: Permission denied").
    explicit OutputFile(const std::string& path,
                        Temporary temporary = Temporary::unnamed_if_possible);
    // A temporary not committed is removed; the target stays as it was.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    int fd() const { return fd_; }
    const std::string& error() const { return error_; }
    // True when the target is written directly, not through a temporary.
    bool direct() const { return direct_; }

    // The written file in the target's place, once the run has completed; empty, or the
    // message that says why not (the target then as it was). The file is closed.
    std::string commit();
    // The temporary removed and the file closed, the target as it was (as when destroyed).
    void discard();

private:
    void fail(const std::string& what, int error_number);
    void fail_beside(int error_number, bool exists);

    std::string shown_path_;    // the path as given, for messages
    std::string target_;        // the file replaced: the path, its links followed
    std::string named_;         // the named temporary, while one exists
    int fd_ = -1;
    bool direct_ = false;
    bool unnamed_ = false;  // an O_TMPFILE, given a name only at commit
    std::string error_;
};

}  // namespace karventolumis::tables
