#pragma once
// The console's words for a refused input, as its dialogue prints them, for the page to show
// the same sentence. They are the console's texts: a test holds these equal to the
// dialogue's, character for character.

#include <string_view>

#include "model/input_checks.h"

namespace karventolumis::web {

inline constexpr std::string_view range_warning_title = "******Warning!******";

// The sentence the console prints for the refusal; empty for InputRefusal::None.
constexpr std::string_view refusal_words(InputRefusal kind) {
    switch (kind) {
        case InputRefusal::None: return {};
        case InputRefusal::Range:
            return " The input T, P, or the molality of aqueous solution is  beyond the range "
                   "where this model can work well";
        case InputRefusal::Vapor: return "The input pressure is too low, CO2 solubility is zero";
        case InputRefusal::Hydrate:
            return "The input pressure is greater than the equilibrium pressure of CO2 hydrate";
    }
    return {};
}

}  // namespace karventolumis::web
