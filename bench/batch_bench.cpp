// What one row of the batch program costs against what no row can avoid, measured in short
// interleaved bursts (burst_timing.h) by the CPU time of the thread.
//
// For each function (f1 NaCl solutions, f2 seawater, f3 brines), on the same 1100 points
// spread over the model's whole range of T and P (refused rows take their share):
//   floor     the row floor: the checks and the model through the array entry point, one
//             call for all points; the shortest text of m_CO2 by to_chars; one copy of the
//             row's text (the grid's row, or the CSV table's line) into an output block
//   grid      run_grid on the grid of these points, written to /dev/null
//   csv       run_csv_table on a CSV table of these points held in memory (a memfd), written
//             to /dev/null; every tenth row has quoted fields, every tenth blanks around
//             T_K, every tenth a CR LF line end, as make_csv_rows.py writes them
// The figures are ns per row and the per-burst ratios grid/floor and csv/floor (the floor
// with that row's text), medians with quartiles and extremes.
//
// Environment: BURSTS (default 300).

#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <span>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "tables/csv_table.h"
#include "tables/diagnostics.h"
#include "batch/grid_table.h"
#include "tables/output_buffer.h"
#include "tables/row_evaluation.h"
#include "bench/burst_timing.h"

namespace karventolumis::batch {
namespace {

using burst_timing::Bench;
using burst_timing::median;
using burst_timing::per_burst;
using burst_timing::spread;

// The salt columns' value lists of each function: two values of one column, the rest fixed.
const char* const salt_lists[4][6] = {
    {},
    {"0.5,3"},
    {"5,35"},
    {"1.2", "0.02", "0.05", "0.03", "0.6,1.2", "0.03"},
};

Grid make_grid(int function) {
    Grid grid;
    grid.function = function;
    add_grid_column(grid, PointField::T_K, "273.15:533.15:26");  // 11 values
    add_grid_column(grid, PointField::P_bar, "1:2000:40");       // 50 values
    std::size_t i = 0;
    for (PointField column : salt_fields(function)) {
        add_grid_column(grid, column, salt_lists[function][i++]);
    }
    return grid;
}

// The grid's rows: the points, the text of each grid row and the line of each CSV row.
struct Rows {
    std::vector<Co2Conditions> points;
    std::vector<std::string> grid_text;
    std::vector<std::string> csv_line;
    std::string csv;  // the whole table, header first
};

// The table's columns: function, T_K, P_bar and the eight salts, those of its header (the
// unit columns T_C and P_MPa are not used here).
constexpr std::size_t table_columns = static_cast<std::size_t>(PointField::SO4) + 1;

Rows make_rows(const Grid& grid) {
    Rows rows;
    rows.csv = "function,T_K,P_bar,m_NaCl,salinity_permil,Na,K,Mg,Ca,Cl,SO4\n";
    const std::size_t n = grid.columns.size();
    std::vector<std::size_t> index(n, 0);
    for (std::size_t row = 0;; ++row) {
        Co2Conditions point;
        point.solution = solution_of_function(grid.function);
        std::string text(1, static_cast<char>('0' + grid.function));
        std::vector<std::string> fields(table_columns);
        fields[0] = text;
        for (std::size_t c = 0; c < n; ++c) {
            const GridColumn& column = grid.columns[c];
            const ListedValue& value = column.values[index[c]];
            set_field(point, column.column, value.value);
            text += ',' + value.text;
            fields[static_cast<std::size_t>(column.column)] = value.text;
        }
        const std::size_t form = row % 10;
        if (form == 3) {
            for (std::string& field : fields) field = '"' + field + '"';
        } else if (form == 5) {
            fields[1] = ' ' + fields[1] + '\t';
        }
        std::string line;
        for (std::size_t c = 0; c < table_columns; ++c) line += (c == 0 ? "" : ",") + fields[c];
        rows.points.push_back(point);
        rows.grid_text.push_back(text);
        rows.csv_line.push_back(line);
        rows.csv += line + (form == 9 ? "\r\n" : "\n");

        std::size_t c = n;
        while (c > 0 && ++index[c - 1] == grid.columns[c - 1].values.size()) index[--c] = 0;
        if (c == 0) return rows;
    }
}

// The row floor: evaluation through the array entry point, to_chars of m_CO2, one copy of
// each row's text into a block that is reused when full.
class Floor {
public:
    Floor(const std::vector<Co2Conditions>& points, const std::vector<std::string>& texts)
        : points_(points), texts_(texts), outcomes_(points.size()), block_(64 * 1024) {}

    double run() {
        evaluate_co2_molalities(points_, outcomes_);
        std::size_t used = 0;
        for (std::size_t r = 0; r < points_.size(); ++r) {
            if (used + 256 > block_.size()) used = 0;
            const std::string& text = texts_[r];
            std::memcpy(block_.data() + used, text.data(), text.size());
            used += text.size();
            if (outcomes_[r].status == Co2Status::Ok) {
                used = static_cast<std::size_t>(
                    std::to_chars(block_.data() + used, block_.data() + block_.size(),
                                  outcomes_[r].molality).ptr - block_.data());
            }
        }
        return static_cast<double>(used) + static_cast<double>(block_[used / 2]);
    }

private:
    const std::vector<Co2Conditions>& points_;
    const std::vector<std::string>& texts_;
    std::vector<Co2Outcome> outcomes_;
    std::vector<char> block_;
};

}  // namespace
}  // namespace karventolumis::batch

int main() {
    using namespace karventolumis::batch;
    const int bursts = burst_timing::environment_number("BURSTS", 300);
    const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null_fd < 0) {
        std::perror("batch_bench: /dev/null");
        return 2;
    }

    Grid grids[4];
    Rows rows[4];
    std::vector<Floor> floors;  // grid floor and CSV floor of each function
    int csv_fd[4] = {-1, -1, -1, -1};
    floors.reserve(6);
    for (int f = 1; f <= 3; ++f) {
        grids[f] = make_grid(f);
        rows[f] = make_rows(grids[f]);
        floors.emplace_back(rows[f].points, rows[f].grid_text);
        floors.emplace_back(rows[f].points, rows[f].csv_line);
        csv_fd[f] = ::memfd_create("batch_bench_table", MFD_CLOEXEC);
        const std::string& csv = rows[f].csv;
        if (csv_fd[f] < 0 ||
            ::write(csv_fd[f], csv.data(), csv.size()) != static_cast<ssize_t>(csv.size())) {
            std::perror("batch_bench: the CSV table in memory");
            return 2;
        }
    }

    burst_timing::Bench bench;
    std::size_t floor_at[4][2];  // [f][0 grid text, 1 CSV line]
    std::size_t grid_at[4];
    std::size_t csv_at[4];
    for (int f = 1; f <= 3; ++f) {
        const int n = static_cast<int>(rows[f].points.size());
        const std::string name = std::string("f") + static_cast<char>('0' + f);
        for (int k = 0; k < 2; ++k) {
            Floor& floor = floors[static_cast<std::size_t>(2 * (f - 1) + k)];
            floor_at[f][k] = bench.add("floor/" + name, [&floor] { return floor.run(); }, n);
        }
        grid_at[f] = bench.add(
            "grid/" + name,
            [&, f] {
                OutputBuffer out(null_fd);
                Diagnostics diagnostics(null_fd);  // not a terminal: no progress line
                run_grid(grids[f], out, diagnostics);
                out.flush();
                return 1.0;
            },
            n);
        csv_at[f] = bench.add(
            "csv/" + name,
            [&, f] {
                ::lseek(csv_fd[f], 0, SEEK_SET);
                OutputBuffer out(null_fd);
                Diagnostics diagnostics(null_fd);
                const TableSummary summary = run_csv_table(csv_fd[f], out, diagnostics);
                out.flush();
                return static_cast<double>(summary.rows);
            },
            n);
    }

    bench.run(bursts);
    const std::size_t n = bench.bursts();
    std::printf("batch_bench: %zu bursts; per burst each workload %zu, %zu and %zu rows (f1, f2, "
                "f3); CPU time of the thread, less %.0f ns of clock reading per timing\n",
                n, rows[1].points.size(), rows[2].points.size(), rows[3].points.size(),
                bench.overhead_ns());
    std::printf("figures: median over the bursts [quartiles] (extremes)\n\n");
    std::printf("%-8s %-14s %-38s %s\n", "function", "workload", "ns per row", "ratio to its floor");

    // f 0: the mean of the three functions' times, burst by burst.
    auto ns = [&](std::size_t (&at)[4], int f, std::size_t b) {
        if (f != 0) return bench.ns(at[f])[b];
        return (bench.ns(at[1])[b] + bench.ns(at[2])[b] + bench.ns(at[3])[b]) / 3.0;
    };
    std::size_t grid_floor_at[4];
    std::size_t csv_floor_at[4];
    for (int f = 1; f <= 3; ++f) {
        grid_floor_at[f] = floor_at[f][0];
        csv_floor_at[f] = floor_at[f][1];
    }
    std::vector<double> grid_ratio;
    std::vector<double> csv_ratio;
    for (int f : {1, 2, 3, 0}) {
        const std::string function = f == 0 ? "all" : std::string("f") + static_cast<char>('0' + f);
        struct Line {
            const char* name;
            std::size_t (&at)[4];
            std::size_t (&floor)[4];
        };
        for (const Line& line : {Line{"floor (grid)", grid_floor_at, grid_floor_at},
                                 Line{"grid", grid_at, grid_floor_at},
                                 Line{"floor (csv)", csv_floor_at, csv_floor_at},
                                 Line{"csv", csv_at, csv_floor_at}}) {
            const auto row_ns = per_burst(n, [&](std::size_t b) { return ns(line.at, f, b); });
            const auto ratio = per_burst(
                n, [&](std::size_t b) { return ns(line.at, f, b) / ns(line.floor, f, b); });
            const bool is_floor = &line.at == &line.floor;
            std::printf("%-8s %-14s %-38s %s\n", function.c_str(), line.name,
                        spread(row_ns).c_str(), is_floor ? "1" : spread(ratio).c_str());
            if (f == 0 && &line.at == &grid_at) grid_ratio = ratio;
            if (f == 0 && &line.at == &csv_at) csv_ratio = ratio;
        }
    }
    std::printf("\ngrid row / row floor, all functions: %.3f, target at most 1.5: %s\n",
                median(grid_ratio), median(grid_ratio) <= 1.5 ? "met" : "missed");
    std::printf("CSV row / row floor, all functions: %.3f, target at most 3.3: %s\n",
                median(csv_ratio), median(csv_ratio) <= 3.3 ? "met" : "missed");
    return bench.sink() == 0.0 ? 1 : 0;  // the sink is never 0; reading it keeps the work
}
