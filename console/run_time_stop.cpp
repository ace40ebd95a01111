// The run-time stop: one report on standard error, the owed line end on standard output,
// exit status 1. A floating-point trap handler calls it too, so everything here is
// async-signal-safe: write(2), _exit(2) and a report assembled on the stack.

#include "console/run_time_stop.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>

#include <unistd.h>

#include "console/console_output.h"

namespace karventolumis {
namespace {

// One short line per console error, naming the condition.
struct CatalogueEntry {
    RunTimeError error;
    std::string_view message;
};

constexpr std::array<CatalogueEntry, 15> catalogue{{
    {RunTimeError::IntegerOverflow, "integer value out of range"},
    {RunTimeError::InvalidIntegerCharacter, "invalid character in integer"},
    {RunTimeError::RealOverflow, "real number too large"},
    {RunTimeError::InvalidReal, "invalid real number"},
    {RunTimeError::Real32Overflow, "real number too large for single precision"},
    {RunTimeError::SecondBaseMark, "second base mark '#' in integer"},
    {RunTimeError::BaseOutOfRange, "integer base not between 2 and 36"},
    {RunTimeError::ConsoleLineTooLong, "console input line too long"},
    {RunTimeError::WriteAccessDenied, "permission denied writing output"},
    {RunTimeError::NoRoomLeft, "no room left on output device"},
    {RunTimeError::ReadFailed, "cannot read input"},
    {RunTimeError::EndOfInput, "end of input"},
    {RunTimeError::RepeatCountBelowOne, "repeat count below 1"},
    {RunTimeError::SecondRepeatFactor, "second repeat factor in one value"},
    {RunTimeError::TextOrComplexValue, "text or complex value for a number"},
}};

constexpr int standard_error = 2;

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
        const char* data = buffer_.data();
        std::size_t size = used_;
        while (size > 0) {
            const ssize_t written = ::write(standard_error, data, size);
            if (written > 0) {
                data += written;
                size -= static_cast<std::size_t>(written);
            } else if (!(written < 0 && errno == EINTR)) {
                break;
            }
        }
        used_ = 0;
    }

private:
    std::array<char, 512> buffer_;
    std::size_t used_ = 0;
};

}  // namespace

std::string_view run_time_error_message(RunTimeError error) {
    for (const CatalogueEntry& entry : catalogue) {
        if (entry.error == error) return entry.message;
    }
    return "run-time error";
}

void stop_with_run_time_error(int number, StatementKind kind, std::string_view unit,
                              std::string_view message) {
    if (stopping) ::_exit(1);
    stopping = 1;

    ReportWriter report;
    report.append("\r\nrun-time error ");
    report.append(kind == StatementKind::Math ? "M" : "F");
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

    // Termination: the console's open line gets its CR LF after the report. Should that
    // write fail too, the re-entry above ends the process with the same status.
    end_open_line();
    ::_exit(1);
}

void stop_with_run_time_error(RunTimeError error, StatementKind kind) {
    stop_with_run_time_error(static_cast<int>(error), kind, "CON", run_time_error_message(error));
}

}  // namespace karventolumis
