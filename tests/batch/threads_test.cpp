// --threads: the rows computed on several threads in blocks and written in order give the
// same standard output, standard error and exit status as one thread, for grids and tables
// of several blocks with malformed rows, refusals and math stops among them.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "tests/batch/batch_run.h"

namespace karventolumis {
namespace {

using testing::lines_of;
using testing::run_batch;

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// The runs of `arguments` with 1, 2 and 3 threads, the first checked to hold what the
// blocks must keep in place.
void expect_same_for_any_thread_count(const std::vector<std::string>& arguments,
                                      const std::string& input) {
    std::vector<testing::ProgramRun> runs;
    for (const char* threads : {"1", "2", "3"}) {
        std::vector<std::string> with_threads = {"--threads", threads};
        with_threads.insert(with_threads.end(), arguments.begin(), arguments.end());
        runs.push_back(run_batch(with_threads, input));
    }
    const testing::ProgramRun& one = runs[0];
    EXPECT_GT(count_of(one.standard_output, ",ok,"), 0u);
    EXPECT_GT(count_of(one.standard_output, ",range,"), 0u);
    EXPECT_GT(count_of(one.standard_output, ",hydrate,"), 0u);
    EXPECT_GT(count_of(one.standard_output, ",M6103 floating-point error: divide by zero,"), 0u);
    for (std::size_t i = 1; i < runs.size(); ++i) {
        SCOPED_TRACE("threads " + std::to_string(i + 1));
        EXPECT_EQ(runs[i].exit_status, one.exit_status);
        EXPECT_TRUE(runs[i].standard_output == one.standard_output);
        EXPECT_EQ(runs[i].standard_error, one.standard_error);
    }
}

// 136 x 400 x 5 = 272,000 rows: five blocks of 65,536. Temperatures past both ends of the
// range, pressures into the hydrate field, a salinity that stops the model.
TEST(Threads, GridOfSeveralBlocks) {
    const std::vector<std::string> grid = {
        "--grid", "--function", "1,2", "--T_K", "270:540:2", "--P_bar", "1:2000:5",
        "--m_NaCl", "0,2,5", "--salinity_permil", "35,1000", "--extra", "x_CO2"};
    const testing::ProgramRun run = run_batch(grid);
    EXPECT_EQ(lines_of(run.standard_output).size(), 1u + 272'000u);
    expect_same_for_any_thread_count(grid, "");
}

// A table of 36,000 rows, four blocks of 8,192 and a part, and blank lines: malformed rows
// (text for a number, a field too many, a quote never closed), quoted fields across lines,
// refusals and math stops. Its messages must fall where they do among the rows with one
// thread: both streams into one are compared too.
std::string mixed_table() {
    std::string table = "id,function,T_K,P_bar,m_NaCl,salinity_permil\n";
    for (int i = 0; i < 36'000; ++i) {
        const std::string id = std::to_string(i);
        const int T = 265 + (i * 7) % 280;       // 265 .. 544 K: both ends refused
        const int P = 1 + (i * 13) % 1999;        // up to the hydrate field at the cold end
        if (i % 997 == 0) {
            table += id + ",1,warm," + std::to_string(P) + ",0,\n";
        } else if (i % 1009 == 0) {
            table += id + ",1,300,100,0,,extra\n";
        } else if (i % 211 == 0) {
            table += "\"" + id + "\nsecond line\",2,300,100,,1000\n";
        } else if (i % 3 == 0) {
            table += id + ",2," + std::to_string(T) + "," + std::to_string(P) + ",,35\n";
        } else {
            table += id + ",1," + std::to_string(T) + "." + std::to_string(i % 10) + "," +
                     std::to_string(P) + "," + std::to_string(i % 5) + ",\n";
        }
        if (i % 5000 == 0) table += "\n";
    }
    return table + "36000,1,300,100,\"0\n";  // a quote never closed
}

TEST(Threads, TableOfSeveralBlocksWithMalformedRows) {
    const std::string table = mixed_table();
    const testing::ProgramRun run = run_batch({}, table);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_GT(count_of(run.standard_error, "\n"), 60u);
    EXPECT_GT(count_of(run.standard_output, "\nsecond line\",2,300,100,,1000,,M6103"), 0u);
    expect_same_for_any_thread_count({}, table);
}

TEST(Threads, TableMessagesFallInPlaceAmongTheRows) {
    const std::string table = mixed_table();
    std::vector<std::string> merged;
    for (const char* threads : {"1", "2", "3"}) {
        const testing::ProgramRun run = testing::run_with_arguments(
            "/bin/sh", {"-c", "exec \"$0\" --threads $1 2>&1", testing::batch_program, threads},
            table);
        EXPECT_EQ(run.exit_status, 1);
        merged.push_back(run.standard_output);
    }
    EXPECT_GT(count_of(merged[0], "karventolumis-batch: line "), 60u);
    EXPECT_TRUE(merged[1] == merged[0]);
    EXPECT_TRUE(merged[2] == merged[0]);
}

}  // namespace
}  // namespace karventolumis
