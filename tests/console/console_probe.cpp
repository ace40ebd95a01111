// A small program around value input and the pause, for tests that need a real process:
// stops end it, and its standard input may be a pipe, a file or a terminal.
//
// PROBE_STEPS holds steps separated by blanks, run in order:
//   a shape such as "DDF": the record "?", one read statement of an Integer32 (I), Real64
//     (D) or Real32 (F) item per letter, then a record of the values: shortest round-trip
//     decimals, "=" for an item left unchanged;
//   "p": the record "result", then the pause.
// After the last step the open line is ended and the probe exits with status 0.

#include <array>
#include <bit>
#include <cfenv>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/console_input.h"
#include "console/console_output.h"
#include "console/input_buffer.h"
#include "console/pause.h"

namespace {

using namespace karventolumis;

// Values no conversion can produce: the items start as these, so "unchanged" shows.
constexpr std::int32_t unread_integer = -1234567;
constexpr std::uint64_t unread_real64_bits = 0x7ff8dead0000beefULL;  // a NaN
constexpr std::uint32_t unread_real32_bits = 0x7fc0beefU;            // a NaN

struct Item {
    char kind;
    std::int32_t integer32 = unread_integer;
    double real64 = std::bit_cast<double>(unread_real64_bits);
    float real32 = std::bit_cast<float>(unread_real32_bits);
};

// The value in shortest round-trip decimals, or "=" when the item was left unchanged.
template <typename T>
void append_value(std::string& line, T value, bool unchanged) {
    if (unchanged) {
        line += '=';
        return;
    }
    std::array<char, 64> text;
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    line.append(text.data(), result.ptr);
}

void read_and_show(std::string_view shape) {
    std::vector<Item> items(shape.size());
    std::vector<ReadItem> read_items;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        Item& item = items[i];
        item.kind = shape[i];
        switch (item.kind) {
            case 'I':
                read_items.emplace_back(item.integer32);
                break;
            case 'F':
                read_items.emplace_back(item.real32);
                break;
            default:
                read_items.emplace_back(item.real64);
                break;
        }
    }
    write_text_record({"?"});
    read_statement(read_items);

    std::string line;
    for (const Item& item : items) {
        if (!line.empty()) line += ' ';
        switch (item.kind) {
            case 'I':
                append_value(line, item.integer32, item.integer32 == unread_integer);
                break;
            case 'F':
                append_value(line, item.real32,
                             std::bit_cast<std::uint32_t>(item.real32) == unread_real32_bits);
                break;
            default:
                append_value(line, item.real64,
                             std::bit_cast<std::uint64_t>(item.real64) == unread_real64_bits);
                break;
        }
    }
    write_text_record({line});
}

}  // namespace

int main() {
    // The program's own start-up, as far as input and the pause see it: SIGPIPE ignored
    // for its writes, both console flags fixed once, and the arithmetic traps on, so a
    // conversion that raised overflow or invalid would end the probe with SIGFPE.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
    console_input().is_console = is_character_device(0);
    console_output().interactive = is_character_device(0) && is_character_device(1);
    feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);

    const char* steps = std::getenv("PROBE_STEPS");
    std::string_view rest = steps != nullptr ? steps : "";
    while (!rest.empty()) {
        const std::size_t blank = rest.find(' ');
        const std::string_view step = rest.substr(0, blank);
        rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
        if (step == "p") {
            write_text_record({"result"});
            pause_for_user();
        } else if (!step.empty()) {
            read_and_show(step);
        }
    }
    end_open_line();
    return 0;
}
