// At a pressure exactly equal to the vapour pressure of water the gas holds no CO2: the
// calculator refuses the input with the vapour message and asks again, rather than taking
// the logarithm of zero. The pressure is typed as the shortest text that reads back as the
// model's own value, so the test follows any legitimate change of evaluation order.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>

#include "model/water_vapor_pressure.h"
#include "tests/support/run_program.h"

namespace karventolumis {
namespace {

const std::string calculator = KARVENTOLUMIS_CALCULATOR;
constexpr const char* vapor_refusal = "The input pressure is too low, CO2 solubility is zero";

std::string shortest_text(double value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

struct LimitCase {
    const char* name;
    double T_K;
    int steps_above;  // the pressure in ulps above the vapour pressure
    bool refused;
};

class VaporPressureLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(VaporPressureLimit, RefusesAtOrBelowAndComputesAbove) {
    const LimitCase& c = GetParam();
    double P = water_vapor_pressure(c.T_K);
    for (int i = 0; i < c.steps_above; ++i) P = std::nextafter(P, 1e9);
    for (int i = 0; i > c.steps_above; --i) P = std::nextafter(P, -1e9);
    const std::string input = "1\n" + shortest_text(c.T_K) + " " + shortest_text(P) + " 0\n";

    const auto run = testing::run_with_input_text(calculator, input);
    const bool refused = run.standard_output.find(vapor_refusal) != std::string::npos;
    const bool computed = run.standard_output.find("RESULT") != std::string::npos;
    EXPECT_EQ(refused, c.refused) << input;
    EXPECT_EQ(computed, !c.refused) << input;
    // Either way the run goes on and ends only with the input: at the next prompt after a
    // refusal, at the pause after a result (reported for the result record's WRITE).
    const std::string kind = c.refused ? "READ" : "WRITE";
    EXPECT_EQ(run.standard_error,
              "\r\nrun-time error F6501: " + kind + "(CON)\r\n- end of input\r\n");
    EXPECT_EQ(run.exit_status, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Dialogue, VaporPressureLimit,
    ::testing::Values(LimitCase{"equal_at_300K", 300.0, 0, true},
                      LimitCase{"one_ulp_below_at_300K", 300.0, -1, true},
                      LimitCase{"equal_at_450K", 450.0, 0, true},
                      LimitCase{"one_ulp_above_at_450K", 450.0, 1, false},
                      LimitCase{"equal_at_530K", 530.0, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace karventolumis
