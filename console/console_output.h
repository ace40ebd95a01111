#pragma once
// Console output records: every record starts with a line-control character that is not
// shown, and the CR LF ending a line is owed until something else is written.

#include <initializer_list>
#include <span>
#include <string_view>

#include "console/output_state.h"
#include "point_text/fixed_point_text.h"

namespace karventolumis {

// One fixed-point field of a number record (see format_fixed).
struct NumberField {
    int blanks_before;  // blanks written before the field
    int width;          // w: the field's width in characters
    int decimals;       // d: digits after the decimal point
    double value;       // a Real32 field holds its float widened exactly
    FieldPrecision precision;
};

// Joins the items, cuts the result into records of 79 visible characters and writes them.
void write_text_record(std::span<const std::string_view> items);
inline void write_text_record(std::initializer_list<std::string_view> items) {
    write_text_record(std::span<const std::string_view>(items.begin(), items.size()));
}

// Writes exactly one record made of the fields.
void write_number_record(std::span<const NumberField> fields);
inline void write_number_record(std::initializer_list<NumberField> fields) {
    write_number_record(std::span<const NumberField>(fields.begin(), fields.size()));
}

// Writes bytes to the console unit at once and as they are: no record, no line control,
// line_open unchanged. Failures are handled as for records.
void write_console_bytes(std::string_view bytes);

// Hooks that settle the owed line end around a read statement, the pause and the end of a run.
void begin_console_read();
void end_console_read();
void end_open_line();

// True when fstat succeeds on the descriptor and it is a character device (a terminal,
// /dev/null); files, pipes and closed descriptors are not.
bool is_character_device(int descriptor);

}  // namespace karventolumis
