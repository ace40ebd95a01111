#pragma once
// Fugacity coefficient of CO2 in the gas phase: one explicit equation of 15 terms whose
// coefficients change with the region of the (T, P) plane.

#include <array>
#include <cstddef>

#include "coefficient_table.h"

namespace karventolumis {

inline constexpr std::size_t fugacity_terms = 15;
inline constexpr std::size_t fugacity_regions = 6;

// 15 x 6 single-precision coefficients, stored column by column: e1..e15 of region 1, then
// of region 2, and so on. With T in K and P in bar, the terms that e1..e15 multiply are
//   e1: 1         e2: P         e3: T P       e4: P/T       e5: P/(T - 150)
//   e6: P^2       e7: T P^2     e8: P^2/T     e9: ln P      e10: T ln P
//   e11: ln P/T   e12: 1/P      e13: T/P      e14: 1/T      e15: T^2
// and their sum is the dimensionless fugacity coefficient. Zeros are stored and summed.
inline constexpr std::array<double, fugacity_terms * fugacity_regions> fugacity_table = {
    // region 1: P at most P1
    widen(1.0f), widen(0.0047586835f), widen(-3.3569963e-06f), widen(0.0f), widen(-1.3179396f),
    widen(-3.8389103e-06f), widen(0.0f), widen(0.0022815105f), widen(0.0f), widen(0.0f),
    widen(0.0f), widen(0.0f), widen(0.0f), widen(0.0f), widen(0.0f),
    // region 2: T at most 340.1, P1 < P <= 1001
    widen(-0.7173488f), widen(0.0001598538f), widen(-4.9286473e-07f), widen(0.0f), widen(0.0f),
    widen(-2.7855285e-07f), widen(1.1877015e-09f), widen(0.0f), widen(0.0f), widen(0.0f),
    widen(0.0f), widen(-96.53951f), widen(0.44774938f), widen(101.81078f), widen(5.378388e-06f),
    // region 3: T at most 340.1, P > 1001
    widen(-0.06512902f), widen(-0.00021429977f), widen(-1.144493e-06f), widen(0.0f), widen(0.0f),
    widen(-1.1558081e-07f), widen(1.195237e-09f), widen(0.0f), widen(0.0f), widen(0.0f),
    widen(0.0f), widen(-221.34306f), widen(0.0f), widen(71.8204f), widen(6.6089247e-06f),
    // region 4: 340.1 < T <= 435.1, P1 < P <= 1001
    widen(5.0383897f), widen(-0.0044257743f), widen(0.0f), widen(1.9572732f), widen(0.0f),
    widen(2.4223436e-06f), widen(0.0f), widen(-0.00093796133f), widen(-1.502603f),
    widen(0.003027224f), widen(-31.377342f), widen(-12.847063f), widen(0.0f), widen(0.0f),
    widen(-1.5056648e-05f),
    // region 5: 340.1 < T <= 435.1, P > 1001
    widen(-16.063152f), widen(-0.002705799f), widen(0.0f), widen(0.14119239f), widen(0.0f),
    widen(8.1132964e-07f), widen(0.0f), widen(-0.00011453082f), widen(2.3895671f),
    widen(0.00050527457f), widen(-17.76346f), widen(985.9223f), widen(0.0f), widen(0.0f),
    widen(-5.4965255e-07f),
    // region 6: T above 435.1, P above P1
    widen(-0.1569349f), widen(0.00044621408f), widen(-9.108059e-07f), widen(0.0f), widen(0.0f),
    widen(1.0647399e-07f), widen(2.4273358e-10f), widen(0.0f), widen(0.35874254f),
    widen(6.331971e-05f), widen(-249.8966f), widen(0.0f), widen(0.0f), widen(888.768f),
    widen(-6.6348e-07f),
};

// Coefficient e<term> (1..15) of region 1..6.
constexpr double fugacity_coefficient(std::size_t term, std::size_t region) {
    return fugacity_table[(region - 1) * fugacity_terms + (term - 1)];
}

// Boundary pressure P1 of region 1, bar, at temperature T_K in kelvin (T > 0):
// the CO2 saturation curve up to 305 K, a straight line up to 405 K, then 200 bar.
double fugacity_boundary_pressure(double T_K);

// Region 1..6 of the fugacity equation for temperature T_K (K) and total pressure P_bar (bar).
int fugacity_region(double T_K, double P_bar);

// Fugacity coefficient of CO2, dimensionless, at temperature T_K (K) and total pressure P_bar
// (bar); needs P > 0 and T other than 0 and 150 K.
double co2_fugacity_coefficient(double T_K, double P_bar);

// The same with ln_P = checked_log(P_bar) already at hand: co2_molality takes the logarithm
// once for this equation and for lambda, and the result is the same to the bit.
double co2_fugacity_coefficient(double T_K, double P_bar, double ln_P);

}  // namespace karventolumis
