#pragma once
// Runs a program on a pseudo-terminal, as a user at a terminal would: its standard input
// and output are the terminal (canonical line editing kept, echo and output processing
// off, so the transcript holds the program's own bytes only), the test types lines and
// waits for the output it expects before typing the next one.

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace karventolumis::testing {

class PtySession {
public:
    // Starts `program` with `arguments` (argv[1]...) and exactly `environment`. Standard
    // error goes to the terminal too when `standard_error_on_terminal`, otherwise to a pipe
    // of its own (standard_error()).
    PtySession(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment,
               bool standard_error_on_terminal = false);
    ~PtySession();  // a program still running is killed
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    // Waits until `text` has arrived on the terminal after the end of the previous match.
    // False when the program ended or the time ran out first.
    bool wait_for(std::string_view text,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // Types bytes at the terminal (a line needs its "\n"; Ctrl+D is "\x04").
    void type(std::string_view bytes);

    // Collects everything up to the program's end and returns its exit status, or 128 plus
    // the signal that ended it; -1 when it did not end in time (it is then killed).
    int finish(std::chrono::milliseconds timeout = std::chrono::seconds(10));

    const std::string& output() const { return output_; }  // all the terminal received
    const std::string& standard_error() const { return standard_error_; }

private:
    // Reads what is available within `timeout`; false once the terminal and the error pipe
    // are both at their end.
    bool collect(std::chrono::milliseconds timeout);

    int master_ = -1;
    int error_pipe_ = -1;
    pid_t child_ = -1;
    std::string output_;
    std::string standard_error_;
    std::size_t matched_up_to_ = 0;
};

}  // namespace karventolumis::testing
