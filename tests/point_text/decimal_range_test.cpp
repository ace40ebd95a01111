// Ranges START:END:STEP on the decimal digits: values that land on the typed decimals, the
// one digit limit every face shares, and honest refusals past it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "point_text/decimal_range.h"

namespace karventolumis {
namespace {

// Runs range texts through expand_decimal_range with a limit of 100 values and compares the
// results with two tables. The first holds accepted ranges and compares the values as text, so a
// sum that drifted in binary, such as 0.30000000000000004, would show. The second holds refused
// ranges and pins the problem code, the full message and the empty list of values. The closing
// checks look at the count alone, which is filled in even when the values are withheld.
TEST(DecimalRange, ValuesAreTheDecimalsAsTyped) {
    struct Case {
        const char* item;
        std::vector<std::string> values;
    };
    const Case cases[] = {
        {"0:1:0.3", {"0", "0.3", "0.6", "0.9"}},
        {" 1 : 0 : -0.25 ", {"1", "0.75", "0.5", "0.25", "0"}},
        {"-0.2:0.2:0.1", {"-0.2", "-0.1", "0", "0.1", "0.2"}},
        {"1e-3:3E-3:1e-3", {"0.001", "0.002", "0.003"}},
        {"273.15:272.8:-0.05", {"273.15", "273.1", "273.05", "273", "272.95", "272.9", "272.85", "272.8"}},
        {"1e2:3e2:1e2", {"100", "200", "300"}},
        {"-0:0:1", {"0"}},
        // 20 and 36 significant digits at the common scale.
        {"1:1.0000000000000000002:0.0000000000000000001",
         {"1", "1.0000000000000000001", "1.0000000000000000002"}},
        {"99999999999999999999999999999999999:999999999999999999999999999999999999:"
         "900000000000000000000000000000000000",
         {"99999999999999999999999999999999999", "999999999999999999999999999999999999"}},
    };
    for (const Case& c : cases) {
        const DecimalRange r = expand_decimal_range(c.item, 100);
        EXPECT_EQ(r.problem, RangeProblem::None) << c.item << ": " << r.words;
        // The end is a value only if a step lands on it: 0:1:0.3 stops at 0.9, since 1.2 would
        // pass 1, while 1:0:-0.25 finishes on 0 itself.
        EXPECT_EQ(r.values, c.values) << c.item;
        EXPECT_EQ(r.count, c.values.size()) << c.item;
    }
}

TEST(DecimalRange, RefusalsNameTheRangeAndWhy) {
    struct Case {
        const char* item;
        RangeProblem problem;
        const char* words;
    };
    // The digit limit applies to the numbers at their common scale, not as typed: 1e30 counted in
    // steps of 1e-30 is 10^60, which has 61 digits, so that range is refused although its start
    // equals its end.
    const Case cases[] = {
        {"0:1", RangeProblem::NotARange, "\"0:1\" is not a range START:END:STEP"},
        {"0:1:0.1:2", RangeProblem::NotARange, "\"0:1:0.1:2\" is not a range START:END:STEP"},
        {"0:inf:1", RangeProblem::NotADecimal, "\"inf\" in \"0:inf:1\" is not a plain decimal number"},
        {"0::1", RangeProblem::NotADecimal, "\"\" in \"0::1\" is not a plain decimal number"},
        {"0:1e36:1", RangeProblem::TooManyDigits,
         "\"0:1e36:1\" needs more than 36 significant digits at a common scale"},
        {"1e30:1e30:1e-30", RangeProblem::TooManyDigits,
         "\"1e30:1e30:1e-30\" needs more than 36 significant digits at a common scale"},
        {"0:1:0", RangeProblem::ZeroStep, "\"0:1:0\": the step is zero"},
        {"1:0:0.1", RangeProblem::StepLeadsAway, "\"1:0:0.1\": the step leads away from the end"},
        {"0:1000:1", RangeProblem::TooManyValues, "\"0:1000:1\" gives more than 100 values"},
    };
    for (const Case& c : cases) {
        const DecimalRange r = expand_decimal_range(c.item, 100);
        EXPECT_EQ(r.problem, c.problem) << c.item;
        EXPECT_EQ(r.words, c.words);
        EXPECT_TRUE(r.values.empty()) << c.item;
    }
    // The count of a range too long to hold, exact or saturated.
    EXPECT_EQ(expand_decimal_range("0:1000:1", 100).count, 1001u);
    // This range has 10^35 + 1 values, far more than 64 bits can count, so the count stays at the
    // maximum and does not wrap round to a small, believable number.
    EXPECT_EQ(expand_decimal_range("0:1e35:1", 100).count, UINT64_MAX);
}

}  // namespace
}  // namespace karventolumis
