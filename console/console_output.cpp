// Console output records. Each record is handed to the system at once with at most two
// write(2) calls: the bytes its line-control character asks for, then the visible line.
// Nothing goes through stdio, so no buffer can hold a prompt back and no newline
// translation touches the CR LF pairs written here.

#include "console/console_output.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "console/descriptor_readiness.h"
#include "console/output_state.h"
#include "console/run_time_stop.h"
#include "point_text/fixed_point_text.h"

namespace karventolumis {
namespace {

// Records are assembled in a buffer of this many characters, line-control character included.
constexpr std::size_t record_buffer_size = 132;
// Visible characters of one text record: the record is a blank followed by these.
constexpr std::size_t text_record_width = 79;

constexpr std::string_view line_end = "\r\n";

// Writes every byte or stops the run. A short write is continued; an interrupted one is
// retried, and one that would block (non-blocking standard output, a slow reader) waits
// until the descriptor takes more: no byte is lost to a full pipe. A device without room
// and a refused write end the run; any other failure (a reader that went away, a closed
// descriptor) is ignored so that the dialogue goes on.
void write_bytes(const char* data, std::size_t size) {
    const int descriptor = console_output().descriptor;
    while (size > 0) {
        const ssize_t written = ::write(descriptor, data, size);
        if (written > 0) {
            data += written;
            size -= static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0) {
            if (would_block(errno)) {
                if (wait_until_ready(descriptor, /*for_writing=*/true)) continue;
                return;
            }
            switch (errno) {
                case EINTR:
                    continue;
                case ENOSPC:
                case EDQUOT:
                case EFBIG:
                    stop_with_run_time_error(RunTimeError::NoRoomLeft, StatementKind::Write);
                case EACCES:
                case EPERM:
                    stop_with_run_time_error(RunTimeError::WriteAccessDenied, StatementKind::Write);
                default:
                    return;
            }
        }
        // A write that takes nothing and reports no error would repeat for ever; give up
        // on the rest as on any other ignored failure.
        return;
    }
}


void write_bytes(std::string_view bytes) { write_bytes(bytes.data(), bytes.size()); }

// The bytes that a record's line-control character asks for before its visible line.
std::string_view line_control_bytes(char control, bool line_open) {
    switch (control) {
        case '0':
            return line_open ? std::string_view("\r\n\r\n") : line_end;
        case '1':
            // A new page: CR LF FF, then CR blank CR so that the cursor ends in column 1.
            return std::string_view("\r\n\f\r \r", 6);
        case '+':
            return "\r";
        default:
            return line_open ? line_end : std::string_view();
    }
}

// Emits one record: the bytes its line-control character `control` asks for, then the
// visible line; afterwards the record's line end is owed.
void emit_record(char control, std::string_view visible) {
    ConsoleOutput& output = console_output();
    write_bytes(line_control_bytes(control, output.line_open));
    write_bytes(visible);
    output.line_open = true;
}

}  // namespace

void write_text_record(std::span<const std::string_view> items) {
    // The joined items are cut into records of 79 visible characters; the last record
    // holds the remainder, which may be empty (an empty line).
    std::array<char, text_record_width> line;
    std::size_t used = 0;
    for (std::string_view item : items) {
        while (!item.empty()) {
            const std::size_t take = std::min(item.size(), line.size() - used);
            std::copy_n(item.data(), take, line.data() + used);
            used += take;
            item.remove_prefix(take);
            if (used == line.size()) {
                emit_record(' ', std::string_view(line.data(), used));
                used = 0;
            }
        }
    }
    emit_record(' ', std::string_view(line.data(), used));
}

void write_number_record(std::span<const NumberField> fields) {
    // The record (its first blank is the line-control character) is assembled in the
    // record buffer; should it ever grow past the buffer, each full buffer goes out as it
    // is, on the same line, and only the first carries line control.
    std::array<char, record_buffer_size> record;
    std::size_t used = 0;
    bool first_piece = true;
    auto flush = [&] {
        if (first_piece) {
            emit_record(record[0], std::string_view(record.data() + 1, used - 1));
            first_piece = false;
        } else {
            write_bytes(record.data(), used);
        }
        used = 0;
    };
    auto append = [&](std::string_view text) {
        while (!text.empty()) {
            const std::size_t take = std::min(text.size(), record.size() - used);
            std::copy_n(text.data(), take, record.data() + used);
            used += take;
            text.remove_prefix(take);
            if (used == record.size()) flush();
        }
    };
    auto append_blanks = [&](int count) {
        for (; count > 0; --count) append(" ");
    };

    std::array<char, 64> small_field;
    for (const NumberField& field : fields) {
        append_blanks(field.blanks_before);
        const int width = std::max(field.width, 0);
        if (static_cast<std::size_t>(width) <= small_field.size()) {
            format_fixed_into(small_field.data(), field.value, field.precision, width,
                              field.decimals);
            append(std::string_view(small_field.data(), static_cast<std::size_t>(width)));
        } else {
            append(format_fixed(field.value, field.precision, width, field.decimals));
        }
    }
    if (used > 0 || first_piece) {
        if (first_piece && used == 0) {
            // A record without fields is still a record: a blank, an empty visible line.
            record[0] = ' ';
            used = 1;
        }
        flush();
    }
}

void write_console_bytes(std::string_view bytes) { write_bytes(bytes); }

void begin_console_read() {
    // On an interactive console the prompt's line is ended before the user types, so the
    // typed value stands on the line below the prompt.
    const ConsoleOutput& output = console_output();
    if (output.interactive && output.line_open) write_bytes(line_end);
}

void end_console_read() {
    // The Enter that ended the typed line has already moved the cursor to a new line.
    ConsoleOutput& output = console_output();
    if (output.interactive) output.line_open = false;
}

void end_open_line() {
    if (console_output().line_open) write_bytes(line_end);
}

bool is_character_device(int descriptor) {
    struct stat status {};
    return ::fstat(descriptor, &status) == 0 && S_ISCHR(status.st_mode);
}

}  // namespace karventolumis
