#pragma once
// The standard-input buffer that every byte typed by the user passes through, for the read
// statement and the pause.

#include <array>
#include <cstddef>

#include "console/run_time_stop.h"

namespace karventolumis {

// The process-wide state of standard input.
struct ConsoleInput {
    // One read request asks for this many bytes; on a console it is also the longest line
    // (line end included) that a read statement accepts.
    static constexpr std::size_t request_size = 132;

    std::array<char, request_size> buffer{};
    std::size_t valid = 0;     // bytes of `buffer` that hold input
    std::size_t position = 0;  // the next byte to take
    bool is_console = false;   // standard input is a character device; fixed at start-up
    int descriptor = 0;  // where the bytes come from: standard input (tests point it elsewhere)
    // A file or pipe only: the bytes read so far end inside a line. A writer may flush in
    // the middle of a line, so a short read does not end the line; only the end of input
    // does, and then exactly once.
    bool line_unfinished = false;
};

ConsoleInput& console_input();

// One read request into the buffer, which must be used up. Its stops (end of input,
// a failed read, an over-long console line) report `kind`.
void fill_input_buffer(StatementKind kind);

// The next byte of standard input, from the buffer, refilled when it is used up.
char take_input_byte(StatementKind kind);

// Ends the current line of a read statement: `consumed` is the CR or LF that was just
// taken, or 0 when the statement ends in the middle of its line. A console drops the rest
// of its request; a file or pipe is consumed up to and including the next LF. Then the
// owed line state of the console output is settled (end_console_read).
void discard_rest_of_line(char consumed, StatementKind kind);

}  // namespace karventolumis
