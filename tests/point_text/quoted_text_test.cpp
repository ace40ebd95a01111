// Input text inside messages: nothing a terminal would act on gets through, and a long text
// is cut; printable text, in any language, is shown as written.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "point_text/quoted_text.h"

namespace karventolumis {
namespace {

struct EscapeCase {
    const char* name;
    std::string text;
    const char* shown;
};

void PrintTo(const EscapeCase& c, std::ostream* out) { *out << c.name; }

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
    EXPECT_EQ(escaped(GetParam().text), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(MessageText, Escaped, ::testing::ValuesIn(escape_cases),
                         [](const ::testing::TestParamInfo<EscapeCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace karventolumis
