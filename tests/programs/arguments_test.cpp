// The programs' command lines as a Linux user meets them. The calculator takes no options:
// whatever arguments it is given, `--help` included, it runs the same dialogue byte for byte.
// The batch program answers --version as GNU programs do.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace karventolumis {
namespace {

const std::string calculator = KARVENTOLUMIS_CALCULATOR;

// A result, its pause, a refusal, then the end of input.
constexpr const char* session = "1\n298.15 1 0\n\n300 0.01 0\n";

struct IgnoredArguments {
    const char* name;
    std::vector<std::string> arguments;
};

const IgnoredArguments ignored_arguments[] = {
    {"Help", {"--help"}},
    {"ShortHelp", {"-h"}},
    {"Version", {"--version"}},
    {"Dash", {"-"}},
    {"Empty", {""}},
    {"ValuesOfTheDialogue", {"2", "300", "100", "35"}},
    {"AFileThatExists", {"/dev/null"}},
};

class CalculatorArguments : public ::testing::TestWithParam<IgnoredArguments> {};

TEST_P(CalculatorArguments, GiveTheSameRunAsNone) {
    const testing::ProgramRun plain = testing::run_with_input_text(calculator, session);
    // The plain run did the calculation and ended at the end of input; otherwise the
    // comparison below would hold for two runs that both failed.
    ASSERT_NE(plain.standard_output.find("*RESULT*"), std::string::npos);
    ASSERT_NE(plain.standard_output.find("CO2 solubility is zero"), std::string::npos);
    ASSERT_NE(plain.standard_error.find("F6501"), std::string::npos);

    const testing::ProgramRun run =
        testing::run_with_arguments(calculator, GetParam().arguments, session);
    EXPECT_EQ(run.standard_output, plain.standard_output);
    EXPECT_EQ(run.standard_error, plain.standard_error);
    EXPECT_EQ(run.exit_status, 1);
}

INSTANTIATE_TEST_SUITE_P(Table, CalculatorArguments, ::testing::ValuesIn(ignored_arguments),
                         [](const ::testing::TestParamInfo<IgnoredArguments>& info) {
                             return std::string(info.param.name);
                         });

#ifdef KARVENTOLUMIS_BATCH
TEST(BatchVersion, PrintsTheProjectVersionAndSucceeds) {
    const testing::ProgramRun run =
        testing::run_with_arguments(KARVENTOLUMIS_BATCH, {"--version"}, "");
    EXPECT_EQ(run.standard_output, "karventolumis-batch " KARVENTOLUMIS_VERSION "\n");
    EXPECT_EQ(run.standard_error, "");
    EXPECT_EQ(run.exit_status, 0);
}

TEST(BatchVersion, IsListedInTheHelp) {
    const testing::ProgramRun run = testing::run_with_arguments(KARVENTOLUMIS_BATCH, {"--help"}, "");
    EXPECT_NE(run.standard_output.find("--version"), std::string::npos);
    EXPECT_EQ(run.exit_status, 0);
}
#endif

}  // namespace
}  // namespace karventolumis
