#pragma once
// A CSV table through the model: its header names the columns, each row is one point. The
// output holds every row of the input, in its order, with m_CO2, status, note and any extras
// added; a row that cannot be read is reported on standard error and keeps its place with
// status "malformed" and the problem as its note. Columns the program does not know are
// echoed and otherwise left alone.
//
// A table whose header has an m_CO2 column and no pressure column asks the inverse
// question: each row is answered with the pressure at which its solution, holding m_CO2
// mol/kg, is saturated: P_bar (or P_MPa), status and note. Such a table written by this
// program, read again, has a pressure column: its rows are then points of the forward
// question, the m_CO2 column the target echoed, and the status and note behind the
// pressure the earlier run's, replaced by this run's results.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "tables/csv_reader.h"
#include "tables/diagnostics.h"
#include "tables/output_buffer.h"
#include "tables/table_columns.h"
#include "point_text/unit_text.h"

namespace karventolumis::tables {

struct TableSummary {
    bool readable = true;          // false: the table as a whole could not be read (no rows out)
    std::uint64_t rows = 0;        // data rows, blank lines not counted
    std::uint64_t malformed = 0;   // rows that could not be read
    std::uint64_t header_errors = 0;  // repeated columns
};

struct TableOptions {
    std::size_t record_limit = default_record_limit;  // a longer record is a malformed row
    char separator = ',';
    // Numbers are written with a decimal comma (323,15), as spreadsheets in many locales
    // export them; a point in a number is then refused. The separator is not a comma.
    bool decimal_comma = false;
    std::vector<Extra> extras;  // result columns after note, in this order
    // Threads that compute the rows, in blocks of rows read ahead and written in order: the
    // bytes written, the messages and where they fall among the rows are the same for any
    // number.
    unsigned threads = 1;
    // Echoed fields that a spreadsheet would take for a formula are written after a '.
    bool escape_formulas = false;
    // The unit of the saturation pressures of a table that asks for them; given for a
    // table of the forward question, it is refused, as a mistaken table would be.
    std::optional<PressureUnit> saturation_unit;
};

// Reads the table from `input_fd` to its end. Throws std::system_error when the input
// cannot be read and OutputError when the output cannot be written.
TableSummary run_csv_table(int input_fd, OutputBuffer& out, Diagnostics& diagnostics,
                           const TableOptions& options = {});

}  // namespace karventolumis::tables
