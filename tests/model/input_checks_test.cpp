// The checks that decide whether the model may be evaluated: range, vapour pressure and
// hydrate, in this order, each at its exact boundary.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "model/input_checks.h"
#include "model/solubility_model.h"

namespace karventolumis {
namespace {

struct CheckCase {
    const char* name;
    FunctionChoice choice;
    double T_K;
    double P_bar;
    double m_nacl;
    float salinity;
    BrineComposition composition;
    InputRefusal expected;
};

constexpr BrineComposition none{};
constexpr auto ok = InputRefusal::None;
constexpr auto range = InputRefusal::Range;
constexpr auto vapor = InputRefusal::Vapor;
constexpr auto hydrate = InputRefusal::Hydrate;

// The largest double that still rounds to 4.5f, and the float just below 4.5.
const double rounds_up_to_4_5 = std::nextafter(4.5, 0.0);
const double float_below_4_5 = static_cast<double>(std::nextafter(4.5f, 0.0f));

const CheckCase cases[] = {
    // name                          fn  T          P          m_nacl            S      ions  expected
    {"T_272_5_is_refused",            1, 272.5,     5.0,       0.0,              0.0f,  none, range},
    {"T_just_above_272_5_passes",     1, 272.50001, 5.0,       0.0,              0.0f,  none, ok},
    {"T_typed_533_2_passes",          1, 533.2,     100.0,     0.0,              0.0f,  none, ok},
    {"T_533_20002_is_refused",        1, 533.20002, 100.0,     0.0,              0.0f,  none, range},
    {"P_2001_is_refused",             1, 300.0,     2001.0,    0.0,              0.0f,  none, range},
    {"P_2000_9999_passes",            1, 300.0,     2000.9999, 0.0,              0.0f,  none, ok},
    {"negative_P_is_a_vapor_refusal", 1, 300.0,     -5.0,      0.0,              0.0f,  none, vapor},
    {"m_4_5_is_refused",              1, 300.0,     100.0,     4.5,              0.0f,  none, range},
    {"m_rounding_to_4_5_is_refused",  1, 300.0,     100.0,     rounds_up_to_4_5, 0.0f,  none, range},
    {"m_float_below_4_5_passes",      1, 300.0,     100.0,     float_below_4_5,  0.0f,  none, ok},
    {"m_minus_1e_11_passes",          1, 300.0,     100.0,     -1e-11,           0.0f,  none, ok},
    {"m_minus_1e_10_is_refused",      1, 300.0,     100.0,     -1e-10,           0.0f,  none, range},
    {"salinity_0_passes",             2, 300.0,     100.0,     0.0,              0.0f,  none, ok},
    {"salinity_212_passes",           2, 300.0,     100.0,     0.0,              212.f, none, ok},
    {"salinity_213_is_refused",       2, 300.0,     100.0,     0.0,              213.f, none, range},
    {"salinity_minus_1e_8_refused",   2, 300.0,     100.0,     0.0,              -1e-8f, none, range},
    {"salinity_above_1000_refused",   2, 300.0,     100.0,     0.0,              1001.f, none, range},
    {"large_Cl_and_SO4_pass",         3, 300.0,     100.0,     0.0,              0.0f,  {0, 0, 0, 0, 1e6, 1e6}, ok},
    {"cation_sum_4_5_is_refused",     3, 300.0,     100.0,     0.0,              0.0f,  {1.5, 1.0, 1.0, 1.0, 0, 0}, range},
    {"m_nacl_unread_by_function_3",   3, 300.0,     100.0,     99.0,             0.0f,  none, ok},
    {"composition_unread_by_fn_1",    1, 300.0,     100.0,     0.0,              0.0f,  {9, 9, 9, 9, 9, 9}, ok},
};

class InputChecks : public ::testing::TestWithParam<CheckCase> {};

TEST_P(InputChecks, RefusesExactlyAtTheBoundaries) {
    const CheckCase& c = GetParam();
    EXPECT_EQ(check_inputs(c.choice, c.T_K, c.P_bar, c.m_nacl, c.salinity, c.composition),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, InputChecks, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InputChecks, SeawaterCheckMolalityReaches4_5Between212And213Permil) {
    EXPECT_LT(check_molality(2, 0.0, 212.0f, none), 4.5f);
    EXPECT_GT(check_molality(2, 0.0, 213.0f, none), 4.5f);
    // A negative salinity goes negative at once, a salinity above 1000 by the division.
    EXPECT_LT(check_molality(2, 0.0, -6.1e-9f, none), -1e-10f);
    EXPECT_LT(check_molality(2, 0.0, 1001.0f, none), 0.0f);
}

TEST(InputChecks, VaporPressureItselfIsRefused) {
    for (double T : {280.0, 300.0, 400.0, 530.0}) {
        const double pw = water_vapor_pressure(T);
        EXPECT_EQ(check_inputs(1, T, pw, 0.0, 0.0f, none), vapor) << T;
        EXPECT_EQ(check_inputs(1, T, std::nextafter(pw, 1e9), 0.0, 0.0f, none), ok) << T;
    }
}

// At 293 K itself the hydrate pressure (about 2124 bar) lies beyond the range, so the
// hydrate refusal shows only below it.
TEST(InputChecks, OnlyPressuresBelowTheHydratePressurePass) {
    for (double T : {275.0, 283.2, 288.0, 292.0}) {
        const double ph = hydrate_pressure(T);
        EXPECT_EQ(check_inputs(1, T, ph, 0.0, 0.0f, none), hydrate) << T;
        EXPECT_EQ(check_inputs(1, T, std::nextafter(ph, 0.0), 0.0, 0.0f, none), ok) << T;
    }
    // The range check comes first, then the vapour check, then the hydrate check.
    EXPECT_EQ(check_inputs(1, 272.5, -1.0, 0.0, 0.0f, none), range);
    EXPECT_EQ(check_inputs(1, 280.0, -1.0, 0.0, 0.0f, none), vapor);
}

}  // namespace
}  // namespace karventolumis
