// The run-time stop: one report on standard error, the owed line end on standard output,
// exit status 1. A floating-point trap handler calls it too, so everything here is
// async-signal-safe: write(2), _exit(2) and a report assembled on the stack.

#include "console/run_time_stop.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdlib>

#include <unistd.h>

#include "console/output_state.h"

namespace karventolumis {
namespace {

constexpr int standard_error = 2;

// Writes all bytes, continuing short writes and retrying interrupted ones; gives up
// silently at any other failure, since the stop goes on regardless.
void write_all(int descriptor, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(descriptor, data, size);
        if (written > 0) {
            data += written;
            size -= static_cast<std::size_t>(written);
        } else if (!(written < 0 && errno == EINTR)) {
            return;
        }
    }
}

// Set when a stop begins. A stop never starts another: a failure met while the report or
// the owed line end is written ends the process at once, after the one report.
volatile std::sig_atomic_t stopping = 0;

// Collects the report and hands it to standard error in as few writes as its length
// allows. A report that cannot be written is lost: the stop goes on regardless.
class ReportWriter {
public:
    void append(std::string_view text) {
        while (!text.empty()) {
            if (used_ == buffer_.size()) flush();
            const std::size_t take = std::min(text.size(), buffer_.size() - used_);
            for (std::size_t i = 0; i < take; ++i) buffer_[used_ + i] = text[i];
            used_ += take;
            text.remove_prefix(take);
        }
    }

    void append_number(int number) {
        // The number is written as exactly four decimal digits.
        char digits[4];
        unsigned value = static_cast<unsigned>(number) % 10000U;
        for (int i = 3; i >= 0; --i) {
            digits[i] = static_cast<char>('0' + value % 10U);
            value /= 10U;
        }
        append(std::string_view(digits, 4));
    }

    void flush() {
        write_all(standard_error, buffer_.data(), used_);
        used_ = 0;
    }

private:
    std::array<char, 512> buffer_;
    std::size_t used_ = 0;
};

}  // namespace

// The catalogue of console errors: one short line each, naming the condition. The switch
// has no default, so the console target (built with -Werror=switch) does not compile while
// an error lacks its line.
std::string_view run_time_error_message(RunTimeError error) {
    switch (error) {
        case RunTimeError::IntegerOverflow: return "integer value out of range";
        case RunTimeError::InvalidIntegerCharacter: return "invalid character in integer";
        case RunTimeError::RealOverflow: return "real number too large";
        case RunTimeError::InvalidReal: return "invalid real number";
        case RunTimeError::Real32Overflow: return "real number too large for single precision";
        case RunTimeError::SecondBaseMark: return "second base mark '#' in integer";
        case RunTimeError::BaseOutOfRange: return "integer base not between 2 and 36";
        case RunTimeError::ConsoleLineTooLong: return "console input line too long";
        case RunTimeError::WriteAccessDenied: return "permission denied writing output";
        case RunTimeError::NoRoomLeft: return "no room left on output device";
        case RunTimeError::ReadFailed: return "cannot read input";
        case RunTimeError::EndOfInput: return "end of input";
        case RunTimeError::RepeatCountBelowOne: return "repeat count below 1";
        case RunTimeError::SecondRepeatFactor: return "second repeat factor in one value";
        case RunTimeError::TextOrComplexValue: return "text or complex value for a number";
    }
    // Only a number cast into the enumeration that names no console error comes here: a
    // fault of the program, which must not pass as some other error. abort(3) is
    // async-signal-safe, as everything here must be.
    std::abort();
}

std::string_view run_time_error_letter(StatementKind kind) {
    switch (kind) {
        case StatementKind::Read:
        case StatementKind::Write: return "F";
        case StatementKind::Math: return "M";
    }
    std::abort();  // as above: no other kind exists
}

void stop_with_run_time_error(int number, StatementKind kind, std::string_view unit,
                              std::string_view message) {
    if (stopping) ::_exit(1);
    stopping = 1;

    ReportWriter report;
    report.append("\r\nrun-time error ");
    report.append(run_time_error_letter(kind));
    report.append_number(number);
    switch (kind) {
        case StatementKind::Read:
            report.append(": READ(");
            report.append(unit);
            report.append(")\r\n");
            break;
        case StatementKind::Write:
            report.append(": WRITE(");
            report.append(unit);
            report.append(")\r\n");
            break;
        case StatementKind::Math:
            report.append(": MATH\r\n");
            break;
    }
    report.append("- ");
    report.append(message);
    report.append("\r\n");
    report.flush();

    // Termination: the console's open line gets its CR LF after the report, written here
    // from the output's state with write(2) alone; a failure changes nothing.
    const ConsoleOutput& output = console_output();
    if (output.line_open) write_all(output.descriptor, "\r\n", 2);
    ::_exit(1);
}

void stop_with_run_time_error(RunTimeError error, StatementKind kind) {
    stop_with_run_time_error(static_cast<int>(error), kind, "CON", run_time_error_message(error));
}

}  // namespace karventolumis
