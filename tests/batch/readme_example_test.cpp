// The example of docs/tables.md, run as it shows it: from the repository's top folder,
//   build/karventolumis-batch examples/batch_points.csv
// Its expected output is readme_example.out, the text docs/tables.md prints.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/batch/batch_run.h"

namespace karventolumis {
namespace {

// Holds one expected-output file against both the program's real output and the text of the
// manual, so a change in either shows up. The file is read in binary, byte for byte.
std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ReadmeExample, PrintsWhatTheReadmeShows) {
    // After sh -c, the operands become $0, the program, and $1, the source folder; quoting keeps
    // paths with blanks whole.
    const testing::ProgramRun run = testing::run_with_arguments(
        "/bin/sh",
        {"-c", "cd \"$1\" && exec \"$0\" examples/batch_points.csv", testing::batch_program,
         KARVENTOLUMIS_SOURCE_DIR},
        "");
    const std::string expected =
        file_text(std::string(KARVENTOLUMIS_BATCH_TEST_DIR) + "/readme_example.out");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(run.standard_output, expected);
    EXPECT_EQ(run.standard_error, "");
    EXPECT_EQ(run.exit_status, 0);
}

TEST(ReadmeExample, TheManualPrintsThisOutput) {
    const std::string expected =
        file_text(std::string(KARVENTOLUMIS_BATCH_TEST_DIR) + "/readme_example.out");
    const std::string manual = file_text(std::string(KARVENTOLUMIS_SOURCE_DIR) + "/docs/tables.md");
    // file_text gives an empty string for a file it cannot open, and the search below would then
    // match on the command line alone.
    ASSERT_FALSE(expected.empty());
    EXPECT_NE(manual.find("$ build/karventolumis-batch examples/batch_points.csv\n" + expected),
              std::string::npos)
        << "docs/tables.md no longer shows the output of its example";
}

}  // namespace
}  // namespace karventolumis
