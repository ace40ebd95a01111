// Input text inside messages: nothing a terminal would act on gets through, and a long text
// is cut; printable text, in any language, is shown as written.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tables/message_text.h"
#include "tests/batch/batch_run.h"

namespace karventolumis {
namespace {

// Checks the escaping of input text at two levels. The table pairs raw bytes with the text
// expected back, and the parameterised suite hands these pairs straight to batch::escaped. The
// tests after it run the whole batch program with control sequences or a very long name in its
// input and compare what it writes to standard error. The two levels differ in what they can
// catch: the first checks the function, the second whether the program's messages go through such
// escaping at all.
struct EscapeCase {
    const char* name;
    // A std::string because the NUL case has a zero byte in the middle, where a char pointer would
    // end.
    std::string text;
    const char* shown;
};

void PrintTo(const EscapeCase& c, std::ostream* out) { *out << c.name; }

// Split literals such as "\x9B""2J" stop the hex escape from taking the next digit as its own. The
// NUL case gives its length, 4, to keep what follows the zero byte. In cut_counts_characters, 39 x
// and two two-byte characters make 41 characters in 43 bytes; 40 are kept, the last of them whole.
const EscapeCase escape_cases[] = {
    {"plain", "T_K", "T_K"},
    {"window_title", "\x1b]0;owned\x07", R"(\x1b]0;owned\x07)"},
    {"clear_screen", "\x1b[2J\x1b[H", R"(\x1b[2J\x1b[H)"},
    {"line_ends_and_tab", "a\r\nb\tc", R"(a\x0d\x0ab\x09c)"},
    {"nul_and_delete", std::string("a\0b\x7f", 4), R"(a\x00b\x7f)"},
    {"backslash_is_doubled", R"(\x1b)", R"(\\x1b)"},
    {"utf8_kept", "T \xC2\xB0""C \xE2\x80\x94 \xF0\x9F\x8C\x8A", "T \xC2\xB0""C \xE2\x80\x94 \xF0\x9F\x8C\x8A"},
    {"c1_control_csi", "\xC2\x9B""2J", R"(\xc2\x9b2J)"},
    {"raw_8bit_csi", "\x9B""2J", R"(\x9b2J)"},
    {"latin1_byte", "caf\xE9", R"(caf\xe9)"},
    {"overlong_slash", "\xC0\xAF", R"(\xc0\xaf)"},
    {"surrogate", "\xED\xA0\x80", R"(\xed\xa0\x80)"},
    {"truncated_sequence", "\xE2\x80", R"(\xe2\x80)"},
    {"cut_after_40", std::string(41, 'x'), "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx..."},
    {"40_not_cut", std::string(40, 'x'), "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
    // Characters are counted, so a multi-byte one is never split.
    {"cut_counts_characters", std::string(39, 'x') + "\xC3\xA9\xC3\xA9",
     "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\xC3\xA9..."},
};

class Escaped : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(Escaped, ShowsTheTextSafely) {
    EXPECT_EQ(batch::escaped(GetParam().text), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(MessageText, Escaped, ::testing::ValuesIn(escape_cases),
                         [](const ::testing::TestParamInfo<EscapeCase>& info) {
                             // GoogleTest accepts letters, digits and underscores here and wants
                             // names unique in the suite, so the case names must keep to that.
                             return std::string(info.param.name);
                         });

// Every place where the program names input text: a column name (the column of a row's
// message), a value, a file name, an argument.
TEST(MessageText, NoEscapeSequenceReachesStandardError) {
    const std::string title = "\x1b]0;owned\x07\x1b[2J";
    // The first row has a bad value; the second has four fields under five columns, which makes
    // its message name the hostile column title.
    const testing::ProgramRun table =
        testing::run_batch({}, "function,T_K,P_bar,m_NaCl," + title +
                                   "\n1,3\x1b[2J,100,0,x\n1,300,100,0\n");
    const testing::ProgramRun file = testing::run_batch({"/nonexistent/\x1b[2J.csv"});
    const testing::ProgramRun argument = testing::run_batch({"--\x1b[2J"});
    const testing::ProgramRun grid = testing::run_batch(
        {"--grid", "--function", "1", "--T_K", "3\x1b[2J", "--P_bar", "1", "--m_NaCl", "0"});
    // The unknown option is checked here alone; the other three runs also have their exact
    // messages compared below.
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
    // The row stops one field short, so the message has to name the 5000-character column.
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
