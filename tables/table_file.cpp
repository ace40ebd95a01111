/*
 * Takes a table run from its option texts to its exit status. The options are checked first, then
 * the input is opened, then the output, and the rows are streamed from one descriptor to the
 * other. Failures on the way become a message and table_not_done. A named output replaces its
 * target only after the rows are flushed and the status is known, so the order of flush, status
 * and commit matters.
 */
#include "tables/table_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

#include "point_text/quoted_text.h"
#include "tables/output_buffer.h"
#include "tables/output_file.h"
#include "tables/table_columns.h"

namespace karventolumis::tables {

namespace {

// A file name is shown whole unless it is absurdly long.
constexpr std::size_t longest_shown_path = 1024;

// Closes a file the run opened, however the run ends.
class OpenedFile {
public:
    // A negative descriptor means nothing to close, which is how standard input is left open.
    explicit OpenedFile(int fd) : fd_(fd) {}
    ~OpenedFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;

private:
    int fd_;
};

}  // namespace

// Stops at the first refusal, extras before separator, and leaves `options` partly filled then, so
// the caller must not use them after a message.
std::string read_table_options(std::string_view separator, bool decimal_comma,
                               std::span<const std::string> extra_names_given,
                               TableOptions& options) {
    options.decimal_comma = decimal_comma;
    options.extras.clear();
    for (const std::string& name : extra_names_given) {
        const auto known = std::find_if(extra_names.begin(), extra_names.end(),
                                        [&](std::string_view n) { return same_field_name(n, name); });
        if (known == extra_names.end()) {
            return "--extra: " + shown(name) + " is no extra column: x_CO2, g_CO2_per_kg_water";
        }
        // The position in extra_names is the enum value. Comparing values rather than texts also
        // finds a repeat spelled in another case.
        const auto extra = static_cast<Extra>(known - extra_names.begin());
        if (std::find(options.extras.begin(), options.extras.end(), extra) !=
            options.extras.end()) {
            return "--extra: " + std::string(*known) + " twice";
        }
        options.extras.push_back(extra);
    }
    if (separator == ",") {
        options.separator = ',';
    } else if (separator == ";") {
        options.separator = ';';
    } else if (separator == "tab" || separator == "\t") {
        options.separator = '\t';
    } else {
        return "--separator: " + shown(separator) + " is no separator: , ; or tab";
    }
    // Checked last, once both settings are known: with a comma in both roles, "1,5" could be one
    // number or two fields.
    if (options.decimal_comma && options.separator == ',') {
        return "--decimal-comma needs another --separator than the comma, such as "
               "--separator ';'";
    }
    return {};
}

namespace {

int evaluate_opened_table(int fd, const TableOptions& options, int output_fd,
                          Diagnostics& diagnostics) {
    // Made outside the lambda because reporting_failures still flushes it after the input fails
    // part way.
    OutputBuffer out(output_fd);
    return reporting_failures(out, diagnostics, [&] {
        const TableSummary summary = run_csv_table(fd, out, diagnostics, options);
        // Flushed inside the guarded call, before any status is chosen, so that a failed last
        // write gives table_not_done and not success.
        out.flush();
        diagnostics.finish();
        if (!summary.readable) return table_not_done;
        if (summary.malformed != 0) {
            diagnostics.message(std::to_string(summary.malformed) + " of " +
                                std::to_string(summary.rows) +
                                " rows malformed, marked so in the output");
        }
        // A header error alone also gives this status, without the message about malformed rows.
        if (summary.malformed != 0 || summary.header_errors != 0) return table_rows_malformed;
        return table_read;
    });
}

}  // namespace

int evaluate_table_file(const std::string& path, const TableOptions& options,
                        const std::string& output_path, int output_fd, Diagnostics& diagnostics) {
    int fd = STDIN_FILENO;
    if (path != "-") {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            diagnostics.message("cannot open " + escaped(path, longest_shown_path) + ": " +
                                std::strerror(errno));
            return table_not_done;
        }
    }
    const OpenedFile opened(fd == STDIN_FILENO ? -1 : fd);
    if (output_path.empty()) return evaluate_opened_table(fd, options, output_fd, diagnostics);
    // The output is opened once the input is: a missing input leaves the output untouched.
    OutputFile output(output_path);
    if (output.fd() < 0) {
        diagnostics.message(output.error());
        return table_not_done;
    }
    // The buffer inside is flushed and gone when this returns, so commit() finds the whole output
    // in the file.
    const int status = evaluate_opened_table(fd, options, output.fd(), diagnostics);
    if (status == table_not_done) return status;  // the temporary goes, the file stays
    // Reached for status 0 and 1 alike: a table with some malformed rows still replaces the
    // target. A failed commit overrides either status with 2.
    if (const std::string error = output.commit(); !error.empty()) {
        diagnostics.message(error);
        return table_not_done;
    }
    return status;
}

}  // namespace karventolumis::tables
