// Console output records as bytes on a real descriptor. The console writes into one end
// of a SOCK_SEQPACKET socket pair, which keeps the boundary of every write(2): the tests
// see each write the console made, not only the bytes.

#include <fcntl.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "app/start_up.h"
#include "console/console_output.h"
#include "tests/console/child_process.h"

namespace karventolumis {
namespace {

using Writes = std::vector<std::string>;

// Points the console at a socket for the life of the object and hands back its writes.
class CapturedWrites {
public:
    // The console gets one end of the pair and the object keeps the other. The kept end is
    // non-blocking, so take() can find out that nothing is left instead of waiting.
    CapturedWrites(bool interactive, bool line_open) {
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sockets_) != 0) std::abort();
        ::fcntl(sockets_[0], F_SETFL, O_NONBLOCK);
        // The whole state is saved, not only the descriptor, because the records written during a
        // test change line_open as well.
        saved_ = console_output();
        console_output() = ConsoleOutput{line_open, interactive, sockets_[1]};
    }
    ~CapturedWrites() {
        // The old state comes back before the sockets close, so the console is not left pointing
        // at a closed descriptor.
        console_output() = saved_;
        ::close(sockets_[0]);
        ::close(sockets_[1]);
    }
    // A copy would close the same two descriptors a second time and restore the saved state twice.
    CapturedWrites(const CapturedWrites&) = delete;
    CapturedWrites& operator=(const CapturedWrites&) = delete;

    // Drains whatever the console has written so far, one string for each write. A second call
    // returns only what was written after the first.
    Writes take() {
        Writes writes;
        // On this socket type one recv takes one packet and drops what does not fit, so a single
        // write must stay within 4096 bytes to be seen whole.
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::recv(sockets_[0], buffer, sizeof buffer, 0);
            // An empty queue makes the non-blocking recv fail, which ends the loop. A blocking
            // socket would hang here, since the writing end is still open.
            if (got < 0) break;
            writes.emplace_back(buffer, static_cast<std::size_t>(got));
        }
        return writes;
    }

private:
    int sockets_[2];
    ConsoleOutput saved_;
};

std::string repeated(char c, std::size_t count) { return std::string(count, c); }

// The text of `count` characters "0123456789012...".
std::string counting(std::size_t count) {
    std::string text;
    // The digit tells the position, so a cut in the wrong place shows. For example, the remainder
    // of counting(89) after 79 characters starts with '9', because 79 % 10 is 9.
    for (std::size_t i = 0; i < count; ++i) text += static_cast<char>('0' + i % 10);
    return text;
}

// `expected` has one string for each write: {"\r\n", t78} asks for two writes, and the same bytes
// sent in one write would fail the case.
struct TextRecordCase {
    const char* name;
    bool line_open;
    std::vector<std::string> items;
    Writes expected;
};

// A record does not end its own line: it leaves the line end owed, and the next record writes it
// first. Items are joined with nothing between them. A line that reaches 79 characters is followed
// by CR LF even when no text remains, so 158 characters give two full lines, two line ends and an
// open empty line.
TEST(TextRecord, CutsTheJoinedItemsIntoLinesOf79) {
    const std::string t78 = counting(78);
    const std::string t79 = counting(79);
    const std::string t89 = counting(89);
    const std::string a40 = repeated('a', 40);
    const std::string b40 = repeated('b', 40);
    const TextRecordCase cases[] = {
        {"empty text, first record: nothing to write", false, {""}, {}},
        {"empty text after a record: the owed line end", true, {""}, {"\r\n"}},
        {"no items at all", true, {}, {"\r\n"}},
        {"78 characters, first record", false, {t78}, {t78}},
        {"78 characters after a record", true, {t78}, {"\r\n", t78}},
        {"79 characters, then an empty line", true, {t79}, {"\r\n", t79, "\r\n"}},
        {"89 characters: 79, then 10", false, {t89}, {t89.substr(0, 79), "\r\n", t89.substr(79)}},
        {"two items of 40: 79, then 1", false, {a40, b40},
         {a40 + b40.substr(0, 39), "\r\n", "b"}},
        {"blanks at either end are kept", true, {"  Na+, K+ ", " "}, {"\r\n", "  Na+, K+  "}},
        {"158 characters: two full lines and an empty one", false, {t79 + t79},
         {t79, "\r\n", t79, "\r\n"}},
    };
    for (const TextRecordCase& c : cases) {
        // Each case gets its own capture, so neither line_open nor unread writes carry over from
        // the case before.
        CapturedWrites capture(/*interactive=*/false, c.line_open);
        // The views point into the strings of `c`, which outlive the call.
        std::vector<std::string_view> items(c.items.begin(), c.items.end());
        write_text_record(items);
        EXPECT_EQ(capture.take(), c.expected) << c.name;
        // Even a record that writes no bytes leaves its line open: the first case goes from false
        // to true with no write at all.
        EXPECT_TRUE(console_output().line_open) << c.name;
    }
}

TEST(TextRecord, MenuLineFillsARecordExactly) {
    // The 79-character menu line is followed by an empty line, and the next record starts
    // with the line end that the empty line owes.
    const std::string_view menu1 =
        "Function 1: Calculate CO2 solubility in pure water or in  aqueous NaCl solution";
    // The expected writes hold only for exactly 79 characters. With 78 there would be one CR LF
    // between the two records, not two.
    ASSERT_EQ(menu1.size(), 79U);
    CapturedWrites capture(false, true);
    write_text_record({menu1});
    write_text_record({"Function 2: Calculate CO2 solubility in seawater"});
    EXPECT_EQ(capture.take(), (Writes{"\r\n", std::string(menu1), "\r\n", "\r\n",
                                      "Function 2: Calculate CO2 solubility in seawater"}));
}

// A field of three blanks and ten characters, so each one takes 13 characters of the record.
NumberField field(int decimals, double value, FieldPrecision precision = FieldPrecision::Real64) {
    return NumberField{3, 10, decimals, value, precision};
}

TEST(NumberRecord, WritesOneLineWhoseFirstBlankIsLineControl) {
    CapturedWrites capture(false, true);
    write_number_record({field(3, 300.0), field(4, 100.0), field(4, 0.0), field(4, 1.0859)});
    // Three blanks before each field; the first of them is the line-control character.
    const std::string visible = std::string("  ") + "   300.000" + "   " + "  100.0000" +
                                "   " + "     .0000" + "   " + "    1.0859";
    EXPECT_EQ(capture.take(), (Writes{"\r\n", visible}));
    // The result table's columns, counted from 1 on the visible line.
    EXPECT_EQ(visible.substr(2, 10), "   300.000");
    // Each start is 13 further on than the last: 2, 15, 28, 41. The first is 2 and not 3 because
    // the line-control blank is not shown.
    EXPECT_EQ(visible.substr(15, 10), "  100.0000");
    EXPECT_EQ(visible.substr(28, 10), "     .0000");
    EXPECT_EQ(visible.substr(41, 10), "    1.0859");
}

TEST(NumberRecord, SinglePrecisionFieldKeepsSevenDigits) {
    // 12345.678F is 12345.677734375: seven digits give 12345.68, the double 12345.6777.
    CapturedWrites capture(false, false);
    // Both fields carry the same double, so only the precision tells them apart. Real32 rounds to
    // seven digits first and then fills up the four decimals with zeros, giving 12345.6800.
    write_number_record({field(4, static_cast<double>(12345.678F), FieldPrecision::Real32),
                         field(4, static_cast<double>(12345.678F), FieldPrecision::Real64)});
    EXPECT_EQ(capture.take(), (Writes{"  12345.6800   12345.6777"}));
}

TEST(NumberRecord, LineControlOfTheFirstCharacter) {
    // With no blanks before the first field, the field's first character is the record's
    // line-control character, and it is not shown.
    struct Case {
        const char* name;
        bool line_open;
        NumberField first;
        Writes expected;
    };
    // A width that the number fills exactly puts its first character in the control position. 1.5
    // in width 3 is "1.5", so '1' is taken and ".5" is shown; 0.0 in width 2 is "0.", which leaves
    // "."; -1.0 in width 4 loses its sign. The new-page bytes are the same whether or not a line
    // is open, while '0' writes one CR LF more when one is.
    const Case cases[] = {
        {"'1' starts a new page, line open", true, {0, 3, 1, 1.5, FieldPrecision::Real64},
         {std::string("\r\n\f\r \r", 6), ".5"}},
        {"'1' starts a new page, line closed", false, {0, 3, 1, 1.5, FieldPrecision::Real64},
         {std::string("\r\n\f\r \r", 6), ".5"}},
        {"'0' skips a line, line open", true, {0, 2, 0, 0.0, FieldPrecision::Real64},
         {"\r\n\r\n", "."}},
        {"'0' skips a line, line closed", false, {0, 2, 0, 0.0, FieldPrecision::Real64},
         {"\r\n", "."}},
        {"any other character acts as a blank", true, {0, 4, 1, -1.0, FieldPrecision::Real64},
         {"\r\n", "1.0"}},
        {"any other character, line closed", false, {0, 4, 1, -1.0, FieldPrecision::Real64},
         {"1.0"}},
    };
    for (const Case& c : cases) {
        CapturedWrites capture(false, c.line_open);
        write_number_record({c.first});
        EXPECT_EQ(capture.take(), c.expected) << c.name;
    }
}

TEST(NumberRecord, LongerThanTheRecordBufferContinuesOnTheSameLine) {
    // 15 fields of 3 blanks and 10 characters: 195 characters, of which the first 132
    // (line control included) go out first and the remaining 63 follow, no line end between.
    std::vector<NumberField> fields(15, field(3, 1.0));
    CapturedWrites capture(false, true);
    write_number_record(fields);
    std::string visible;
    // Thirteen characters for each field: three blanks, then "1.000" set to the right in a width
    // of ten.
    for (int i = 0; i < 15; ++i) visible += "        1.000";
    // The first blank is used up as line control, so 194 of the 195 characters are shown and the
    // first 132 of the record appear as 131.
    visible.erase(0, 1);
    EXPECT_EQ(capture.take(), (Writes{"\r\n", visible.substr(0, 131), visible.substr(131)}));
}

// `expected` holds the joined bytes, and `line_open_after` shows whether the next record will
// still begin with a CR LF.
struct HookCase {
    const char* name;
    bool interactive;
    bool line_open;
    void (*hook)();
    std::string_view expected;
    bool line_open_after;
};

TEST(OwedLineEnd, SettledAroundReadsAndThePause) {
    // On a console, the start of a read writes the owed CR LF but leaves line_open set; the end of
    // the read clears it without writing. Redirected, neither touches anything, so the next record
    // pays. end_open_line writes in both modes and also leaves line_open set.
    const HookCase cases[] = {
        {"read begins on a console, line open",     true,  true,  begin_console_read, "\r\n", true},
        {"read begins on a console, line closed",   true,  false, begin_console_read, "",     false},
        {"read begins, redirected",                 false, true,  begin_console_read, "",     true},
        {"read ends on a console",                  true,  true,  end_console_read,   "",     false},
        {"read ends, redirected",                   false, true,  end_console_read,   "",     true},
        {"read ends, redirected, line closed",      false, false, end_console_read,   "",     false},
        {"open line ended, console",                true,  true,  end_open_line,      "\r\n", true},
        {"open line ended, redirected",             false, true,  end_open_line,      "\r\n", true},
        {"no open line to end",                     false, false, end_open_line,      "",     false},
    };
    for (const HookCase& c : cases) {
        CapturedWrites capture(c.interactive, c.line_open);
        c.hook();
        // Only the bytes matter here, so the writes are joined and their boundaries are not
        // checked.
        std::string bytes;
        for (const std::string& write : capture.take()) bytes += write;
        EXPECT_EQ(bytes, c.expected) << c.name;
        EXPECT_EQ(console_output().line_open, c.line_open_after) << c.name;
    }
}

TEST(OwedLineEnd, SameBytesOnAConsoleAndRedirected) {
    // prompt, read, result, pause, prompt: only the moment of the CR LF differs.
    auto session = [] {
        write_text_record({"Please enter 1 or 2 or 3 to select function"});
        begin_console_read();
        end_console_read();
        write_text_record({"Function prompt"});
        end_open_line();  // the pause
        write_text_record({"Function prompt"});
    };
    std::string console_bytes;
    std::string redirected_bytes;
    {
        // The block ends this capture, and so restores the console state, before the redirected
        // run sets up its own.
        CapturedWrites capture(true, false);
        session();
        for (const std::string& write : capture.take()) console_bytes += write;
    }
    {
        CapturedWrites capture(false, false);
        session();
        for (const std::string& write : capture.take()) redirected_bytes += write;
    }
    // After the first prompt a single CR LF appears: the console run writes it when the read
    // begins, the redirected run with the next record. The pause then writes one and leaves the
    // line open, so the last record adds another, which gives the empty line.
    EXPECT_EQ(console_bytes,
              "Please enter 1 or 2 or 3 to select function\r\nFunction prompt\r\n\r\n"
              "Function prompt");
    EXPECT_EQ(redirected_bytes, console_bytes);
}

// --- Whether the console is interactive ---------------------------------------------

enum class Device { Terminal, Pipe, File, DevNull, Closed };

// Opens a descriptor of the kind; Closed gives the number of a descriptor just closed.
int open_device(Device device, int& terminal_master) {
    // The returned descriptor is for the caller to close, except for Closed. `terminal_master` is
    // set only for Terminal, so the caller starts it at -1 to tell whether there is a master to
    // close. A failure to open gives -1.
    switch (device) {
        case Device::Terminal: {
            int slave = -1;
            if (::openpty(&terminal_master, &slave, nullptr, nullptr, nullptr) != 0) return -1;
            return slave;
        }
        case Device::Pipe: {
            int ends[2];
            if (::pipe(ends) != 0) return -1;
            return ends[1];
        }
        case Device::File: {
            std::FILE* file = std::tmpfile();
            // The duplicate gives the caller a descriptor of its own, separate from the one that
            // the FILE holds.
            return file == nullptr ? -1 : ::dup(::fileno(file));
        }
        case Device::DevNull:
            return ::open("/dev/null", O_RDWR);
        case Device::Closed: {
            const int fd = ::open("/dev/null", O_RDWR);
            ::close(fd);
            // The number stays closed only until the next open, which may hand it out again, so it
            // has to be used before anything else is opened.
            return fd;
        }
    }
    return -1;
}

TEST(CharacterDevice, TerminalsAndDevNullCountFilesPipesAndClosedOnesDoNot) {
    struct Case {
        const char* name;
        Device device;
        bool expected;
    };
    const Case cases[] = {
        {"pseudo-terminal", Device::Terminal, true},
        {"/dev/null", Device::DevNull, true},
        {"pipe", Device::Pipe, false},
        {"regular file", Device::File, false},
        {"closed descriptor", Device::Closed, false},
    };
    for (const Case& c : cases) {
        int master = -1;
        const int fd = open_device(c.device, master);
        ASSERT_GE(fd, 0) << c.name;
        EXPECT_EQ(is_character_device(fd), c.expected) << c.name;
        if (c.device != Device::Closed) ::close(fd);
        if (master >= 0) ::close(master);
    }
}

TEST(CharacterDevice, StartUpDecidesInteractiveFromBothStandardDescriptors) {
    struct Case {
        const char* name;
        Device input;
        Device output;
        bool interactive;
    };
    const Case cases[] = {
        {"terminal in and out", Device::Terminal, Device::Terminal, true},
        {"/dev/null in and out", Device::DevNull, Device::DevNull, true},
        {"output to a pipe", Device::Terminal, Device::Pipe, false},
        {"input from a pipe", Device::Pipe, Device::Terminal, false},
        {"output to a file", Device::Terminal, Device::File, false},
        {"input closed", Device::Closed, Device::Terminal, false},
    };
    for (const Case& c : cases) {
        // The scenario replaces descriptors 0 and 1, which would cut the test program off from its
        // own, so it runs in a child. Standard output no longer leads to the pipe then, and the
        // answer comes back as the exit status.
        const testing::ChildResult result = testing::run_in_child([&] {
            int master_in = -1;
            int master_out = -1;
            const int in = open_device(c.input, master_in);
            const int out = open_device(c.output, master_out);
            // Descriptor 0 is closed directly because opening the output may already have reused
            // the number in `in`; duplicating that would give the child an open input.
            if (c.input == Device::Closed) ::close(0); else ::dup2(in, 0);
            ::dup2(out, 1);
            // Both descriptors must be in place by now, since start-up decides from what they are
            // at this moment.
            start_up_program();
            ::_exit(console_output().interactive ? 10 : 11);
        });
        // 10 and 11 cannot be confused with 0, a scenario that simply returned, or with 1, a run
        // that stopped with a report.
        EXPECT_EQ(result.exit_status, c.interactive ? 10 : 11) << c.name;
    }
}

}  // namespace
}  // namespace karventolumis
