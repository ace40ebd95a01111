#include "model/input_checks.h"

#include "model/hydrate_pressure.h"
#include "model/water_vapor_pressure.h"

namespace karventolumis {

float check_molality(FunctionChoice choice, double m_nacl, float salinity_permil,
                     const BrineComposition& composition) {
    switch (choice) {
        case 1:
            return static_cast<float>(m_nacl);
        case 2: {
            // NaCl-equivalent molality of seawater: salinity over the mass of NaCl per mole
            // (taken as 60 g), per kilogram of water. A salinity of 1000 divides by zero.
            const double s = salinity_permil;
            return static_cast<float>(((s * 1000.0) / 60.0) / (1000.0 - s));
        }
        case 3:
            // The cations alone, summed in this order; chloride and sulfate are not checked.
            return static_cast<float>(((composition.ca + composition.k) + composition.mg) +
                                      composition.na);
        default:
            return 0.0f;
    }
}

InputRefusal check_inputs(FunctionChoice choice, double T_K, double P_bar, double m_nacl,
                          float salinity_permil, const BrineComposition& composition) {
    const float m_check = check_molality(choice, m_nacl, salinity_permil, composition);
    const bool in_range = T_K > lowest_temperature_K && T_K < highest_temperature_K &&
                          P_bar < highest_pressure_bar && m_check > lowest_molality &&
                          m_check < highest_molality;
    if (!in_range) return InputRefusal::Range;

    // At P equal to the vapour pressure the gas holds no CO2 and the solubility is zero,
    // exactly what this refusal says; evaluating there would take the logarithm of zero.
    if (P_bar <= water_vapor_pressure(T_K)) return InputRefusal::Vapor;

    if (T_K <= hydrate_temperature_K && P_bar >= hydrate_pressure(T_K)) {
        return InputRefusal::Hydrate;
    }
    return InputRefusal::None;
}

}  // namespace karventolumis
