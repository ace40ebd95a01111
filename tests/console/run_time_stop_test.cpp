// Every way a run stops, each in a forked child: the exact bytes on standard output and
// standard error, and the exit status. The report texts are the console's conventions:
// an empty first line, "run-time error " with the letter and four digits, the statement
// kind, then "- " and the message, every line ended by CR LF.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <bit>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <set>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "app/start_up.h"
#include "console/console_output.h"
#include "console/floating_point_traps.h"
#include "console/run_time_stop.h"
#include "model/checked_math.h"
#include "tests/console/child_process.h"

namespace karventolumis {
namespace {

using testing::ChildResult;
using testing::run_in_child;
using testing::Streams;

// Operands and results of the program's own arithmetic in the trap scenarios: volatile, so
// that the compiler neither folds the operation nor drops it.
volatile double zero = 0.0;
volatile double one = 1.0;
volatile double minus_one = -1.0;
// The store keeps each operation alive. Every scenario runs in its own forked child, so a value
// left here does not reach the next case.
volatile double result = 0.0;
volatile float single_result = 0.0F;

// The default status 1 is that of a run that stops with a report; cases whose run goes on to its
// end give 0.
struct StopCase {
    const char* name;
    std::function<void()> scenario;
    std::string out;  // standard output
    std::string err;  // standard error
    int exit_status = 1;
};

// Runs each case in its own child with separate pipes. A scenario that fails to stop returns and
// exits with 0, so a missing stop shows in the status as well as in the missing report.
void expect_stops(const std::initializer_list<StopCase>& cases) {
    for (const StopCase& c : cases) {
        const ChildResult result = run_in_child(c.scenario);
        // A trap or a file-size limit that killed the child with its signal would show here, apart
        // from an ordinary exit with the wrong status.
        EXPECT_EQ(result.signal, 0) << c.name;
        EXPECT_EQ(result.exit_status, c.exit_status) << c.name;
        EXPECT_EQ(result.out, c.out) << c.name;
        EXPECT_EQ(result.err, c.err) << c.name;
    }
}

// The two streams are captured separately, so these cases fix the bytes of each but not their
// order; the shared pipe in the next test does that.
TEST(RunTimeStop, WritesTheReportThenEndsTheOpenLine) {
    expect_stops({
        {"end of input with the prompt's line open",
         [] {
             // Leaves the line open, so the CR LF after "Prompt" in the expected output comes from
             // the stop itself.
             write_text_record({"Prompt"});
             stop_with_run_time_error(RunTimeError::EndOfInput, StatementKind::Read);
         },
         "Prompt\r\n", "\r\nrun-time error F6501: READ(CON)\r\n- end of input\r\n"},
        {"end of input after a console read closed the line",
         [] {
             // Set by hand because the child's standard output is a pipe. The start of the read
             // then writes the CR LF and its end closes the line, so the stop has nothing to add
             // and the output is the same as in the case before.
             console_output().interactive = true;
             write_text_record({"Prompt"});
             begin_console_read();
             end_console_read();
             stop_with_run_time_error(RunTimeError::EndOfInput, StatementKind::Read);
         },
         "Prompt\r\n", "\r\nrun-time error F6501: READ(CON)\r\n- end of input\r\n"},
        {"a write stop names the unit",
         [] { stop_with_run_time_error(RunTimeError::NoRoomLeft, StatementKind::Write); },
         "", "\r\nrun-time error F6422: WRITE(CON)\r\n- no room left on output device\r\n"},
        {"a math stop names no unit, and its letter is M",
         [] { stop_with_run_time_error(6202, StatementKind::Math, "CON", "log: SING error"); },
         "", "\r\nrun-time error M6202: MATH\r\n- log: SING error\r\n"},
        {"the number has four digits",
         [] { stop_with_run_time_error(42, StatementKind::Read, "CON", "x"); },
         "", "\r\nrun-time error F0042: READ(CON)\r\n- x\r\n"},
        {"a long message is written whole",
         [] { stop_with_run_time_error(6500, StatementKind::Read, "CON", std::string(700, 'm')); },
         "", "\r\nrun-time error F6500: READ(CON)\r\n- " + std::string(700, 'm') + "\r\n"},
    });
}

TEST(RunTimeStop, OpenLineEndsOnStandardOutputAfterTheReport) {
    // Both streams into one pipe show the order of the bytes.
    const ChildResult result = run_in_child(
        [] {
            write_text_record({"Please enter temperature(K) and pressure(bar)"});
            stop_with_run_time_error(RunTimeError::InvalidReal, StatementKind::Read);
        },
        Streams::Shared);
    EXPECT_EQ(result.exit_status, 1);
    // The CR LF right after the prompt is the report's own empty first line, sent to standard
    // error. The line that the prompt left open on standard output is ended only by the last CR
    // LF, after the whole report.
    EXPECT_EQ(result.out,
              "Please enter temperature(K) and pressure(bar)"
              "\r\nrun-time error F6103: READ(CON)\r\n- invalid real number\r\n"
              "\r\n");
}

TEST(RunTimeStop, CatalogueHasOneShortLineForEachConsoleError) {
    // The list is kept by hand: a new error is checked only once it is added here.
    const RunTimeError errors[] = {
        RunTimeError::IntegerOverflow,     RunTimeError::InvalidIntegerCharacter,
        RunTimeError::RealOverflow,        RunTimeError::InvalidReal,
        RunTimeError::Real32Overflow,      RunTimeError::SecondBaseMark,
        RunTimeError::BaseOutOfRange,      RunTimeError::ConsoleLineTooLong,
        RunTimeError::WriteAccessDenied,   RunTimeError::NoRoomLeft,
        RunTimeError::ReadFailed,          RunTimeError::EndOfInput,
        RunTimeError::RepeatCountBelowOne, RunTimeError::SecondRepeatFactor,
        RunTimeError::TextOrComplexValue,
    };
    std::set<std::string_view> seen;
    for (RunTimeError error : errors) {
        const std::string_view message = run_time_error_message(error);
        const int number = static_cast<int>(error);
        EXPECT_FALSE(message.empty()) << number;
        EXPECT_LE(message.size(), 60U) << number;
        // The message stands on one line after "- ", so a line break inside it would change the
        // three-line form of the report.
        EXPECT_EQ(message.find_first_of("\r\n"), std::string_view::npos) << number;
        // insert reports false for a text already in the set, so two errors with the same message
        // fail here.
        EXPECT_TRUE(seen.insert(message).second) << number << " repeats " << message;
    }
}

// --- Failed writes ---------------------------------------------------------------------

std::string read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // Reads to the end of the file byte for byte. A file that cannot be opened gives an empty
    // string.
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// A full device (ENOSPC) and a refused write (EPERM) stop the run with their own numbers. A reader
// that went away (EPIPE) and a closed descriptor (EBADF) lose the record, but the run goes on.
TEST(WriteFailure, NoRoomAndRefusalStopOtherFailuresAreIgnored) {
    expect_stops({
        {"no room on /dev/full: one report, although the owed line end fails too",
         [] {
             // Reaches the pipe and leaves its line open. After standard output has moved to
             // /dev/full, the first write for "Second" is therefore the owed CR LF, and that is
             // already enough to stop the run.
             write_text_record({"First"});
             ::dup2(::open("/dev/full", O_WRONLY), 1);
             write_text_record({"Second"});
         },
         "First", "\r\nrun-time error F6422: WRITE(CON)\r\n- no room left on output device\r\n"},
        {"a write refused by a sealed file",
         [] {
             // Without MFD_ALLOW_SEALING the seal could not be added and the write would succeed.
             // With the write seal in place, write(2) fails with EPERM.
             const int fd = ::memfd_create("sealed", MFD_ALLOW_SEALING);
             ::fcntl(fd, F_ADD_SEALS, F_SEAL_WRITE);
             // Only the console moves to the sealed file; descriptor 1 still leads to the pipe, so
             // the case can show that nothing arrived there.
             console_output().descriptor = fd;
             write_text_record({"Refused"});
         },
         "", "\r\nrun-time error F6421: WRITE(CON)\r\n- permission denied writing output\r\n"},
        {"a reader that went away is ignored and the dialogue goes on",
         [] {
             start_up_program();  // SIGPIPE ignored
             int ends[2];
             if (::pipe(ends) != 0) std::abort();
             ::close(ends[0]);
             // The reading end is closed, so the write fails with EPIPE. If SIGPIPE were not
             // ignored, the signal would end the child before the console saw the error.
             console_output().descriptor = ends[1];
             write_text_record({"Lost"});
             console_output().descriptor = 1;
             // The lost record still left its line open, which is why the expected output begins
             // with CR LF although nothing came before it.
             write_text_record({"Goes on"});
         },
         "\r\nGoes on", "", 0},
        {"a closed descriptor is ignored",
         [] {
             const int fd = ::open("/dev/null", O_WRONLY);
             ::close(fd);
             // Nothing is opened after the close, so the number stays unused and the write fails
             // with EBADF.
             console_output().descriptor = fd;
             write_text_record({"Lost"});
             console_output().descriptor = 1;
             write_text_record({"Goes on"});
         },
         "\r\nGoes on", "", 0},
    });
}

TEST(WriteFailure, ShortWriteIsContinuedUntilTheFileSizeLimitStopsIt) {
    // The limit lets the first 4 bytes of the record through; the continued write then
    // fails with EFBIG, which counts as no room left.
    char path[] = "/tmp/karventolumis-output-XXXXXX";
    // Opened before the fork, so the child inherits the descriptor while the parent can read the
    // file by name afterwards. mkstemp puts the real name into `path`.
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    const ChildResult result = run_in_child([fd] {
        // The default action of SIGXFSZ would end the child at the limit. It is ignored by hand
        // because this scenario does not call start_up_program().
        std::signal(SIGXFSZ, SIG_IGN);
        // With room for 4 bytes, the first write of the 8 characters "Overlong" returns 4, and the
        // write of "long" at offset 4 fails. The limit counts for regular files only, so the
        // report still gets through its pipe.
        const rlimit limit{4, 4};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        console_output().descriptor = fd;
        write_text_record({"Overlong"});
    });
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err,
              "\r\nrun-time error F6422: WRITE(CON)\r\n- no room left on output device\r\n");
    // Exactly the first four bytes: the continued write neither repeated them nor got past the
    // limit.
    EXPECT_EQ(read_file(path), "Over");
    ::close(fd);
    ::unlink(path);
}

TEST(WriteFailure, FileSizeLimitIsReportedNotASignal) {
    // Start-up ignores SIGXFSZ: the write past the limit fails with EFBIG and the run ends
    // with its report and status 1, not with the signal (status 153 in a shell).
    char path[] = "/tmp/karventolumis-output-XXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    const ChildResult result = run_in_child([fd] {
        start_up_program();
        // No room at all, so the very first byte is refused and there is no short write to
        // continue.
        const rlimit limit{0, 0};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        console_output().descriptor = fd;
        write_text_record({"Beyond the limit"});
    });
    // Checked apart from the status because a child ended by SIGXFSZ would have no exit status,
    // only a signal.
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err,
              "\r\nrun-time error F6422: WRITE(CON)\r\n- no room left on output device\r\n");
    EXPECT_EQ(read_file(path), "");
    ::close(fd);
    ::unlink(path);
}

// --- Math errors -------------------------------------------------------------------------

// The model's math functions, reached through the handler that start-up installs.
TEST(MathError, EachStoppingClassEndsTheRun) {
    // e to the power 1000 is far beyond the largest double; the limit for the argument is a little
    // under 710.
    static volatile double large = 1000.0;
    // The number follows the class of the failure, not the function: log and the power both give
    // 6201 for DOMAIN and 6202 for SING. The message names the function, with ** for the power.
    // Each scenario calls start_up_program() itself, because the handler is installed only in that
    // child.
    expect_stops({
        {"log of zero",
         [] { start_up_program(); checked_log(zero); },
         "", "\r\nrun-time error M6202: MATH\r\n- log: SING error\r\n"},
        {"log of a negative number",
         [] { start_up_program(); checked_log(minus_one); },
         "", "\r\nrun-time error M6201: MATH\r\n- log: DOMAIN error\r\n"},
        {"exp too large",
         [] { start_up_program(); checked_exp(large); },
         "", "\r\nrun-time error M6203: MATH\r\n- exp: OVERFLOW error\r\n"},
        {"negative base to a non-integral power",
         [] { start_up_program(); checked_pow(minus_one * 8.0, 1.0 / 3.0); },
         "", "\r\nrun-time error M6201: MATH\r\n- **: DOMAIN error\r\n"},
        {"zero to a negative power",
         [] { start_up_program(); checked_pow(zero, minus_one); },
         "", "\r\nrun-time error M6202: MATH\r\n- **: SING error\r\n"},
        // No model function loses all significance; the installed handler is called directly.
        {"total loss of significance",
         [] {
             start_up_program();
             // Setting a handler returns the one before it, and that is how the scenario gets hold
             // of the one start-up installed. None is left in place afterwards, which does not
             // matter as the handler is called directly.
             const MathErrorHandler installed = set_math_error_handler(nullptr);
             installed(MathFailure{MathFunction::Exp, MathFailureClass::TotalLoss});
         },
         "", "\r\nrun-time error M6205: MATH\r\n- exp: TLOSS error\r\n"},
    });
}

TEST(MathError, UnderflowGivesZeroAndNoReport) {
    // e to the power -1000 is smaller than the smallest denormal double, so the result is zero.
    static volatile double very_negative = -1000.0;
    expect_stops({
        {"exp of a very negative argument",
         [] {
             start_up_program();
             // The zero shows as ".0000" in a width of ten. With three blanks before it and the
             // first of them taken as line control, seven blanks remain.
             write_number_record({{3, 10, 4, checked_exp(very_negative), FieldPrecision::Real64}});
         },
         "       .0000", "", 0},
    });
}

// --- Floating-point traps in the program's own arithmetic ---------------------------------

TEST(FloatingPointTrap, EachKindStopsWithItsNumber) {
    // Ten times this is 1e309, above the largest double of about 1.8e308.
    static volatile double huge = 1e308;
    // An ordinary value for a double but above the float limit of about 3.4e38, so only the
    // conversion to float overflows.
    static volatile double beyond_float = 1e39;
    // These operations do not go through the checked functions: the trap that start-up enables
    // stops them. Without it they would quietly give an infinity or a NaN and the child would exit
    // with 0.
    expect_stops({
        {"division by zero",
         [] { start_up_program(); result = one / zero; },
         "", "\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by zero\r\n"},
        {"a value beyond the float range stored into a float",
         [] { start_up_program(); single_result = static_cast<float>(beyond_float); },
         "", "\r\nrun-time error M6104: MATH\r\n- floating-point error: overflow\r\n"},
        {"a double overflows",
         [] { start_up_program(); result = huge * 10.0; },
         "", "\r\nrun-time error M6104: MATH\r\n- floating-point error: overflow\r\n"},
        {"zero divided by zero",
         [] { start_up_program(); result = zero / zero; },
         "", "\r\nrun-time error M6101: MATH\r\n- floating-point error: invalid\r\n"},
        {"infinity minus infinity",
         [] {
             start_up_program();
             // Loading an infinity raises nothing; it is the subtraction below that is invalid.
             static volatile double infinity = std::numeric_limits<double>::infinity();
             result = infinity - infinity;
         },
         "", "\r\nrun-time error M6101: MATH\r\n- floating-point error: invalid\r\n"},
        {"SIGFPE blocked by the parent",
         [] {
             sigset_t blocked;
             sigemptyset(&blocked);
             sigaddset(&blocked, SIGFPE);
             // A blocked signal mask is inherited from the parent process, so the scenario blocks
             // SIGFPE before start-up. On Linux a trap whose signal is blocked kills the process
             // outright, so the report appears only if start-up unblocks it.
             sigprocmask(SIG_BLOCK, &blocked, nullptr);
             start_up_program();
             result = one / zero;
         },
         "", "\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by zero\r\n"},
        {"the trap after a record ends its line",
         [] {
             start_up_program();
             // Leaves a line open when the trap comes, so a stop from a trap has to end it on
             // standard output just as any other stop does.
             write_text_record({"Salinity"});
             result = one / zero;
         },
         "Salinity\r\n",
         "\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by zero\r\n"},
    });
}

TEST(FloatingPointTrap, UnderflowAndDenormalOperandsPassSilently) {
    static volatile double tiny = 1e-300;
    // Below 2^-1022, the smallest normal double, but above 2^-1074, the smallest denormal, so it
    // is stored exactly and is not zero.
    static volatile double denormal = 0x1p-1070;
    expect_stops({
        {"underflow to zero and a denormal operand",
         [] {
             start_up_program();
             // The true product, 1e-600, is too small for any double and becomes zero.
             result = tiny * tiny;
             result = denormal * 0.5;
             // Halving the denormal is exact, but dividing it by 3 has to be rounded, so this also
             // raises underflow and inexact; neither may stop the run.
             result = denormal / 3.0;
         },
         "", "", 0},
    });
}

TEST(FloatingPointTrap, HeldTrapsLeaveNoFlagBehind) {
    expect_stops({
        // Were the invalid flag of 0/0 left set, the later division by zero would be
        // reported as "invalid".
        {"an invalid operation while held, then a division by zero",
         [] {
             start_up_program();
             {
                 // Holds the traps until the end of the block. Both operations inside would
                 // otherwise stop the run, the first as "invalid" and the second as "divide by
                 // zero".
                 const HeldFloatingPointTraps hold;
                 result = zero / zero;
                 result = one / zero;
             }
             // Its appearance in the output shows that the run got past the held operations.
             write_text_record({"Held"});
             // The traps are active again here, so this same division now stops the run, and its
             // report must name only its own kind.
             result = one / zero;
         },
         "Held\r\n",
         "\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by zero\r\n"},
    });
}

TEST(FloatingPointTrap, FieldsOfNaNsAndInfinitiesRaiseNoTrap) {
    expect_stops({
        {"a signalling NaN, an indefinite NaN and an infinity in one record",
         [] {
             start_up_program();
             // An operation on a signalling NaN, even a conversion to float, raises invalid, so
             // writing such a field must not set off the trap that start-up enabled. Each special
             // value fills the width of ten with dots, and the negative infinity shows no sign.
             // The plain 0.1 at the end shows that the rest of the record is still written as
             // usual.
             write_number_record({
                 {3, 10, 4, std::bit_cast<double>(0x7FF0'0000'0000'0001ULL), FieldPrecision::Real64},
                 {3, 10, 4, std::bit_cast<double>(0xFFF8'0000'0000'0000ULL), FieldPrecision::Real64},
                 {3, 10, 4, -std::numeric_limits<double>::infinity(), FieldPrecision::Real32},
                 {3, 10, 4, 0.1, FieldPrecision::Real64},
             });
         },
         "  1#SNAN....   1#IND.....   1#INF.....        .1000", "", 0},
    });
}

}  // namespace
}  // namespace karventolumis
