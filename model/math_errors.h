#pragma once
// The model's math errors: every way an evaluation can stop, each with the number and the
// message of the console's report ("run-time error M<number>: MATH", then "- <message>").
// The one catalogue behind the console's trap handler, the checked math functions, the
// library's exceptions and the status column of every table.

#include <array>
#include <cstddef>
#include <string_view>

namespace karventolumis {

struct MathError {
    int number;
    std::string_view message;
};

// Floating-point exceptions of the model's own arithmetic, where the console traps.
inline constexpr MathError invalid_operation_error{6101, "floating-point error: invalid"};
inline constexpr MathError division_by_zero_error{6103, "floating-point error: divide by zero"};
inline constexpr MathError overflow_error{6104, "floating-point error: overflow"};

// Failures of log, exp and pow, recognised from their arguments (checked_math.h).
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

// By function (rows in the order of MathFunction) and class (columns from 6201).
inline constexpr std::array<std::array<MathError, 6>, 3> classified_math_errors = {{
    {{{6201, "**: DOMAIN error"}, {6202, "**: SING error"}, {6203, "**: OVERFLOW error"},
      {6204, "**: UNDERFLOW error"}, {6205, "**: TLOSS error"}, {6206, "**: PLOSS error"}}},
    {{{6201, "log: DOMAIN error"}, {6202, "log: SING error"}, {6203, "log: OVERFLOW error"},
      {6204, "log: UNDERFLOW error"}, {6205, "log: TLOSS error"}, {6206, "log: PLOSS error"}}},
    {{{6201, "exp: DOMAIN error"}, {6202, "exp: SING error"}, {6203, "exp: OVERFLOW error"},
      {6204, "exp: UNDERFLOW error"}, {6205, "exp: TLOSS error"}, {6206, "exp: PLOSS error"}}},
}};

constexpr const MathError& math_error(MathFunction function, MathFailureClass failure_class) {
    return classified_math_errors[static_cast<std::size_t>(function)]
                                 [static_cast<std::size_t>(static_cast<int>(failure_class) - 6201)];
}

}  // namespace karventolumis
