/*
 * Computes the pressure from the relative distance of T_K to the critical temperature, taking the
 * fractional power through checked_math.
 */
#include "model/water_vapor_pressure.h"

#include "model/checked_math.h"

namespace karventolumis {

double water_vapor_pressure(double T_K) {
    const double Tc = static_cast<double>(water_critical_temperature_K);
    const double Pc = static_cast<double>(water_critical_pressure_bar);
    const double a1 = coefficient(water_vapor_coefficients, 1);
    const double a2 = coefficient(water_vapor_coefficients, 2);
    const double a3 = coefficient(water_vapor_coefficients, 3);
    const double a4 = coefficient(water_vapor_coefficients, 4);
    const double a5 = coefficient(water_vapor_coefficients, 5);

    const double t = (T_K - Tc) / Tc;  // negative below the critical point
    // The base is -t because a non-integer power needs a non-negative base. At T_K equal to Tc, t
    // is 0 and Q is 1, leaving Pc.
    const double Q = 1.0 + a1 * checked_pow(-t, static_cast<double>(water_vapor_exponent)) +
                     a2 * t + a3 * (t * t) + a4 * (t * t * t) + a5 * (t * t * t * t);
    return (T_K * Pc / Tc) * Q;
}

}  // namespace karventolumis
