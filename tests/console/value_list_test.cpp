// The free-form value list, through the probe program: input text in, the items' values
// (or the stop report) out, byte for byte.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/console/probe_session.h"
#include "tests/support/run_program.h"

namespace karventolumis::testing {
namespace {

// Read statements: one shape per statement ("DDF": Real64, Real64, Real32; "I": Integer32).
// Values: per statement the items' values as the probe shows them ("=" unchanged),
// statements separated by '|'. Or the F number the run stops with.
struct ListCase {
    // Becomes the last part of the test's full name through the generator at the end of the suite,
    // so it must be unique in the table and hold only letters, digits and underscores.
    const char* name;
    // Fed to the probe byte for byte, control characters included. A row has to supply its own
    // line ends, which lets rows without a final LF test the end of input.
    std::string input;
    const char* statements;
    // Read only when `error` is 0; rows that expect a stop leave it empty.
    const char* values;
    // Left out by rows that complete. A nonzero number switches the test to the stop report and
    // exit status 1.
    int error = 0;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it a
// failing case would be shown as a dump of the struct's raw bytes.
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

// Gives a value text of `zeros` + 1 characters plus LF. The leading zeros keep the value at 1, so
// only the length is tested: digits(518) is 519 characters long, digits(519) is 520.
std::string digits(std::size_t zeros) { return std::string(zeros, '0') + "1\n"; }

// Each row runs in a probe of its own, so order does not matter. Example: "5*2\n9\n" with "DD D"
// offers five 2s to a statement of two items; the three left over go with the statement, and the
// next one reads 9, hence "2 2|9". Rows with two offences fix which is reported: "99999999999x"
// overflows before the x is reached and gives 6100, while "1x99999999999" meets the x first and
// gives 6101.
const std::vector<ListCase> list_cases = {
    // Separators, null values and lines.
    {"blanks", "300 100 1\n", "DDD", "300 100 1"},
    {"commas", "300,100,1\n", "DDD", "300 100 1"},
    {"comma_joins_blanks_around_it", "300, 100 ,1\n", "DDD", "300 100 1"},
    {"one_value_a_line", "300\n100\n1\n", "DDD", "300 100 1"},
    {"empty_and_blank_lines_skipped", "\n \t\n300\t100\n\n1\n", "DDD", "300 100 1"},
    {"blank_ends_value", "30 0\n", "DD", "30 0"},
    {"comma_in_number_is_two_values", "1,5\n", "DD", "1 5"},
    {"two_commas_enclose_null", "300,,1\n", "DDD", "300 = 1"},
    {"blanks_between_commas_null", "300 , , 1\n", "DDD", "300 = 1"},
    {"leading_comma_null", ",100,1\n", "DDD", "= 100 1"},
    {"line_end_then_comma_one_separator", "300\n,100\n", "DD", "300 100"},
    {"comma_line_end_comma_null", "1,\n,2\n", "DDD", "1 = 2"},
    {"rest_of_line_ignored", "1 300 100 0.5\n2 3 4\n", "I DDD", "1|2 3 4"},
    {"cr_lf_line_ends", "300\r\n100 1\r\n", "DDD", "300 100 1"},
    {"text_between_cr_and_lf_lost", "1\r2\n3\n", "D D", "1|3"},
    {"last_line_without_lf_read", "300 100 1", "DDD", "300 100 1"},
    {"end_after_last_line_without_lf", "1 2", "D D", "", 6501},
    {"end_of_input_mid_statement", "300 100\n", "DDD", "", 6501},
    {"no_input", "", "D", "", 6501},
    {"ctrl_z_line", "\x1a\r\n", "D", "", 6501},
    // Slash.
    {"slash_leaves_rest_unchanged", "300 100/ 7\n", "DDD", "300 100 ="},
    {"slash_alone", "/\n", "DDD", "= = ="},
    {"slash_drops_rest_of_line", "1/ 2\n3\n", "DD D", "1 =|3"},
    // Repeat factors.
    {"repeat_value", "3*300\n", "DDD", "300 300 300"},
    {"repeat_null", "2* 5\n", "DDD", "= = 5"},
    {"one_star_null", "1* 5\n", "DD", "= 5"},
    {"repeat_goes_on_after_slash", "3*5/\n", "DDD", "5 5 5"},
    {"repeat_null_at_line_end", "3*\n7\n", "DDD D", "= = =|7"},
    {"repeat_past_last_item_dropped", "5*2\n9\n", "DD D", "2 2|9"},
    {"repeat_converted_for_each_kind", "3*7\n", "IDF", "7 7 7"},
    {"repeat_refused_by_later_kind", "2*1.5\n", "DI", "", 6101},
    {"second_repeat_factor", "2*3*4\n", "DDD", "", 6503},
    {"zero_count", "0*5\n", "DD", "", 6502},
    {"negative_count", "-1*5\n", "DD", "", 6502},
    {"empty_count", "*5\n", "DD", "", 6502},
    {"blank_before_star", "3 *5\n", "DD", "", 6502},
    {"count_not_integer", "1.5*2\n", "DD", "", 6101},
    {"count_too_large", "3000000000*1\n", "DD", "", 6100},
    // Text and complex values.
    {"apostrophe_text", "'300'\n", "D", "", 6504},
    {"quotation_text", "\"300\"\n", "D", "", 6504},
    {"text_for_integer", "'1'\n", "I", "", 6504},
    {"complex", "(1,2)\n", "D", "", 6504},
    {"text_as_repeat_count", "'2'*3\n", "DD", "", 6504},
    {"complex_as_repeat_count", "(2)*3\n", "DD", "", 6504},
    {"text_spans_lines", "'a\nb' 1\n", "DD", "", 6504},
    {"doubled_mark_stays_inside_text", "'a'' 5\n", "DD", "", 6501},
    {"mark_not_first_is_plain_character", "3'00\n", "D", "", 6103},
    // Integer text.
    {"plus_alone_is_zero", "+\n", "I", "0"},
    {"minus_alone_is_zero", "-\n", "I", "0"},
    {"base_2", "2#11\n", "I", "3"},
    {"no_base_is_16", "#A\n", "I", "10"},
    {"base_0_is_16_lower_case", "0#ff\n", "I", "255"},
    {"base_36", "36#z\n", "I", "35"},
    {"no_digits_after_base", "16#\n", "I", "0"},
    {"pattern_all_ones", "16#FFFFFFFF\n", "I", "-1"},
    {"negated_pattern", "-16#1\n", "I", "-1"},
    {"base_1", "1#5\n", "I", "", 6303},
    {"base_37", "37#1\n", "I", "", 6303},
    {"second_base_mark", "16#F#\n", "I", "", 6302},
    {"digit_outside_base", "2#12\n", "I", "", 6101},
    {"pattern_too_large", "16#100000000\n", "I", "", 6100},
    {"base_10_keeps_decimal_limit", "10#2147483648\n", "I", "", 6100},
    {"largest", "2147483647\n", "I", "2147483647"},
    {"above_largest", "2147483648\n", "I", "", 6100},
    {"most_negative_exact", "-2147483648\n", "I", "-2147483648"},
    {"most_negative_padded", "-02147483648\n", "I", "", 6100},
    {"point_in_integer", "1.0\n", "I", "", 6101},
    {"exponent_in_integer", "1e0\n", "I", "", 6101},
    {"second_sign", "--1\n", "I", "", 6101},
    {"first_offence_overflow", "99999999999x\n", "I", "", 6100},
    {"first_offence_character", "1x99999999999\n", "I", "", 6101},
    {"ctrl_z_ends_integer_text", std::string("12\x1a") + "99\n", "I", "12"},
    // Real text.
    {"integer_text_is_real", "300\n", "D", "300"},
    {"d_exponent", "3.0D2\n", "D", "300"},
    {"signed_e_exponent", "3e+2\n", "D", "300"},
    {"sign_only_exponent", "1.5+3\n", "D", "1500"},
    {"negative_sign_only_exponent", "2-1\n", "D", "0.2"},
    {"trailing_point", "5.\n", "D", "5"},
    {"leading_point", ".5\n", "D", "0.5"},
    {"signs_and_lower_d", "+2 -.5d-3\n", "DD", "2 -5e-04"},
    {"empty_exponent", "1.5e\n", "D", "", 6103},
    {"exponent_sign_without_digits", "1.5e+\n", "D", "", 6103},
    {"point_alone", ".\n", "D", "", 6103},
    {"sign_alone", "-\n", "D", "", 6103},
    {"second_point", "1.2.3\n", "D", "", 6103},
    {"base_in_real", "16#F\n", "D", "", 6103},
    {"inf", "inf\n", "D", "", 6103},
    {"nan", "nan\n", "D", "", 6103},
    {"hexadecimal", "0x1p3\n", "D", "", 6103},
    {"semicolon", "1;2\n", "D", "", 6103},
    {"largest_64_bit", "1.7976931348623157e308\n", "D", "1.7976931348623157e+308"},
    {"rounds_beyond_64_bit", "1.7976931348623159e308\n", "D", "", 6102},
    {"overflow", "1e400\n", "D", "", 6102},
    {"overflow_for_32_bit_item", "1e400\n", "F", "", 6102},
    {"overflow_before_syntax", "1e400x\n", "D", "", 6102},
    {"overflow_by_digits", "10000000000e300\n", "D", "", 6102},
    {"underflow_to_zero", "1e-400\n", "D", "0"},
    {"underflow_keeps_sign", "-1e-400\n", "D", "-0"},
    {"underflow_by_digits", "100000e-330\n", "D", "0"},
    {"underflow_then_bad_text", "1e-400x\n", "D", "", 6103},
    {"smallest_subnormal", "4.9e-324\n", "D", "5e-324"},
    {"large_for_64_bit_item", "1e39\n", "D", "1e+39"},
    {"too_large_for_32_bit_item", "1e39 1e39\n", "DF", "", 6104},
    {"negative_too_large_for_32_bit", "-1e39\n", "F", "", 6104},
    {"32_bit_limit", "3.402823466385289e38\n", "F", "3.4028235e+38"},
    {"just_past_32_bit_limit", "3.4028234663852894e38\n", "F", "", 6104},
    // Above the 32-bit midpoint 1 + 2^-24 in decimal, exactly on it in 64 bits: the tie
    // then goes to even.
    {"32_bit_rounded_from_64_bit", "1.00000005960464477539063 1.00000005960464477539063\n", "DF",
     "1.0000000596046448 1"},
    {"32_bit_subnormal", "1e-45 1e-46\n", "FF", "1e-45 0"},
    {"32_bit_tenth", "0.1\n", "F", "0.1"},
    // Value texts of 519 characters are read; the 520th character refuses the value.
    {"longest_real_text", digits(518), "D", "1"},
    {"real_text_too_long", digits(519), "D", "", 6103},
    {"longest_integer_text", digits(518), "I", "1"},
    {"integer_text_too_long", digits(519), "I", "", 6101},
};

// What the probe writes for statements that all complete: the prompt "?", its CR LF owed
// until the values record, and the final line end.
std::string expected_output(std::string_view values) {
    // Traced for "1 =|3": the first pass gives "?\r\n1 =", the second adds "\r\n?\r\n3", and the
    // return adds the last CR LF.
    std::string output;
    for (;;) {
        const std::size_t split = values.find('|');
        // Ends the previous statement's values record before the next prompt. The first pass finds
        // the string empty and skips this, since nothing stands before the first prompt.
        if (!output.empty()) output += "\r\n";
        output += "?\r\n";
        output += values.substr(0, split);
        // Must come before the prefix is removed: npos + 1 wraps around to 0, so nothing would be
        // removed and the loop would never end.
        if (split == std::string_view::npos) break;
        values.remove_prefix(split + 1);
    }
    return output + "\r\n";
}

// Holds no state; it only ties the table's rows to the test body below.
class ValueList : public ::testing::TestWithParam<ListCase> {};

TEST_P(ValueList, ReadsItemsOrStops) {
    const ListCase& c = GetParam();
    const ProgramRun run =
        run_with_input_text(console_probe, c.input, probe_environment(c.statements));
    // The checks in both branches are EXPECTs, so one failing run reports the text and the exit
    // status together.
    if (c.error == 0) {
        EXPECT_EQ(run.standard_output, expected_output(c.values));
        EXPECT_EQ(run.standard_error, "");
        EXPECT_EQ(run.exit_status, 0);
    } else {
        // Standard output is not compared for a stop, so a row cannot show which prompts or values
        // were written before it.
        EXPECT_EQ(run.standard_error, stop_report(c.error, "READ"));
        EXPECT_EQ(run.exit_status, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ValueList, ::testing::ValuesIn(list_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs the probe on a pipe fed in pieces: each piece is written only once the probe has
// taken everything before it, so each arrives as a read request of its own. The pipe is
// closed after the last piece.
ProgramRun run_with_pieces(const std::vector<std::string>& pieces, std::string_view steps) {
    int input[2], output[2], error[2];
    // With O_CLOEXEC the child loses its copies of the pipe ends at exec and keeps just the
    // duplicates on 0, 1 and 2, because dup2 clears the flag. Otherwise the probe would itself
    // hold the writing end of its input and never see the end of it.
    if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0 ||
        ::pipe2(error, O_CLOEXEC) != 0) {
        // ADD_FAILURE instead of FAIL, because FAIL returns without a value and can be used only
        // in void functions.
        ADD_FAILURE() << "pipe failed";
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_adddup2(&actions, error[1], 2);
    // `envp` points into these strings, so the vector must stay alive and unchanged until the
    // spawn call has returned.
    std::vector<std::string> environment = probe_environment(steps);
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string program = console_probe;
    char* argv[] = {program.data(), nullptr};
    pid_t child = -1;
    // posix_spawn returns the error number itself instead of setting errno, so 0 is the success
    // value checked below.
    const int started = posix_spawn(&child, console_probe, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    ::close(error[1]);
    EXPECT_EQ(started, 0);

    // The parent keeps `input[0]` open during this loop. It needs the descriptor to ask for the
    // fill level, and with a reader still present a write raises no SIGPIPE even if the probe has
    // already exited; the unread bytes are then reported after the deadline.
    for (const std::string& piece : pieces) {
        EXPECT_EQ(::write(input[1], piece.data(), piece.size()),
                  static_cast<ssize_t>(piece.size()));
        // Each piece gets ten seconds of its own, on a clock that changes of the system time do
        // not move.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int waiting = 0;
        // FIONREAD gives the number of bytes still unread in the pipe. Both processes share that
        // pipe, so 0 seen here means the probe has taken the whole piece.
        while (::ioctl(input[0], FIONREAD, &waiting) == 0 && waiting > 0 &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(waiting, 0) << "the probe did not take the piece " << piece;
    }
    ::close(input[1]);
    ::close(input[0]);

    ProgramRun run;
    char buffer[4096];
    // The two pipes are emptied one after the other, and only after all the pieces are fed. What
    // the probe writes therefore has to fit in the pipe buffers, or it would block; the short
    // outputs of these tests do.
    for (auto [descriptor, sink] :
         {std::pair{output[0], &run.standard_output}, std::pair{error[0], &run.standard_error}}) {
        ssize_t got = 0;
        // Ends at 0, the end of file, which comes only because the parent closed its own writing
        // ends right after the spawn. An interrupted read is tried again and appends nothing.
        while ((got = ::read(descriptor, buffer, sizeof buffer)) > 0 ||
               (got < 0 && errno == EINTR)) {
            if (got > 0) sink->append(buffer, static_cast<std::size_t>(got));
        }
        ::close(descriptor);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Death by a signal becomes 128 plus its number, as shells report it: signal 9 gives 137,
    // which cannot be mistaken for the 0 or 1 the tests expect.
    run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

// One character in front and a CR behind make exactly 132 bytes, the size of one full read
// request.
const std::string blanks_130(130, ' ');

TEST(PipeInPieces, LineCutInsideAValueIsReadAsOneLine) {
    // A writer that flushes mid-line must not turn "300 100 1" into 30, 0 and 10.
    const ProgramRun run = run_with_pieces({"30", "0 10", "0 1\n"}, "DDD");
    EXPECT_EQ(run.standard_output, "?\r\n300 100 1\r\n");
    EXPECT_EQ(run.exit_status, 0);
}

// The first piece fills only the first item, so the statement must go on reading. The second piece
// brings two lines in one request, and the line "1" must be kept for the third item.
TEST(PipeInPieces, StatementSplitAtLineEnds) {
    const ProgramRun run = run_with_pieces({"300\n", "100\n1\n"}, "DDD");
    EXPECT_EQ(run.standard_output, "?\r\n300 100 1\r\n");
    EXPECT_EQ(run.exit_status, 0);
}

TEST(PipeInPieces, CrEndingAFullRequestAndLfStartingTheNextAreOneLineEnd) {
    const std::string full_request = "1" + blanks_130 + "\r";
    // Guards the setup: at any other length the CR would not be the last byte of a full request,
    // and the test could pass without reaching the case it is for.
    ASSERT_EQ(full_request.size(), 132U);
    const ProgramRun run = run_with_pieces({full_request, "\n2\n"}, "D D");
    EXPECT_EQ(run.standard_output, "?\r\n1\r\n?\r\n2\r\n");
    EXPECT_EQ(run.exit_status, 0);

    // At the pause the LF after the CR is skipped as its line end, not read as an empty
    // reply: the second pause gets "9", and the statement after it the line "7".
    const std::string reply_request = "x" + blanks_130 + "\r";
    // Were the leftover LF taken as a reply, the second pause would use it up, and the statement
    // would then show 9 instead of 7. A value statement alone cannot reveal this, since it skips
    // empty lines.
    const ProgramRun paused = run_with_pieces({reply_request, "\n9\n7\n"}, "p p D");
    EXPECT_EQ(paused.standard_output, "result\r\n" + std::string(pause_prompt) + "\r\nresult\r\n" +
                                          std::string(pause_prompt) + "\r\n?\r\n7\r\n");
    EXPECT_EQ(paused.exit_status, 0);
}

TEST(PipeInPieces, LastLineWithoutLfIsReadThenTheEndStops) {
    const ProgramRun run = run_with_pieces({"300 100", " 1"}, "DDD D");
    // The end of input completes "300 100 1" as a line, so the first statement succeeds. The
    // second writes its prompt before it finds nothing to read; the prompt's CR LF still appears,
    // with no values record after it.
    EXPECT_EQ(run.standard_output, "?\r\n300 100 1\r\n?\r\n");
    EXPECT_EQ(run.standard_error, stop_report(6501, "READ"));
    EXPECT_EQ(run.exit_status, 1);
}

}  // namespace
}  // namespace karventolumis::testing
