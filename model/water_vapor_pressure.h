#pragma once
// Vapour (saturation) pressure of pure water as a function of temperature.

#include <array>

#include "coefficient_table.h"

namespace karventolumis {

// The critical point of water and the exponent of the first term, held in single precision
// and widened where they meet double arithmetic.
inline constexpr float water_critical_temperature_K = 647.29f;
inline constexpr float water_critical_pressure_bar = 220.85f;
inline constexpr float water_vapor_exponent = 1.9f;

// a1..a5, dimensionless, single precision. With t = (T - Tc) / Tc they multiply, in order,
// (-t)^1.9, t, t^2, t^3, t^4 in Pw / (T Pc / Tc) = 1 + sum.
inline constexpr std::array<double, 5> water_vapor_coefficients = {
    widen(-38.640842f),  // a1: (-t)^1.9
    widen(5.894842f),    // a2: t
    widen(59.876514f),   // a3: t^2
    widen(26.654627f),   // a4: t^3
    widen(10.637097f),   // a5: t^4
};

// Vapour pressure of pure water, bar, at temperature T_K in kelvin.
// Valid below the critical temperature 647.29 K; above it the power is a DOMAIN failure.
double water_vapor_pressure(double T_K);

}  // namespace karventolumis
