#include "model/seawater_composition.h"

namespace karventolumis {

BrineComposition seawater_composition(float salinity_permil) {
    const double S = static_cast<double>(salinity_permil);
    // Chlorinity (permil) and the water mass fraction are single-precision quantities:
    // each is computed in double and rounded once to float.
    const float chl = static_cast<float>(S / static_cast<double>(salinity_per_chlorinity));
    const float w = static_cast<float>((1000.0 - S) / 1000.0);

    const auto molality = [chl, w](std::size_t ion) {
        return static_cast<double>(chl) * coefficient(seawater_ion_ratios, ion) /
               static_cast<double>(w);
    };
    return BrineComposition{molality(1), molality(2), molality(3),
                            molality(4), molality(5), molality(6)};
}

}  // namespace karventolumis
