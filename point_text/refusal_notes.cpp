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

// The text of a value of `quantity` in kelvin, bar or mol/kg, in the input's unit.
std::string in_units(std::string text, CheckedQuantity quantity, InputUnits units) {
    if (quantity == CheckedQuantity::T_K) return temperature_text_in(text, units.temperature);
    if (quantity == CheckedQuantity::P_bar) return pressure_text_in(text, units.pressure);
    return text;
}

}  // namespace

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
        case InputRefusal::Range:
            // The bounds are single-precision values or exact: their float reads back short.
            return name + side +
                   in_units(shortest(static_cast<float>(refusal.limit)), refusal.quantity, units);
        case InputRefusal::Vapor: return pressure("the vapour pressure ");
        case InputRefusal::Hydrate: return pressure("the hydrate pressure ");
    }
    return {};
}

}  // namespace karventolumis
