// The standard-input buffer: one read(2) of up to 132 bytes per request, bytes taken one at
// a time, and the end of a line.

#include "console/input_buffer.h"

#include <cerrno>
#include <cstddef>

#include <unistd.h>

#include "console/console_output.h"

namespace karventolumis {
namespace {

constinit ConsoleInput the_console_input{};

constexpr char ctrl_z = 26;

}  // namespace

ConsoleInput& console_input() { return the_console_input; }

void fill_input_buffer(StatementKind kind) {
    ConsoleInput& input = console_input();
    ssize_t count = 0;
    do {
        count = ::read(input.descriptor, input.buffer.data(), input.buffer.size());
    } while (count < 0 && errno == EINTR);
    if (count < 0) stop_with_run_time_error(RunTimeError::ReadFailed, kind);

    if (count == 0) {
        // A last line of a file or pipe without LF is still a line: it gets its LF here,
        // once, and the request after it meets the end.
        if (!input.is_console && input.line_unfinished) {
            input.line_unfinished = false;
            input.buffer[0] = '\n';
            input.valid = 1;
            input.position = 0;
            return;
        }
        stop_with_run_time_error(RunTimeError::EndOfInput, kind);
    }

    const auto read = static_cast<std::size_t>(count);
    input.valid = read;
    const bool ends_in_lf = input.buffer[read - 1] == '\n';
    if (input.is_console) {
        // A terminal hands over one typed line per request. Ctrl+D after some characters
        // hands them over without a line end, which the line then gets here; a request
        // filled to the brim without LF is a typed line too long for the buffer.
        if (read < input.buffer.size() && !ends_in_lf) input.buffer[input.valid++] = '\n';
        if (read == input.buffer.size() && !ends_in_lf) {
            stop_with_run_time_error(RunTimeError::ConsoleLineTooLong, kind);
        }
    } else {
        input.line_unfinished = !ends_in_lf;
    }
    // A line whose last character before CR LF is Ctrl+Z ends the input, as it does in
    // files written with DOS line ends.
    if (read > 2 && input.buffer[read - 3] == ctrl_z) {
        stop_with_run_time_error(RunTimeError::EndOfInput, kind);
    }
    input.position = 0;
}

char take_input_byte(StatementKind kind) {
    ConsoleInput& input = console_input();
    if (input.position >= input.valid) fill_input_buffer(kind);
    return input.buffer[input.position++];
}

void discard_rest_of_line(char consumed, StatementKind kind) {
    ConsoleInput& input = console_input();
    if (input.is_console) {
        // A console request holds one typed line: what is left of it goes.
        input.position = input.valid;
    } else if (consumed != '\n') {
        // CR LF is one line end: whatever stands between a CR and the next LF is lost.
        while (take_input_byte(kind) != '\n') {
        }
    }
    end_console_read();
}

}  // namespace karventolumis
