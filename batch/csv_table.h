#pragma once
// A CSV table through the model: its header names the columns, each row is one point. The
// output holds every row of the input, in its order, with m_CO2 and status added; a row that
// cannot be read is reported on standard error and keeps its place with status "malformed".

#include <cstddef>
#include <cstdint>

#include "batch/csv_reader.h"
#include "batch/diagnostics.h"
#include "batch/output_buffer.h"

namespace karventolumis::batch {

struct TableSummary {
    bool readable = true;          // false: the table as a whole could not be read (no rows out)
    std::uint64_t rows = 0;        // data rows, blank lines not counted
    std::uint64_t malformed = 0;   // rows that could not be read
    std::uint64_t header_errors = 0;  // unknown or repeated columns
};

// Reads the table from `input_fd` to its end; a record of more than `record_limit` bytes is
// a malformed row. Throws std::system_error when the input cannot be read and OutputError
// when the output cannot be written.
TableSummary run_csv_table(int input_fd, OutputBuffer& out, Diagnostics& diagnostics,
                           std::size_t record_limit = default_record_limit);

}  // namespace karventolumis::batch
