#pragma once
// Comparisons and math-error handlers shared by the model tests. Failure messages print each
// double in hex and in decimal, since the last bit is often the point.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "model/checked_math.h"

namespace karventolumis::testing_support {

inline std::string describe(double x) {
    char text[80];
    std::snprintf(text, sizeof text, "%a (%.17g)", x, x);
    return text;
}

// Same bits, so also the sign of zero; NaNs compare equal to NaNs.
inline ::testing::AssertionResult same_double(double actual, double expected) {
    if (std::bit_cast<std::uint64_t>(actual) == std::bit_cast<std::uint64_t>(expected) ||
        (std::isnan(actual) && std::isnan(expected))) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "actual " << describe(actual) << ", expected "
                                         << describe(expected);
}

// |actual - expected| <= tolerance * |expected|.
inline ::testing::AssertionResult relatively_near(double actual, double expected,
                                                  double tolerance) {
    const double difference = std::fabs(actual - expected);
    if (difference <= tolerance * std::fabs(expected)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "actual " << describe(actual) << ", expected " << describe(expected)
           << ", relative difference " << difference / std::fabs(expected) << " > " << tolerance;
}

// Thrown by throw_math_failure: lets a test see a failure leave the model unchanged.
struct MathFailureThrown {
    MathFailure failure;
};

inline void throw_math_failure(const MathFailure& failure) { throw MathFailureThrown{failure}; }

// Installs a handler for the lifetime of the guard, then puts the previous one back.
class ScopedMathErrorHandler {
public:
    explicit ScopedMathErrorHandler(MathErrorHandler handler)
        : previous_(set_math_error_handler(handler)) {}
    ~ScopedMathErrorHandler() { set_math_error_handler(previous_); }
    ScopedMathErrorHandler(const ScopedMathErrorHandler&) = delete;
    ScopedMathErrorHandler& operator=(const ScopedMathErrorHandler&) = delete;

private:
    MathErrorHandler previous_;
};

}  // namespace karventolumis::testing_support
