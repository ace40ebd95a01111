#pragma once
// The ion molalities of an aqueous solution: seawater made from a salinity, or a brine
// typed ion by ion.

namespace karventolumis {

// Six molalities in mol per kg of water, in the fixed order Na+, K+, Mg2+, Ca2+, Cl-, SO4(2-).
struct BrineComposition {
    double na = 0.0;
    double k = 0.0;
    double mg = 0.0;
    double ca = 0.0;
    double cl = 0.0;
    double so4 = 0.0;
};

}  // namespace karventolumis
