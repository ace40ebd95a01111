#include "batch/grid_table.h"

#include <limits>
#include <span>

#include "batch/decimal_text.h"
#include "batch/row_evaluation.h"
#include "point_text/number_text.h"

namespace karventolumis::batch {

std::string add_grid_column(Grid& grid, Column column, std::string_view value_list) {
    ValueList list = parse_value_list(value_list);
    if (!list.error.empty()) return list.error;
    if (quantity_of(column) != column) {
        // A range's values are decimal texts: converted from them, as a table's are.
        for (GridValue& v : list.values) {
            const ParsedNumber<double> converted = read_column_number(column, v.text);
            if (converted.error != NumberError::None) {
                return decimal_problem(converted.error, "\"" + v.text + "\"");
            }
            v.value = converted.value;
        }
    }
    if (column == Column::salinity_permil) {
        for (const GridValue& v : list.values) {
            const NumberError error = narrow_to_real32(v.value).error;
            if (error != NumberError::None) return salinity_problem(error, "\"" + v.text + "\"");
        }
    }
    grid.columns.push_back(GridColumn{column, std::move(list.values)});
    return {};
}

std::uint64_t grid_row_count(const Grid& grid) {
    std::uint64_t rows = 1;
    for (const GridColumn& c : grid.columns) {
        const std::uint64_t n = c.values.size();
        if (n != 0 && rows > std::numeric_limits<std::uint64_t>::max() / n) {
            return std::numeric_limits<std::uint64_t>::max();
        }
        rows *= n;
    }
    return grid.columns.empty() ? 0 : rows;
}

void run_grid(const Grid& grid, OutputBuffer& out, Diagnostics& diagnostics,
              std::span<const Extra> extras) {
    out.append("function");
    for (const GridColumn& c : grid.columns) {
        out.append(',');
        out.append(column_name(c.column));
    }
    append_result_header(out, extras);

    const std::uint64_t total = grid_row_count(grid);
    if (total == 0) return;
    diagnostics.expect_rows(total);

    const char function_text[] = {static_cast<char>('0' + grid.function), '\0'};
    const std::size_t n = grid.columns.size();

    // Rows go through the library a block at a time, in one call of its array entry point:
    // the points, and the odometer reading of each row for its text.
    constexpr std::size_t block_rows = 256;
    std::vector<Co2Conditions> points;
    std::vector<std::size_t> readings;  // n per row
    std::vector<Co2Outcome> outcomes(block_rows);
    points.reserve(block_rows);
    readings.reserve(block_rows * n);
    std::uint64_t rows = 0;
    const auto write_block = [&] {
        const std::span<Co2Outcome> block(outcomes.data(), points.size());
        evaluate_co2_molalities(points, block);
        for (std::size_t r = 0; r < points.size(); ++r) {
            out.append(function_text);
            for (std::size_t c = 0; c < n; ++c) {
                out.append(',');
                out.append(grid.columns[c].values[readings[r * n + c]].text);
            }
            append_result_columns(out, block[r], points[r].solution, extras);
            diagnostics.row_done(++rows);
        }
        points.clear();
        readings.clear();
    };

    // An odometer over the columns, the last turning fastest. A column's value is put in
    // place only when its digit moves.
    Co2Conditions point;
    point.solution = solution_of_function(grid.function);
    std::vector<std::size_t> index(n, 0);
    for (std::size_t c = 0; c < n; ++c) {
        set_input(point, grid.columns[c].column, grid.columns[c].values[0].value);
    }
    for (;;) {
        points.push_back(point);
        readings.insert(readings.end(), index.begin(), index.end());
        if (points.size() == block_rows) write_block();

        std::size_t c = n;
        while (c > 0) {
            --c;
            const GridColumn& column = grid.columns[c];
            if (++index[c] < column.values.size()) {
                set_input(point, column.column, column.values[index[c]].value);
                break;
            }
            index[c] = 0;
            set_input(point, column.column, column.values[0].value);
            if (c == 0) {
                write_block();
                return;
            }
        }
    }
}

}  // namespace karventolumis::batch
