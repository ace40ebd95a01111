// Value input and the pause at a terminal: the probe runs on a pseudo-terminal in canonical
// mode, and each line is typed only after the output expected before it has arrived.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/console/probe_session.h"
#include "tests/support/pty_session.h"

namespace karventolumis::testing {
namespace {

const std::string prompt(pause_prompt);

// A typed line: `first`, blanks, `last`, and the LF of Enter; `length` characters before it.
std::string typed_line(char first, std::size_t length, char last) {
    std::string line(length, ' ');
    line.front() = first;
    line.back() = last;
    return line + '\n';
}

TEST(Terminal, LineOf131CharactersIsReadAnd132Stop) {
    PtySession session(console_probe, {}, probe_environment("DD DD"));
    // The prompt's owed CR LF goes out before the read waits, so the typed line stands
    // below the prompt; without it nothing would arrive before typing.
    ASSERT_TRUE(session.wait_for("?\r\n"));
    session.type(typed_line('1', 131, '2'));
    ASSERT_TRUE(session.wait_for("1 2\r\n?\r\n"));
    session.type(typed_line('1', 132, '2'));  // with its LF, over one read request
    EXPECT_EQ(session.finish(), 1);
    EXPECT_EQ(session.output(), "?\r\n1 2\r\n?\r\n\r\n");
    EXPECT_EQ(session.standard_error(), stop_report(6407, "READ"));
}

TEST(Terminal, RestOfLineDroppedCtrlDEndsLineOrInput) {
    PtySession session(console_probe, {}, probe_environment("D D D D"));
    ASSERT_TRUE(session.wait_for("?\r\n"));
    session.type("1 2 3\n");
    ASSERT_TRUE(session.wait_for("1\r\n?\r\n"));
    session.type("\n \t\n4\n");  // empty lines wait for more, without a new prompt
    ASSERT_TRUE(session.wait_for("4\r\n?\r\n"));
    session.type("5\x04");  // Ctrl+D after characters hands them over as a line
    ASSERT_TRUE(session.wait_for("5\r\n?\r\n"));
    session.type("\x04");  // Ctrl+D at the start of a line: the end of input
    EXPECT_EQ(session.finish(), 1);
    EXPECT_EQ(session.output(), "?\r\n1\r\n?\r\n4\r\n?\r\n5\r\n?\r\n\r\n");
    EXPECT_EQ(session.standard_error(), stop_report(6501, "READ"));
}

TEST(Terminal, PauseReadsPastTheLineLimitAndLeavesTheLineOpen) {
    PtySession session(console_probe, {}, probe_environment("p p p D"));
    const std::string paused = "result\r\n" + prompt;
    ASSERT_TRUE(session.wait_for(paused));
    // 300 characters: no F6407 at the pause, the first 128 run, the rest is dropped.
    const std::string a123(123, 'a');
    session.type("echo " + a123 + std::string(172, 'b') + "\n");
    // The line stays open after the pause: the next record starts with CR LF.
    ASSERT_TRUE(session.wait_for(a123 + "\n\r\n" + paused));
    session.type("echo second\n");
    ASSERT_TRUE(session.wait_for("second\n\r\n" + paused));
    session.type("\x04");  // Ctrl+D: a blank reply; the next read waits again
    ASSERT_TRUE(session.wait_for("\r\n?\r\n"));
    session.type("6\n");
    EXPECT_EQ(session.finish(), 0);
    EXPECT_EQ(session.output(),
              paused + a123 + "\n\r\n" + paused + "second\n\r\n" + paused + "\r\n?\r\n6\r\n");
    EXPECT_EQ(session.standard_error(), "");
}

TEST(Terminal, NonBlockingConsoleWaitsForTheReplyAndTheNextLine) {
    // A console handed over in non-blocking mode: a read with nothing typed yet would
    // block, which is no failed read. Each line is typed only after the probe has had time
    // to reach its read; taken as failed, the pause would see a blank reply and the read
    // statement would stop with F6500.
    PtySession session(console_probe, {}, probe_environment("n p D"));
    const std::string paused = "result\r\n" + prompt;
    ASSERT_TRUE(session.wait_for(paused));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    session.type("echo typed later\n");
    ASSERT_TRUE(session.wait_for("typed later\n\r\n?\r\n"));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    session.type("6\n");
    EXPECT_EQ(session.finish(), 0);
    EXPECT_EQ(session.output(), paused + "typed later\n\r\n?\r\n6\r\n");
    EXPECT_EQ(session.standard_error(), "");
}

}  // namespace
}  // namespace karventolumis::testing
