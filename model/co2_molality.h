#pragma once
// The solubility equation: molality of dissolved CO2 in equilibrium with a CO2-bearing gas
// phase, in pure water, NaCl solutions, seawater and brines.

#include "brine_composition.h"
#include "chemical_potential.h"
#include "function_choice.h"

namespace karventolumis {

// The coefficient set of mu/RT at temperature T_K (K): warm above 290 K, cold at and below.
const MuCoefficients& mu_coefficients_for(double T_K);

// The salt term G, dimensionless, with lambda and zeta at the current (T, P). Choice 1 takes
// the NaCl molality m_nacl (mol/kg); any other choice the six molalities of composition.
double salt_term(FunctionChoice choice, double m_nacl, const BrineComposition& composition,
                 const LambdaZeta& parameters);

// Molality of dissolved CO2, mol per kg of water, at temperature T_K (K, 272.5 to 533.2) and
// total pressure P_bar (bar, at least the vapour pressure of water at T_K). choice 1 reads
// only m_nacl (mol/kg); choices 2 and 3 read only composition.
double co2_molality(double T_K, double P_bar, FunctionChoice choice, double m_nacl,
                    const BrineComposition& composition);

}  // namespace karventolumis
