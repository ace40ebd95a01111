// The calculator on non-blocking pipes behind a stalled reader: output that would block
// waits until the pipe takes it, input that is not there yet is waited for, and the bytes
// are those of an ordinary run. Lost, the output would end early; a read taken as failed
// would stop with F6500.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/run_program.h"
#include "tests/support/stalled_pipes.h"

namespace karventolumis {
namespace {

using testing::read_file;

const std::string calculator = KARVENTOLUMIS_CALCULATOR;
const std::string sessions_dir = KARVENTOLUMIS_SESSIONS_DIR;

// The lines of `text`, each with its LF.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::size_t stop = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, stop - start));
        start = stop;
    }
    return lines;
}

class StalledSession : public ::testing::TestWithParam<const char*> {};

// Every line is given only once the calculator waits for it: the choice, the values and,
// for pause_command, the pause's reply; the stop's report meets a full standard error.
TEST_P(StalledSession, WritesTheBytesOfAnOrdinaryRun) {
    const std::string base = sessions_dir + "/" + GetParam();
    const testing::ProgramRun run =
        testing::run_with_stalled_pipes(calculator, lines_of(read_file(base + ".in")));
    EXPECT_EQ(run.standard_output, read_file(base + ".out"));
    EXPECT_EQ(run.standard_error, read_file(base + ".err"));
    EXPECT_EQ(run.exit_status, 1);
}

INSTANTIATE_TEST_SUITE_P(Golden, StalledSession,
                         ::testing::Values("pause_command", "function3_brine"),
                         [](const auto& session) { return std::string(session.param); });

TEST(StalledPipes, ManyResultsAllArrive) {
    // Far more output than a pipe holds, behind a reader that starts late.
    std::string input = "1\n";
    constexpr int results = 500;
    for (int i = 0; i < results; ++i) input += "298.15 1 0\n\n";
    const testing::ProgramRun plain = testing::run_with_input_text(calculator, input);
    std::size_t count = 0;
    for (std::size_t at = plain.standard_output.find("*RESULT*"); at != std::string::npos;
         at = plain.standard_output.find("*RESULT*", at + 1)) {
        ++count;
    }
    ASSERT_EQ(count, static_cast<std::size_t>(results));

    const testing::ProgramRun run = testing::run_with_stalled_pipes(calculator, {input});
    EXPECT_EQ(run.standard_output.size(), plain.standard_output.size());
    EXPECT_TRUE(run.standard_output == plain.standard_output);
    EXPECT_EQ(run.standard_error, plain.standard_error);
    EXPECT_EQ(run.exit_status, 1);
}

}  // namespace
}  // namespace karventolumis
