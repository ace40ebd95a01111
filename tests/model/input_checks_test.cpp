// The checks that decide whether the model may be evaluated: range, vapour pressure and
// hydrate, in this order, each at its exact boundary.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "model/input_checks.h"
#include "model/solubility_model.h"

namespace karventolumis {
namespace {

struct CheckCase {
    const char* name;
    double T_K;
    double P_bar;
    Solution solution;
    InputRefusal expected;
};

NaClSolution nacl(double m) { return NaClSolution{m}; }
Seawater seawater(float salinity) { return Seawater{salinity}; }
const NaClSolution water{0.0};
constexpr auto ok = InputRefusal::None;
constexpr auto range = InputRefusal::Range;
constexpr auto vapor = InputRefusal::Vapor;
constexpr auto hydrate = InputRefusal::Hydrate;

// The largest double that still rounds to 4.5f, and the float just below 4.5.
const double rounds_up_to_4_5 = std::nextafter(4.5, 0.0);
const double float_below_4_5 = static_cast<double>(std::nextafter(4.5f, 0.0f));

const CheckCase cases[] = {
    // name                          T          P          solution                        expected
    {"T_272_5_is_refused",            272.5,     5.0,       water,                          range},
    {"T_just_above_272_5_passes",     272.50001, 5.0,       water,                          ok},
    {"T_typed_533_2_passes",          533.2,     100.0,     water,                          ok},
    {"T_533_20002_is_refused",        533.20002, 100.0,     water,                          range},
    {"P_2001_is_refused",             300.0,     2001.0,    water,                          range},
    {"P_2000_9999_passes",            300.0,     2000.9999, water,                          ok},
    {"negative_P_is_a_vapor_refusal", 300.0,     -5.0,      water,                          vapor},
    {"m_4_5_is_refused",              300.0,     100.0,     nacl(4.5),                      range},
    {"m_rounding_to_4_5_is_refused",  300.0,     100.0,     nacl(rounds_up_to_4_5),         range},
    {"m_float_below_4_5_passes",      300.0,     100.0,     nacl(float_below_4_5),          ok},
    {"m_minus_1e_11_passes",          300.0,     100.0,     nacl(-1e-11),                   ok},
    {"m_minus_1e_10_is_refused",      300.0,     100.0,     nacl(-1e-10),                   range},
    {"salinity_0_passes",             300.0,     100.0,     seawater(0.0f),                 ok},
    {"salinity_212_passes",           300.0,     100.0,     seawater(212.f),                ok},
    {"salinity_213_is_refused",       300.0,     100.0,     seawater(213.f),                range},
    {"salinity_minus_1e_8_refused",   300.0,     100.0,     seawater(-1e-8f),               range},
    {"salinity_above_1000_refused",   300.0,     100.0,     seawater(1001.f),               range},
    {"large_Cl_and_SO4_pass",         300.0,     100.0,     Brine{0, 0, 0, 0, 1e6, 1e6},    ok},
    {"cation_sum_4_5_is_refused",     300.0,     100.0,     Brine{1.5, 1.0, 1.0, 1.0, 0, 0}, range},
    {"cations_rounding_to_4_5_refused", 300.0,   100.0,     Brine{rounds_up_to_4_5, 0, 0, 0, 0, 0}, range},
    {"brine_of_no_ions_passes",       300.0,     100.0,     Brine{},                        ok},
};

class InputChecks : public ::testing::TestWithParam<CheckCase> {};

TEST_P(InputChecks, RefusesExactlyAtTheBoundaries) {
    const CheckCase& c = GetParam();
    EXPECT_EQ(check_inputs(c.T_K, c.P_bar, c.solution).refusal,
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, InputChecks, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InputChecks, SeawaterCheckMolalityReaches4_5Between212And213Permil) {
    EXPECT_LT(check_molality(seawater(212.0f)), 4.5f);
    EXPECT_GT(check_molality(seawater(213.0f)), 4.5f);
    // A negative salinity goes negative at once, a salinity above 1000 by the division.
    EXPECT_LT(check_molality(seawater(-6.1e-9f)), -1e-10f);
    EXPECT_LT(check_molality(seawater(1001.0f)), 0.0f);
}

TEST(InputChecks, VaporPressureItselfIsRefused) {
    for (double T : {280.0, 300.0, 400.0, 530.0}) {
        const double pw = water_vapor_pressure(T);
        EXPECT_EQ(check_inputs(T, pw, water).refusal, vapor) << T;
        EXPECT_EQ(check_inputs(T, std::nextafter(pw, 1e9), water).refusal, ok) << T;
    }
}

// At 293 K itself the hydrate pressure (about 2124 bar) lies beyond the range, so the
// hydrate refusal shows only below it.
TEST(InputChecks, OnlyPressuresBelowTheHydratePressurePass) {
    for (double T : {275.0, 283.2, 288.0, 292.0}) {
        const double ph = hydrate_pressure(T);
        EXPECT_EQ(check_inputs(T, ph, water).refusal, hydrate) << T;
        EXPECT_EQ(check_inputs(T, std::nextafter(ph, 0.0), water).refusal, ok) << T;
    }
    // The range check comes first, then the vapour check, then the hydrate check.
    EXPECT_EQ(check_inputs(272.5, -1.0, water).refusal, range);
    EXPECT_EQ(check_inputs(280.0, -1.0, water).refusal, vapor);
}

// The model takes the vapour pressure from the checks: it must be the very number
// water_vapor_pressure gives, and none where the range check refused (no vapour pressure
// above the critical temperature).
TEST(InputChecks, HandOnTheVapourPressureTheyComputed) {
    for (double T : {273.15, 300.0, 400.0, 533.0}) {
        for (double P : {0.001, 100.0}) {
            const InputCheck check = check_inputs(T, P, water);
            EXPECT_EQ(std::bit_cast<std::uint64_t>(check.water_vapor_pressure_bar),
                      std::bit_cast<std::uint64_t>(water_vapor_pressure(T)))
                << T << " K, " << P << " bar";
        }
    }
    EXPECT_TRUE(std::isnan(check_inputs(700.0, 100.0, water).water_vapor_pressure_bar));
}

}  // namespace
}  // namespace karventolumis
