#include "tables/csv_table.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "point_text/field_problems.h"
#include "point_text/number_text.h"
#include "point_text/quoted_text.h"
#include "tables/csv_reader.h"
#include "tables/row_evaluation.h"
#include "tables/table_columns.h"
#include "tables/trimmed.h"

namespace karventolumis::batch {

namespace {

constexpr std::size_t absent = static_cast<std::size_t>(-1);

// Where a problem lies and what it is.
struct Problem {
    std::size_t field = 0;  // from 0
    std::string text;
};

// A column of the table and the field where it lies.
struct FieldColumn {
    std::size_t field = 0;
    Column column = Column::Function;
};

// A number that a row reads, and where its value goes: a double of the point, or the
// salinity, which is read in single precision.
struct NumberField {
    std::size_t field = 0;
    Column column = Column::Function;
    double* value = nullptr;
    float* salinity = nullptr;
};

// What the rows of one function read, worked out once from the header: a row then looks at
// its own fields only, and puts their values straight in the function's point.
struct FunctionColumns {
    std::optional<Column> missing;        // the first salt column of the function not in the table
    std::vector<NumberField> read;        // T, P and the salt, in the order they are read
    std::vector<FieldColumn> left_empty;  // the table's other salt columns, in column order
    Co2Conditions point;                  // of the row being read; its solution the function's
};

class Table {
public:
    Table(OutputBuffer& out, Diagnostics& diagnostics, const TableOptions& options)
        : out_(out), diagnostics_(diagnostics), options_(options) {
        where_.fill(absent);
    }
    // The functions' number fields point into the table.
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
    std::optional<Problem> read_row(const CsvRecord& row, const Co2Conditions*& point);
    std::optional<Problem> read_number(const CsvRecord& row, const NumberField& read);
    bool check_columns(std::uint64_t line);
    void plan_functions();
    std::string note(const Problem& problem) const;
    void report(std::uint64_t line, std::size_t field, std::string_view text);
    void write_echo(const CsvRecord& row);
    bool is_zero(std::string_view text);

    OutputBuffer& out_;
    Diagnostics& diagnostics_;
    const TableOptions& options_;
    std::vector<std::string> names_;              // the header's fields, as written
    std::array<std::size_t, column_count> where_;  // the field of each column, or absent
    // The columns of the temperature and the pressure: T_K or T_C, P_bar or P_MPa.
    std::array<Column, 2> conditions_ = {Column::T_K, Column::P_bar};
    std::array<FunctionColumns, 3> functions_;  // of functions 1, 2 and 3
    std::string decimal_point_text_;  // a decimal-comma number with its point
    std::vector<std::string> header_fields_;  // as read, to be echoed
    TableDialect dialect_;        // of the output, the input's
    TableDialect inner_dialect_;  // the same without line end: results amid the row
    // The result columns of an earlier run found in the input (m_CO2, status, note and its
    // extras, side by side), replaced in place by this run's; absent when there are none.
    std::size_t results_begin_ = absent;
    std::size_t results_end_ = absent;
};

void Table::report(std::uint64_t line, std::size_t field, std::string_view text) {
    std::string message = "line " + std::to_string(line);
    if (field != CsvSyntaxError::whole_record) message += ", column " + std::to_string(field + 1);
    if (field < names_.size()) message += " (" + escaped(names_[field]) + ")";
    message += ": ";
    message += text;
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

// Every table has a function, a temperature and a pressure column, one of each.
bool Table::check_columns(std::uint64_t line) {
    const std::string at = "line " + std::to_string(line) + ": ";
    if (where_[static_cast<std::size_t>(Column::Function)] == absent) {
        diagnostics_.message(at + field_problem::missing_column(column_name(Column::Function)));
        return false;
    }
    for (std::size_t q = 0; q < unit_pairs.size(); ++q) {
        const auto [first, second] = unit_pairs[q];
        const std::size_t a = where_[static_cast<std::size_t>(first)];
        const std::size_t b = where_[static_cast<std::size_t>(second)];
        const std::string names =
            std::string(column_name(first)) + " or " + std::string(column_name(second));
        if (a == absent && b == absent) {
            diagnostics_.message(at + field_problem::missing_column(names));
            return false;
        }
        if (a != absent && b != absent) {
            const auto at_column = [](Column column, std::size_t place) {
                return std::string(column_name(column)) + " (column " + std::to_string(place + 1) + ")";
            };
            diagnostics_.message(at + field_problem::both_units(at_column(first, a),
                                                                at_column(second, b), first));
            return false;
        }
        conditions_[q] = a != absent ? first : second;
    }
    return true;
}

bool Table::read_header(const CsvRecord& header, TableSummary& summary) {
    if (header.has_error) {
        report(header.line, header.error.field, header.error.message);
        return false;
    }
    for (std::string_view field : header.fields) names_.emplace_back(trimmed(field));
    if (names_.size() == 1 && !column_named(names_[0])) {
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
    for (std::size_t i = 0; i < names_.size(); ++i) {
        const std::optional<Column> column = column_named(names_[i]);
        if (!column) continue;
        std::size_t& place = where_[static_cast<std::size_t>(*column)];
        if (place != absent) {
            report(header.line, i, "a second column " + escaped(names_[i]) + ", not read; column " +
                                       std::to_string(place + 1) + " is");
            ++summary.header_errors;
            continue;
        }
        place = i;
    }
    if (!check_columns(header.line)) return false;
    plan_functions();
    header_fields_.assign(header.fields.begin(), header.fields.end());
    find_earlier_results(header.line);
    return true;
}

// A table this program wrote, read again (a column added, a value corrected): its results
// are the old ones, and written beside the new ones they would be read in their place (a
// reader of the table takes the first column of a name). The program's result columns
// behind the input's columns, in the order it writes them, are so replaced in place. A
// column of one of those names alone (a note of the sample) is the table's own, and echoed.
void Table::find_earlier_results(std::uint64_t line) {
    const std::optional<ColumnSpan> found = earlier_results(names_);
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

// A value that a row's function does not read is a mistake of the table (a seawater row
// given an NaCl molality), never to be dropped silently: those columns are to be empty.
void Table::plan_functions() {
    for (int function = 1; function <= 3; ++function) {
        FunctionColumns& columns = functions_[static_cast<std::size_t>(function - 1)];
        const std::span<const Column> salt = salt_columns(function);
        for (Column column : salt) {
            if (where_[static_cast<std::size_t>(column)] == absent) {
                columns.missing = column;
                break;
            }
        }
        Co2Conditions& point = columns.point;
        point.solution = solution_of_function(function);
        const auto number = [&](Column column) {
            NumberField read{where_[static_cast<std::size_t>(column)], column};
            if (column == Column::salinity_permil) {
                read.salinity = &std::get<Seawater>(point.solution).salinity_permil;
            } else {
                read.value = &input_of(point, column);
            }
            columns.read.push_back(read);
        };
        for (Column column : conditions_) number(column);
        for (Column column : salt) number(column);
        for (std::size_t c = 0; c < column_count; ++c) {
            const auto column = static_cast<Column>(c);
            if (!is_salt_column(column) || where_[c] == absent) continue;
            if (std::find(salt.begin(), salt.end(), column) != salt.end()) continue;
            columns.left_empty.push_back({where_[c], column});
        }
    }
}

std::optional<Problem> Table::read_number(const CsvRecord& row, const NumberField& read) {
    const auto [field, column, to, salinity_to] = read;
    const std::string_view text = trimmed(row.fields[field]);
    if (text.empty()) return Problem{field, std::string(field_problem::no_value)};
    std::string_view number = text;
    if (options_.decimal_comma) {
        // A point too would leave 1.234,5 to a guess.
        if (text.find('.') != std::string_view::npos) {
            return Problem{field, shown(text) +
                                      " is not a number: with --decimal-comma the decimal mark "
                                      "is a comma"};
        }
        decimal_point_text_.assign(text);
        std::replace(decimal_point_text_.begin(), decimal_point_text_.end(), ',', '.');
        number = decimal_point_text_;
    }
    if (column == Column::salinity_permil) {
        const ParsedNumber<float> salinity = parse_decimal_real32(number);
        if (salinity.error != NumberError::None) {
            return Problem{field, field_problem::number(salinity.error, text, column)};
        }
        *salinity_to = salinity.value;
        return std::nullopt;
    }
    const ParsedNumber<double> value = read_field_number(column, number);
    if (value.error != NumberError::None) {
        std::string problem = field_problem::number(value.error, text, column);
        if (!options_.decimal_comma && options_.separator != ',' &&
            text.find(',') != std::string_view::npos) {
            problem += " (--decimal-comma reads a decimal comma)";
        }
        return Problem{field, problem};
    }
    *to = value.value;
    return std::nullopt;
}

// An empty field, or a zero in any spelling (0, 0.0, -0, 0e5; 0,0 with a decimal comma):
// what a spreadsheet puts in the salt columns that a row does not use.
bool Table::is_zero(std::string_view text) {
    if (text.empty()) return true;
    if (options_.decimal_comma) {
        if (text.find('.') != std::string_view::npos) return false;
        decimal_point_text_.assign(text);
        std::replace(decimal_point_text_.begin(), decimal_point_text_.end(), ',', '.');
        text = decimal_point_text_;
    }
    const ParsedNumber<double> value = parse_decimal(text);
    return value.error == NumberError::None && value.value == 0.0;
}

std::optional<Problem> Table::read_row(const CsvRecord& row, const Co2Conditions*& point) {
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

    const std::size_t function_field = where_[static_cast<std::size_t>(Column::Function)];
    const std::string_view function = trimmed(row.fields[function_field]);
    if (function.empty()) return Problem{function_field, std::string(field_problem::no_value)};
    if (function.size() != 1 || function[0] < '1' || function[0] > '3') {
        return Problem{function_field, field_problem::not_a_function(shown(function))};
    }
    const int function_number = function[0] - '0';
    const FunctionColumns& columns = functions_[static_cast<std::size_t>(function_number - 1)];
    if (columns.missing) {
        return Problem{function_field,
                       field_problem::needed(function_number,
                                             "a column " + std::string(column_name(*columns.missing)))};
    }
    for (const NumberField& read : columns.read) {
        // The common number at once; anything else (no value, a decimal comma, a text that
        // is no number) the long way, which says what is wrong.
        const std::string_view text = trimmed(row.fields[read.field]);
        if (!text.empty() && !options_.decimal_comma) {
            if (read.value == nullptr) {
                const ParsedNumber<float> salinity = parse_decimal_real32(text);
                if (salinity.error == NumberError::None) {
                    *read.salinity = salinity.value;
                    continue;
                }
            } else {
                const ParsedNumber<double> value = read_field_number(read.column, text);
                if (value.error == NumberError::None) {
                    *read.value = value.value;
                    continue;
                }
            }
        }
        if (auto problem = read_number(row, read)) return problem;
    }
    for (const auto& [field, column] : columns.left_empty) {
        if (!is_zero(trimmed(row.fields[field]))) {
            return Problem{field, field_problem::not_read_in_row(function_number, column)};
        }
    }
    point = &columns.point;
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
    ++summary.rows;
    const Co2Conditions* point = nullptr;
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
    const InputUnits units = units_of(conditions_[0], conditions_[1]);
    if (results_begin_ == absent) {
        write_echo(row);
        append_result_columns(out_, evaluate_row(*point), point->solution, options_.extras,
                              dialect_, units);
        return;
    }
    write_fields(row.fields, 0, results_begin_, false);
    append_result_columns(out_, evaluate_row(*point), point->solution, options_.extras,
                          inner_dialect_, units);
    write_fields(row.fields, results_end_, names_.size(), true);
    out_.append(dialect_.line_end());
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
    for (; have_row; have_row = reader.next(record)) {
        if (record.blank()) continue;
        table.process_row(record, summary);
        diagnostics.row_done(summary.rows);
    }
    return summary;
}

}  // namespace karventolumis::batch
