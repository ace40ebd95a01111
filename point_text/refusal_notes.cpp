#include "point_text/refusal_notes.h"

#include <charconv>

#include "point_text/quantity_names.h"

namespace karventolumis {
namespace {

std::string shortest(float value) {
    char text[40];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

std::string significant(double value, int digits) {
    char text[40];
    const auto end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits).ptr;
    return std::string(text, end);
}

std::string shortest(double value) {
    char text[40];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

}  // namespace

std::string bound_text(CheckedQuantity quantity, double bound, InputUnits units) {
    // The bounds are single-precision values or exact: their float reads back short.
    const std::string text = shortest(static_cast<float>(bound));
    if (quantity == CheckedQuantity::T_K) return temperature_text_in(text, units.temperature);
    if (quantity == CheckedQuantity::P_bar) return pressure_text_in(text, units.pressure);
    return text;
}

std::string refusal_note(const Co2Refusal& refusal, InputUnits units) {
    if (!refusal) return {};
    const std::string side =
        refusal.side == LimitSide::AtOrBelow ? " at or below " : " at or above ";
    const std::string name(quantity_name(refusal.quantity, units));
    const auto pressure = [&](const char* which) {
        return name + side + which + pressure_text_in(significant(refusal.limit, 4), units.pressure) +
               ' ' + std::string(pressure_unit_word(units.pressure));
    };
    switch (refusal.kind) {
        case InputRefusal::None: return {};
        case InputRefusal::Range: return name + side + bound_text(refusal.quantity, refusal.limit, units);
        case InputRefusal::Vapor: return pressure("the vapour pressure ");
        case InputRefusal::Hydrate: return pressure("the hydrate pressure ");
    }
    return {};
}

std::string saturation_note(const Co2SaturationOutcome& outcome, InputUnits units) {
    const auto pressure = [&](const std::string& text) {
        return pressure_text_in(text, units.pressure) + ' ' +
               std::string(pressure_unit_word(units.pressure));
    };
    switch (outcome.status) {
        case Co2SaturationStatus::Ok: return {};
        case Co2SaturationStatus::Range:
        case Co2SaturationStatus::Vapor:
        case Co2SaturationStatus::Hydrate: return refusal_note(outcome.refusal, units);
        case Co2SaturationStatus::MathStop:
            return "met at " +
                   std::string(quantity_name(CheckedQuantity::P_bar, units)) + ' ' +
                   pressure_text_in(shortest(outcome.met_P_bar), units.pressure);
        case Co2SaturationStatus::Target: break;
    }
    const std::string m = shortest(outcome.met_m_CO2);
    const std::string P = significant(outcome.met_P_bar, 4);
    switch (outcome.target_refusal) {
        case Co2TargetRefusal::None: return {};
        case Co2TargetRefusal::NotANumber: return "m_CO2 not a number";
        case Co2TargetRefusal::NotPositive: return "m_CO2 at or below 0";
        case Co2TargetRefusal::AboveTop:
            return "m_CO2 above the solubility " + m + " at the highest pressure " +
                   pressure(P);
        case Co2TargetRefusal::AtBottom:
            return "m_CO2 at or below the solubility " + m + " at the lowest pressure " +
                   pressure(P);
    }
    return {};
}

}  // namespace karventolumis
