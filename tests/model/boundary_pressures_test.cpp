// Water vapour pressure and CO2 hydrate pressure.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/checked_math.h"
#include "model/hydrate_pressure.h"
#include "model/water_vapor_pressure.h"
#include "tests/model/model_expectations.h"

namespace karventolumis {
namespace {

using testing_support::relatively_near;
using testing_support::same_double;

constexpr double inf = std::numeric_limits<double>::infinity();

// Reference values: the formula evaluated in 50-digit decimal arithmetic by
// tests/model/reference_values.py, with every single-precision constant converted exactly from
// its float value. The double evaluation loses digits where the five terms of Q nearly cancel
// (low temperatures), hence a tolerance per row.
TEST(WaterVaporPressure, MatchesTheFormulaEvaluatedInDecimal) {
    struct Row {
        double T_K;
        double expected_bar;
        double tolerance;
    };
    const Row rows[] = {
        {273.16, 0.006177984377556497, 1e-10},
        {298.15, 0.0318208167545494, 5e-12},
        {323.15, 0.12285520576213337, 5e-13},
        {373.15, 1.0195673306293773, 5e-13},
        {473.15, 15.403596915617333, 2e-14},
        {533.15, 46.801496050671396, 2e-14},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.T_K);
        EXPECT_TRUE(relatively_near(water_vapor_pressure(row.T_K), row.expected_bar, row.tolerance));
    }
}

// Steam-table saturation pressures (IAPWS-95, rounded); the correlation stays within 2 %.
TEST(WaterVaporPressure, IsCloseToSteamTableValues) {
    struct Row {
        double T_K;
        double steam_table_bar;
    };
    const Row rows[] = {
        {273.16, 0.0061166}, {298.15, 0.031699}, {373.15, 1.01418}, {473.15, 15.547}, {533.15, 46.92},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.T_K);
        EXPECT_TRUE(relatively_near(water_vapor_pressure(row.T_K), row.steam_table_bar, 0.02));
    }
}

// At the critical temperature t is zero, Q is 1, and T Pc / Tc is exact: Pw is Pc itself.
TEST(WaterVaporPressure, IsTheCriticalPressureAtTheCriticalTemperature) {
    EXPECT_TRUE(same_double(water_vapor_pressure(647.2899780273438), 220.85000610351562));
}

TEST(WaterVaporPressure, AboveTheCriticalTemperatureIsAPowerDomainFailure) {
    const testing_support::ScopedMathErrorHandler handler{&testing_support::throw_math_failure};
    try {
        water_vapor_pressure(std::nextafter(647.2899780273438, inf));
        FAIL() << "no failure reported";
    } catch (const testing_support::MathFailureThrown& thrown) {
        EXPECT_EQ(thrown.failure.function, MathFunction::Power);
        EXPECT_EQ(thrown.failure.failure_class, MathFailureClass::Domain);
    }
}

TEST(WaterVaporPressure, CoefficientsAreSinglePrecisionValues) {
    for (const double a : water_vapor_coefficients) {
        EXPECT_TRUE(same_double(static_cast<double>(static_cast<float>(a)), a));
    }
    EXPECT_TRUE(same_double(static_cast<double>(water_critical_temperature_K), 647.2899780273438));
    EXPECT_TRUE(same_double(static_cast<double>(water_critical_pressure_bar), 220.85000610351562));
    EXPECT_TRUE(same_double(static_cast<double>(water_vapor_exponent), 1.899999976158142));
}

// Expected pressures: ln Ph of the branch evaluated in 50-digit decimal arithmetic by
// tests/model/reference_values.py, exponentiated and rounded to single precision (the double
// evaluation rounds to the same floats). The jumps between neighbouring temperatures show which
// branch was taken.
TEST(HydratePressure, TakesItsBranchByAtMostTests) {
    struct Row {
        const char* name;
        double T_K;
        int branch;
        double expected_bar;
    };
    const Row rows[] = {
        {"272.6", 272.6, 1, 0x1.725e68p+3},
        {"275", 275.0, 1, 0x1.e6604ap+3},
        {"typed 283.2", 283.2, 1, 0x1.678cccp+5},
        {"283.2 in single precision", 0x1.1b3334p+8, 1, 0x1.678cf6p+5},
        {"next double above it", std::nextafter(0x1.1b3334p+8, inf), 2, 0x1.94b2f0p+5},
        {"285", 285.0, 2, 0x1.e158d4p+7},
        {"288", 288.0, 2, 0x1.5e6884p+9},
        {"next double above 288", std::nextafter(288.0, inf), 3, 0x1.4ee496p+9},
        {"290", 290.0, 3, 0x1.0b18b4p+10},
        {"293", 293.0, 3, 0x1.09838p+11},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(hydrate_branch(row.T_K), row.branch);
        EXPECT_TRUE(same_double(hydrate_pressure(row.T_K), row.expected_bar));
    }
}

TEST(HydratePressure, SurvivesARoundTripThroughSinglePrecision) {
    for (double T = 272.55; T <= 293.0; T += 0.37) {
        const double ph = hydrate_pressure(T);
        EXPECT_TRUE(same_double(static_cast<double>(static_cast<float>(ph)), ph)) << T;
    }
}

// Measured CO2 hydrate equilibria: about 12.8 bar at 273.5 K and about 44 bar near the
// quadruple point at 283 K, above which the curve climbs steeply along liquid CO2.
TEST(HydratePressure, FollowsTheMeasuredEquilibriumCurve) {
    EXPECT_TRUE(relatively_near(hydrate_pressure(273.5), 12.8, 0.05));
    EXPECT_TRUE(relatively_near(hydrate_pressure(283.0), 44.0, 0.05));
    EXPECT_GT(hydrate_pressure(284.0), 100.0);
}

TEST(HydratePressure, CoefficientsAreSinglePrecisionValuesAndExactIntegers) {
    for (const HydrateBranch& k : hydrate_coefficients) {
        for (const double value : {k.k0, k.k1, k.k2}) {
            EXPECT_TRUE(same_double(static_cast<double>(static_cast<float>(value)), value));
        }
    }
    EXPECT_TRUE(same_double(hydrate_coefficients[1].k0, 1815391.375));
    EXPECT_TRUE(same_double(hydrate_coefficients[2].k0, 471251.59375));
    EXPECT_TRUE(same_double(hydrate_coefficients[0].k3, 0.0));
    EXPECT_TRUE(same_double(hydrate_coefficients[1].k3, -173535120.0));
    EXPECT_TRUE(same_double(hydrate_coefficients[2].k3, -45617400.0));
}

}  // namespace
}  // namespace karventolumis
