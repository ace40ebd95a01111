#pragma once
// The state of the console output unit, which the record writer keeps and a run-time stop
// reads to write the line end still owed.

namespace karventolumis {

struct ConsoleOutput {
    bool line_open = false;    // a record was written and its CR LF is still owed
    bool interactive = false;  // stdin and stdout are both character devices; fixed at start-up
    int descriptor = 1;        // where the bytes go: standard output (tests point it elsewhere)
};

// The process-wide state.
ConsoleOutput& console_output();

}  // namespace karventolumis
