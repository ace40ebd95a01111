#pragma once
// The one way a run ends under the program's control: a three-line report on standard
// error, the owed line end on standard output, exit status 1.

#include <string_view>

namespace karventolumis {

enum class StatementKind { Read, Write, Math };

// The errors of the console unit. Messages live in the catalogue beside the implementation
// (run_time_error_message).
enum class RunTimeError : int {
    IntegerOverflow = 6100,          // integer item or repeat count beyond its range
    InvalidIntegerCharacter = 6101,  // integer text holds a character not allowed there
    RealOverflow = 6102,             // real number too large for 64 bits
    InvalidReal = 6103,              // real text is not a valid number
    Real32Overflow = 6104,           // real number too large for a 32-bit item
    SecondBaseMark = 6302,           // a second '#' in an integer
    BaseOutOfRange = 6303,           // integer base outside 2 to 36
    ConsoleLineTooLong = 6407,       // console line longer than one read request
    WriteAccessDenied = 6421,        // the system refused a write (access or permission)
    NoRoomLeft = 6422,               // the device is full
    ReadFailed = 6500,               // standard input cannot be read
    EndOfInput = 6501,               // a read request returned nothing, or a Ctrl+Z line
    RepeatCountBelowOne = 6502,
    SecondRepeatFactor = 6503,
    TextOrComplexValue = 6504,       // a text or complex value given for a numeric item
};

std::string_view run_time_error_message(RunTimeError error);

// The letter before an error's number in a report: M for a math error, F for an error of a
// read or write statement.
std::string_view run_time_error_letter(StatementKind kind);

// Writes the report (run_time_error_letter, the number; the unit only for Read and Write),
// then runs the termination steps and exits with status 1.
[[noreturn]] void stop_with_run_time_error(int number, StatementKind kind, std::string_view unit,
                                           std::string_view message);

// A console error of the catalogue on the unit "CON".
[[noreturn]] void stop_with_run_time_error(RunTimeError error, StatementKind kind);

}  // namespace karventolumis
