// The solubility equation.

#include "model/co2_molality.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/seawater_composition.h"
#include "model/water_vapor_pressure.h"
#include "tests/model/model_expectations.h"

namespace karventolumis {
namespace {

using testing_support::relatively_near;
using testing_support::same_double;

constexpr double inf = std::numeric_limits<double>::infinity();
const BrineComposition no_salt{};
const BrineComposition brine{0.5, 0.05, 0.1, 0.02, 0.8, 0.05};  // Na K Mg Ca Cl SO4

struct Case {
    const char* name;
    double T_K;
    double P_bar;
    SaltIons ions;
    double expected;
};

NaClSolution nacl(double m) { return NaClSolution{m}; }
const NaClSolution pure_water{0.0};

// References: the whole chain (vapour pressure, fugacity coefficient, mu/RT, lambda, zeta, salt
// term) evaluated in 50-digit decimal arithmetic by tests/model/reference_values.py from the
// exact values of the single-precision constants; for function 2 the composition is the single-
// precision seawater recipe at 35 permil. The double evaluation stays within 4e-14 of these;
// the worst rows are at low pressure, where the vapour pressure's own cancellation reaches the
// CO2 share. The team's independently computed cross-check values for the first six rows agree
// with these references to 7e-15 relative.
TEST(Co2Molality, MatchesTheChainEvaluatedInDecimal) {
    const Case rows[] = {
        {"pure water, 298.15 K, 1 bar", 298.15, 1.0, pure_water, 0.03250887144243213},
        {"1 molal NaCl, 323.15 K, 100 bar", 323.15, 100.0, nacl(1.0), 0.935626554493199},
        {"2 molal NaCl, 283.15 K, 20 bar", 283.15, 20.0, nacl(2.0), 0.5843435750661791},
        {"pure water, 473.15 K, 1500 bar", 473.15, 1500.0, pure_water, 4.893894607160369},
        {"seawater 35, 298.15 K, 50 bar", 298.15, 50.0, seawater_composition(35.0f),
         1.0446258050561203},
        {"brine, 350 K, 200 bar", 350.0, 200.0, brine, 0.9991764069144957},
        {"pure water, 323.15 K, 100 bar", 323.15, 100.0, pure_water, 1.1484805079654277},
        {"4.5 molal NaCl, 273.15 K, 10 bar", 273.15, 10.0, nacl(4.5), 0.2634275394415214},
        {"4.5 molal NaCl, 533 K, 2000 bar", 533.0, 2000.0, nacl(4.5), 3.207666105680733},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(relatively_near(
            co2_molality(row.T_K, row.P_bar, row.ions),
            row.expected, 1e-13));
    }
}

// Henry's law gives about 0.034 mol/kg per atm of CO2; at 1 bar total pressure water vapour
// takes 0.032 bar, leaving about 0.0325 mol/kg. Measured solubilities at 323 K and 100 bar
// lie between 1.10 and 1.15 mol/kg.
TEST(Co2Molality, AgreesWithMeasuredSolubilitiesInPureWater) {
    EXPECT_TRUE(relatively_near(co2_molality(298.15, 1.0, pure_water), 0.0325, 0.03));
    EXPECT_TRUE(relatively_near(co2_molality(323.15, 100.0, pure_water), 1.125, 0.03));
}

TEST(Co2Molality, TakesTheColdMuSetUpToAndIncluding290K) {
    EXPECT_EQ(&mu_coefficients_for(289.0), &mu_coefficients_cold);
    EXPECT_EQ(&mu_coefficients_for(290.0), &mu_coefficients_cold);
    EXPECT_EQ(&mu_coefficients_for(std::nextafter(290.0, inf)), &mu_coefficients_warm);
    EXPECT_EQ(&mu_coefficients_for(291.0), &mu_coefficients_warm);

    // The two sets differ by 2 % at 290 K, so the molality shows which one was used
    // (references as above, with the cold and the warm set).
    EXPECT_TRUE(relatively_near(co2_molality(290.0, 100.0, pure_water),
                                1.5960679453674347, 1e-13));
    EXPECT_TRUE(relatively_near(co2_molality(std::nextafter(290.0, inf), 100.0, pure_water),
                                1.5621305892309103, 1e-13));
}

struct Condition {
    double T_K;
    double P_bar;
};
const Condition conditions[] = {
    {275.0, 30.0}, {283.15, 20.0}, {298.15, 50.0}, {350.0, 200.0}, {400.0, 800.0}, {473.15, 1500.0},
};

TEST(Co2Molality, ZeroCompositionIsPureWater) {
    for (const Condition& at : conditions) {
        SCOPED_TRACE(at.T_K);
        const double pure = co2_molality(at.T_K, at.P_bar, pure_water);
        EXPECT_TRUE(same_double(co2_molality(at.T_K, at.P_bar, no_salt), pure));
        EXPECT_TRUE(same_double(co2_molality(at.T_K, at.P_bar, seawater_composition(0.0f)), pure));
        EXPECT_TRUE(same_double(co2_molality(at.T_K, at.P_bar, salt_ions(Seawater{0.0f})), pure));
    }
}

// The same salt term in two forms: 2 lambda m + zeta m^2 and the brine formula with
// Na = Cl = m; the zeta product is grouped differently, hence "within the last bits".
TEST(Co2Molality, BrineOfNaClEqualsTheNaClSolution) {
    for (const Condition& at : conditions) {
        for (const double m : {0.3, 1.0, 2.5, 4.5}) {
            SCOPED_TRACE(::testing::Message() << at.T_K << " K, m " << m);
            const BrineComposition as_brine{m, 0.0, 0.0, 0.0, m, 0.0};
            EXPECT_TRUE(relatively_near(co2_molality(at.T_K, at.P_bar, as_brine),
                                        co2_molality(at.T_K, at.P_bar, nacl(m)), 1e-14));
        }
    }
}

// Sulfate enters only through -0.07 mSO4 with 0.07 in single precision
// (0.07000000029802322); the double 0.07 would be 3e-10 away.
TEST(Co2Molality, OneMoleOfSulfateRaisesLnMByTheSinglePrecision007) {
    BrineComposition more_sulfate = brine;
    more_sulfate.so4 += 1.0;
    for (const Condition& at : conditions) {
        SCOPED_TRACE(at.T_K);
        const double raise = std::log(co2_molality(at.T_K, at.P_bar, more_sulfate)) -
                             std::log(co2_molality(at.T_K, at.P_bar, brine));
        EXPECT_NEAR(raise, 0.07000000029802322, 1e-13);
    }
}

// Seawater reaches the equation as its six ions, made from the salinity in single
// precision: the salt_ions of a Seawater is its seawater_composition, to the bit.
TEST(Co2Molality, SeawaterIsEvaluatedAsItsComposition) {
    for (const Condition& at : conditions) {
        for (const float salinity : {10.0f, 35.0f, 70.0f}) {
            SCOPED_TRACE(::testing::Message() << at.T_K << " K, " << salinity << " permil");
            EXPECT_TRUE(same_double(co2_molality(at.T_K, at.P_bar, salt_ions(Seawater{salinity})),
                                    co2_molality(at.T_K, at.P_bar,
                                                 seawater_composition(salinity))));
        }
    }
}

// Failures reach the handler through the model; a throwing handler's exception passes
// through unchanged.
TEST(Co2Molality, ReportsItsMathFailures) {
    const testing_support::ScopedMathErrorHandler handler{&testing_support::throw_math_failure};
    struct Row {
        const char* name;
        double T_K;
        double P_bar;
        BrineComposition composition;
        MathFunction function;
        MathFailureClass failure_class;
    };
    const Row rows[] = {
        {"pressure equal to the vapour pressure: ln 0", 298.15, water_vapor_pressure(298.15),
         no_salt, MathFunction::Log, MathFailureClass::Singularity},
        {"20000 mol/kg sulfate: L near 1400", 350.0, 200.0, {0, 0, 0, 0, 0, 20000.0},
         MathFunction::Exp, MathFailureClass::Overflow},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            co2_molality(row.T_K, row.P_bar, row.composition);
            ADD_FAILURE() << "no failure reported";
        } catch (const testing_support::MathFailureThrown& thrown) {
            EXPECT_EQ(thrown.failure.function, row.function);
            EXPECT_EQ(thrown.failure.failure_class, row.failure_class);
        }
    }
}

TEST(Co2Molality, UnderflowGivesZeroWithoutReport) {
    const testing_support::ScopedMathErrorHandler handler{&testing_support::throw_math_failure};
    const BrineComposition negative_sulfate{0, 0, 0, 0, 0, -20000.0};
    double result = -1.0;
    EXPECT_NO_THROW(result = co2_molality(350.0, 200.0, negative_sulfate));
    EXPECT_TRUE(same_double(result, 0.0));
}

}  // namespace
}  // namespace karventolumis
