#pragma once
// A CSV table file through the engine, start to end, as every face that runs tables runs it:
// its options from their command-line text, the file opened, the rows written, the summary
// said, and the exit status. The batch program and the Python command share it, and so give
// the same bytes and the same status for any table.

#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "tables/csv_table.h"
#include "tables/diagnostics.h"
#include "tables/output_buffer.h"

namespace karventolumis::tables {

// Exit statuses of a table run.
inline constexpr int table_read = 0;           // every row read and computed, whatever its status
inline constexpr int table_rows_malformed = 1;  // some rows malformed, or a column repeated
inline constexpr int table_not_done = 2;  // the options, the input as a whole, or the output failed

// `run()`'s exit status, or table_not_done with its message when the output cannot be
// written or the input fails part way; in the second case what was computed goes out
// first, then the message.
template <class Run>
int reporting_failures(OutputBuffer& out, Diagnostics& diagnostics, Run run) {
    try {
        return run();
    } catch (const OutputError& error) {
        diagnostics.message(error.what());
        return table_not_done;
    } catch (const std::system_error& error) {
        try {
            out.flush();
        } catch (const OutputError&) {
        }
        diagnostics.message(error.what());
        return table_not_done;
    }
}

// The separator ("," ";" "tab" or a tab), the decimal comma and the extra columns' names
// (any case, each once) into `options`; empty, or the message that refuses them.
std::string read_table_options(std::string_view separator, bool decimal_comma,
                               std::span<const std::string> extra_names_given,
                               TableOptions& options);

// The table in the file at `path` (standard input for "-") to the file `output_path`
// (written through a temporary that replaces it when the run completes: see OutputFile), or
// to `output_fd` when `output_path` is empty; the messages to `diagnostics`; the exit
// status. Nothing is thrown: a file that cannot be opened or read, and an output that cannot
// be written, are messages and status 2, and a run of status 2 leaves `output_path` as it
// was.
int evaluate_table_file(const std::string& path, const TableOptions& options,
                        const std::string& output_path, int output_fd, Diagnostics& diagnostics);

}  // namespace karventolumis::tables
