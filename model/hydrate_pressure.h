#pragma once
// Equilibrium pressure of CO2 hydrate as a function of temperature.

#include <array>

#include "coefficient_table.h"

namespace karventolumis {

// ln Ph = k0 + k1 T + k2 T^2 + k3 / T, Ph in bar, T in kelvin; one row per temperature
// branch. Single-precision values except k3, which is exact; branch 1 has no 1/T term.
struct HydrateBranch {
    double k0;  // 1
    double k1;  // 1/K
    double k2;  // 1/K^2
    double k3;  // K
};

inline constexpr std::array<HydrateBranch, 3> hydrate_coefficients = {{
    {widen(103.61203f), widen(-0.85151535f), widen(0.0017623265f), 0.0},        // T <= 283.2
    {widen(1815391.4f), widen(-6330.661f), widen(7.359159f), -173535120.0},      // 283.2 < T <= 288
    {widen(471251.6f), widen(-1622.9004f), widen(1.8632327f), -45617400.0},      // T > 288
}};

// The branch number, 1 to 3, for temperature T_K in kelvin. The thresholds are at-most
// tests: 283.2 in single precision (283.20001220703125) and exactly 288.
int hydrate_branch(double T_K);

// Equilibrium pressure of CO2 hydrate, bar, a single-precision value widened to double,
// at temperature T_K in kelvin; meant for 272.5 < T <= 293 (branch 1 also serves below).
double hydrate_pressure(double T_K);

}  // namespace karventolumis
