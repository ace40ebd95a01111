// The batch program's grid lists and grid table on arbitrary text.
//
// Input: the function (first byte, taken modulo 3), then the value lists of T_K, P_bar and
// the function's salt columns, one per line.
//
// Invariants:
// - every value of a list reads back, from the text the output shows for it, as the very
//   double the list holds; a list never holds more values than its cap;
// - a grid small enough to write (at most 4096 rows here) gives its header and exactly
//   grid_row_count rows, each with the function, the columns' value texts in odometer
//   order (the last column fastest), then m_CO2, status and note.

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "tables/csv_reader.h"
#include "point_text/decimal_range.h"
#include "tables/diagnostics.h"
#include "batch/grid_table.h"
#include "tables/output_buffer.h"
#include "tables/table_columns.h"
#include "fuzz/invariant.h"
#include "fuzz/memory_file.h"
#include "point_text/number_text.h"

namespace {

using namespace karventolumis;
using namespace karventolumis::batch;
using fuzzing::MemoryFile;

constexpr std::uint64_t most_rows_written = 4096;

void check_values(const ValueList& list) {
    if (!list.error.empty()) return;
    KARVENTOLUMIS_FUZZ_CHECK(!list.values.empty());
    KARVENTOLUMIS_FUZZ_CHECK(list.values.size() <= most_listed_values);
    for (const ListedValue& v : list.values) {
        const ParsedNumber<double> read_back = parse_decimal(v.text);
        KARVENTOLUMIS_FUZZ_CHECK(read_back.error == NumberError::None);
        KARVENTOLUMIS_FUZZ_CHECK(std::bit_cast<std::uint64_t>(read_back.value) ==
                                 std::bit_cast<std::uint64_t>(v.value));
    }
}

void check_table(const Grid& grid) {
    static MemoryFile out("grid-output");
    static const int diagnostics_descriptor = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    out.clear();
    {
        OutputBuffer buffer(out.descriptor());
        Diagnostics diagnostics(diagnostics_descriptor);
        run_grid(grid, buffer, diagnostics);
        buffer.flush();
    }
    if (::lseek(out.descriptor(), 0, SEEK_SET) != 0) std::abort();

    const std::size_t n = grid.columns.size();
    const std::uint64_t rows = grid_row_count(grid);
    CsvReader reader(out.descriptor());
    CsvRecord record;
    KARVENTOLUMIS_FUZZ_CHECK(reader.next(record) && !record.has_error);
    KARVENTOLUMIS_FUZZ_CHECK(record.fields.size() == n + 4);
    std::vector<std::size_t> index(n, 0);
    for (std::uint64_t r = 0; r < rows; ++r) {
        KARVENTOLUMIS_FUZZ_CHECK(reader.next(record) && !record.has_error);
        KARVENTOLUMIS_FUZZ_CHECK(record.fields.size() == n + 4);
        KARVENTOLUMIS_FUZZ_CHECK(record.fields[0] == std::string(1, static_cast<char>('0' + grid.function)));
        for (std::size_t c = 0; c < n; ++c) {
            KARVENTOLUMIS_FUZZ_CHECK(record.fields[c + 1] == grid.columns[c].values[index[c]].text);
        }
        KARVENTOLUMIS_FUZZ_CHECK(!record.fields[n + 2].empty());
        for (std::size_t c = n; c > 0; --c) {
            if (++index[c - 1] < grid.columns[c - 1].values.size()) break;
            index[c - 1] = 0;
        }
    }
    KARVENTOLUMIS_FUZZ_CHECK(!reader.next(record));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    Grid grid;
    grid.function = 1 + data[0] % 3;
    std::vector<PointField> columns = {PointField::T_K, PointField::P_bar};
    for (PointField c : salt_fields(grid.function)) columns.push_back(c);

    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    bool complete = true;
    std::size_t values = 0;
    for (PointField column : columns) {
        const std::size_t end = rest.find('\n');
        const std::string_view list = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const ValueList parsed = parse_value_list(list);
        check_values(parsed);
        if (!add_grid_column(grid, column, list).empty()) complete = false;
        // One list may reach the cap of a million values; several would only make the
        // input slow (seconds each under the sanitizers) without reaching new code.
        values += parsed.values.size();
        if (values > 100'000) return 0;
    }
    if (complete && grid_row_count(grid) <= most_rows_written) check_table(grid);
    return 0;
}
