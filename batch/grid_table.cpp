#include "batch/grid_table.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "model/co2_blocks.h"
#include "point_text/field_problems.h"
#include "point_text/number_text.h"
#include "tables/row_evaluation.h"

namespace karventolumis::batch {

std::string add_grid_column(Grid& grid, Column column, std::string_view value_list) {
    ValueList list = parse_value_list(value_list);
    if (!list.error.empty()) return list.error;
    if (quantity_of(column) != column) {
        // A range's values are decimal texts: converted from them, as a table's are.
        for (ListedValue& v : list.values) {
            const ParsedNumber<double> converted = read_field_number(column, v.text);
            if (converted.error != NumberError::None) {
                return field_problem::number_words(converted.error, "\"" + v.text + "\"");
            }
            v.value = converted.value;
        }
    }
    if (column == Column::salinity_permil) {
        for (const ListedValue& v : list.values) {
            const NumberError error = narrow_to_real32(v.value).error;
            if (error != NumberError::None) {
                return field_problem::number_words(error, "\"" + v.text + "\"", FieldPrecision::Real32);
            }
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
    // The units of the grid's temperature and pressure, which its notes speak in.
    Column temperature = Column::T_K;
    Column pressure = Column::P_bar;
    for (const GridColumn& c : grid.columns) {
        if (quantity_of(c.column) == Column::T_K) temperature = c.column;
        if (quantity_of(c.column) == Column::P_bar) pressure = c.column;
    }
    const InputUnits units = units_of(temperature, pressure);

    // Rows go through the library a block at a time (evaluate_co2_in_blocks); each row keeps
    // its odometer reading, n digits in its block's slot, for its text.
    std::vector<std::size_t> readings(co2_block_size * n);

    // An odometer over the columns, the last turning fastest. A column's value is put in
    // place only when its digit moves.
    Co2Conditions point;
    point.solution = solution_of_function(grid.function);
    std::vector<std::size_t> index(n, 0);
    for (std::size_t c = 0; c < n; ++c) {
        set_field(point, grid.columns[c].column, grid.columns[c].values[0].value);
    }
    const auto next_row = [&](std::size_t row) {
        const Co2Conditions current = point;
        std::copy(index.begin(), index.end(), readings.data() + (row % co2_block_size) * n);
        std::size_t c = n;
        while (c > 0) {
            --c;
            const GridColumn& column = grid.columns[c];
            if (++index[c] < column.values.size()) {
                set_field(point, column.column, column.values[index[c]].value);
                break;
            }
            index[c] = 0;
            set_field(point, column.column, column.values[0].value);
        }
        return current;
    };
    const auto write_row = [&](std::size_t row, const Co2Conditions& conditions,
                               const Co2Outcome& outcome) {
        const std::size_t* reading = readings.data() + (row % co2_block_size) * n;
        out.append(function_text);
        for (std::size_t c = 0; c < n; ++c) {
            out.append(',');
            out.append(grid.columns[c].values[reading[c]].text);
        }
        append_result_columns(out, outcome, conditions.solution, extras, plain_dialect(), units);
        diagnostics.row_done(row + 1);
    };
    evaluate_co2_in_blocks(static_cast<std::size_t>(total), next_row, write_row);
}

}  // namespace karventolumis::batch
