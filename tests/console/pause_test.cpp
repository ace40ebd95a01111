// The pause with redirected input: each pause takes one line of the input, a blank one
// continues, any other of two or more characters runs through the command interpreter.
// SHELL and PATH are pinned for every run.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/console/probe_session.h"
#include "tests/support/run_program.h"

namespace karventolumis::testing {
namespace {

using namespace std::string_literals;

const std::string prompt(pause_prompt);
// The probe's result record and the pause prompt after it.
const std::string paused = "result\r\n" + prompt;
// The probe's next statement after the pause reading 5: its record is preceded by the CR LF
// that the result record still owes.
const std::string then_five = "\r\n?\r\n5\r\n";

// A command that shows the interpreter's argument vector, '|' after each argument.
const std::string show_arguments = "tr '\\0' '|' </proc/$$/cmdline; echo";

struct PauseCase {
    const char* name;
    std::optional<std::string> shell;  // SHELL, or unset
    std::string input;
    std::string output;
    std::string error = "";
};

void PrintTo(const PauseCase& c, std::ostream* os) { *os << c.name; }

const std::vector<PauseCase> pause_cases = {
    {"blank_line_continues", "/bin/sh", "\n5\n", paused + then_five},
    {"blanks_and_tabs_continue", "/bin/sh", " \t \n5\n", paused + then_five},
    // Run, "x" would complain on standard error that there is no such command.
    {"single_character_runs_nothing", "/bin/sh", "x\n5\n", paused + then_five},
    {"command_output_between_prompt_and_next_record", "/bin/sh", "echo hi\n5\n",
     paused + "hi\n" + then_five},
    // Only the first 128 characters run; the rest of the line is not read as values later.
    {"first_128_characters_run", "/bin/sh",
     "echo " + std::string(123, 'a') + std::string(10, 'b') + "\n5\n",
     paused + std::string(123, 'a') + "\n" + then_five},
    // $SHELL as it stands, -c, and the reply with its leading blanks, trailing ones removed.
    {"command_line_keeps_leading_blanks", "/bin/sh", "  " + show_arguments + " \t \n5\n",
     paused + "/bin/sh|-c|  " + show_arguments + "|\n" + then_five},
    {"shell_unset_falls_back_to_sh", std::nullopt, show_arguments + "\n5\n",
     paused + "sh|-c|" + show_arguments + "|\n" + then_five},
    {"relative_shell_counts_as_unset", "sh", show_arguments + "\n5\n",
     paused + "sh|-c|" + show_arguments + "|\n" + then_five},
    {"shell_that_cannot_start_falls_back", "/nonexistent/shell", show_arguments + "\n5\n",
     paused + "sh|-c|" + show_arguments + "|\n" + then_five},
    // The probe ignores SIGPIPE for itself; with the signal still ignored `yes` would
    // report its broken pipe on standard error instead of ending quietly.
    {"command_gets_default_sigpipe", "/bin/sh", "yes | head -n 1\n5\n", paused + "y\n" + then_five},
    // The same for a file-size limit: with SIGXFSZ still ignored the subshell's write
    // would fail with EFBIG (status 1) instead of ending it (128 + 25). The interpreter's
    // own word on the signal is not part of the case.
    {"command_gets_default_sigxfsz", "/bin/sh",
     "f=$(mktemp); { (ulimit -f 0; echo x >$f); echo $?; } 2>/dev/null; rm -f $f\n5\n",
     paused + "153\n" + then_five},
    // A NUL ends the reply: what runs is what decided that something runs. Run, "x" would
    // complain on standard error; the hidden command would print.
    {"nul_after_first_character_runs_nothing", "/bin/sh",
     "x\0echo hidden\n5\n"s, paused + then_five},
    {"nul_first_runs_nothing", "/bin/sh", "\0echo hidden\n5\n"s,
     paused + then_five},
    {"command_ends_at_nul", "/bin/sh", "echo hi \0; echo hidden\n5\n"s,
     paused + "hi\n" + then_five},
    // After a CR the next character is its LF, whatever it is.
    {"cr_ends_reply_and_swallows_next_character", "/bin/sh", "echo hi\rX5\n",
     paused + "hi\n" + then_five},
    {"end_of_input_at_pause", "/bin/sh", "", paused + "\r\n", stop_report(6501, "WRITE")},
};

class PauseRedirected : public ::testing::TestWithParam<PauseCase> {};

TEST_P(PauseRedirected, TakesOneLine) {
    const PauseCase& c = GetParam();
    const ProgramRun run =
        run_with_input_text(console_probe, c.input, probe_environment("p D", c.shell));
    EXPECT_EQ(run.standard_output, c.output);
    EXPECT_EQ(run.standard_error, c.error);
    EXPECT_EQ(run.exit_status, c.error.empty() ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, PauseRedirected, ::testing::ValuesIn(pause_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PauseOnNullDevice, BlankReplyThenNextReadMeetsTheEnd) {
    // /dev/null is a character device: the pause reads it directly and finds nothing,
    // which continues; the next read statement stops at once.
    const ProgramRun run =
        run_with_input_file(console_probe, "/dev/null", probe_environment("p D"));
    EXPECT_EQ(run.standard_output, paused + "\r\n?\r\n");
    EXPECT_EQ(run.standard_error, stop_report(6501, "READ"));
    EXPECT_EQ(run.exit_status, 1);
}

}  // namespace
}  // namespace karventolumis::testing
