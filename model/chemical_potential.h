#pragma once
// Standard chemical potential of dissolved CO2 over RT, and the interaction parameters
// lambda and zeta, as explicit functions of temperature and pressure.

#include <array>

#include "coefficient_table.h"

namespace karventolumis {

// c1..c10 of mu/RT (dimensionless) with T in K and P in bar; they multiply, in order,
//   1, T, 1/T, T^2, 1/(630 - T), P, P ln T, P/T, P/(630 - T), P^2/(630 - T)^2.
using MuCoefficients = std::array<double, 10>;

// Single precision; used above 290 K.
inline constexpr MuCoefficients mu_coefficients_warm = {
    widen(28.94477f),      widen(-0.035458177f), widen(-4770.671f),     widen(1.0278277e-05f),
    widen(33.81261f),      widen(0.0090403715f), widen(-0.0011493403f), widen(-0.30740574f),
    widen(-0.090730146f),  widen(0.0009327134f),
};

// Single precision; used at and below 290 K.
inline constexpr MuCoefficients mu_coefficients_cold = {
    widen(134.72067f),     widen(-0.3672729f),   widen(-14132.405f),    widen(0.00047809063f),
    widen(-5622.808f),     widen(0.07918156f),   widen(-0.012283602f),  widen(-2.9597664f),
    widen(0.65155995f),    widen(0.00074901467f),
};

// d1..d10 with T in K and P in bar. d1..d6 give lambda and multiply
//   1, T, 1/T, P/T, P/(630 - T), T ln P;
// d7..d10 give zeta and multiply 1, T, P/T, P/(630 - T). Both results per mol/kg.
using LambdaZetaCoefficients = std::array<double, 10>;

// Single precision; used at every temperature.
inline constexpr LambdaZetaCoefficients lambda_zeta_coefficients = {
    widen(-0.41137058f),   widen(0.000607632f),    widen(97.53477f),      widen(-0.023762247f),
    widen(0.017065624f),   widen(1.4133583e-05f),  widen(0.00033638973f), widen(-1.9829899e-05f),
    widen(0.0021222082f),  widen(-0.005248733f),
};

struct LambdaZeta {
    double lambda;  // applied to the cation molalities
    double zeta;    // applied to chloride times the cation molalities
};

// Standard chemical potential of dissolved CO2 over RT, dimensionless, at T_K (K) and total
// pressure P_bar (bar) with coefficient set c1..c10; needs T > 0, T != 630 K.
double mu_over_rt(double T_K, double P_bar, const MuCoefficients& set);

// Interaction parameters lambda and zeta at T_K (K) and total pressure P_bar (bar) with
// coefficient set d1..d10; needs T != 0, T != 630 K and P > 0.
LambdaZeta lambda_zeta(double T_K, double P_bar, const LambdaZetaCoefficients& set);

// The same with ln_P = checked_log(P_bar) already at hand, as co2_molality has it from the
// fugacity equation; the result is the same to the bit.
LambdaZeta lambda_zeta(double T_K, double P_bar, double ln_P, const LambdaZetaCoefficients& set);

}  // namespace karventolumis
