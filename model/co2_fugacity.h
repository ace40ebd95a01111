#pragma once
// Fugacity coefficient of CO2 in the gas phase: one explicit equation of 15 terms whose
// coefficients change with the region of the (T, P) plane.

#include <array>
#include <cstddef>

#include "coefficient_table.h"

namespace karventolumis {

inline constexpr std::size_t fugacity_terms = 15;
inline constexpr std::size_t fugacity_regions = 6;

// e1..e15 (rows) of regions 1..6 (columns), single-precision values, widened to double where
// they meet the arithmetic. With T in K and P in bar, each row multiplies the term written
// at its head; the sum of the 15 products is the dimensionless fugacity coefficient. Zeros
// are stored and summed like any other coefficient. The regions: 1 P at most P1; 2 T at
// most 340.1, P1 < P <= 1001; 3 T at most 340.1, P > 1001; 4 340.1 < T <= 435.1,
// P1 < P <= 1001; 5 340.1 < T <= 435.1, P > 1001; 6 T above 435.1, P above P1.
using FugacityRow = std::array<float, fugacity_regions>;

inline constexpr std::array<FugacityRow, fugacity_terms> fugacity_table = {{
    //  term                region 1         region 2         region 3         region 4         region 5         region 6
    /* e1   1           */ {1.0f,            -0.7173488f,     -0.06512902f,    5.0383897f,      -16.063152f,     -0.1569349f},
    /* e2   P           */ {0.0047586835f,   0.0001598538f,   -0.00021429977f, -0.0044257743f,  -0.002705799f,   0.00044621408f},
    /* e3   T P         */ {-3.3569963e-06f, -4.9286473e-07f, -1.144493e-06f,  0.0f,            0.0f,            -9.108059e-07f},
    /* e4   P/T         */ {0.0f,            0.0f,            0.0f,            1.9572732f,      0.14119239f,     0.0f},
    /* e5   P/(T - 150) */ {-1.3179396f,     0.0f,            0.0f,            0.0f,            0.0f,            0.0f},
    /* e6   P^2         */ {-3.8389103e-06f, -2.7855285e-07f, -1.1558081e-07f, 2.4223436e-06f,  8.1132964e-07f,  1.0647399e-07f},
    /* e7   T P^2       */ {0.0f,            1.1877015e-09f,  1.195237e-09f,   0.0f,            0.0f,            2.4273358e-10f},
    /* e8   P^2/T       */ {0.0022815105f,   0.0f,            0.0f,            -0.00093796133f, -0.00011453082f, 0.0f},
    /* e9   ln P        */ {0.0f,            0.0f,            0.0f,            -1.502603f,      2.3895671f,      0.35874254f},
    /* e10  T ln P      */ {0.0f,            0.0f,            0.0f,            0.003027224f,    0.00050527457f,  6.331971e-05f},
    /* e11  ln P/T      */ {0.0f,            0.0f,            0.0f,            -31.377342f,     -17.76346f,      -249.8966f},
    /* e12  1/P         */ {0.0f,            -96.53951f,      -221.34306f,     -12.847063f,     985.9223f,       0.0f},
    /* e13  T/P         */ {0.0f,            0.44774938f,     0.0f,            0.0f,            0.0f,            0.0f},
    /* e14  1/T         */ {0.0f,            101.81078f,      71.8204f,        0.0f,            0.0f,            888.768f},
    /* e15  T^2         */ {0.0f,            5.378388e-06f,   6.6089247e-06f,  -1.5056648e-05f, -5.4965255e-07f, -6.6348e-07f},
}};

// Coefficient e<term> (1..15) of region 1..6, widened.
constexpr double fugacity_coefficient(std::size_t term, std::size_t region) {
    return widen(fugacity_table[term - 1][region - 1]);
}

// The boundary pressure P1 below 305 K, on the CO2 saturation curve:
// ln P1 = b1 + b2 / T + b3 T^2, P1 in bar, T in K.
struct SaturationCurve {
    double b1;  // 1
    double b2;  // K
    double b3;  // 1/K^2
};

// b1 and b2 are single-precision values; b3 is the one double-precision constant.
inline constexpr SaturationCurve fugacity_saturation_curve = {
    widen(9.86986f), widen(-1809.8851f), 4.1056444e-06};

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
