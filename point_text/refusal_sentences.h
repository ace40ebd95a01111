#pragma once
// The console's sentences for a refused input, character for character, as its dialogue
// prints them (blanks at either end belong to the text): the dialogue prints them, the web
// page shows the same sentence.
//
// Installed as <karventolumis/point_text/refusal_sentences.h>.

#include <string_view>

#include "../model/input_checks.h"

namespace karventolumis::refusal_sentence {

inline constexpr std::string_view range_warning_title = "******Warning!******";
inline constexpr std::string_view range_warning =
    " The input T, P, or the molality of aqueous solution is  beyond the range where this "
    "model can work well";
inline constexpr std::string_view vapor_refusal =
    "The input pressure is too low, CO2 solubility is zero";
inline constexpr std::string_view hydrate_refusal =
    "The input pressure is greater than the equilibrium pressure of CO2 hydrate";

// The sentence of a refusal; empty for InputRefusal::None.
constexpr std::string_view of(InputRefusal kind) {
    switch (kind) {
        case InputRefusal::None: return {};
        case InputRefusal::Range: return range_warning;
        case InputRefusal::Vapor: return vapor_refusal;
        case InputRefusal::Hydrate: return hydrate_refusal;
    }
    return {};
}

}  // namespace karventolumis::refusal_sentence
