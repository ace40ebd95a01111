// The calculator at a terminal: the bytes it writes, as the user's terminal receives them.
// Each line is typed only after the output expected before it has arrived.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/pty_session.h"
#include "tests/support/run_program.h"

namespace karventolumis {
namespace {

using testing::pinned_environment;
using testing::PtySession;

const std::string calculator = KARVENTOLUMIS_CALCULATOR;

constexpr const char* choice_prompt = "Please enter 1 or 2 or 3 to select function";
constexpr const char* function1_prompt =
    "Please enter temperature(K), pressure(bar) and molality of NaCl(m)";
constexpr const char* pause_prompt =
    "Pause - Please enter a blank line (to continue) or a DOS command.\r\n";

TEST(InteractiveSession, OwedLineEndsComeBeforeEachReadAndAfterThePause) {
    PtySession session(calculator, {}, pinned_environment());
    // At a terminal the prompt's line is ended before the read waits, so the typed value
    // stands below it and the next record follows without another line end.
    ASSERT_TRUE(session.wait_for(std::string(choice_prompt) + "\r\n"));
    session.type("1\n");
    ASSERT_TRUE(session.wait_for(std::string(function1_prompt) + "\r\n"));
    session.type("298.15 1 0\n");
    ASSERT_TRUE(session.wait_for(pause_prompt));
    session.type("\n");
    // The pause leaves the line open: an empty line, then the same function's prompt.
    ASSERT_TRUE(session.wait_for("\r\n" + std::string(function1_prompt) + "\r\n"));
    session.type("\x04");  // Ctrl+D at the start of a line ends the input
    EXPECT_EQ(session.finish(), 1);

    const std::string& out = session.output();
    const std::string after_menu = out.substr(out.find(choice_prompt));
    EXPECT_EQ(after_menu,
              std::string(choice_prompt) + "\r\n" +   // owed before the read
                  function1_prompt + "\r\n" +         // no line end in front: the read ended it
                  std::string(56, ' ') + "\r\n" +
                  "*********************RESULT****************************\r\n"
                  "      T(K)        P(bar)      cNaCl(m)      mCO2(m)   \r\n"
                  "     298.150       1.0000        .0000        .0325\r\n" +
                  pause_prompt + "\r\n" +           // the line stays open after the pause
                  function1_prompt + "\r\n" +       // owed before the read
                  "\r\n");                          // the open line, ended by the stop
    EXPECT_EQ(session.standard_error(), "\r\nrun-time error F6501: READ(CON)\r\n- end of input\r\n");
}

}  // namespace
}  // namespace karventolumis
