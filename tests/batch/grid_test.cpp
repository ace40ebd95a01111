// Grids: every combination of the columns' values, T_K outermost, then P_bar, then the salt
// columns, the last varying fastest; the values of a range are the typed decimals, so a grid
// and a table typed by hand give the same rows.

#include <gtest/gtest.h>

#include <ostream>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/batch/batch_run.h"

namespace karventolumis {
namespace {

using testing::fields_of;
using testing::lines_of;
using testing::run_batch;

// k/100 as the shortest decimal: "0", "0.05", "0.1", "1".
std::string hundredths(int k) {
    // k must not be negative: the whole part comes from integer division and the two decimals from
    // the remainder.
    std::string text = std::to_string(k / 100);
    if (k % 100 == 0) return text;
    // Adding 100 keeps the leading zero that to_string would drop: 5 becomes "105" and then "05",
    // where plain 5 would read as five tenths.
    std::string fraction = std::to_string(100 + k % 100).substr(1);
    // One pop is enough: a remainder of 0 has returned above, so the two digits are never both
    // zero. 10 gives "10", then "1", and the result is "0.1".
    if (fraction.back() == '0') fraction.pop_back();
    return text + "." + fraction;
}

// Large enough to fill several of the program's 64 KiB output blocks.
TEST(Grid, RowCountOrderAndEnds) {
    const testing::ProgramRun run =
        run_batch({"--grid", "--function", "1", "--T_K", "300,310", "--P_bar", "100:2000:100",
                   "--m_NaCl", "0:1:0.01"});
    // The standard error text is attached, so that a refused grid shows its reason here and not as
    // a wrong line count below.
    ASSERT_EQ(run.exit_status, 0) << run.standard_error;
    EXPECT_EQ(run.standard_error, "");
    const std::vector<std::string> lines = lines_of(run.standard_output);
    // One header, then 2 temperatures x 20 pressures x 101 salt values, both ends of each range
    // included: 4041 lines. This must be an ASSERT, since the loops below index lines up to 4040
    // without another check.
    ASSERT_EQ(lines.size(), 1u + 2 * 20 * 101);
    EXPECT_EQ(lines[0], "function,T_K,P_bar,m_NaCl,m_CO2,status,note");

    // Starts after the header and advances with the innermost loop, so it follows the nesting: the
    // first row at 310 K is 1 + 20 * 101 = 2021.
    std::size_t i = 1;
    for (const char* T : {"300", "310"}) {
        for (int P = 100; P <= 2000; P += 100) {
            // The salt is counted in whole hundredths, so the expected text comes from integers
            // and not from adding up 0.01 in floating point.
            for (int m = 0; m <= 100; ++m, ++i) {
                const std::vector<std::string> fields = fields_of(lines[i]);
                // Guards the begin() + 4 and the indexes 5 and 6 below. The empty note still
                // counts as a field.
                ASSERT_EQ(fields.size(), 7u) << lines[i];
                // Compared as text, not as numbers: the eleventh salt value has to be written
                // "0.1", and neither "0.10" nor a rounding tail passes.
                const std::vector<std::string> expected = {"1", T, std::to_string(P),
                                                           hundredths(m)};
                ASSERT_EQ(std::vector<std::string>(fields.begin(), fields.begin() + 4), expected)
                    << "row " << i;
                EXPECT_EQ(fields[5], "ok") << lines[i];
                EXPECT_EQ(fields[6], "") << lines[i];
            }
        }
    }
}

// Na is given as a list and Cl as a range, two values each, so the four rows show both which
// column varies faster and that the two notations mix in one grid.
TEST(Grid, BrineColumnsInTableOrderLastFastest) {
    const testing::ProgramRun run =
        run_batch({"--grid", "--function", "3", "--T_K", "350", "--P_bar", "300", "--Na", "1,2",
                   "--K", "0", "--Mg", "0", "--Ca", "0", "--Cl", "1:2:1", "--SO4", "0"});
    ASSERT_EQ(run.exit_status, 0) << run.standard_error;
    const std::vector<std::string> lines = lines_of(run.standard_output);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "function,T_K,P_bar,Na,K,Mg,Ca,Cl,SO4,m_CO2,status,note");
    // Each prefix ends with the comma after SO4, which pins that field to exactly "0" and leaves
    // the computed molality out of the comparison.
    const char* const rows[] = {"3,350,300,1,0,0,0,1,0,", "3,350,300,1,0,0,0,2,0,",
                                "3,350,300,2,0,0,0,1,0,", "3,350,300,2,0,0,0,2,0,"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(lines[i + 1].starts_with(rows[i])) << lines[i + 1];
    }
}

// The salinity goes through single precision in both, and the range's values must be the
// typed ones for the rows to match to the last digit.
TEST(Grid, SameRowsAsTheTypedTable) {
    const testing::ProgramRun grid =
        run_batch({"--grid", "--function", "2", "--T_K", "300", "--P_bar", "100",
                   "--salinity_permil", "30:36:0.1"});
    std::string table = "function,T_K,P_bar,salinity_permil\n";
    // Counts tenths from 30.0 to 36.0, 61 rows. 305 is written "30.5" but 310 only "31": a typed
    // field is echoed as it stands, so "31.0" would differ from the grid's text.
    for (int tenths = 300; tenths <= 360; ++tenths) {
        table += "2,300,100," + std::to_string(tenths / 10);
        if (tenths % 10 != 0) table += '.' + std::to_string(tenths % 10);
        table += "\n";
    }
    const testing::ProgramRun typed = run_batch({}, table);
    ASSERT_EQ(grid.exit_status, 0) << grid.standard_error;
    ASSERT_EQ(typed.exit_status, 0) << typed.standard_error;
    // 61 rows and the header. Without this count, two outputs cut short in the same way would
    // still compare equal.
    EXPECT_EQ(lines_of(grid.standard_output).size(), 62u);
    EXPECT_EQ(grid.standard_output, typed.standard_output);
}

// One command line that has to be refused. The message is the whole expected text except the
// program's name in front and the line end, which the test adds.
struct UsageError {
    // Becomes part of the GoogleTest name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    std::vector<std::string> arguments;
    const char* message;
};

// GoogleTest finds this by the argument's type, so it has to stay in the same namespace as
// UsageError; without it a failing case would be printed as raw bytes.
void PrintTo(const UsageError& c, std::ostream* out) { *out << c.name; }

// The messages are compared in full, so a change of wording in the program needs the same change
// here. In the lowered row limit case 1:11:1 includes its end and makes 11 rows, one more than the
// 10 allowed; 1e39 is above the largest float, about 3.4e38.
const UsageError usage_errors[] = {
    // Function 1 alone has a default salt (m_NaCl 0); the others need theirs.
    {"salt_column_missing", {"--grid", "--function", "2", "--T_K", "300", "--P_bar", "100"},
     "function 2 needs --salinity_permil"},
    {"salt_column_missing_of_a_second_function",
     {"--grid", "--function", "1,3", "--T_K", "300", "--P_bar", "100", "--Na", "1", "--K", "0",
      "--Mg", "0", "--Ca", "0", "--Cl", "1"},
     "function 3 needs --SO4"},
    {"column_of_no_function_given",
     {"--grid", "--function", "1,3", "--T_K", "300", "--P_bar", "100", "--salinity_permil", "35"},
     "--salinity_permil is not read by function 1,3"},
    {"function_list_with_text",
     {"--grid", "--function", "1,brine", "--T_K", "300", "--P_bar", "100"},
     "--function: \"brine\" is no whole number; give 1, 2 or 3"},
    {"function_list_with_4", {"--grid", "--function", "2,4", "--T_K", "300", "--P_bar", "100"},
     "--grid needs --function 1, 2 or 3"},
    {"thread_count_zero",
     {"--grid", "--threads", "0", "--T_K", "300", "--P_bar", "100"},
     "--threads: \"0\" is zero; give a number of threads"},
    {"column_of_another_function",
     {"--grid", "--function", "1", "--T_K", "300", "--P_bar", "100", "--m_NaCl", "0",
      "--salinity_permil", "35"},
     "--salinity_permil is not read by function 1"},
    {"function_4", {"--grid", "--function", "4", "--T_K", "300", "--P_bar", "100", "--m_NaCl", "0"},
     "--grid needs --function 1, 2 or 3"},
    {"range_leading_away",
     {"--grid", "--function", "1", "--T_K", "300:200:10", "--P_bar", "100", "--m_NaCl", "0"},
     "--T_K: \"300:200:10\": the step leads away from the end"},
    {"salinity_beyond_single_precision",
     {"--grid", "--function", "2", "--T_K", "300", "--P_bar", "100", "--salinity_permil", "35,1e39"},
     "--salinity_permil: \"1e39\" is too large for single precision, in which the salinity is read"},
    {"file_with_grid",
     {"--grid", "--function", "1", "--T_K", "300", "--P_bar", "100", "--m_NaCl", "0", "points.csv"},
     "--grid reads no FILE"},
    {"grid_option_without_grid", {"--T_K", "300"}, "--T_K needs --grid"},
    {"above_a_lowered_row_limit",
     {"--grid", "--max-rows", "10", "--function", "1", "--T_K", "300", "--P_bar", "1:11:1",
      "--m_NaCl", "0"},
     "the grid has 11 rows, above the limit of 10; nothing written (--max-rows raises the limit)"},
    {"row_limit_without_grid", {"--max-rows", "10"}, "--max-rows needs --grid"},
    {"record_limit_with_grid",
     {"--grid", "--max-record-bytes", "100", "--function", "1", "--T_K", "300", "--P_bar", "100",
      "--m_NaCl", "0"},
     "--max-record-bytes is for a CSV table, not --grid"},
};

class GridUsage : public ::testing::TestWithParam<UsageError> {};

TEST_P(GridUsage, IsRefusedBeforeAnyOutput) {
    const testing::ProgramRun run = run_batch(GetParam().arguments);
    // Not even the header may appear: the options have to be judged as a whole before the first
    // write.
    EXPECT_EQ(run.standard_output, "");
    EXPECT_EQ(run.standard_error, std::string("karventolumis-batch: ") + GetParam().message + "\n");
    // Status 2 stands for a run that was refused or broken off; a table that was computed but had
    // malformed rows ends with 1.
    EXPECT_EQ(run.exit_status, 2);
}

INSTANTIATE_TEST_SUITE_P(Table, GridUsage, ::testing::ValuesIn(usage_errors),
                         [](const ::testing::TestParamInfo<UsageError>& info) {
                             // Names each case after its entry instead of its index, so a filter
                             // can pick one, such as
                             // Table/GridUsage.IsRefusedBeforeAnyOutput/function_4.
                             return std::string(info.param.name);
                         });

// The defaults of the Python plot command: function 1, and pure water for it.
TEST(Grid, FunctionOneAndPureWaterByDefault) {
    const testing::ProgramRun explicit_grid = run_batch(
        {"--grid", "--function", "1", "--T_C", "25,300", "--P_bar", "1,100", "--m_NaCl", "0"});
    ASSERT_EQ(explicit_grid.exit_status, 0) << explicit_grid.standard_error;
    EXPECT_EQ(lines_of(explicit_grid.standard_output).size(), 5u);
    // First with neither function nor salt given, then with the function alone, so that each
    // default is shown to hold.
    for (const std::vector<std::string>& defaults :
         {std::vector<std::string>{"--grid", "--T_C", "25,300", "--P_bar", "1,100"},
          std::vector<std::string>{"--grid", "--function", "1", "--T_C", "25,300", "--P_bar",
                                   "1,100"}}) {
        const testing::ProgramRun run = run_batch(defaults);
        EXPECT_EQ(run.exit_status, 0) << run.standard_error;
        EXPECT_EQ(run.standard_error, "");
        // Equal to the byte, header included, so a column filled by default is written just like
        // one that was given.
        EXPECT_EQ(run.standard_output, explicit_grid.standard_output);
    }
}

// A grid of several functions: the salt columns of all of them, each row's own filled, the
// functions in the order given inside each pressure; read back as a table it gives the
// same results, row for row.
TEST(Grid, SeveralFunctions) {
    // Function 2 is named twice on purpose, and the options come in another order than the output
    // columns.
    const testing::ProgramRun run =
        run_batch({"--grid", "--function", "2,1,2", "--T_K", "300,310", "--P_bar", "50,600",
                   "--salinity_permil", "35,1000", "--m_NaCl", "0:1:1"});
    ASSERT_EQ(run.exit_status, 0) << run.standard_error;
    const std::vector<std::string> lines = lines_of(run.standard_output);
    // Four rows for each of the 2 x 2 temperature and pressure pairs: two salinities for function
    // 2 and two m_NaCl values for function 1. The repeated 2 adds nothing; counted again it would
    // make six.
    ASSERT_EQ(lines.size(), 1u + 2 * 2 * 4);
    EXPECT_EQ(lines[0], "function,T_K,P_bar,m_NaCl,salinity_permil,m_CO2,status,note");
    // A salt column that the row's function does not read stays empty but keeps its comma:
    // function 2 has nothing before 35, function 1 nothing after its m_NaCl.
    const char* const first_pressure[] = {"2,300,50,,35,", "2,300,50,,1000,", "1,300,50,0,,",
                                          "1,300,50,1,,"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(lines[i + 1].starts_with(first_pressure[i])) << lines[i + 1];
    }
    // The fifth row is where the pressure first moves on, after both functions have had their
    // turn; the sixteenth is the last of the grid.
    EXPECT_TRUE(lines[5].starts_with("2,300,600,,35,")) << lines[5];
    EXPECT_TRUE(lines[16].starts_with("1,310,600,1,,")) << lines[16];

    // Its own columns read back as a table give the same bytes.
    std::string table;
    // The header is among these lines, so cutting it the same way gives the new table its own
    // header.
    for (const std::string& line : lines) {
        const std::vector<std::string> fields = fields_of(line);
        // The first five fields are the inputs; m_CO2, status and note are dropped, because the
        // program appends them again.
        for (std::size_t f = 0; f < 5; ++f) table += (f == 0 ? "" : ",") + fields[f];
        table += "\n";
    }
    const testing::ProgramRun again = run_batch({}, table);
    EXPECT_EQ(again.exit_status, 0) << again.standard_error;
    EXPECT_EQ(again.standard_output, run.standard_output);
}

// A grid of several blocks that cannot be written: the threads stop and the failure is said.
TEST(Output, WriteFailureOfAThreadedGridIsReported) {
    // The shell takes the argument after the script as $0, here the program's path, and exec
    // replaces the shell, so the exit status is the program's own. Writes to /dev/full fail with
    // ENOSPC. The grid has 221 x 1000 rows, enough for many blocks.
    const testing::ProgramRun run = testing::run_with_arguments(
        "/bin/sh",
        {"-c", "exec \"$0\" --threads 2 --grid --T_K 280:500:1 --P_bar 1:1000:1 >/dev/full",
         testing::batch_program},
        "");
    // The text must match exactly, so the failure is reported once, however many threads were at
    // work.
    EXPECT_EQ(run.standard_error,
              "karventolumis-batch: cannot write the output: No space left on device\n");
    EXPECT_EQ(run.exit_status, 2);
}

// A single row fits in one output block, so here the failure comes only when the last, partly
// filled block is written at the end.
TEST(Output, WriteFailureIsReported) {
    const testing::ProgramRun run = testing::run_with_arguments(
        "/bin/sh",
        {"-c", "exec \"$0\" --grid --function 1 --T_K 300 --P_bar 100 --m_NaCl 0 >/dev/full",
         testing::batch_program},
        "");
    EXPECT_EQ(run.standard_error,
              "karventolumis-batch: cannot write the output: No space left on device\n");
    EXPECT_EQ(run.exit_status, 2);
}

// A mistyped range must not fill the disk. The run is cut after a few hundred bytes, so
// that a program that does start writing fails the test at once.
TEST(Grid, HugeGridIsRefusedBeforeAnyOutput) {
    // 1001 x 1001 x 1000 = 1002001000 rows, just above the default limit of 1000000000.
    const std::vector<std::string> ranges_1e9 = {"--function", "1", "--T_K", "0:1000:1",
                                                 "--P_bar", "0:1000:1", "--m_NaCl", "0:999:1"};
    // Eight columns of 300 values make 300^8, about 6.6e19, more than the 1.8e19 that 64 bits
    // hold. A product that wrapped around would give a wrong count here, so the message has to say
    // "more than".
    std::vector<std::string> ranges_beyond_64_bits = {"--function", "3"};
    for (const char* column : {"--T_K", "--P_bar", "--Na", "--K", "--Mg", "--Ca", "--Cl", "--SO4"}) {
        ranges_beyond_64_bits.insert(ranges_beyond_64_bits.end(), {column, "1:300:1"});
    }
    // The ranges are held by reference, so both vectors must outlive this array.
    const struct {
        const std::vector<std::string>& ranges;
        const char* rows;
    } cases[] = {{ranges_1e9, "1002001000"},
                 {ranges_beyond_64_bits, "more than 18446744073709551615"}};
    for (const auto& c : cases) {
        // The pipeline's own status is that of head, so the program's status is echoed into the
        // text instead. The braces send both the message and that line through the pipe, and "$@"
        // passes the ranges on unsplit.
        std::vector<std::string> arguments = {
            "-c", "{ \"$0\" --grid \"$@\" 2>&1; echo \"status $?\"; } | head -c 400",
            testing::batch_program};
        arguments.insert(arguments.end(), c.ranges.begin(), c.ranges.end());
        const testing::ProgramRun run = testing::run_with_arguments("/bin/sh", arguments, "");
        EXPECT_EQ(run.standard_output,
                  std::string("karventolumis-batch: the grid has ") + c.rows +
                      " rows, above the limit of 1000000000; nothing written (--max-rows raises "
                      "the limit)\nstatus 2\n");
    }
}

// Counterpart of the refused case with a limit of 10: the same 11 rows pass when the limit is 11.
TEST(Grid, RowLimitIncludesItsValue) {
    const testing::ProgramRun run =
        run_batch({"--grid", "--max-rows", "11", "--function", "1", "--T_K", "300", "--P_bar",
                   "1:11:1", "--m_NaCl", "0"});
    EXPECT_EQ(run.exit_status, 0) << run.standard_error;
    // 11 rows and the header, which does not count towards the limit.
    EXPECT_EQ(lines_of(run.standard_output).size(), 12u);
}

// A file-size limit makes the write fail (EFBIG), reported like any other, instead of the
// signal SIGXFSZ ending the program without a word.
TEST(Output, FileSizeLimitIsAWriteFailure) {
    // A writable array, not a pointer to a literal, because mkstemp replaces the X characters in
    // place.
    char path[] = "/tmp/karventolumis-batch-fsize-XXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // The limit is set before exec because the program inherits it from the shell. The grid's 11 x
    // 100 rows are far more than the one block allowed. The file is passed as $1.
    const testing::ProgramRun run = testing::run_with_arguments(
        "/bin/sh",
        {"-c",
         "ulimit -f 1; exec \"$0\" --grid --function 1 --T_K 300:310:1 --P_bar 1:100:1 "
         "--m_NaCl 0 >\"$1\"",
         testing::batch_program, path},
        "");
    ::unlink(path);
    EXPECT_EQ(run.standard_error, "karventolumis-batch: cannot write the output: File too large\n");
    EXPECT_EQ(run.exit_status, 2);
}

TEST(Help, ShowsTheNumberSyntaxAndAnExample) {
    const testing::ProgramRun run = run_batch({"--help"});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_NE(run.standard_output.find("D exponents (1.5D3)"), std::string::npos);
    EXPECT_NE(run.standard_output.find("sign-only exponents (1.5+3)"), std::string::npos);
    // The line break and the two blanks belong to the match, so the example has to stand directly
    // under its heading.
    EXPECT_NE(run.standard_output.find("Examples:\n  karventolumis-batch points.csv"),
              std::string::npos);
    // The unit rule and the formulas of the extra columns.
    for (const char* text : {"T_C + 273.15", "P_MPa x 10", "m_CO2 x 44.009",
                             "m_CO2 / (m_CO2 + 1000/18.015", "--decimal-comma", "--separator"}) {
        EXPECT_NE(run.standard_output.find(text), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace karventolumis
