#include "point_text/refusal_explanations.h"

#include <variant>

namespace karventolumis {

namespace {

const float* salinity_of(const Co2Conditions& conditions) {
    const auto* seawater = std::get_if<Seawater>(&conditions.solution);
    return seawater ? &seawater->salinity_permil : nullptr;
}

std::string salt_refusal(const Co2Conditions& conditions, const Co2Refusal& refusal) {
    const bool below = refusal.side == LimitSide::AtOrBelow;
    switch (refusal.quantity) {
        case CheckedQuantity::m_NaCl:
            return below ? "A negative NaCl molality is below zero: the model starts at 0 mol/kg (pure water)."
                         : "The NaCl molality is out of the model's range: it takes up to 4.5 mol/kg.";
        case CheckedQuantity::CationSum:
            return below ? "The sum of the cation molalities (Na+, K+, Mg2+, Ca2+) is below zero."
                         : "The molality of the salt is out of the model's range: the cations Na+, K+, "
                           "Mg2+ and Ca2+ together may reach up to 4.5 mol/kg.";
        case CheckedQuantity::SalinityNaClEquivalent: {
            const float* salinity = salinity_of(conditions);
            if (below && salinity && *salinity > 1000.0f)
                return "A salinity above 1000 permil would be more than a kilogram of salt per kilogram "
                       "of seawater: it leaves no water.";
            if (below) return "A negative salinity is below zero: the salinity is grams of salt per kilogram "
                              "of seawater, from 0.";
            return "The molality of the salt is out of the model's range: the salinity's NaCl-equivalent "
                   "molality must stay below 4.5 mol/kg, a salinity below about 212 permil.";
        }
        default: return {};
    }
}

}  // namespace

std::string refusal_explanation(const Co2Conditions& conditions, const Co2Outcome& outcome) {
    if (outcome.status == Co2Status::MathStop) {
        const float* salinity = salinity_of(conditions);
        if (outcome.stop_number == 6103 && salinity && *salinity == 1000.0f)
            return "A salinity of 1000 permil is a kilogram of salt per kilogram of seawater: it leaves "
                   "no water, and the model divides by zero.";
        return "The model's arithmetic failed for this input, where the console program stops too: "
               "no result (a salt molality or salinity far beyond the range, or a value that is not a number).";
    }
    if (outcome.status == Co2Status::Range) return salt_refusal(conditions, outcome.refusal);
    return {};
}

}  // namespace karventolumis
