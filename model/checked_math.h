#pragma once
// Logarithm, exponential and power that classify their own failures instead of raising
// floating-point exceptions. A failure that stops the computation (DOMAIN, SING, OVERFLOW,
// TLOSS) goes to a handler: the calling thread's own if it has set one, else the one that the
// host program installs once, before the first model call. The console program ends the run
// with a report; the embedding library throws, from a handler of the evaluating thread.
// UNDERFLOW and PLOSS are not reported; the caller gets the function's result.

#include <bit>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <utility>

#include "math_errors.h"

namespace karventolumis {

struct MathFailure {
    MathFunction function;
    MathFailureClass failure_class;
};

bool stops_computation(MathFailureClass failure_class);  // DOMAIN, SING, OVERFLOW, TLOSS

// The failure's entry in the catalogue: its number and its report line,
// "<function>: <CLASS> error" with "**", "log" or "exp", e.g. "log: SING error".
constexpr const MathError& math_error(const MathFailure& failure) {
    return math_error(failure.function, failure.failure_class);
}

// Called for every failure that stops the computation. It may end the process or throw;
// if it returns, the checked function returns the IEEE result of the operation
// (a NaN, an infinity) without raising any floating-point exception.
using MathErrorHandler = void (*)(const MathFailure& failure);

// Installs the handler and returns the previous one. The default handler writes the
// report line to standard error and aborts.
MathErrorHandler set_math_error_handler(MathErrorHandler handler);

namespace checked_math_detail {
// The calling thread's handler, null for none. Constant-initialized, so that it is reached
// without a call: the library swaps it twice in every evaluation.
extern constinit thread_local MathErrorHandler thread_handler;
}  // namespace checked_math_detail

// Installs a handler for the calling thread alone, ahead of the process-wide one, and returns
// the thread's previous one; null removes it (and is what a thread starts with). Threads that
// evaluate the model at the same time each keep their own, and none swaps the process's.
inline MathErrorHandler set_thread_math_error_handler(MathErrorHandler handler) noexcept {
    return std::exchange(checked_math_detail::thread_handler, handler);
}

// The calling thread's handler for the span of the object, the previous one back at its end.
// The thread's slot is found once: in a shared library every reach of a thread-local is a
// call into the dynamic linker, which the compiler repeats at each use.
class ThreadMathErrorHandler {
public:
    explicit ThreadMathErrorHandler(MathErrorHandler handler) noexcept
        : slot_(checked_math_detail::thread_handler), previous_(std::exchange(slot_, handler)) {}
    ~ThreadMathErrorHandler() { slot_ = previous_; }
    ThreadMathErrorHandler(const ThreadMathErrorHandler&) = delete;
    ThreadMathErrorHandler& operator=(const ThreadMathErrorHandler&) = delete;

private:
    MathErrorHandler& slot_;
    MathErrorHandler previous_;
};

// The model calls these a handful of times per evaluation, always with arguments far from
// any failure. So each first tests, on the bits of its arguments, for a range where the
// library function can neither fail nor raise an exception, and there it is one or two
// integer compares and the library call, inline; every other argument goes to the full
// classification in checked_math.cpp. Both paths give the same result for every argument.
// The tests read bits because an ordered comparison would itself raise invalid on a NaN
// under the host's traps.
//
// KARVENTOLUMIS_BENCHMARK_PLAIN_MATH is defined only by the benchmark build that measures
// what the checks cost: it makes the three functions the bare library calls.

namespace checked_math_detail {

double log_beyond_fast_path(double x);
double exp_beyond_fast_path(double x);
double pow_beyond_fast_path(double base, double exponent);

inline std::uint64_t bits_of(double x) { return std::bit_cast<std::uint64_t>(x); }

}  // namespace checked_math_detail

#if defined(KARVENTOLUMIS_BENCHMARK_PLAIN_MATH)

inline double checked_log(double x) { return std::log(x); }
inline double checked_exp(double x) { return std::exp(x); }
inline double checked_pow(double base, double exponent) { return std::pow(base, exponent); }

#else

inline double checked_log(double x) {
    using checked_math_detail::bits_of;
    // Positive, non-zero and finite: the bits 1 up to those of the largest double.
    if (bits_of(x) - 1 < bits_of(0x1.fffffffffffffp+1023)) [[likely]] return std::log(x);
    return checked_math_detail::log_beyond_fast_path(x);
}

inline double checked_exp(double x) {
    using checked_math_detail::bits_of;
    // |x| at most ln(DBL_MAX): neither NaN nor overflow; underflow is no failure anyway.
    constexpr std::uint64_t magnitude_mask = 0x7fff'ffff'ffff'ffffu;
    if ((bits_of(x) & magnitude_mask) <= bits_of(0x1.62e42fefa39efp+9)) [[likely]] {
        return std::exp(x);
    }
    return checked_math_detail::exp_beyond_fast_path(x);
}

inline double checked_pow(double base, double exponent) {
    using checked_math_detail::bits_of;
    // A positive normal base in [2^-64, 2^64) and |exponent| below 8 keep the result within
    // 2^-512 .. 2^512: no NaN, no pole, no overflow. The sign bit sits above the exponent
    // field, so a negative base fails the first test.
    constexpr std::uint64_t magnitude_mask = 0x7fff'ffff'ffff'ffffu;
    constexpr std::uint64_t lowest_field = 1023 - 64;
    if ((bits_of(base) >> 52) - lowest_field < 128 &&
        (bits_of(exponent) & magnitude_mask) < bits_of(8.0)) [[likely]] {
        return std::pow(base, exponent);
    }
    return checked_math_detail::pow_beyond_fast_path(base, exponent);
}

#endif

}  // namespace karventolumis
