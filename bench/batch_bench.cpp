// The batch program's row pipeline in grid mode: each row's checks and model evaluation
// through the library, the row's text and its result columns, gathered in 64 KiB blocks and
// written to /dev/null. items_per_second is rows per second on one core; the program has
// to keep at least a million.
//
// The grids cover the model's whole range of T and P, so that refused rows (vapour,
// hydrate) take their share as they do in a real table.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "batch/diagnostics.h"
#include "batch/grid_table.h"
#include "batch/output_buffer.h"

namespace karventolumis::batch {
namespace {

struct GridOptions {
    int function;  // 1 NaCl solution, 2 seawater, 3 brine
    const char* salt[6];  // the value lists of the function's salt columns
};

Grid make(const GridOptions& options) {
    Grid grid;
    grid.function = options.function;
    add_grid_column(grid, Column::T_K, "273.15:533.15:2");  // 131 values
    add_grid_column(grid, Column::P_bar, "1:2000:20");      // 100 values
    std::size_t i = 0;
    for (Column column : salt_columns(options.function)) {
        add_grid_column(grid, column, options.salt[i++]);
    }
    return grid;
}

void grid_rows(benchmark::State& state, GridOptions options) {
    const Grid grid = make(options);
    const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null_fd < 0) {
        state.SkipWithError("cannot open /dev/null");
        return;
    }
    for (auto _ : state) {
        OutputBuffer out(null_fd);
        Diagnostics diagnostics(null_fd);  // not a terminal: no progress line
        run_grid(grid, out, diagnostics);
        out.flush();
    }
    ::close(null_fd);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(grid_row_count(grid)));
}

BENCHMARK_CAPTURE(grid_rows, f1_nacl, GridOptions{1, {"0:4:1"}})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(grid_rows, f2_seawater, GridOptions{2, {"0:40:10"}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(grid_rows, f3_brine,
                  GridOptions{3, {"0.5,1", "0.02", "0.05", "0.03", "0.6:1.2:0.6", "0.03"}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace karventolumis::batch

BENCHMARK_MAIN();
