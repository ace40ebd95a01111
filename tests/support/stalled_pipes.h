#pragma once
// Runs a program on non-blocking pipes behind a reader that stalls, as a parent that set
// O_NONBLOCK on its ends and reads slowly hands them over: every read or write the program
// makes may find its pipe empty or full. Its standard output and standard error start
// full, so its first write to each would block; its input arrives in pieces, each only
// after the program has been left waiting for a while.

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace karventolumis::testing {

// `pieces` are written one at a time, the first after `stall`, each next one once standard
// output has been quiet for `stall`; then standard input is closed. Standard error is read
// only when standard output is quiet and the input is all given. The bytes that filled the
// pipes before the start are taken off the result; a program that lost some of its output
// shows it as missing bytes at the end.
ProgramRun run_with_stalled_pipes(const std::string& program,
                                  const std::vector<std::string>& pieces,
                                  std::chrono::milliseconds stall = std::chrono::milliseconds(200),
                                  const std::vector<std::string>& environment = pinned_environment());

}  // namespace karventolumis::testing
