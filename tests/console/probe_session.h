#pragma once
// What the tests of value input and the pause share: the probe program, its pinned
// environment and the exact bytes of a console stop report.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/run_time_stop.h"

namespace karventolumis::testing {

inline constexpr const char* console_probe = CONSOLE_PROBE;

inline constexpr std::string_view pause_prompt =
    "Pause - Please enter a blank line (to continue) or a DOS command.\r\n";

// SHELL and PATH pinned (SHELL left out when `shell` is empty) and the probe's steps.
inline std::vector<std::string> probe_environment(std::string_view steps,
                                                  std::optional<std::string> shell = "/bin/sh") {
    std::vector<std::string> environment{"PATH=/usr/bin:/bin", "PROBE_STEPS=" + std::string(steps)};
    if (shell) environment.push_back("SHELL=" + *shell);
    return environment;
}

// The three lines on standard error of a console stop with the given statement kind.
inline std::string stop_report(int number, std::string_view kind) {
    return "\r\nrun-time error F" + std::to_string(number) + ": " + std::string(kind) +
           "(CON)\r\n- " + std::string(run_time_error_message(static_cast<RunTimeError>(number))) +
           "\r\n";
}

}  // namespace karventolumis::testing
