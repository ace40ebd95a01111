#pragma once
// The six ion molalities of seawater of a given salinity.

#include <array>

#include "brine_composition.h"
#include "coefficient_table.h"

namespace karventolumis {

// Salinity (permil) per chlorinity (permil), single precision.
inline constexpr float salinity_per_chlorinity = 1.80655f;

// Moles of each ion per kg of seawater per permil of chlorinity, single precision, in the
// order Na+, K+, Mg2+, Ca2+, Cl-, SO4(2-).
inline constexpr std::array<double, 6> seawater_ion_ratios = {
    widen(0.0241655f),  // Na+
    widen(0.0005268f),  // K+
    widen(0.0027484f),  // Mg2+
    widen(0.0005302f),  // Ca2+
    widen(0.0281765f),  // Cl-
    widen(0.0014575f),  // SO4(2-)
};

// Ion molalities, mol per kg of water, of seawater of salinity salinity_permil (g of salt per
// kg of seawater). Not checked: 1000 divides by zero, above 1000 the molalities are negative.
BrineComposition seawater_composition(float salinity_permil);

}  // namespace karventolumis
