// The batch program's messages show input text as the text layer quotes it: no escape
// sequence reaches the terminal, a long name is cut.

#include <gtest/gtest.h>

#include <string>

#include "tests/batch/batch_run.h"

namespace karventolumis {
namespace {

// Every place where the program names input text: a column name (the column of a row's
// message), a value, a file name, an argument.
TEST(MessageText, NoEscapeSequenceReachesStandardError) {
    const std::string title = "\x1b]0;owned\x07\x1b[2J";
    const testing::ProgramRun table =
        testing::run_batch({}, "function,T_K,P_bar,m_NaCl," + title +
                                   "\n1,3\x1b[2J,100,0,x\n1,300,100,0\n");
    const testing::ProgramRun file = testing::run_batch({"/nonexistent/\x1b[2J.csv"});
    const testing::ProgramRun argument = testing::run_batch({"--\x1b[2J"});
    const testing::ProgramRun grid = testing::run_batch(
        {"--grid", "--function", "1", "--T_K", "3\x1b[2J", "--P_bar", "1", "--m_NaCl", "0"});
    for (const testing::ProgramRun* run : {&table, &file, &argument, &grid}) {
        EXPECT_EQ(run->standard_error.find('\x1b'), std::string::npos) << run->standard_error;
        EXPECT_EQ(run->standard_error.find('\x07'), std::string::npos) << run->standard_error;
    }
    EXPECT_EQ(table.standard_error,
              "karventolumis-batch: line 2, column 2 (T_K): \"3\\x1b[2J\" is not a plain "
              "decimal number\n"
              "karventolumis-batch: line 3, column 5 (\\x1b]0;owned\\x07\\x1b[2J): the row "
              "ends before this column: it has 4 fields, the header 5\n"
              "karventolumis-batch: 2 of 2 rows malformed, marked so in the output\n");
    EXPECT_EQ(file.standard_error,
              "karventolumis-batch: cannot open /nonexistent/\\x1b[2J.csv: No such file or "
              "directory\n");
    EXPECT_EQ(grid.standard_error,
              "karventolumis-batch: --T_K: \"3\\x1b[2J\" is not a plain decimal number\n");
}

// A header field of any length costs each message a few dozen characters.
TEST(MessageText, LongColumnNameIsCutInEveryMessage) {
    const std::string name(5000, 'n');
    const testing::ProgramRun run =
        testing::run_batch({}, "function,T_K,P_bar,m_NaCl," + name + "\n1,300,100,0\n");
    const std::string cut = std::string(40, 'n') + "...";
    EXPECT_EQ(run.standard_error,
              "karventolumis-batch: line 2, column 5 (" + cut +
                  "): the row ends before this column: it has 4 fields, the header 5\n"
                  "karventolumis-batch: 1 of 1 rows malformed, marked so in the output\n");
}

}  // namespace
}  // namespace karventolumis
