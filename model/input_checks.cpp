#include "model/input_checks.h"

#include <limits>

#include "model/hydrate_pressure.h"
#include "model/water_vapor_pressure.h"

namespace karventolumis {

float check_molality(const Solution& solution) {
    struct Molality {
        float operator()(const NaClSolution& s) const { return static_cast<float>(s.m_NaCl); }
        float operator()(const Seawater& s) const {
            // NaCl-equivalent molality of seawater: salinity over the mass of NaCl per mole
            // (taken as 60 g), per kilogram of water. A salinity of 1000 divides by zero.
            const double S = static_cast<double>(s.salinity_permil);
            return static_cast<float>(((S * 1000.0) / 60.0) / (1000.0 - S));
        }
        float operator()(const Brine& b) const {
            // The cations alone, summed in this order; chloride and sulfate are not checked.
            return static_cast<float>(((b.ca + b.k) + b.mg) + b.na);
        }
    };
    return std::visit(Molality{}, solution);
}

InputCheck check_inputs(double T_K, double P_bar, const Solution& solution) {
    RefusalLimit met;
    return check_inputs(T_K, P_bar, solution, met);
}

InputCheck check_inputs(double T_K, double P_bar, const Solution& solution, RefusalLimit& met) {
    const float m_check = check_molality(solution);
    // The range tests one by one, in this order: an input is refused at the first it fails,
    // and a NaN fails the first that compares it.
    const auto out_of_range = [&met](RangeTest test, double limit, double value) {
        met = RefusalLimit{test, limit, value};
        return InputCheck{InputRefusal::Range, std::numeric_limits<double>::quiet_NaN()};
    };
    if (!(T_K > lowest_temperature_K)) {
        return out_of_range(RangeTest::TemperatureLow, lowest_temperature_K, T_K);
    }
    if (!(T_K < highest_temperature_K)) {
        return out_of_range(RangeTest::TemperatureHigh, highest_temperature_K, T_K);
    }
    if (!(P_bar < highest_pressure_bar)) {
        return out_of_range(RangeTest::PressureHigh, highest_pressure_bar, P_bar);
    }
    if (!(m_check > lowest_molality)) {
        return out_of_range(RangeTest::MolalityLow, static_cast<double>(lowest_molality),
                            static_cast<double>(m_check));
    }
    if (!(m_check < highest_molality)) {
        return out_of_range(RangeTest::MolalityHigh, static_cast<double>(highest_molality),
                            static_cast<double>(m_check));
    }

    // At P equal to the vapour pressure the gas holds no CO2 and the solubility is zero,
    // exactly what this refusal says; evaluating there would take the logarithm of zero.
    const double Pw = water_vapor_pressure(T_K);
    if (P_bar <= Pw) {
        met = RefusalLimit{RangeTest::None, Pw, P_bar};
        return InputCheck{InputRefusal::Vapor, Pw};
    }

    if (T_K <= hydrate_temperature_K) {
        const double Ph = hydrate_pressure(T_K);
        if (P_bar >= Ph) {
            met = RefusalLimit{RangeTest::None, Ph, P_bar};
            return InputCheck{InputRefusal::Hydrate, Pw};
        }
    }
    return InputCheck{InputRefusal::None, Pw};
}

}  // namespace karventolumis
