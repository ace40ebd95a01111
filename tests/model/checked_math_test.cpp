/*
 * Runs the checked log, exp and power functions against tables of arguments and expected outcomes.
 * evaluate picks the function for a row, the installed handler notes what was reported in the
 * global recorder, and the test then compares the count, the class, the returned value and the
 * floating-point flags. The recorder and the handler outlive a single call, so a test that counts
 * reports per row clears the recorder first. Tests that arm traps or expect an abort do so in a
 * child process, which leaves the handler and traps of the test program alone.
 */
#include "model/checked_math.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "tests/model/model_expectations.h"

namespace karventolumis {
namespace {

using testing_support::same_double;
using testing_support::ScopedMathErrorHandler;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
// About 709.7827, which is 1024 ln 2. The failure table uses the next double above it, so the two
// tests pin the overflow limit between neighbouring arguments.
constexpr double largest_finite_exp_argument = 0x1.62e42fefa39efp+9;

// A handler that records the failures and returns, so the checked function goes on to
// return its IEEE result.
struct Recorder {
    int count = 0;
    MathFailure last{};
};
// Global because a handler receives only the failure and has no other place to keep a count.
Recorder recorder;
void record(const MathFailure& failure) {
    ++recorder.count;
    recorder.last = failure;
}

// Sends a row to its checked function. y matters only for Power; Log and Exp drop it, so their
// rows hold 0 there.
double evaluate(MathFunction function, double x, double y) {
    switch (function) {
        case MathFunction::Log: return checked_log(x);
        case MathFunction::Exp: return checked_exp(x);
        case MathFunction::Power: return checked_pow(x, y);
    }
    // Each case above returns, so this serves only a value outside the three enumerators.
    return nan;
}

// Googletest builds a new fixture for each test, so the recording handler goes in before SetUp
// clears the count and before the body runs. A test that expects no report can then simply read
// the count at its end.
class CheckedMath : public ::testing::Test {
protected:
    void SetUp() override { recorder = Recorder{}; }
    ScopedMathErrorHandler handler_{&record};
};

// ---------------------------------------------------------------------------------------
// The catalogue

TEST(MathFailureCatalogue, ClassesHaveTheirNumbersAndStopRule) {
    struct Row {
        MathFailureClass failure_class;
        int number;
        bool stops;
    };
    // Underflow and PartialLoss let the computation go on; the other four classes stop it.
    const Row rows[] = {
        {MathFailureClass::Domain, 6201, true},    {MathFailureClass::Singularity, 6202, true},
        {MathFailureClass::Overflow, 6203, true},  {MathFailureClass::Underflow, 6204, false},
        {MathFailureClass::TotalLoss, 6205, true}, {MathFailureClass::PartialLoss, 6206, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.number);
        EXPECT_EQ(static_cast<int>(row.failure_class), row.number);
        EXPECT_EQ(stops_computation(row.failure_class), row.stops);
        // The number must follow from the class alone, so each class is tried with all three
        // functions: an overflow is 6203 whether it comes from log, exp or power.
        for (const MathFunction function : {MathFunction::Power, MathFunction::Log, MathFunction::Exp}) {
            EXPECT_EQ(math_error({function, row.failure_class}).number, row.number);
        }
    }
}

TEST(MathFailureCatalogue, MessagesNameTheFunctionAndTheClass) {
    struct Row {
        MathFunction function;
        MathFailureClass failure_class;
        std::string_view message;
    };
    const Row rows[] = {
        {MathFunction::Log, MathFailureClass::Singularity, "log: SING error"},
        {MathFunction::Log, MathFailureClass::Domain, "log: DOMAIN error"},
        {MathFunction::Exp, MathFailureClass::Overflow, "exp: OVERFLOW error"},
        {MathFunction::Power, MathFailureClass::Domain, "**: DOMAIN error"},
        {MathFunction::Power, MathFailureClass::TotalLoss, "**: TLOSS error"},
        {MathFunction::Exp, MathFailureClass::Underflow, "exp: UNDERFLOW error"},
        {MathFunction::Power, MathFailureClass::PartialLoss, "**: PLOSS error"},
        {MathFunction::Log, MathFailureClass::Overflow, "log: OVERFLOW error"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(math_error({row.function, row.failure_class}).message, row.message);
    }
}

// ---------------------------------------------------------------------------------------
// Failures: classified from the arguments, reported once, IEEE result if the handler returns,
// and no invalid, divide-by-zero or overflow flag left behind.

struct FailureCase {
    const char* name;
    MathFunction function;
    double x;
    double y;
    MathFailureClass failure_class;
    // What the function returns once the handler has come back; with a handler that throws or
    // aborts it is never seen.
    double result;
};

// Some rows are stricter than the C library, where log of +inf, exp of +inf and pow(NaN, 0) give
// inf, inf and 1 without an error. For a negative base, or minus zero, the sign of the infinity
// follows the exponent: the odd integers in -0 ** -1 and (-2) ** 1025 give -inf, while -0 ** -2
// gives +inf. A base close to one can still overflow: for (1 + 2^-20) ** 2^31 the logarithm is
// about 2^31 * 2^-20 = 2048, far beyond 709.78.
const FailureCase failure_cases[] = {
    {"log of a negative", MathFunction::Log, -1.0, 0, MathFailureClass::Domain, nan},
    {"log of -inf", MathFunction::Log, -inf, 0, MathFailureClass::Domain, nan},
    {"log of NaN", MathFunction::Log, nan, 0, MathFailureClass::Domain, nan},
    {"log of zero", MathFunction::Log, 0.0, 0, MathFailureClass::Singularity, -inf},
    {"log of minus zero", MathFunction::Log, -0.0, 0, MathFailureClass::Singularity, -inf},
    {"log of +inf", MathFunction::Log, inf, 0, MathFailureClass::Overflow, inf},
    {"exp just above ln DBL_MAX", MathFunction::Exp, std::nextafter(largest_finite_exp_argument, inf),
     0, MathFailureClass::Overflow, inf},
    {"exp of 1000", MathFunction::Exp, 1000.0, 0, MathFailureClass::Overflow, inf},
    {"exp of +inf", MathFunction::Exp, inf, 0, MathFailureClass::Overflow, inf},
    {"exp of NaN", MathFunction::Exp, nan, 0, MathFailureClass::Domain, nan},
    {"negative base, exponent 1.9", MathFunction::Power, -1.0, 1.9, MathFailureClass::Domain, nan},
    {"negative base, exponent 1/3", MathFunction::Power, -8.0, 1.0 / 3.0, MathFailureClass::Domain,
     nan},
    {"-inf base, exponent 0.5", MathFunction::Power, -inf, 0.5, MathFailureClass::Domain, nan},
    {"NaN base, exponent 0", MathFunction::Power, nan, 0.0, MathFailureClass::Domain, nan},
    {"exponent NaN", MathFunction::Power, 2.0, nan, MathFailureClass::Domain, nan},
    {"zero base, exponent -1", MathFunction::Power, 0.0, -1.0, MathFailureClass::Singularity, inf},
    {"minus zero base, exponent -1", MathFunction::Power, -0.0, -1.0,
     MathFailureClass::Singularity, -inf},
    {"minus zero base, exponent -2", MathFunction::Power, -0.0, -2.0,
     MathFailureClass::Singularity, inf},
    {"zero base, exponent -0.5", MathFunction::Power, 0.0, -0.5, MathFailureClass::Singularity, inf},
    {"10 ** 309", MathFunction::Power, 10.0, 309.0, MathFailureClass::Overflow, inf},
    {"(-2) ** 1025", MathFunction::Power, -2.0, 1025.0, MathFailureClass::Overflow, -inf},
    {"0.5 ** -1025", MathFunction::Power, 0.5, -1025.0, MathFailureClass::Overflow, inf},
    {"(1 + 2^-20) ** 2^31", MathFunction::Power, 1.0 + 0x1p-20, 0x1p31, MathFailureClass::Overflow,
     inf},
    {"2 ** +inf", MathFunction::Power, 2.0, inf, MathFailureClass::Overflow, inf},
};

TEST_F(CheckedMath, EachFailureIsReportedOnceWithItsClass) {
    for (const FailureCase& c : failure_cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once per test, not once per row, so without this reset the count would reach
        // 2 on the second row.
        recorder = Recorder{};
        // The flags are sticky: one left by an earlier row would be charged to this one.
        std::feclearexcept(FE_ALL_EXCEPT);
        const double result = evaluate(c.function, c.x, c.y);
        // Read before the expectations run, so that only the call above can have set them.
        // Underflow and inexact are not looked at and may be raised.
        const int raised = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);

        EXPECT_EQ(recorder.count, 1);
        EXPECT_EQ(recorder.last.function, c.function);
        EXPECT_EQ(recorder.last.failure_class, c.failure_class);
        EXPECT_TRUE(same_double(result, c.result));
        EXPECT_EQ(raised, 0) << "a floating-point exception escaped the checked function";
    }
}

TEST_F(CheckedMath, AFailureReachesTheCallerThroughAThrowingHandler) {
    // Takes over from the fixture's recording handler, so the failure leaves checked_log as an
    // exception and no value comes back.
    const ScopedMathErrorHandler throwing{&testing_support::throw_math_failure};
    try {
        checked_log(0.0);
        FAIL() << "no failure reported";
    } catch (const testing_support::MathFailureThrown& thrown) {
        EXPECT_EQ(thrown.failure.function, MathFunction::Log);
        EXPECT_EQ(thrown.failure.failure_class, MathFailureClass::Singularity);
    }
}

#if defined(__GLIBC__)
// The console program runs with these three traps enabled: no failure may trap.
TEST(CheckedMathWithTraps, NoFailureTrapsWhenTrapsAreEnabled) {
    // The body runs in a child process. A trap would kill it with SIGFPE and a wrong number of
    // reports gives exit code 2; both miss the expected code 0. The extra power, 2 ** 1023, is a
    // finite double, so a report for it would make the count one too high.
    EXPECT_EXIT(
        {
            set_math_error_handler(&record);
            feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
            for (const FailureCase& c : failure_cases) evaluate(c.function, c.x, c.y);
            checked_pow(2.0, 1023.0);  // near the overflow threshold, without overflowing
            fedisableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
            std::exit(recorder.count == static_cast<int>(std::size(failure_cases)) ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}
#endif

TEST(CheckedMathDefaultHandler, WritesTheMessageAndAborts) {
    // A null handler selects the default one. The child must die with this message on its standard
    // error, where googletest looks for the pattern.
    EXPECT_DEATH(
        {
            set_math_error_handler(nullptr);
            checked_log(0.0);
        },
        "log: SING error");
    // 710 lies just above the limit of about 709.78, so exp overflows.
    EXPECT_DEATH(
        {
            set_math_error_handler(nullptr);
            checked_exp(710.0);
        },
        "exp: OVERFLOW error");
}

// Each installation returns the handler it replaced. The last call both checks this and puts the
// original back; as EXPECT_EQ does not end the test, it runs even when the check before it fails.
TEST(CheckedMathHandler, InstallingReturnsThePreviousHandler) {
    const MathErrorHandler original = set_math_error_handler(&record);
    EXPECT_EQ(set_math_error_handler(&testing_support::throw_math_failure), &record);
    EXPECT_EQ(set_math_error_handler(original), &testing_support::throw_math_failure);
}

// ---------------------------------------------------------------------------------------
// No failure: the library result, no report.

TEST_F(CheckedMath, ResultsInRangeAreNotReported) {
    struct Row {
        const char* name;
        MathFunction function;
        double x;
        double y;
        double expected;  // exact
    };
    // An infinite exponent alone is no failure: (-1) ** +inf is 1 and 0.5 ** +inf is 0. Minus zero
    // keeps its sign only under an odd integer exponent, so 3 gives -0 and 1.9 gives +0.
    const Row rows[] = {
        {"log of one", MathFunction::Log, 1.0, 0, 0.0},
        {"exp of zero", MathFunction::Exp, 0.0, 0, 1.0},
        {"exp of -inf", MathFunction::Exp, -inf, 0, 0.0},
        {"2 ** 1023, just below overflow", MathFunction::Power, 2.0, 1023.0, 0x1p1023},
        {"(-2) ** 3", MathFunction::Power, -2.0, 3.0, -8.0},
        {"(-0.5) ** -2", MathFunction::Power, -0.5, -2.0, 4.0},
        {"0 ** 2", MathFunction::Power, 0.0, 2.0, 0.0},
        {"(-0) ** 3", MathFunction::Power, -0.0, 3.0, -0.0},
        {"(-0) ** 1.9", MathFunction::Power, -0.0, 1.9, 0.0},
        {"4 ** 0.5", MathFunction::Power, 4.0, 0.5, 2.0},
        {"(-1) ** +inf", MathFunction::Power, -1.0, inf, 1.0},
        {"0.5 ** +inf", MathFunction::Power, 0.5, inf, 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::feclearexcept(FE_ALL_EXCEPT);
        const double result = evaluate(row.function, row.x, row.y);
        EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), 0);
        EXPECT_TRUE(same_double(result, row.expected));
    }
    // The recorder is not cleared between rows, so this one check covers the whole table.
    EXPECT_EQ(recorder.count, 0);
}

TEST_F(CheckedMath, ExpIsFiniteUpToTheDoubleNearestLnOfTheLargestDouble) {
    const double result = checked_exp(largest_finite_exp_argument);
    EXPECT_TRUE(std::isfinite(result));
    // Equality with DBL_MAX would ask too much: doubles near 709 are 2^-43 apart, so rounding the
    // argument alone can shift the result by a relative 2^-44.
    EXPECT_GT(result, 0x1.fffffffffp+1023);  // within 2^-36 of DBL_MAX
    EXPECT_EQ(recorder.count, 0);
}

// UNDERFLOW is never reported: the zero or denormal result is used as it comes.
TEST_F(CheckedMath, UnderflowGivesTheDenormalOrZeroResultWithoutReport) {
    struct Row {
        const char* name;
        MathFunction function;
        double x;
        double y;
        bool zero;
    };
    // Normal doubles end at 2^-1022, about e^-708.4, and denormals at 2^-1074, about e^-744.4. So
    // -708.5 falls just into the denormals, and -745 gives about 2^-1074.8, which rounds to the
    // smallest of them; -1000 is far below and gives zero.
    const Row rows[] = {
        {"exp of -708.5", MathFunction::Exp, -708.5, 0, false},
        {"exp of -745", MathFunction::Exp, -745.0, 0, false},
        {"exp of -1000", MathFunction::Exp, -1000.0, 0, true},
        {"2 ** -1074", MathFunction::Power, 2.0, -1074.0, false},
        {"10 ** -400", MathFunction::Power, 10.0, -400.0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const double result = evaluate(row.function, row.x, row.y);
        if (row.zero) {
            EXPECT_TRUE(same_double(result, 0.0));
        } else {
            // Strictly between zero and DBL_MIN means denormal, so a result flushed to zero fails
            // here.
            EXPECT_GT(result, 0.0);
            EXPECT_LT(result, DBL_MIN);
        }
    }
    EXPECT_TRUE(same_double(checked_pow(2.0, -1074.0), std::numeric_limits<double>::denorm_min()));
    EXPECT_EQ(recorder.count, 0);
}

}  // namespace
}  // namespace karventolumis
