// Tables written back as they were read: the input's separator, decimal mark, line ends and
// byte order mark; the results of an earlier run replaced in place; zeros in the salt
// columns a row does not read; and the command line's table options.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "model/co2_solubility.h"
#include "tests/batch/batch_run.h"

namespace karventolumis {
namespace {

using testing::lines_of;
using testing::run_batch;
using testing::shortest_text;

const std::string prefix = "karventolumis-batch: ";
const std::string bom = "\xEF\xBB\xBF";

std::string with_comma(std::string text) {
    std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

// A file of the test's own, removed at the end.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& contents) {
        char name[] = "/tmp/karventolumis_dialect_XXXXXX";
        const int fd = ::mkstemp(name);
        if (fd < 0) throw std::runtime_error("mkstemp failed");
        ::close(fd);
        path_ = name;
        std::ofstream(path_, std::ios::binary) << contents;
    }
    ~TemporaryFile() { std::remove(path_.c_str()); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A German spreadsheet's export: byte order mark, semicolons, decimal commas, CR LF, the
// header in its own case. Its output is in the same dialect, and read again with the same
// options it gives the same bytes: the results of the first run are replaced, not added.
TEST(TableDialect, ASpreadsheetTableReadsBackWithTheSameOptions) {
    const std::string input = bom +
                              "Probe;Function;T_C;p_bar;M_NaCl;salinity_permil\r\n"
                              "A;1;25,5;100;0,5;\r\n"
                              "B;2;30,25;150;0;35,5\r\n"
                              "C;1;25;1,5e3;0,25;\r\n"
                              "D;2;10;50;0,1;35\r\n";
    const std::vector<std::string> options = {"--separator", ";", "--decimal-comma", "--extra",
                                              "x_CO2,g_CO2_per_kg_water"};
    const testing::ProgramRun first = run_batch(options, input);
    EXPECT_EQ(first.exit_status, 1) << first.standard_error;  // row D
    const double m = evaluate_co2_molality({298.65, 100.0, NaClSolution{0.5}}).molality;
    const std::string expected_start =
        bom + "Probe;Function;T_C;p_bar;M_NaCl;salinity_permil;m_CO2;status;note;x_CO2;"
              "g_CO2_per_kg_water\r\n"
              "A;1;25,5;100;0,5;;" + with_comma(shortest_text(m)) + ";ok;;" +
        with_comma(shortest_text(co2_mole_fraction(m, NaClSolution{0.5}))) + ";" +
        with_comma(shortest_text(co2_grams_per_kg_water(m))) + "\r\n";
    EXPECT_EQ(first.standard_output.substr(0, expected_start.size()), expected_start);
    // Every line ends in CR LF, and no number of the program's has a decimal point.
    const std::vector<std::string> lines = lines_of(first.standard_output);
    ASSERT_EQ(lines.size(), 5u);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        ASSERT_FALSE(lines[i].empty());
        EXPECT_EQ(lines[i].back(), '\r') << i;
    }
    EXPECT_NE(lines[2].find(";ok;;"), std::string::npos) << lines[2];
    EXPECT_NE(lines[4].find(";malformed;\"M_NaCl: function 2 does not read m_NaCl"),
              std::string::npos)
        << lines[4];

    const testing::ProgramRun again = run_batch(options, first.standard_output);
    EXPECT_EQ(again.standard_output, first.standard_output);
    EXPECT_EQ(again.exit_status, 1);
    EXPECT_EQ(lines_of(again.standard_error).at(0),
              prefix + "line 1, columns 7 to 11 (m_CO2, status, note, x_CO2, "
                       "g_CO2_per_kg_water): the results of an earlier run, replaced by this "
                       "run's");
}

struct LineEndCase {
    const char* name;
    std::string input;
    std::string line_end;  // of every output line
};

void PrintTo(const LineEndCase& c, std::ostream* out) { *out << c.name; }

const LineEndCase line_end_cases[] = {
    {"lf", "function,T_K,P_bar,m_NaCl\n1,300,100,0\n1,310,100,0\n", "\n"},
    {"cr_lf", "function,T_K,P_bar,m_NaCl\r\n1,300,100,0\r\n1,310,100,0", "\r\n"},
    {"cr", "function,T_K,P_bar,m_NaCl\r1,300,100,0\r1,310,100,0\r", "\r"},
    // A table of mixed line ends (the benchmark's) keeps LF, as before.
    {"mixed", "function,T_K,P_bar,m_NaCl\r\n1,300,100,0\n1,310,100,0\r\n", "\n"},
    {"header_only_cr_lf", "function,T_K,P_bar,m_NaCl\r\n", "\r\n"},
};

class OutputLineEnds : public ::testing::TestWithParam<LineEndCase> {};

TEST_P(OutputLineEnds, FollowTheInput) {
    const LineEndCase& c = GetParam();
    const testing::ProgramRun run = run_batch({}, c.input);
    ASSERT_EQ(run.exit_status, 0) << run.standard_error;
    std::string rest = run.standard_output;
    std::size_t lines = 0;
    for (std::size_t at; (at = rest.find(c.line_end)) != std::string::npos; ++lines) {
        const std::string line = rest.substr(0, at);
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
        rest.erase(0, at + c.line_end.size());
    }
    EXPECT_EQ(rest, "");
    EXPECT_EQ(lines, static_cast<std::size_t>(std::count(c.input.begin(), c.input.end(), '1') / 2 + 1))
        << run.standard_output;
}

INSTANTIATE_TEST_SUITE_P(TableDialect, OutputLineEnds, ::testing::ValuesIn(line_end_cases),
                         [](const ::testing::TestParamInfo<LineEndCase>& info) {
                             return std::string(info.param.name);
                         });

// An earlier run's results amid the table (a column added after them): replaced where they
// are, the extras of the earlier run dropped for this run's; a status 0 run says so once.
TEST(TableDialect, EarlierResultsAreReplacedInPlace) {
    const testing::ProgramRun run = run_batch(
        {}, "function,T_K,P_bar,m_NaCl,M_CO2,Status,note,x_CO2,sample\n"
            "1,300,100,0,0.5,ok,,0.01,s1\n"
            "1,300,abc,0,,ok,,,s2\n");
    const double m = evaluate_co2_molality({300.0, 100.0, NaClSolution{0.0}}).molality;
    EXPECT_EQ(run.standard_output,
              "function,T_K,P_bar,m_NaCl,m_CO2,status,note,sample\n"
              "1,300,100,0," + shortest_text(m) + ",ok,,s1\n"
              "1,300,abc,0,,malformed,\"P_bar: \"\"abc\"\" is not a plain decimal number\",s2\n");
    EXPECT_EQ(lines_of(run.standard_error).at(0),
              prefix + "line 1, columns 5 to 8 (M_CO2, Status, note, x_CO2): the results of an "
                       "earlier run, replaced by this run's");
}

// A column called note alone is the table's own (the benchmark tables have one): echoed,
// with no message.
TEST(TableDialect, ALoneNoteColumnIsEchoed) {
    const testing::ProgramRun run =
        run_batch({}, "function,T_K,P_bar,m_NaCl,note\n1,300,100,0,as measured\n");
    const double m = evaluate_co2_molality({300.0, 100.0, NaClSolution{0.0}}).molality;
    EXPECT_EQ(run.standard_output, "function,T_K,P_bar,m_NaCl,note,m_CO2,status,note\n"
                                   "1,300,100,0,as measured," + shortest_text(m) + ",ok,\n");
    EXPECT_EQ(run.standard_error, "");
    EXPECT_EQ(run.exit_status, 0);
}

// A salt column that the row's function does not read: empty or a zero in any spelling is
// no value (spreadsheets fill zeros); anything else is still a mistake of the table.
struct UnreadSalt {
    const char* name;
    std::vector<std::string> arguments;
    const char* m_NaCl;  // in a seawater row
    bool read;
};

void PrintTo(const UnreadSalt& c, std::ostream* out) { *out << c.name; }

const std::vector<std::string> semicolon_comma = {"--separator", ";", "--decimal-comma"};
const UnreadSalt unread_salts[] = {
    {"empty", {}, "", true},
    {"zero", {}, "0", true},
    {"zero_point_zero", {}, "0.0", true},
    {"minus_zero", {}, "-0", true},
    {"zero_exponent", {}, "0e5", true},
    {"plus_zero_blanks", {}, " +0.000 ", true},
    {"decimal_comma_zero", semicolon_comma, "0,0", true},
    {"not_zero", {}, "0.1", false},
    {"tiny", {}, "1e-300", false},
    {"text", {}, "none", false},
    {"point_with_decimal_comma", semicolon_comma, "0.0", false},
};

class UnreadSaltColumn : public ::testing::TestWithParam<UnreadSalt> {};

TEST_P(UnreadSaltColumn, TakesZeroOnly) {
    const UnreadSalt& c = GetParam();
    const std::string separator = c.arguments.empty() ? "," : ";";
    const std::string input = "function" + separator + "T_K" + separator + "P_bar" + separator +
                              "m_NaCl" + separator + "salinity_permil\n2" + separator + "300" +
                              separator + "100" + separator + c.m_NaCl + separator + "35\n";
    const testing::ProgramRun run = run_batch(c.arguments, input);
    EXPECT_EQ(run.exit_status, c.read ? 0 : 1) << run.standard_error;
    const std::string line = lines_of(run.standard_output).at(1);
    EXPECT_EQ(line.find(separator + "ok" + separator) != std::string::npos, c.read) << line;
    if (!c.read) {
        EXPECT_NE(run.standard_error.find("function 2 does not read m_NaCl"), std::string::npos)
            << run.standard_error;
    }
}

INSTANTIATE_TEST_SUITE_P(TableDialect, UnreadSaltColumn, ::testing::ValuesIn(unread_salts),
                         [](const ::testing::TestParamInfo<UnreadSalt>& info) {
                             return std::string(info.param.name);
                         });

// --extra takes one list: what follows it is the table, a file or -.
TEST(TableDialect, ExtraTakesOneListAndTheFileFollows) {
    const std::string table = "function,T_K,P_bar,m_NaCl\n1,300,100,0\n";
    const TemporaryFile file(table);
    const std::string header = "function,T_K,P_bar,m_NaCl,m_CO2,status,note,";
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--extra", "x_CO2,g_CO2_per_kg_water", file.path()},
          std::vector<std::string>{"--extra=x_CO2,g_CO2_per_kg_water", file.path()},
          std::vector<std::string>{"--extra", "x_CO2,g_CO2_per_kg_water", "-"}}) {
        const testing::ProgramRun run = run_batch(arguments, table);
        EXPECT_EQ(run.exit_status, 0) << arguments.back() << ": " << run.standard_error;
        EXPECT_EQ(lines_of(run.standard_output).at(0), header + "x_CO2,g_CO2_per_kg_water");
    }
    const testing::ProgramRun one = run_batch({"--extra", "g_CO2_per_kg_water", file.path()});
    EXPECT_EQ(lines_of(one.standard_output).at(0), header + "g_CO2_per_kg_water");
}

struct OptionError {
    const char* name;
    std::vector<std::string> arguments;
    const char* message;
};

void PrintTo(const OptionError& c, std::ostream* out) { *out << c.name; }

const OptionError option_errors[] = {
    {"record_bytes_zero", {"--max-record-bytes", "0"},
     "--max-record-bytes: \"0\" is zero; give a number of bytes"},
    {"record_bytes_text", {"--max-record-bytes", "1k"},
     "--max-record-bytes: \"1k\" is no whole number; give a number of bytes"},
    {"record_bytes_huge", {"--max-record-bytes", "99999999999999999999"},
     "--max-record-bytes: \"99999999999999999999\" is too large; give a number of bytes"},
    {"rows_negative", {"--grid", "--max-rows", "-5"},
     "--max-rows: \"-5\" is no whole number; give a number of rows"},
    {"function_text", {"--grid", "--function", "seawater"},
     "--function: \"seawater\" is no whole number; give 1, 2 or 3"},
};

class OptionErrors : public ::testing::TestWithParam<OptionError> {};

TEST_P(OptionErrors, ReadAsSentences) {
    const OptionError& c = GetParam();
    const testing::ProgramRun run = run_batch(c.arguments);
    EXPECT_EQ(run.standard_error, prefix + c.message + "\n");
    EXPECT_EQ(run.standard_output, "");
    EXPECT_EQ(run.exit_status, 2);
}

INSTANTIATE_TEST_SUITE_P(TableDialect, OptionErrors, ::testing::ValuesIn(option_errors),
                         [](const ::testing::TestParamInfo<OptionError>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace karventolumis
