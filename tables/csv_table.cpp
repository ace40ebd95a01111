#include "tables/csv_table.h"

#include <algorithm>
#include <array>
#include <exception>
#include <memory>
#include <system_error>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "point_text/field_problems.h"
#include "point_text/number_text.h"
#include "point_text/point_reader.h"
#include "point_text/quoted_text.h"
#include "point_text/trimmed_text.h"
#include "tables/csv_reader.h"
#include "tables/ordered_blocks.h"
#include "tables/row_evaluation.h"
#include "tables/table_columns.h"

namespace karventolumis::tables {

namespace {

constexpr std::size_t absent = static_cast<std::size_t>(-1);

// A message about a row made by another thread: where it falls in that thread's output.
struct HeldMessage {
    std::size_t at = 0;
    std::string text;
};

// Where a problem lies and what it is.
struct Problem {
    std::size_t field = 0;  // from 0
    std::string text;
};

class Table {
public:
    Table(OutputBuffer& out, Diagnostics& diagnostics, const TableOptions& options)
        : out_(out), diagnostics_(diagnostics), options_(options) {}
    // A table that reads rows as `model` does, read its header, for another thread: its rows
    // go to `out`, which gathers them in `memory`, and its messages to `held`.
    Table(const Table& model, OutputBuffer& out, std::string& memory,
          std::vector<HeldMessage>& held)
        : out_(out),
          diagnostics_(model.diagnostics_),
          options_(model.options_),
          names_(model.names_),
          dialect_(model.dialect_),
          inner_dialect_(model.inner_dialect_),
          results_begin_(model.results_begin_),
          results_end_(model.results_end_),
          saturation_(model.saturation_),
          units_(model.units_),
          memory_(&memory),
          held_(&held) {
        const std::vector<std::string_view> names(names_.begin(), names_.end());
        reader_.emplace(names, FieldNaming::Column,
                        NumberDialect{options_.separator, options_.decimal_comma});
    }
    // The reader's points lie in the table.
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    bool read_header(const CsvRecord& header, TableSummary& summary);
    // The header written, once the table's dialect is known: lines end in `line_end`, and
    // the output begins with a byte order mark when the input did.
    void write_header(std::string_view line_end, bool byte_order_mark);
    void process_row(const CsvRecord& row, TableSummary& summary);

private:
    void find_earlier_results(std::uint64_t line);
    void write_fields(std::span<const std::string_view> fields, std::size_t begin,
                      std::size_t end, bool separator_first);
    std::optional<Problem> check_fields(const CsvRecord& row) const;
    std::optional<Problem> read_row(const CsvRecord& row, const Co2Conditions*& point);
    std::optional<Problem> read_row(const CsvRecord& row, const Co2SaturationConditions*& question);
    void write_results(const CsvRecord& row, const Co2Conditions& point);
    void write_results(const CsvRecord& row, const Co2SaturationConditions& question);
    template <class Question>
    void process_question(const CsvRecord& row, TableSummary& summary);
    std::string note(const Problem& problem) const;
    void report(std::uint64_t line, std::size_t field, std::string_view text);
    void write_echo(const CsvRecord& row);

    OutputBuffer& out_;
    Diagnostics& diagnostics_;
    const TableOptions& options_;
    std::vector<std::string> names_;  // the header's fields, as written
    std::optional<PointReader> reader_;  // of the rows, made from the header
    std::vector<std::string> header_fields_;  // as read, to be echoed
    TableDialect dialect_;        // of the output, the input's
    TableDialect inner_dialect_;  // the same without line end: results amid the row
    // The result columns of an earlier run found in the input (m_CO2, status, note and its
    // extras, side by side), replaced in place by this run's; absent when there are none.
    std::size_t results_begin_ = absent;
    std::size_t results_end_ = absent;
    // The rows ask for saturation pressures (an m_CO2 column, no pressure column).
    bool saturation_ = false;
    // The units of the notes: the table's temperature and pressure; for saturation
    // pressures, the unit they are written in.
    InputUnits units_;
    // Of a table for another thread (see its constructor); null otherwise.
    std::string* memory_ = nullptr;
    std::vector<HeldMessage>* held_ = nullptr;
};

void Table::report(std::uint64_t line, std::size_t field, std::string_view text) {
    std::string message = "line " + std::to_string(line);
    if (field != CsvSyntaxError::whole_record) message += ", column " + std::to_string(field + 1);
    if (field < names_.size()) message += " (" + escaped(names_[field]) + ")";
    message += ": ";
    message += text;
    if (held_ != nullptr) {
        out_.flush();
        held_->push_back(HeldMessage{memory_->size(), std::move(message)});
        return;
    }
    diagnostics_.message(message);
}

// The separator shown as the option takes it.
std::string separator_text(char separator) {
    if (separator == '\t') return "tab";
    std::string text(3, '\'');
    text[1] = separator;
    return text;
}

// Another separator that a header of one field seems to use: a table exported with ';'
// (or tabs) and read with ',', or the other way round.
std::optional<char> separator_seen(std::string_view field, char separator) {
    for (char c : {';', ',', '\t'}) {
        if (c != separator && field.find(c) != std::string_view::npos) return c;
    }
    return std::nullopt;
}

bool Table::read_header(const CsvRecord& header, TableSummary& summary) {
    if (header.has_error) {
        report(header.line, header.error.field, header.error.message);
        return false;
    }
    for (std::string_view field : header.fields) names_.emplace_back(trimmed(field));
    if (names_.size() == 1 && !field_named(names_[0])) {
        if (const std::optional<char> seen = separator_seen(names_[0], options_.separator)) {
            diagnostics_.message(
                "line " + std::to_string(header.line) + ": the header " + shown(names_[0]) +
                " is one field; its columns seem separated by " + separator_text(*seen) +
                ", not " + separator_text(options_.separator) + ": --separator " +
                separator_text(*seen) + " reads such a table" +
                (*seen == ';' ? " (with --decimal-comma for numbers such as 323,15)" : ""));
            return false;
        }
    }
    // A column the program does not know (a sample id, a well name) is only echoed.
    const std::vector<std::string_view> names(names_.begin(), names_.end());
    reader_.emplace(names, FieldNaming::Column,
                    NumberDialect{options_.separator, options_.decimal_comma});
    for (const auto& [place, first] : reader_->second_names()) {
        report(header.line, place, "a second column " + escaped(names_[place]) +
                                       ", not read; column " + std::to_string(first + 1) + " is");
        ++summary.header_errors;
    }
    saturation_ = reader_->saturation();
    if (const std::optional<PointProblem> problem =
            saturation_ ? reader_->saturation_table_problem() : reader_->table_problem()) {
        diagnostics_.message("line " + std::to_string(header.line) + ": " + problem->words);
        return false;
    }
    // An option for the other question is a sign of the wrong table, told before any row.
    std::string misplaced;
    if (saturation_ && !options_.extras.empty()) {
        misplaced = "--extra is for a table of solubilities; this table asks for saturation "
                    "pressures (a column m_CO2, no pressure column)";
    } else if (!saturation_ && options_.saturation_unit) {
        misplaced = "--pressure-unit is for a table of saturation pressures (a column m_CO2, "
                    "no pressure column)";
    }
    if (!misplaced.empty()) {
        diagnostics_.message("line " + std::to_string(header.line) + ": " + misplaced);
        return false;
    }
    units_ = reader_->units();
    if (saturation_) units_.pressure = options_.saturation_unit.value_or(PressureUnit::Bar);
    header_fields_.assign(header.fields.begin(), header.fields.end());
    if (!saturation_) find_earlier_results(header.line);
    return true;
}

// A table this program wrote, read again (a column added, a value corrected): its results
// are the old ones, and written beside the new ones they would be read in their place (a
// reader of the table takes the first column of a name). The program's result columns
// behind the input's columns, in the order it writes them, are so replaced in place. A
// column of one of those names alone (a note of the sample) is the table's own, and echoed.
void Table::find_earlier_results(std::uint64_t line) {
    std::optional<ColumnSpan> found = earlier_results(names_);
    if (!found) found = earlier_saturation_results(names_);
    if (!found) return;
    const auto [begin, end] = *found;
    results_begin_ = begin;
    results_end_ = end;
    std::string names;
    for (std::size_t i = begin; i < end; ++i) {
        if (i != begin) names += ", ";
        names += escaped(names_[i]);
    }
    diagnostics_.message("line " + std::to_string(line) + ", columns " +
                         std::to_string(begin + 1) + " to " + std::to_string(end) + " (" +
                         names + "): the results of an earlier run, replaced by this run's");
}

// Fields [begin, end) of a row, each after the separator (the first too when asked).
void Table::write_fields(std::span<const std::string_view> fields, std::size_t begin,
                         std::size_t end, bool separator_first) {
    for (std::size_t i = begin; i < end; ++i) {
        if (i != begin || separator_first) out_.append(dialect_.separator());
        if (i < fields.size()) {
            append_echoed_field(out_, fields[i], dialect_.separator(), options_.escape_formulas,
                                options_.decimal_comma);
        }
    }
}

void Table::write_header(std::string_view line_end, bool byte_order_mark) {
    dialect_ = TableDialect(options_.separator, options_.decimal_comma, line_end);
    inner_dialect_ = dialect_.with_line_end("");
    if (byte_order_mark) out_.append("\xEF\xBB\xBF");
    const std::vector<std::string_view> fields(header_fields_.begin(), header_fields_.end());
    if (saturation_) {
        write_fields(fields, 0, fields.size(), false);
        append_saturation_header(out_, units_.pressure, dialect_);
        return;
    }
    if (results_begin_ == absent) {
        write_fields(fields, 0, fields.size(), false);
        append_result_header(out_, options_.extras, dialect_);
        return;
    }
    write_fields(fields, 0, results_begin_, false);
    append_result_header(out_, options_.extras, inner_dialect_);
    write_fields(fields, results_end_, fields.size(), true);
    out_.append(line_end);
}

std::optional<Problem> Table::check_fields(const CsvRecord& row) const {
    if (row.has_error) return Problem{row.error.field, row.error.message};
    if (row.fields.size() < names_.size()) {
        return Problem{row.fields.size(),
                       "the row ends before this column: it has " +
                           std::to_string(row.fields.size()) + " fields, the header " +
                           std::to_string(names_.size())};
    }
    if (row.fields.size() > names_.size()) {
        return Problem{names_.size(),
                       "a field beyond the header: the row has " +
                           std::to_string(row.fields.size()) + " fields, the header " +
                           std::to_string(names_.size())};
    }
    return std::nullopt;
}

std::optional<Problem> Table::read_row(const CsvRecord& row, const Co2Conditions*& point) {
    if (std::optional<Problem> problem = check_fields(row)) return problem;
    if (std::optional<PointProblem> problem = reader_->read(row.fields, point)) {
        return Problem{problem->field, std::move(problem->words)};
    }
    return std::nullopt;
}

std::optional<Problem> Table::read_row(const CsvRecord& row,
                                       const Co2SaturationConditions*& question) {
    if (std::optional<Problem> problem = check_fields(row)) return problem;
    if (std::optional<PointProblem> problem = reader_->read_saturation(row.fields, question)) {
        return Problem{problem->field, std::move(problem->words)};
    }
    return std::nullopt;
}

// The note of a malformed row: its problem, after the name of the column where it lies.
std::string Table::note(const Problem& problem) const {
    if (problem.field >= names_.size()) return problem.text;
    return escaped(names_[problem.field]) + ": " + problem.text;
}

// The row's fields as read, as many as the header has: missing ones empty, extra ones left
// out (the message names them). A plain record of as many fields is its own echo.
void Table::write_echo(const CsvRecord& row) {
    if (row.plain && row.fields.size() == names_.size() && !options_.escape_formulas) {
        out_.append(row.text);
        return;
    }
    write_fields(row.fields, 0, names_.size(), false);
}

void Table::process_row(const CsvRecord& row, TableSummary& summary) {
    if (saturation_) {
        process_question<Co2SaturationConditions>(row, summary);
    } else {
        process_question<Co2Conditions>(row, summary);
    }
}

void Table::write_results(const CsvRecord& row, const Co2Conditions& point) {
    if (results_begin_ == absent) {
        write_echo(row);
        append_result_columns(out_, evaluate_row(point), point.solution, options_.extras,
                              dialect_, units_);
        return;
    }
    write_fields(row.fields, 0, results_begin_, false);
    append_result_columns(out_, evaluate_row(point), point.solution, options_.extras,
                          inner_dialect_, units_);
    write_fields(row.fields, results_end_, names_.size(), true);
    out_.append(dialect_.line_end());
}

void Table::write_results(const CsvRecord& row, const Co2SaturationConditions& question) {
    write_echo(row);
    append_saturation_columns(out_, evaluate_saturation_row(question), dialect_, units_);
}

template <class Question>
void Table::process_question(const CsvRecord& row, TableSummary& summary) {
    ++summary.rows;
    const Question* point = nullptr;
    if (const std::optional<Problem> problem = read_row(row, point)) {
        // A CSV error names the line where it lies, which in a record of several lines
        // need not be the first.
        report(row.has_error ? row.error.line : row.line, problem->field, problem->text);
        ++summary.malformed;
        if (results_begin_ == absent) {
            write_echo(row);
            append_malformed_columns(out_, note(*problem), options_.extras, dialect_);
            return;
        }
        write_fields(row.fields, 0, results_begin_, false);
        append_malformed_columns(out_, note(*problem), options_.extras, inner_dialect_);
        write_fields(row.fields, results_end_, names_.size(), true);
        out_.append(dialect_.line_end());
        return;
    }
    write_results(row, *point);
}

// Rows per block of a table read by several threads: under a megabyte of text.
constexpr std::size_t block_rows = 8192;

// A block of rows copied out of the reader (whose records last until its next read), and
// what a thread made of them.
struct RowBlock {
    struct Row {
        CsvRecord record;  // its views empty: they are rebuilt from `bytes`
        std::size_t first_field = 0;
        std::size_t fields = 0;
        std::size_t text_begin = 0;
    };
    std::string bytes;
    std::vector<std::array<std::size_t, 2>> fields;  // where in `bytes`, and how long
    std::vector<Row> rows;
    std::string text;  // the rows written
    std::vector<HeldMessage> held;
    TableSummary summary;

    void add(const CsvRecord& record) {
        Row row;
        row.record.line = record.line;
        row.record.quoted = record.quoted;
        row.record.plain = record.plain;
        row.record.line_end = record.line_end;
        row.record.has_error = record.has_error;
        row.record.error = record.error;
        row.first_field = fields.size();
        row.fields = record.fields.size();
        row.text_begin = bytes.size();
        const std::string_view text = record.plain ? record.text : std::string_view();
        bytes += text;
        for (std::string_view field : record.fields) {
            // A plain record's fields lie in its text, which is kept already.
            if (!text.empty() && field.data() >= text.data() &&
                field.data() + field.size() <= text.data() + text.size()) {
                fields.push_back({row.text_begin + static_cast<std::size_t>(field.data() - text.data()),
                                  field.size()});
            } else {
                fields.push_back({bytes.size(), field.size()});
                bytes += field;
            }
        }
        rows.push_back(std::move(row));
        text_sizes.push_back(text.size());
    }

    // Row i as the reader gave it.
    const CsvRecord& record(std::size_t i, CsvRecord& into) const {
        into = rows[i].record;
        into.fields.clear();
        for (std::size_t f = 0; f < rows[i].fields; ++f) {
            const auto [at, size] = fields[rows[i].first_field + f];
            into.fields.emplace_back(bytes.data() + at, size);
        }
        into.text = std::string_view(bytes.data() + rows[i].text_begin, text_sizes[i]);
        return into;
    }

    void clear() {
        bytes.clear();
        fields.clear();
        rows.clear();
        text_sizes.clear();
        text.clear();
        held.clear();
        summary = TableSummary{};
    }

    std::vector<std::size_t> text_sizes;
};

// The rows after the header read by the main thread in blocks, computed by `threads` other
// threads, each block written when it and those before it are done, with its messages where
// they fall among its rows. An input that fails part way has the rows read before it
// written first, as when one thread reads.
void run_rows_threaded(CsvReader& reader, CsvRecord& record, bool have_row, Table& table,
                       OutputBuffer& out, Diagnostics& diagnostics, TableSummary& summary,
                       unsigned threads) {
    // What a thread keeps: a table that reads rows as `table` does, into its own output.
    struct Reader {
        std::string memory;
        std::vector<HeldMessage> held;
        OutputBuffer buffer{memory};
        Table copy;
        CsvRecord row;
        explicit Reader(const Table& table) : copy(table, buffer, memory, held) {}
    };
    OrderedBlocks<RowBlock> blocks(threads, [&] {
        return [reader = std::make_shared<Reader>(table)](RowBlock& block) {
            for (std::size_t i = 0; i < block.rows.size(); ++i) {
                reader->copy.process_row(block.record(i, reader->row), block.summary);
            }
            reader->buffer.flush();
            block.text.swap(reader->memory);
            reader->memory.clear();
            block.held.swap(reader->held);
            reader->held.clear();
        };
    });
    const auto write = [&](RowBlock& block) {
        const std::string_view text = block.text;
        std::size_t at = 0;
        for (const HeldMessage& message : block.held) {
            out.append(text.substr(at, message.at - at));
            diagnostics.message(message.text);
            at = message.at;
        }
        out.append(text.substr(at));
        summary.rows += block.summary.rows;
        summary.malformed += block.summary.malformed;
        diagnostics.row_done(summary.rows);
        block.clear();
    };
    std::exception_ptr input_failure;
    while (have_row) {
        RowBlock& block = blocks.next_block(write);
        try {
            for (; have_row && block.rows.size() < block_rows; have_row = reader.next(record)) {
                if (!record.blank()) block.add(record);
            }
        } catch (const std::system_error&) {
            input_failure = std::current_exception();
            have_row = false;
        }
        blocks.give();
    }
    blocks.finish(write);
    if (input_failure) std::rethrow_exception(input_failure);
}

}  // namespace

TableSummary run_csv_table(int input_fd, OutputBuffer& out, Diagnostics& diagnostics,
                           const TableOptions& options) {
    TableSummary summary;
    CsvReader reader(input_fd, options.record_limit, options.separator);
    CsvRecord record;
    Table table(out, diagnostics, options);

    bool have_header = false;
    while ((have_header = reader.next(record)) && record.blank()) {
    }
    if (!have_header) {
        diagnostics.message(
            "the input is empty: its first line names the columns, e.g. function,T_K,P_bar,m_NaCl");
        summary.readable = false;
        return summary;
    }
    if (!table.read_header(record, summary)) {
        summary.readable = false;
        return summary;
    }
    // The output's line ends are the input's: CR alone when its lines end so, CR LF when its
    // header and first row end so (a spreadsheet's export); LF otherwise, also for a table
    // whose lines end one way and another.
    const LineEnd header_end = record.line_end;
    bool have_row = false;
    while ((have_row = reader.next(record)) && record.blank()) {
    }
    const LineEnd row_end = have_row ? record.line_end : header_end;
    std::string_view line_end = "\n";
    if (header_end == LineEnd::Cr) {
        line_end = "\r";
    } else if (header_end == LineEnd::CrLf &&
               (row_end == LineEnd::CrLf || row_end == LineEnd::None)) {
        line_end = "\r\n";
    }
    table.write_header(line_end, reader.had_byte_order_mark());
    if (options.threads > 1) {
        run_rows_threaded(reader, record, have_row, table, out, diagnostics, summary,
                          options.threads);
        return summary;
    }
    for (; have_row; have_row = reader.next(record)) {
        if (record.blank()) continue;
        table.process_row(record, summary);
        diagnostics.row_done(summary.rows);
    }
    return summary;
}

}  // namespace karventolumis::tables
