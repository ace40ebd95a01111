#pragma once
// The solubility equation: molality of dissolved CO2 in equilibrium with a CO2-bearing gas
// phase, in pure water, NaCl solutions, seawater and brines.

#include "chemical_potential.h"
#include "co2_conditions.h"

namespace karventolumis {

// The coefficient set of mu/RT at temperature T_K (K): warm above 290 K, cold at and below.
const MuCoefficients& mu_coefficients_for(double T_K);

// The salt term G, dimensionless, with lambda and zeta at the current (T, P): from the NaCl
// molality of an NaCl solution, or from six ion molalities (mol/kg).
double salt_term(const SaltIons& ions, const LambdaZeta& parameters);

// Molality of dissolved CO2, mol per kg of water, at temperature T_K (K, 272.5 to 533.2) and
// total pressure P_bar (bar, above the vapour pressure of water at T_K), with the salt's
// ions (salt_ions makes them from a solution).
double co2_molality(double T_K, double P_bar, const SaltIons& ions);

// The same with Pw_bar, the vapour pressure of water at T_K (water_vapor_pressure), already
// at hand, as the input checks have it: the result is the same to the bit.
double co2_molality(double T_K, double P_bar, double Pw_bar, const SaltIons& ions);

}  // namespace karventolumis
