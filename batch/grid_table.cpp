#include "batch/grid_table.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "model/co2_blocks.h"
#include "point_text/field_problems.h"
#include "point_text/number_text.h"
#include "tables/ordered_blocks.h"
#include "tables/row_evaluation.h"

namespace karventolumis::batch {

std::string add_grid_column(Grid& grid, PointField column, std::string_view value_list) {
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
    if (column == PointField::salinity_permil) {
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

namespace {

constexpr std::uint64_t too_many = std::numeric_limits<std::uint64_t>::max();

std::uint64_t times(std::uint64_t a, std::uint64_t b) {
    if (a == too_many || b == too_many) return too_many;
    if (b != 0 && a > too_many / b) return too_many;
    return a * b;
}

std::span<const int> functions_of(const Grid& grid) {
    if (grid.functions.empty()) return {&grid.function, 1};
    return grid.functions;
}

// One function's share of the solutions of a row: its salt columns (places in grid.columns)
// and every combination of their values.
struct Segment {
    int function = 1;
    char text[2] = {'1', '\0'};
    std::vector<std::size_t> salts;
    std::vector<char> reads;  // by place in grid.columns: written in this function's rows
    std::uint64_t count = 1;
};

// The grid's columns 0 and 1 are its temperature and pressure; the others are salts.
struct Layout {
    std::vector<Segment> segments;
    std::uint64_t solutions = 0;  // the sum of the segments' counts
};

Layout layout_of(const Grid& grid) {
    Layout layout;
    for (int function : functions_of(grid)) {
        Segment segment;
        segment.function = function;
        segment.text[0] = static_cast<char>('0' + function);
        segment.reads.assign(grid.columns.size(), 0);
        for (std::size_t c = 0; c < grid.columns.size(); ++c) {
            const PointField column = grid.columns[c].column;
            const auto salts = salt_fields(function);
            const bool salt_of_function =
                std::find(salts.begin(), salts.end(), column) != salts.end();
            if (c < 2 || salt_of_function) segment.reads[c] = 1;
            if (c >= 2 && salt_of_function) {
                segment.salts.push_back(c);
                segment.count = times(segment.count, grid.columns[c].values.size());
            }
        }
        layout.solutions = layout.solutions > too_many - segment.count ? too_many
                                                                       : layout.solutions + segment.count;
        layout.segments.push_back(std::move(segment));
    }
    return layout;
}

// A place in the grid's rows, and the point of that row, turned forward row by row. A
// column's value is put in place only when its digit moves.
class Cursor {
public:
    Cursor(const Grid& grid, const Layout& layout, std::uint64_t row)
        : grid_(grid), layout_(layout), index_(grid.columns.size(), 0) {
        const std::uint64_t pressures = grid.columns[1].values.size();
        std::uint64_t solution = row % layout.solutions;
        const std::uint64_t rest = row / layout.solutions;
        index_[1] = static_cast<std::size_t>(rest % pressures);
        index_[0] = static_cast<std::size_t>(rest / pressures);
        while (solution >= layout.segments[segment_].count) {
            solution -= layout.segments[segment_].count;
            ++segment_;
        }
        const Segment& segment = layout.segments[segment_];
        for (std::size_t k = segment.salts.size(); k > 0; --k) {
            const std::size_t c = segment.salts[k - 1];
            const std::uint64_t n = grid.columns[c].values.size();
            index_[c] = static_cast<std::size_t>(solution % n);
            solution /= n;
        }
        point_.solution = solution_of_function(segment.function);
        set(0);
        set(1);
        for (std::size_t c : segment.salts) set(c);
    }

    const Co2Conditions& point() const { return point_; }
    std::size_t segment() const { return segment_; }
    const std::vector<std::size_t>& index() const { return index_; }

    void advance() {
        const Segment& segment = layout_.segments[segment_];
        for (std::size_t k = segment.salts.size(); k > 0; --k) {
            const std::size_t c = segment.salts[k - 1];
            if (++index_[c] < grid_.columns[c].values.size()) {
                set(c);
                return;
            }
            index_[c] = 0;
            set(c);
        }
        if (layout_.segments.size() > 1) {
            segment_ = segment_ + 1 < layout_.segments.size() ? segment_ + 1 : 0;
            const Segment& next = layout_.segments[segment_];
            point_.solution = solution_of_function(next.function);
            for (std::size_t c : next.salts) {
                index_[c] = 0;
                set(c);
            }
            if (segment_ != 0) return;
        }
        for (std::size_t c : {std::size_t{1}, std::size_t{0}}) {
            if (++index_[c] < grid_.columns[c].values.size()) {
                set(c);
                return;
            }
            // Past the last row the temperature is left as it is.
            if (c == 0) return;
            index_[c] = 0;
            set(c);
        }
    }

private:
    void set(std::size_t c) {
        set_field(point_, grid_.columns[c].column, grid_.columns[c].values[index_[c]].value);
    }

    const Grid& grid_;
    const Layout& layout_;
    std::vector<std::size_t> index_;
    std::size_t segment_ = 0;
    Co2Conditions point_;
};

// A row's input columns: the function, then each column's value where its function reads
// it.
void write_inputs(const Grid& grid, const Segment& segment, const std::size_t* index,
                  OutputBuffer& out) {
    out.append(segment.text);
    for (std::size_t c = 0; c < grid.columns.size(); ++c) {
        out.append(',');
        if (segment.reads[c]) out.append(grid.columns[c].values[index[c]].text);
    }
}

// Rows [first, last) of a grid of saturation pressures: each row's question, its target in
// the place of the pressure, through the library one at a time.
void write_saturation_rows(const Grid& grid, const Layout& layout, InputUnits units,
                           std::uint64_t first, std::uint64_t last, OutputBuffer& out,
                           Diagnostics* progress) {
    Cursor cursor(grid, layout, first);
    Co2SaturationConditions question;
    for (std::uint64_t row = first; row < last; ++row) {
        const Co2Conditions& point = cursor.point();
        question.T_K = point.T_K;
        question.solution = point.solution;
        question.m_CO2 = point.P_bar;
        write_inputs(grid, layout.segments[cursor.segment()], cursor.index().data(), out);
        append_saturation_columns(out, evaluate_saturation_row(question), plain_dialect(), units);
        if (progress != nullptr) progress->row_done(row + 1);
        cursor.advance();
    }
}

// Rows [first, last) to `out`; each row counted to `progress` when there is one.
void write_rows(const Grid& grid, const Layout& layout, InputUnits units,
                std::span<const Extra> extras, std::uint64_t first, std::uint64_t last,
                OutputBuffer& out, Diagnostics* progress) {
    if (grid.saturation) {
        write_saturation_rows(grid, layout, units, first, last, out, progress);
        return;
    }
    const std::size_t n = grid.columns.size();
    // Rows go through the library a block at a time (evaluate_co2_in_blocks); each row keeps
    // its segment and odometer reading, n + 1 digits in its block's slot, for its text.
    std::vector<std::size_t> readings(co2_block_size * (n + 1));
    Cursor cursor(grid, layout, first);
    const auto next_row = [&](std::size_t row) {
        const Co2Conditions current = cursor.point();
        std::size_t* reading = readings.data() + (row % co2_block_size) * (n + 1);
        reading[0] = cursor.segment();
        std::copy(cursor.index().begin(), cursor.index().end(), reading + 1);
        cursor.advance();
        return current;
    };
    const auto write_row = [&](std::size_t row, const Co2Conditions& conditions,
                               const Co2Outcome& outcome) {
        const std::size_t* reading = readings.data() + (row % co2_block_size) * (n + 1);
        write_inputs(grid, layout.segments[reading[0]], reading + 1, out);
        append_result_columns(out, outcome, conditions.solution, extras, plain_dialect(), units);
        if (progress != nullptr) progress->row_done(first + row + 1);
    };
    evaluate_co2_in_blocks(static_cast<std::size_t>(last - first), next_row, write_row);
}

// Rows per block of a threaded grid: some megabytes of text, few enough blocks held at once.
constexpr std::uint64_t block_rows = 1 << 16;

// The rows in blocks computed by `threads` threads, each block's text written in order as
// soon as it and those before it are done.
void write_rows_threaded(const Grid& grid, const Layout& layout, InputUnits units,
                         std::span<const Extra> extras, std::uint64_t total, unsigned threads,
                         OutputBuffer& out, Diagnostics& diagnostics) {
    struct Block {
        std::uint64_t first = 0;
        std::uint64_t last = 0;
        std::string text;
    };
    OrderedBlocks<Block> blocks(threads, [&] {
        return [&](Block& block) {
            block.text.clear();
            OutputBuffer buffer(block.text);
            write_rows(grid, layout, units, extras, block.first, block.last, buffer, nullptr);
            buffer.flush();
        };
    });
    const auto write = [&](Block& block) {
        out.append(block.text);
        diagnostics.row_done(block.last);
    };
    for (std::uint64_t first = 0; first < total; first += block_rows) {
        Block& block = blocks.next_block(write);
        block.first = first;
        block.last = std::min(total, first + block_rows);
        blocks.give();
    }
    blocks.finish(write);
}

}  // namespace

std::uint64_t grid_row_count(const Grid& grid) {
    if (grid.columns.size() < 2) return 0;
    const std::uint64_t rows = times(grid.columns[0].values.size(), grid.columns[1].values.size());
    return times(rows, layout_of(grid).solutions);
}

void run_grid(const Grid& grid, OutputBuffer& out, Diagnostics& diagnostics,
              std::span<const Extra> extras, unsigned threads) {
    out.append("function");
    for (std::size_t c = 0; c < grid.columns.size(); ++c) {
        out.append(',');
        out.append(grid.saturation && c == 1 ? target_field.name : field_name(grid.columns[c].column));
    }
    if (grid.saturation) {
        append_saturation_header(out, grid.saturation_unit);
    } else {
        append_result_header(out, extras);
    }

    const std::uint64_t total = grid_row_count(grid);
    if (total == 0) return;
    diagnostics.expect_rows(total);
    const Layout layout = layout_of(grid);
    // The notes speak in the units of the grid's temperature and pressure.
    InputUnits units = units_of(grid.columns[0].column, grid.columns[1].column);
    if (grid.saturation) units.pressure = grid.saturation_unit;
    if (threads <= 1 || total <= block_rows) {
        write_rows(grid, layout, units, extras, 0, total, out, &diagnostics);
        return;
    }
    write_rows_threaded(grid, layout, units, extras, total, threads, out, diagnostics);
}

}  // namespace karventolumis::batch
