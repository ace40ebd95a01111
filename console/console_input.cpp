// The free-form value list of a read statement: values separated by blanks, tabs, commas
// and line ends, null values, repeat factors r*c and r*, and a slash that ends the list.

#include "console/console_input.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "console/console_output.h"
#include "console/input_buffer.h"
#include "console/integer_text.h"
#include "console/real_text.h"
#include "console/run_time_stop.h"

namespace karventolumis {
namespace {

constexpr StatementKind kind_read = StatementKind::Read;

[[noreturn]] void refuse(RunTimeError error) { stop_with_run_time_error(error, kind_read); }

// The separator that ended the last value.
enum class Separator { Comma, Blank, Slash };

// One value of the list as typed, before conversion.
struct ValueText {
    std::array<char, longest_value_text> characters{};
    std::size_t length = 0;
    // It began with an apostrophe, a quotation mark or an opening parenthesis: a text or
    // complex value, which no item of this program takes.
    bool text_or_complex = false;

    bool is_null() const { return length == 0 && !text_or_complex; }
    std::string_view view() const { return {characters.data(), length}; }
    void clear() {
        length = 0;
        text_or_complex = false;
    }
};

// What one read statement remembers between its items; nothing of it outlives the call.
struct StatementState {
    Separator separator = Separator::Comma;
    std::int64_t pending_repeats = 0;  // further items that take `last` again
    ValueText last;
    bool at_line_start = true;  // every statement begins on a fresh line
};

// The 520th character of a value text refuses it, as invalid text for the item's kind,
// while it is still being read. Only a file or a pipe has lines that long.
void append(ValueText& text, char c, ReadItemKind item_kind) {
    if (text.length == text.characters.size()) {
        refuse(item_kind == ReadItemKind::Integer32 ? RunTimeError::InvalidIntegerCharacter
                                                    : RunTimeError::InvalidReal);
    }
    text.characters[text.length++] = c;
}

// The next byte of the statement, with line ends applied: a CR or LF ends the line and
// is returned as LF.
char next_character(StatementState& state) {
    const char c = take_input_byte(kind_read);
    if (c == '\r' || c == '\n') {
        discard_rest_of_line(c, kind_read);
        state.at_line_start = true;
        return '\n';
    }
    state.at_line_start = false;
    return c;
}

// The inside of a text value after its opening mark, to the matching closing mark; two
// marks in a row stand for one, and line ends inside continue it. Returns the character
// after the closing mark, which the value goes on with.
char read_text_value(StatementState& state, char mark, ReadItemKind item_kind) {
    for (;;) {
        const char c = next_character(state);
        if (c == '\n') continue;
        if (c == mark) {
            const char after = next_character(state);
            if (after != mark) return after;
        }
        append(state.last, c, item_kind);
    }
}

// The inside of a complex value after its opening parenthesis, to the closing
// parenthesis or a slash; blanks and line ends inside are skipped. Returns true when a
// slash ended it, which ends the list as well.
bool read_complex_value(StatementState& state, ReadItemKind item_kind) {
    for (;;) {
        const char c = next_character(state);
        if (c == '\n' || c == ' ' || c == '\t') continue;
        if (c == ')') return false;
        if (c == '/') return true;
        append(state.last, c, item_kind);
    }
}

// Reads one value of the list into state.last; an empty text is a null value. Sets the
// separator that ended it and, after a repeat factor r*, the pending repeats.
void read_value_text(StatementState& state, ReadItemKind item_kind) {
    ValueText& text = state.last;
    text.clear();
    bool repeat_factor_read = false;
    std::optional<char> carried;  // the character after a text value, not yet handled
    for (;;) {
        const char c = carried ? *carried : next_character(state);
        carried.reset();
        const bool nothing_yet = text.length == 0 && !text.text_or_complex;
        switch (c) {
            case '\n':  // a line end counts as a blank
            case ' ':
            case '\t':
                if (nothing_yet && !repeat_factor_read) continue;
                state.separator = Separator::Blank;
                return;
            case ',':
                // Blanks and line ends around one comma make one separator.
                if (nothing_yet && !repeat_factor_read && state.separator == Separator::Blank) {
                    state.separator = Separator::Comma;
                    continue;
                }
                state.separator = Separator::Comma;
                return;
            case '/':
                state.separator = Separator::Slash;
                return;
            case '*': {
                if (repeat_factor_read) refuse(RunTimeError::SecondRepeatFactor);
                // A text or complex value is refused wherever it is used, as a count too.
                if (text.text_or_complex) refuse(RunTimeError::TextOrComplexValue);
                const Conversion<std::int32_t> count = convert_integer_text(text.view());
                if (count.error) refuse(*count.error);
                if (count.value < 1) refuse(RunTimeError::RepeatCountBelowOne);
                state.pending_repeats = count.value - 1;
                text.clear();
                repeat_factor_read = true;
                continue;
            }
            case '\'':
            case '"':
                if (!nothing_yet) break;
                text.text_or_complex = true;
                carried = read_text_value(state, c, item_kind);
                continue;
            case '(':
                if (!nothing_yet) break;
                text.text_or_complex = true;
                if (read_complex_value(state, item_kind)) {
                    state.separator = Separator::Slash;
                    return;
                }
                continue;
            default:
                break;
        }
        append(text, c, item_kind);
    }
}

// Gives the item the value of `text`, converted for its kind.
void assign(const ReadItem& item, const ValueText& text) {
    if (text.text_or_complex) refuse(RunTimeError::TextOrComplexValue);
    switch (item.kind) {
        case ReadItemKind::Integer32: {
            const Conversion<std::int32_t> value = convert_integer_text(text.view());
            if (value.error) refuse(*value.error);
            *item.integer32 = value.value;
            break;
        }
        case ReadItemKind::Real64: {
            const Conversion<double> value = convert_real_text(text.view());
            if (value.error) refuse(*value.error);
            *item.real64 = value.value;
            break;
        }
        case ReadItemKind::Real32: {
            const Conversion<float> value = convert_real32_text(text.view());
            if (value.error) refuse(*value.error);
            *item.real32 = value.value;
            break;
        }
    }
}

}  // namespace

void read_statement(std::span<const ReadItem> items) {
    begin_console_read();
    StatementState state;
    for (const ReadItem& item : items) {
        if (state.pending_repeats > 0) {
            // A repeated value is converted anew for each item's kind, also after a slash.
            --state.pending_repeats;
        } else if (state.separator == Separator::Slash) {
            continue;
        } else {
            read_value_text(state, item.kind);
        }
        if (!state.last.is_null()) assign(item, state.last);
    }
    // Values left on the last line are ignored: the next statement reads a new line.
    if (!state.at_line_start) discard_rest_of_line('\0', kind_read);
}

}  // namespace karventolumis
