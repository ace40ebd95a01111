#pragma once
// Runs a program as a child process with a chosen standard input and environment, and
// collects its standard output, standard error and exit status, byte for byte.

#include <string>
#include <vector>

namespace karventolumis::testing {

struct ProgramRun {
    std::string standard_output;
    std::string standard_error;
    int exit_status = -1;  // the exit status, or 128 + signal number when a signal ended it
};

// The environment every test run gets: a pinned SHELL and PATH, nothing else.
std::vector<std::string> pinned_environment();

// Standard input is the file at `input_path`.
ProgramRun run_with_input_file(const std::string& program, const std::string& input_path,
                               const std::vector<std::string>& environment = pinned_environment());

// Standard input is a pipe through which `input` is written whole, then closed.
ProgramRun run_with_input_text(const std::string& program, const std::string& input,
                               const std::vector<std::string>& environment = pinned_environment());

// As run_with_input_text, with `arguments` after the program's name on its command line.
ProgramRun run_with_arguments(const std::string& program,
                              const std::vector<std::string>& arguments,
                              const std::string& input,
                              const std::vector<std::string>& environment = pinned_environment());

}  // namespace karventolumis::testing
