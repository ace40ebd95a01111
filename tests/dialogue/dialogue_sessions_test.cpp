// End-to-end sessions of the calculator: each scenario is an input file and the exact bytes
// expected on standard output and standard error, with exit status 1 when the input ends.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/file_bytes.h"
#include "tests/support/run_program.h"

namespace karventolumis {
namespace {

using testing::read_file;
using testing::run_with_input_file;

const std::string calculator = KARVENTOLUMIS_CALCULATOR;
const std::string sessions_dir = KARVENTOLUMIS_SESSIONS_DIR;

// Shows CR, LF and other control bytes so that a difference in line ends is visible.
std::string visible(const std::string& bytes) {
    std::string out;
    for (const char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n\n";
        else if (c < 32) out += "\\x" + std::to_string(c);
        else out += static_cast<char>(c);
    }
    return out;
}

class Session : public ::testing::TestWithParam<const char*> {};

TEST_P(Session, WritesTheDocumentedBytes) {
    const std::string base = sessions_dir + "/" + GetParam();
    const auto run = run_with_input_file(calculator, base + ".in");
    EXPECT_EQ(visible(run.standard_output), visible(read_file(base + ".out")));
    EXPECT_EQ(visible(run.standard_error), visible(read_file(base + ".err")));
    EXPECT_EQ(run.exit_status, 1);
}

INSTANTIATE_TEST_SUITE_P(Golden, Session,
                         ::testing::Values("function1_nacl", "function2_seawater",
                                           "function3_brine", "choices_and_refusals",
                                           "function3_range_warning", "pause_command",
                                           "salinity_1000", "nacl_beyond_single_precision",
                                           "malformed_number"),
                         [](const auto& session) { return std::string(session.param); });

}  // namespace
}  // namespace karventolumis
