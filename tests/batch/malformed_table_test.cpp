// Tables that are not quite right: each malformed row is named on standard error with its
// line and column, keeps its place in the output with status "malformed", and the rows after
// it are computed all the same; the exit status says that something was wrong. Forms that
// are only CSV matters (quotes, blanks, CR LF) are read as the plain row.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "model/co2_solubility.h"
#include "tests/batch/batch_run.h"

namespace karventolumis {
namespace {

using testing::run_batch;

const std::string program_prefix = "karventolumis-batch: ";

// The good row that follows every bad one, and its output columns.
const std::string good_row = "1,300,100,0";
std::string good_result() {
    const double m = evaluate_co2_molality({300.0, 100.0, NaClSolution{0.0}}).molality;
    std::string columns(1, ',');
    columns += testing::shortest_text(m);
    columns += ",ok,";  // and an empty note
    return columns;
}

// A text as one CSV field: in quotes, its quotes doubled, when it holds a comma or quote.
std::string csv_field(const std::string& text) {
    if (text.find_first_of(",\"") == std::string::npos) return text;
    std::string field = "\"";
    for (char c : text) field += c == '"' ? std::string("\"\"") : std::string(1, c);
    return field + "\"";
}

// A malformed row's note: its message on standard error without the line and the column's
// number, the column's name kept: "line 2, column 3 (P_bar): no value" notes
// "P_bar: no value".
std::string note_of(const std::string& message) {
    std::string rest = message.substr(message.find(", ") + 2);  // after "line N"
    if (!rest.starts_with("column ")) return rest;
    const std::size_t name = rest.find(" (");
    const std::size_t colon = rest.find(": ");
    if (name != std::string::npos && name < colon) {
        const std::size_t end = rest.find("): ");
        return rest.substr(name + 2, end - name - 2) + ": " + rest.substr(end + 3);
    }
    return rest.substr(colon + 2);
}

const std::string nacl_header = "function,T_K,P_bar,m_NaCl";
const std::string wide_header = "function,T_K,P_bar,m_NaCl,salinity_permil";

struct BadRow {
    const char* name;
    const std::string& header;
    const char* row;
    const char* echo;     // the row's fields in the output
    const char* message;  // on standard error, after the program's name
};

void PrintTo(const BadRow& c, std::ostream* out) { *out << c.name; }

const BadRow bad_rows[] = {
    {"text_for_a_number", nacl_header, "1,300,abc,0", "1,300,abc,0",
     R"(line 2, column 3 (P_bar): "abc" is not a plain decimal number)"},
    {"console_d_exponent", nacl_header, "1,3.0D2,100,0", "1,3.0D2,100,0",
     R"(line 2, column 2 (T_K): "3.0D2" is not a plain decimal number)"},
    {"console_sign_only_exponent", nacl_header, "1,300,1.5+3,0", "1,300,1.5+3,0",
     R"(line 2, column 3 (P_bar): "1.5+3" is not a plain decimal number)"},
    {"infinity", nacl_header, "1,inf,100,0", "1,inf,100,0",
     R"(line 2, column 2 (T_K): "inf" is not a plain decimal number)"},
    {"nan", nacl_header, "1,300,100,nan", "1,300,100,nan",
     R"(line 2, column 4 (m_NaCl): "nan" is not a plain decimal number)"},
    {"hexadecimal", nacl_header, "1,0x12C,100,0", "1,0x12C,100,0",
     R"(line 2, column 2 (T_K): "0x12C" is not a plain decimal number)"},
    {"empty_exponent", nacl_header, "1,300,1e,0", "1,300,1e,0",
     R"(line 2, column 3 (P_bar): "1e" is not a plain decimal number)"},
    {"two_points", nacl_header, "1,300,100,0.5.1", "1,300,100,0.5.1",
     R"(line 2, column 4 (m_NaCl): "0.5.1" is not a plain decimal number)"},
    {"blank_inside_a_number", nacl_header, "1,3 00,100,0", "1,3 00,100,0",
     R"(line 2, column 2 (T_K): "3 00" is not a plain decimal number)"},
    {"missing_value", nacl_header, "1,300,,0", "1,300,,0",
     R"(line 2, column 3 (P_bar): no value)"},
    {"too_large_for_double", nacl_header, "1,1e400,100,0", "1,1e400,100,0",
     R"(line 2, column 2 (T_K): "1e400" is too large for double precision)"},
    {"too_few_fields", nacl_header, "1,300,100", "1,300,100,",
     R"(line 2, column 4 (m_NaCl): the row ends before this column: it has 3 fields, the header 4)"},
    {"too_many_fields", nacl_header, "1,300,100,0,7", "1,300,100,0",
     R"(line 2, column 5: a field beyond the header: the row has 5 fields, the header 4)"},
    {"function_4", nacl_header, "4,300,100,0", "4,300,100,0",
     R"(line 2, column 1 (function): "4" is no function: 1, 2 or 3)"},
    {"function_as_a_real", nacl_header, "1.0,300,100,0", "1.0,300,100,0",
     R"(line 2, column 1 (function): "1.0" is no function: 1, 2 or 3)"},
    {"function_without_its_column", nacl_header, "2,300,100,", "2,300,100,",
     R"(line 2, column 1 (function): function 2 needs a column salinity_permil)"},
    {"quote_inside_a_field", nacl_header, "1,30\"0,100,0", "1,\"30\"\"0\",100,0",
     R"(line 2, column 2 (T_K): a quote inside a field that does not begin with one)"},
    {"text_after_a_closing_quote", nacl_header, "1,\"300\"K,100,0", "1,300K,100,0",
     R"(line 2, column 2 (T_K): text after the closing quote of a field)"},
    {"value_the_function_does_not_read", wide_header, "1,300,100,0,35", "1,300,100,0,35",
     R"(line 2, column 5 (salinity_permil): function 1 does not read salinity_permil; leave it empty)"},
    // A record, unlike a blank line: one empty field.
    {"quoted_empty_record", nacl_header, "\"\"", ",,,",
     R"(line 2, column 2 (T_K): the row ends before this column: it has 1 fields, the header 4)"},
    // The open quote takes its own line only; the good row after it is read again.
    {"quote_never_closed", nacl_header, "1,\"300,100,0", "1,\"300,100,0\",,",
     R"(line 2, column 2 (T_K): a quoted field that is never closed; read to the end of its line)"},
    {"salinity_beyond_single_precision", wide_header, "2,300,100,,1e39", "2,300,100,,1e39",
     R"(line 2, column 5 (salinity_permil): "1e39" is too large for single precision, in which the salinity is read)"},
};

class MalformedRow : public ::testing::TestWithParam<BadRow> {};

TEST_P(MalformedRow, IsNamedMarkedAndTheNextRowComputed) {
    const BadRow& c = GetParam();
    // The good row has every column of the header, the unread ones empty.
    std::string good = good_row;
    for (std::size_t i = 4; i < testing::fields_of(c.header).size(); ++i) good += ",";

    const testing::ProgramRun run =
        run_batch({}, c.header + "\n" + c.row + "\n" + good + "\n");
    EXPECT_EQ(run.standard_output, c.header + ",m_CO2,status,note\n" + c.echo + ",,malformed," +
                                       csv_field(note_of(c.message)) + "\n" + good +
                                       good_result() + "\n");
    EXPECT_EQ(run.standard_error, program_prefix + c.message + "\n" + program_prefix +
                                      "1 of 2 rows malformed, marked so in the output\n");
    EXPECT_EQ(run.exit_status, 1);
}

INSTANTIATE_TEST_SUITE_P(Table, MalformedRow, ::testing::ValuesIn(bad_rows),
                         [](const ::testing::TestParamInfo<BadRow>& info) {
                             return std::string(info.param.name);
                         });

// CSV matters that change nothing: the row is computed as the plain one.
struct AcceptedForm {
    const char* name;
    const char* row;
    const char* echo;
};

void PrintTo(const AcceptedForm& c, std::ostream* out) { *out << c.name; }

const AcceptedForm accepted_forms[] = {
    {"quoted_fields",           R"("1","300","100","0")",   "1,300,100,0"},
    {"blanks_around_fields",    " 1 , 300,\t100 ,0 ",        " 1 , 300,\t100 ,0 "},
    {"cr_lf_line_end",          "1,300,100,0\r",            "1,300,100,0"},
    {"empty_line_before",       "\n  \n1,300,100,0",         "1,300,100,0"},
    {"signs_and_exponents",     "1,+3e2,+1.0E+2,-0.0",      "1,+3e2,+1.0E+2,-0.0"},
};

class AcceptedRow : public ::testing::TestWithParam<AcceptedForm> {};

TEST_P(AcceptedRow, IsComputedAsThePlainRow) {
    const AcceptedForm& c = GetParam();
    const testing::ProgramRun run = run_batch({}, nacl_header + "\n" + c.row + "\n");
    EXPECT_EQ(run.standard_output,
              nacl_header + ",m_CO2,status,note\n" + c.echo + good_result() + "\n");
    EXPECT_EQ(run.standard_error, "");
    EXPECT_EQ(run.exit_status, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, AcceptedRow, ::testing::ValuesIn(accepted_forms),
                         [](const ::testing::TestParamInfo<AcceptedForm>& info) {
                             return std::string(info.param.name);
                         });

// A column the program does not know is passed through, no error; line numbers count the
// lines of a quoted field that spans two.
TEST(MalformedTable, UnknownColumnIsPassedThrough) {
    const std::string table = "function,T_K,P_bar,m_NaCl,comment\n"
                              "1,300,100,0,\"two\nlines, one field\"\n"
                              "1,300,abc,0,x\n";
    const testing::ProgramRun run = run_batch({}, table);
    EXPECT_EQ(run.standard_output,
              "function,T_K,P_bar,m_NaCl,comment,m_CO2,status,note\n"
              "1,300,100,0,\"two\nlines, one field\"" + good_result() + "\n"
              "1,300,abc,0,x,,malformed,\"P_bar: \"\"abc\"\" is not a plain decimal number\"\n");
    EXPECT_EQ(run.standard_error,
              program_prefix +
                  "line 4, column 3 (P_bar): \"abc\" is not a plain decimal number\n" +
                  program_prefix + "1 of 2 rows malformed, marked so in the output\n");
    EXPECT_EQ(run.exit_status, 1);
}

// Standard output goes out in whole 64 KiB blocks, messages at once: with both into one
// file, the output before each message is a number of whole blocks, wherever a block ends
// (within a row's echo, its m_CO2, its extras) and whatever the rows around it are.
TEST(MalformedTable, MessagesFollowWholeOutputBlocksInOneFile) {
    for (std::size_t shift = 0; shift < 6; ++shift) {
        std::string table = "id,function,T_K,P_bar,m_NaCl\n";
        for (int row = 0; row < 4000; ++row) {
            table += std::string(shift + static_cast<std::size_t>(row % 7), 'i') + ",1," +
                     std::to_string(300 + row % 200) + (row % 31 == 30 ? ",abc" : ",100") +
                     (row % 13 == 0 ? ",4.6\n" : ",0.5\n");
        }
        const std::vector<std::string> extras = {"--extra", "x_CO2,g_CO2_per_kg_water"};
        const testing::ProgramRun apart = run_batch(extras, table);
        std::vector<std::string> both_arguments = {"-c", "exec \"$0\" \"$@\" 2>&1",
                                                   testing::batch_program};
        both_arguments.insert(both_arguments.end(), extras.begin(), extras.end());
        const testing::ProgramRun both =
            testing::run_with_arguments("/bin/sh", both_arguments, table);
        ASSERT_GT(apart.standard_output.size(), 3u * 64 * 1024);
        ASSERT_EQ(both.standard_output.size(),
                  apart.standard_output.size() + apart.standard_error.size());

        std::size_t output_at = 0;
        std::size_t both_at = 0;
        for (const std::string& message : testing::lines_of(apart.standard_error)) {
            const std::size_t found = both.standard_output.find(message + "\n", both_at);
            ASSERT_NE(found, std::string::npos) << message;
            const std::size_t stretch = found - both_at;
            ASSERT_EQ(both.standard_output.substr(both_at, stretch),
                      apart.standard_output.substr(output_at, stretch));
            output_at += stretch;
            EXPECT_TRUE(output_at % (64 * 1024) == 0 || output_at == apart.standard_output.size())
                << "shift " << shift << ": " << output_at << " bytes before " << message;
            both_at = found + message.size() + 1;
        }
        EXPECT_EQ(both_at, both.standard_output.size());
        EXPECT_EQ(output_at, apart.standard_output.size());
    }
}

TEST(MalformedTable, UnknownColumnsAloneLeaveTheExitStatusZero) {
    const testing::ProgramRun run =
        run_batch({}, "sample,function,T_K,P_bar,m_NaCl,well\nA7,1,300,100,0,North 3\n");
    EXPECT_EQ(run.standard_output, "sample,function,T_K,P_bar,m_NaCl,well,m_CO2,status,note\n"
                                   "A7,1,300,100,0,North 3" + good_result() + "\n");
    EXPECT_EQ(run.standard_error, "");
    EXPECT_EQ(run.exit_status, 0);
}

TEST(MalformedTable, RepeatedColumnIsReportedAndNotRead) {
    const testing::ProgramRun run =
        run_batch({}, "function,T_K,P_bar,m_NaCl,T_K\n1,300,100,0,999\n");
    EXPECT_EQ(run.standard_output,
              "function,T_K,P_bar,m_NaCl,T_K,m_CO2,status,note\n1,300,100,0,999" + good_result() +
                  "\n");
    EXPECT_EQ(run.standard_error,
              program_prefix +
                  "line 1, column 5 (T_K): a second column T_K, not read; column 2 is\n");
    EXPECT_EQ(run.exit_status, 1);
}


// Tables that cannot be read at all: a message, no output, exit status 2.
struct UnreadableTable {
    const char* name;
    const char* input;
    const char* message;
};

void PrintTo(const UnreadableTable& c, std::ostream* out) { *out << c.name; }

const UnreadableTable unreadable_tables[] = {
    {"empty_input", "",
     "the input is empty: its first line names the columns, e.g. function,T_K,P_bar,m_NaCl"},
    {"only_blank_lines", "\n  \n",
     "the input is empty: its first line names the columns, e.g. function,T_K,P_bar,m_NaCl"},
    {"no_pressure_column", "function,T_K,m_NaCl\n1,300,0\n",
     "line 1: no column P_bar or P_MPa; every table has the columns function, T_K or T_C, and "
     "P_bar or P_MPa"},
    {"header_not_csv", "function,\"T_K,P_bar\n1,300,100\n",
     "line 1, column 2: a quoted field that is never closed; read to the end of its line"},
};

class Unreadable : public ::testing::TestWithParam<UnreadableTable> {};

TEST_P(Unreadable, IsReportedWithNoOutput) {
    const UnreadableTable& c = GetParam();
    const testing::ProgramRun run = run_batch({}, c.input);
    EXPECT_EQ(run.standard_output, "");
    EXPECT_EQ(run.standard_error, program_prefix + c.message + "\n");
    EXPECT_EQ(run.exit_status, 2);
}

INSTANTIATE_TEST_SUITE_P(Table, Unreadable, ::testing::ValuesIn(unreadable_tables),
                         [](const ::testing::TestParamInfo<UnreadableTable>& info) {
                             return std::string(info.param.name);
                         });

TEST(MalformedTable, MissingFileIsReported) {
    const testing::ProgramRun run = run_batch({"/nonexistent/points.csv"});
    EXPECT_EQ(run.standard_output, "");
    EXPECT_EQ(run.standard_error,
              program_prefix + "cannot open /nonexistent/points.csv: No such file or directory\n");
    EXPECT_EQ(run.exit_status, 2);
}

}  // namespace
}  // namespace karventolumis
