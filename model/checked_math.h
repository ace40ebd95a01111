#pragma once
// Logarithm, exponential and power that classify their own failures instead of raising
// floating-point exceptions. A failure that stops the computation (DOMAIN, SING, OVERFLOW,
// TLOSS) goes to one handler that the host program installs once, before the first model
// call: the console program ends the run with a report, a library user may throw.
// UNDERFLOW and PLOSS are not reported; the caller gets the function's result.

#include <string_view>

namespace karventolumis {

enum class MathFunction { Power, Log, Exp };

// The failure classes with their report numbers.
enum class MathFailureClass : int {
    Domain = 6201,       // argument outside the domain: log of a negative, negative base ** non-integer
    Singularity = 6202,  // log of zero
    Overflow = 6203,     // result too large for a double
    Underflow = 6204,    // result too small for a double: not reported
    TotalLoss = 6205,    // total loss of significance
    PartialLoss = 6206,  // partial loss of significance: not reported
};

struct MathFailure {
    MathFunction function;
    MathFailureClass failure_class;
};

std::string_view report_name(MathFunction function);            // "**", "log", "exp"
std::string_view class_word(MathFailureClass failure_class);    // "DOMAIN", "SING", ...
bool stops_computation(MathFailureClass failure_class);         // DOMAIN, SING, OVERFLOW, TLOSS

// The report line of a failure: "<function>: <CLASS> error", e.g. "log: SING error".
// Writes into `out` (at least 32 characters) and returns the text; allocates nothing.
std::string_view failure_message(const MathFailure& failure, char* out);

// Called for every failure that stops the computation. It may end the process or throw;
// if it returns, the checked function returns the IEEE result of the operation
// (a NaN, an infinity) without raising any floating-point exception.
using MathErrorHandler = void (*)(const MathFailure& failure);

// Installs the handler and returns the previous one. The default handler writes the
// report line to standard error and aborts.
MathErrorHandler set_math_error_handler(MathErrorHandler handler);

double checked_log(double x);
double checked_exp(double x);
double checked_pow(double base, double exponent);

}  // namespace karventolumis
