#pragma once
// A point of the model as chemistry: temperature, total pressure and the aqueous solution,
// which is an NaCl solution, seawater of a salinity, or a brine of six ions.

#include <variant>

#include "brine_composition.h"

namespace karventolumis {

// Pure water (m_NaCl = 0) or an aqueous NaCl solution; m_NaCl in mol per kg of water.
struct NaClSolution {
    double m_NaCl = 0.0;
};

// Seawater of a salinity in permil (g of salt per kg of seawater), held in single precision
// as the console reads it; its six ion molalities follow from fixed seawater ratios.
struct Seawater {
    float salinity_permil = 0.0f;
};

// A brine of six ions, molalities in mol per kg of water: Na+, K+, Mg2+, Ca2+, Cl-, SO4(2-).
using Brine = BrineComposition;

using Solution = std::variant<NaClSolution, Seawater, Brine>;

// One point: temperature (K), total pressure (bar) and the solution.
struct Co2Conditions {
    double T_K = 0.0;
    double P_bar = 0.0;
    Solution solution;
};

// The salt as the solubility equation reads it: an NaCl solution by its one molality, in
// a term of its own; seawater and brines by their six ion molalities.
using SaltIons = std::variant<NaClSolution, BrineComposition>;

// The ions of a solution: seawater's made from its salinity (seawater_composition, which
// divides by zero at 1000 permil), the others as they are.
SaltIons salt_ions(const Solution& solution);

}  // namespace karventolumis
