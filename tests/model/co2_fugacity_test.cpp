// Boundary pressure, regions and fugacity coefficient of CO2.

#include "model/co2_fugacity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/model/model_expectations.h"

namespace karventolumis {
namespace {

using testing_support::relatively_near;
using testing_support::same_double;

constexpr double inf = std::numeric_limits<double>::infinity();
double next_up(double x) { return std::nextafter(x, inf); }

// Decimal references: the formula evaluated in 50-digit decimal arithmetic by
// tests/model/reference_values.py from the exact values of the constants. Rows with tolerance 0
// are exact arithmetic.
TEST(FugacityBoundaryPressure, FollowsItsThreePieces) {
    struct Row {
        const char* name;
        double T_K;
        double expected_bar;
        double tolerance;
    };
    const Row rows[] = {
        {"saturation curve, 280 K", 280.0, 41.59029078985863, 2e-15},
        {"saturation curve, 300 K", 300.0, 67.11565008184684, 2e-15},
        {"305 K still on the curve", 305.0, 75.01871780767645, 2e-15},
        {"next double: the line", next_up(305.0), 0x1.2c00000000005p+6, 0},
        {"line, 350 K", 350.0, 131.25, 0},
        {"405 K, end of the line", 405.0, 200.0, 0},
        {"next double: constant", next_up(405.0), 200.0, 0},
        {"constant, 450 K", 450.0, 200.0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(relatively_near(fugacity_boundary_pressure(row.T_K), row.expected_bar,
                                    row.tolerance));
    }
}

// The saturation pressure of CO2 is 41.6 bar at 280 K and 73.8 bar at the critical point,
// 304.13 K.
TEST(FugacityBoundaryPressure, FollowsTheSaturationCurveOfCo2) {
    EXPECT_TRUE(relatively_near(fugacity_boundary_pressure(280.0), 41.6, 0.005));
    EXPECT_TRUE(relatively_near(fugacity_boundary_pressure(304.13), 73.8, 0.005));
}

TEST(FugacityRegion, IsCutByP1TwoTemperaturesAnd1001Bar) {
    const double p1_300 = fugacity_boundary_pressure(300.0);
    const double T_340_1 = 0x1.54199ap+8;  // 340.1 in single precision
    const double T_435_1 = 0x1.b3199ap+8;  // 435.1 in single precision
    struct Row {
        const char* name;
        double T_K;
        double P_bar;
        int region;
    };
    const Row rows[] = {
        {"P = P1 on the curve", 300.0, p1_300, 1},
        {"next P above P1 on the curve", 300.0, next_up(p1_300), 2},
        {"P = P1 on the line", 350.0, 131.25, 1},
        {"next P above P1 on the line", 350.0, next_up(131.25), 4},
        {"P = P1 = 200 hot", 500.0, 200.0, 1},
        {"next P above 200 hot", 500.0, next_up(200.0), 6},
        {"1001 bar hot: no split", 500.0, 1001.0, 6},
        {"1500 bar hot", 500.0, 1500.0, 6},
        {"low pressure, 450 K", 450.0, 100.0, 1},
        {"1001 bar cool", 320.0, 1001.0, 2},
        {"next P above 1001 cool", 320.0, next_up(1001.0), 3},
        {"1001 bar warm", 400.0, 1001.0, 4},
        {"next P above 1001 warm", 400.0, next_up(1001.0), 5},
        {"typed 340.1, 500 bar", 340.1, 500.0, 2},
        {"typed 340.1, 1500 bar", 340.1, 1500.0, 3},
        {"340.1 in single precision", T_340_1, 500.0, 2},
        {"next T above it", next_up(T_340_1), 500.0, 4},
        {"typed 435.1, 500 bar", 435.1, 500.0, 4},
        {"typed 435.1, 1500 bar", 435.1, 1500.0, 5},
        {"435.1 in single precision", T_435_1, 1500.0, 5},
        {"next T above it", next_up(T_435_1), 1500.0, 6},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(fugacity_region(row.T_K, row.P_bar), row.region);
    }
}

// Rows are terms, columns regions: a few entries that would move if the two were swapped
// or a row slipped.
TEST(FugacityTable, IsLaidOutByTermAndRegion) {
    EXPECT_TRUE(same_double(fugacity_coefficient(1, 1), 1.0));
    EXPECT_TRUE(same_double(fugacity_coefficient(1, 2), widen(-0.7173488f)));
    EXPECT_TRUE(same_double(fugacity_coefficient(15, 6), widen(-6.6348e-07f)));
    EXPECT_TRUE(same_double(fugacity_coefficient(5, 1), widen(-1.3179396f)));
    EXPECT_TRUE(same_double(fugacity_coefficient(13, 2), widen(0.44774938f)));
    EXPECT_TRUE(same_double(fugacity_coefficient(12, 5), widen(985.9223f)));
    EXPECT_TRUE(same_double(fugacity_coefficient(14, 6), widen(888.768f)));
    for (std::size_t term = 9; term <= 15; ++term) {
        EXPECT_TRUE(same_double(fugacity_coefficient(term, 1), 0.0)) << "e" << term;
    }
}

TEST(FugacitySaturationCurve, HoldsTwoSinglePrecisionConstantsAndOneDouble) {
    EXPECT_TRUE(same_double(fugacity_saturation_curve.b1, 9.86985969543457));
    EXPECT_TRUE(same_double(fugacity_saturation_curve.b2, -1809.8851318359375));
    EXPECT_TRUE(same_double(fugacity_saturation_curve.b3, 4.1056444e-06));
}

// One point in each region, against the decimal evaluation (see above).
TEST(Co2FugacityCoefficient, MatchesTheFormulaEvaluatedInDecimal) {
    struct Row {
        double T_K;
        double P_bar;
        int region;
        double expected;
    };
    const Row rows[] = {
        {298.15, 1.0, 1, 0.9948656269922895},   {300.0, 50.0, 1, 0.7576813287687401},
        {500.0, 100.0, 1, 0.938705457958609},   {323.15, 100.0, 2, 0.641969620632224},
        {330.0, 1500.0, 3, 0.4640913665629174}, {373.15, 500.0, 4, 0.46253442659144683},
        {400.0, 1500.0, 5, 0.7869482544916944}, {473.15, 1500.0, 6, 1.0739649639444326},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.T_K << " K, " << row.P_bar << " bar");
        ASSERT_EQ(fugacity_region(row.T_K, row.P_bar), row.region);
        EXPECT_TRUE(relatively_near(co2_fugacity_coefficient(row.T_K, row.P_bar), row.expected,
                                    5e-15));
    }
}

// Region 1 is 1 plus terms in P and P^2: an ideal gas as P goes to zero. At 298.15 K and
// 1 bar the second virial coefficient of CO2 (about -124 cm3/mol) gives exp(B P / RT) = 0.995.
TEST(Co2FugacityCoefficient, TendsToTheIdealGasAtLowPressure) {
    EXPECT_TRUE(relatively_near(co2_fugacity_coefficient(300.0, 1e-9), 1.0, 1e-10));
    EXPECT_TRUE(relatively_near(co2_fugacity_coefficient(298.15, 1.0), 0.995, 0.001));
}

}  // namespace
}  // namespace karventolumis
