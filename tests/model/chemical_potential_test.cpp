// mu/RT and the interaction parameters lambda and zeta.

#include "model/chemical_potential.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/model/model_expectations.h"

namespace karventolumis {
namespace {

using testing_support::relatively_near;
using testing_support::same_double;

// A set that is zero except coefficient i (numbered from 1) gives term i alone, exactly:
// the zeros add nothing. So each row checks that coefficient i multiplies its own term.
template <std::size_t N>
std::array<double, N> unit_set(std::size_t i) {
    std::array<double, N> set{};
    // i must lie from 1 to N: with 0 the unsigned subtraction wraps and the index leaves the
    // array.
    set[i - 1] = 1.0;
    return set;
}

// With these values d is 330 and the ten terms of mu/RT all differ, for example P / T = 0.5 and P
// / d = 0.4545, so a coefficient that multiplied another one's term would show.
constexpr double T = 300.0;
constexpr double P = 150.0;

TEST(MuOverRt, ReadsEachCoefficientByPosition) {
    const double d = 630.0 - T;
    // The comparison is exact, so each term has to round as the model's does. P * P and d * d are
    // exact here and the last term is rounded once; P / d squared would be rounded twice and could
    // differ in the last bit.
    const double terms[] = {
        1.0, T, 1.0 / T, T * T, 1.0 / d, P, P * std::log(T), P / T, P / d, P * P / (d * d),
    };
    for (std::size_t i = 1; i <= 10; ++i) {
        SCOPED_TRACE(::testing::Message() << "c" << i);
        EXPECT_TRUE(same_double(mu_over_rt(T, P, unit_set<10>(i)), terms[i - 1]));
    }
}

TEST(LambdaZeta, ReadsEachCoefficientByPosition) {
    const double d = 630.0 - T;
    struct Row {
        double lambda;
        double zeta;
    };
    // Coefficients 1 to 6 belong to lambda and 7 to 10 to zeta. The zero in each row checks that a
    // coefficient does not leak into the other sum. The logarithm is of P here, while in mu/RT it
    // is of T.
    const Row terms[] = {
        {1.0, 0.0}, {T, 0.0},     {1.0 / T, 0.0}, {P / T, 0.0},   {P / d, 0.0},
        {T * std::log(P), 0.0}, {0.0, 1.0},     {0.0, T}, {0.0, P / T}, {0.0, P / d},
    };
    for (std::size_t i = 1; i <= 10; ++i) {
        SCOPED_TRACE(::testing::Message() << "d" << i);
        const LambdaZeta result = lambda_zeta(T, P, unit_set<10>(i));
        EXPECT_TRUE(same_double(result.lambda, terms[i - 1].lambda));
        EXPECT_TRUE(same_double(result.zeta, terms[i - 1].zeta));
    }
}

// Decimal references: each formula evaluated in 50-digit decimal arithmetic by
// tests/model/reference_values.py from the exact values of the single-precision coefficients.
// The cold set cancels terms of about 135 down to about 3 and gets the wider tolerance.
TEST(MuOverRt, MatchesTheFormulaEvaluatedInDecimal) {
    struct Row {
        double T_K;
        double P_bar;
        // Part of the row because the caller chooses the set: 290 K and 100 bar appears with both.
        const MuCoefficients* set;
        double expected;
        double tolerance;
    };
    // At 290 K and 100 bar the two sets differ by about 0.7 %, so a mix-up cannot pass. In the
    // cold set, going from 135 to 3 magnifies a relative rounding error of 1.1e-16 about 45 times,
    // to 5e-15, hence the tolerance of 1e-14.
    const Row rows[] = {
        {298.15, 1.0, &mu_coefficients_warm, 3.3887565580663384, 2e-15},
        {350.0, 200.0, &mu_coefficients_warm, 4.505299492448166, 2e-15},
        {473.15, 1500.0, &mu_coefficients_warm, 5.786267175715108, 2e-15},
        {290.0, 100.0, &mu_coefficients_warm, 3.294930283373418, 2e-15},
        {290.0, 100.0, &mu_coefficients_cold, 3.2734378647505196, 1e-14},
        {283.15, 20.0, &mu_coefficients_cold, 2.960394962636088, 1e-14},
        {275.0, 50.0, &mu_coefficients_cold, 2.7097781933409504, 1e-14},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.T_K << " K, " << row.P_bar << " bar");
        EXPECT_TRUE(relatively_near(mu_over_rt(row.T_K, row.P_bar, *row.set), row.expected,
                                    row.tolerance));
    }
}

TEST(LambdaZeta, MatchesTheFormulaEvaluatedInDecimal) {
    struct Row {
        double T_K;
        double P_bar;
        double lambda;
        double zeta;
    };
    const Row rows[] = {
        {298.15, 1.0, 0.09689983937826908, -0.0055845931779751196},
        {283.15, 20.0, 0.11643797032099361, -0.005431197565607065},
        {350.0, 200.0, 0.10479216010456416, -0.009140479233922503},
        {473.15, 1500.0, 0.21904665756066224, -0.0525132994336809},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.T_K << " K, " << row.P_bar << " bar");
        const LambdaZeta result = lambda_zeta(row.T_K, row.P_bar, lambda_zeta_coefficients);
        // Both are judged relative to their own size, since zeta is about 4 to 21 times smaller
        // than lambda in these rows.
        EXPECT_TRUE(relatively_near(result.lambda, row.lambda, 2e-15));
        EXPECT_TRUE(relatively_near(result.zeta, row.zeta, 2e-15));
    }
}

TEST(ChemicalPotentialTables, HoldSinglePrecisionValuesInTheirOrder) {
    for (const MuCoefficients* set :
         {&mu_coefficients_warm, &mu_coefficients_cold, &lambda_zeta_coefficients}) {
        // Catches a decimal typed without the f suffix: 0.1 as a double changes on its way through
        // float and back.
        for (const double c : *set) {
            EXPECT_TRUE(same_double(static_cast<double>(static_cast<float>(c)), c));
        }
    }
    // coefficient counts from 1, so 1 and 10 are the two ends of a set.
    EXPECT_TRUE(same_double(coefficient(mu_coefficients_warm, 1), 28.94477081298828));
    EXPECT_TRUE(same_double(coefficient(mu_coefficients_cold, 10), widen(0.00074901467f)));
    // Places 6 and 7 are the last of lambda and the first of zeta, where a shift by one would move
    // a coefficient into the wrong sum.
    EXPECT_TRUE(same_double(coefficient(lambda_zeta_coefficients, 6), widen(1.4133583e-05f)));
    EXPECT_TRUE(same_double(coefficient(lambda_zeta_coefficients, 7), widen(0.00033638973f)));
}

}  // namespace
}  // namespace karventolumis
