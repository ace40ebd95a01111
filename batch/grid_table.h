#pragma once
// A table made from ranges instead of read from a file: every combination of the values of
// its columns, T_K outermost, then P_bar, then the solutions: each function in the order
// given, with every combination of its salt columns in table order, the last column varying
// fastest. For isotherms, give T_K one value per isotherm and P_bar a range. A grid of
// several functions has the salt columns of all of them; a row leaves those of the other
// functions empty, as a table read by this program may.
//
// A grid of saturation pressures has target molalities of dissolved CO2 (m_CO2) in the
// place of the pressures: each row is answered with P_bar (or P_MPa), status and note, as a
// table of the same columns read by this program is.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "point_text/decimal_range.h"
#include "tables/diagnostics.h"
#include "tables/output_buffer.h"
#include "tables/table_columns.h"

namespace karventolumis::batch {

// A grid is a table written by the table engine: its buffers, diagnostics and columns.
using namespace karventolumis::tables;

struct GridColumn {
    PointField column = PointField::T_K;
    std::vector<ListedValue> values;
};

struct Grid {
    int function = 1;  // 1 NaCl solution, 2 seawater, 3 brine
    // Several functions, in the order their rows come; empty: `function` alone.
    std::vector<int> functions;
    // T_K or T_C, P_bar or P_MPa, then the salt columns of the functions, in table order
    std::vector<GridColumn> columns;
    // The grid asks for saturation pressures: columns[1] holds the targets m_CO2 (its
    // `column` P_bar, the place they take in a point), and the answers are written in
    // `saturation_unit`.
    bool saturation = false;
    PressureUnit saturation_unit = PressureUnit::Bar;
};

// Reads the value list of one column (see parse_value_list) and appends it to the grid.
// Returns an error message, or an empty string.
std::string add_grid_column(Grid& grid, PointField column, std::string_view value_list);

// The number of rows: the product of the column lengths, or UINT64_MAX if that is larger.
std::uint64_t grid_row_count(const Grid& grid);

// Writes the header and every row, with the `extras` after note (none for saturation
// pressures). Throws OutputError when
// the output cannot be written. With `threads` above 1 the rows are computed in blocks by
// that many threads and written in order: the bytes are the same for any number.
void run_grid(const Grid& grid, OutputBuffer& out, Diagnostics& diagnostics,
              std::span<const Extra> extras = {}, unsigned threads = 1);

}  // namespace karventolumis::batch
