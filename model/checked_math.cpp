#include "model/checked_math.h"
#include "model/nan_bits.h"

#include <atomic>
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>

// The host program may run with the invalid, divide-by-zero and overflow traps enabled.
// Every failure is therefore recognised from the arguments before the library function is
// called, and the library function is only called where it raises none of those three
// exceptions. The one departure is pow close to the overflow threshold, where no cheap test
// of the arguments is exact: that rare call runs with the traps held off and the library's
// overflow flag decides. Underflow may be raised (exp or pow of a result below the normal
// range); it is masked wherever the model runs.
//
// How the edge cases are classified:
// - A NaN argument is a DOMAIN failure for all three functions (also for pow(x, 0) and
//   pow(1, y), which C defines as 1): no NaN is a valid model quantity. NaNs are recognised
//   from their bits, so that not even a signalling NaN raises an exception.
// - An infinite result that is not a pole is an OVERFLOW failure, also when it comes from an
//   infinite argument (exp(+inf), log(+inf), pow(2, +inf)). So, unless a handler returns,
//   a checked function returns a finite number.
// - pow of a zero base with a negative exponent is a pole, like log(0): SING.
// - pow of a negative base (including -inf) with a finite non-integral exponent is DOMAIN.
//   An infinite exponent counts as an even integer, as in C.

namespace karventolumis {

// Read only when a failure is reported, never on the way of a computation that succeeds.
constinit thread_local MathErrorHandler checked_math_detail::thread_handler = nullptr;

namespace {

void abort_with_report(const MathFailure& failure) {
    const std::string_view message = math_error(failure).message;
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::fputc('\n', stderr);
    std::abort();
}

std::atomic<MathErrorHandler> installed_handler{&abort_with_report};

void report(MathFunction function, MathFailureClass failure_class) {
    MathErrorHandler handler = checked_math_detail::thread_handler;
    if (handler == nullptr) handler = installed_handler.load(std::memory_order_acquire);
    handler(MathFailure{function, failure_class});
}

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double quiet_nan = std::numeric_limits<double>::quiet_NaN();

// The double nearest ln(DBL_MAX) from below: exp of it is finite, exp of the next double
// overflows.
constexpr double largest_finite_exp_argument = 0x1.62e42fefa39efp+9;

// Finite and without a fractional part.
bool is_integral(double x) { return std::isfinite(x) && std::trunc(x) == x; }

bool is_odd_integer(double x) { return is_integral(x) && std::fmod(x, 2.0) != 0.0; }

// For a finite non-zero base and a finite non-zero exponent: true unless |base|^exponent is
// certainly below 2^1023, judged from the binary exponent of the base alone. With
// |base| in [2^e, 2^(e+1)), |log2 |base|| is below e + 1 for e >= 0 and at most -e for e < 0.
bool pow_may_overflow(double base, double exponent) {
    const int e = std::ilogb(base);
    if (e >= 0) {
        return exponent > 0.0 && exponent > 1023.0 / static_cast<double>(e + 1);
    }
    return exponent < 0.0 && -exponent > 1023.0 / static_cast<double>(-e);
}

}  // namespace

bool stops_computation(MathFailureClass failure_class) {
    return failure_class != MathFailureClass::Underflow &&
           failure_class != MathFailureClass::PartialLoss;
}

MathErrorHandler set_math_error_handler(MathErrorHandler handler) {
    // A null handler brings back the default one.
    if (handler == nullptr) handler = &abort_with_report;
    return installed_handler.exchange(handler, std::memory_order_acq_rel);
}


// The whole classification of each function. The inline fast paths of the header send here
// every argument outside their ranges; for an argument inside, these would call the library
// function just the same.

double checked_math_detail::log_beyond_fast_path(double x) {
    if (is_nan(x) || x < 0.0) {
        report(MathFunction::Log, MathFailureClass::Domain);
        return quiet_nan;
    }
    if (x == 0.0) {  // also -0.0
        report(MathFunction::Log, MathFailureClass::Singularity);
        return -infinity;
    }
    if (x == infinity) {
        report(MathFunction::Log, MathFailureClass::Overflow);
        return infinity;
    }
    return std::log(x);
}

double checked_math_detail::exp_beyond_fast_path(double x) {
    if (is_nan(x)) {
        report(MathFunction::Exp, MathFailureClass::Domain);
        return quiet_nan;
    }
    if (x > largest_finite_exp_argument) {
        report(MathFunction::Exp, MathFailureClass::Overflow);
        return infinity;
    }
    // A result below the normal range (UNDERFLOW) is used as it comes, zero or denormal.
    return std::exp(x);
}

double checked_math_detail::pow_beyond_fast_path(double base, double exponent) {
    if (is_nan(base) || is_nan(exponent) ||
        (base < 0.0 && std::isfinite(exponent) && !is_integral(exponent))) {
        report(MathFunction::Power, MathFailureClass::Domain);
        return quiet_nan;
    }
    if (base == 0.0 && exponent < 0.0) {
        report(MathFunction::Power, MathFailureClass::Singularity);
        return is_odd_integer(exponent) ? std::copysign(infinity, base) : infinity;
    }
    if (std::isfinite(base) && std::isfinite(exponent) && base != 0.0 && exponent != 0.0 &&
        pow_may_overflow(base, exponent)) {
        // Rare: the result is within reach of the overflow threshold. Only here is the
        // library's own verdict taken, with every trap held off for the call.
        std::fenv_t environment;
        std::feholdexcept(&environment);
        const double result = std::pow(base, exponent);
        const bool overflowed = std::fetestexcept(FE_OVERFLOW) != 0;
        std::fesetenv(&environment);
        if (overflowed) report(MathFunction::Power, MathFailureClass::Overflow);
        return result;
    }
    // Here no exception but underflow and inexact can be raised; an infinite result can
    // only come from an infinite argument.
    const double result = std::pow(base, exponent);
    if (std::isinf(result)) report(MathFunction::Power, MathFailureClass::Overflow);
    return result;
}

}  // namespace karventolumis
