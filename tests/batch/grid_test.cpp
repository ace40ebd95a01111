// Grids: every combination of the columns' values, T_K outermost, then P_bar, then the salt
// columns, the last varying fastest; the values of a range are the typed decimals, so a grid
// and a table typed by hand give the same rows.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/batch/batch_run.h"

namespace karventolumis {
namespace {

using testing::fields_of;
using testing::lines_of;
using testing::run_batch;

// k/100 as the shortest decimal: "0", "0.05", "0.1", "1".
std::string hundredths(int k) {
    std::string text = std::to_string(k / 100);
    if (k % 100 == 0) return text;
    std::string fraction = std::to_string(100 + k % 100).substr(1);
    if (fraction.back() == '0') fraction.pop_back();
    return text + "." + fraction;
}

// Large enough to fill several of the program's 64 KiB output blocks.
TEST(Grid, RowCountOrderAndEnds) {
    const testing::ProgramRun run =
        run_batch({"--grid", "--function", "1", "--T_K", "300,310", "--P_bar", "100:2000:100",
                   "--m_NaCl", "0:1:0.01"});
    ASSERT_EQ(run.exit_status, 0) << run.standard_error;
    EXPECT_EQ(run.standard_error, "");
    const std::vector<std::string> lines = lines_of(run.standard_output);
    ASSERT_EQ(lines.size(), 1u + 2 * 20 * 101);
    EXPECT_EQ(lines[0], "function,T_K,P_bar,m_NaCl,m_CO2,status");

    std::size_t i = 1;
    for (const char* T : {"300", "310"}) {
        for (int P = 100; P <= 2000; P += 100) {
            for (int m = 0; m <= 100; ++m, ++i) {
                const std::vector<std::string> fields = fields_of(lines[i]);
                ASSERT_EQ(fields.size(), 6u) << lines[i];
                const std::vector<std::string> expected = {"1", T, std::to_string(P),
                                                           hundredths(m)};
                ASSERT_EQ(std::vector<std::string>(fields.begin(), fields.begin() + 4), expected)
                    << "row " << i;
                EXPECT_EQ(fields[5], "ok") << lines[i];
            }
        }
    }
}

TEST(Grid, BrineColumnsInTableOrderLastFastest) {
    const testing::ProgramRun run =
        run_batch({"--grid", "--function", "3", "--T_K", "350", "--P_bar", "300", "--Na", "1,2",
                   "--K", "0", "--Mg", "0", "--Ca", "0", "--Cl", "1:2:1", "--SO4", "0"});
    ASSERT_EQ(run.exit_status, 0) << run.standard_error;
    const std::vector<std::string> lines = lines_of(run.standard_output);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "function,T_K,P_bar,Na,K,Mg,Ca,Cl,SO4,m_CO2,status");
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
    for (int tenths = 300; tenths <= 360; ++tenths) {
        table += "2,300,100," + std::to_string(tenths / 10);
        if (tenths % 10 != 0) table += '.' + std::to_string(tenths % 10);
        table += "\n";
    }
    const testing::ProgramRun typed = run_batch({}, table);
    ASSERT_EQ(grid.exit_status, 0) << grid.standard_error;
    ASSERT_EQ(typed.exit_status, 0) << typed.standard_error;
    EXPECT_EQ(lines_of(grid.standard_output).size(), 62u);
    EXPECT_EQ(grid.standard_output, typed.standard_output);
}

struct UsageError {
    const char* name;
    std::vector<std::string> arguments;
    const char* message;
};

void PrintTo(const UsageError& c, std::ostream* out) { *out << c.name; }

const UsageError usage_errors[] = {
    {"salt_column_missing", {"--grid", "--function", "1", "--T_K", "300", "--P_bar", "100"},
     "function 1 needs --m_NaCl"},
    {"column_of_another_function",
     {"--grid", "--function", "1", "--T_K", "300", "--P_bar", "100", "--m_NaCl", "0",
      "--salinity_permil", "35"},
     "--salinity_permil is not read by function 1"},
    {"no_function", {"--grid", "--T_K", "300", "--P_bar", "100", "--m_NaCl", "0"},
     "--grid needs --function 1, 2 or 3"},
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
};

class GridUsage : public ::testing::TestWithParam<UsageError> {};

TEST_P(GridUsage, IsRefusedBeforeAnyOutput) {
    const testing::ProgramRun run = run_batch(GetParam().arguments);
    EXPECT_EQ(run.standard_output, "");
    EXPECT_EQ(run.standard_error, std::string("karventolumis-batch: ") + GetParam().message + "\n");
    EXPECT_EQ(run.exit_status, 2);
}

INSTANTIATE_TEST_SUITE_P(Table, GridUsage, ::testing::ValuesIn(usage_errors),
                         [](const ::testing::TestParamInfo<UsageError>& info) {
                             return std::string(info.param.name);
                         });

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

TEST(Help, ShowsTheNumberSyntaxAndAnExample) {
    const testing::ProgramRun run = run_batch({"--help"});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_NE(run.standard_output.find("D exponents (1.5D3)"), std::string::npos);
    EXPECT_NE(run.standard_output.find("sign-only exponents (1.5+3)"), std::string::npos);
    EXPECT_NE(run.standard_output.find("Examples:\n  karventolumis-batch points.csv"),
              std::string::npos);
}

}  // namespace
}  // namespace karventolumis
