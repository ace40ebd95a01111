#pragma once
// Every text the dialogue shows, character for character: blanks at either end belong to
// the text, and the long lines are cut into records of 79 characters by the console.

#include <string_view>

#include "point_text/refusal_sentences.h"

namespace karventolumis::dialogue_text {

inline constexpr std::string_view banner[] = {
    "-------------------KARVENTOLUMIS----------------------",
    "    This program is to calculate the solubility of CO2 ",
    "    in pure water, aqueous NaCl solution or seawater type",
    "     of brine  based on the solubility model developed by",
    "     the KARVENTOLUMIS team (fixed-coefficient CO2 model)",
    "-------------------------------------------------------",
    "  T-P-X range of this model: 273-533 K, 0-2000 bar, 0-4.5 m NaCl",
    "  Unit---T: K, P(total): bar, mNaCl: mol/kg, mCO2: mol/kg",
    "-------------------------------------------------------",
};

inline constexpr std::string_view menu[] = {
    "Function 1: Calculate CO2 solubility in pure water or in  aqueous NaCl solution",
    "Function 2: Calculate CO2 solubility in seawater",
    "Function 3: Calculate CO2 solubility in Brines containing Na+, K+, Mg2+, Ca2+, Cl-, SO42-",
};

inline constexpr std::string_view choice_prompt = "Please enter 1 or 2 or 3 to select function";

inline constexpr std::string_view function1_prompt =
    "Please enter temperature(K), pressure(bar) and molality of NaCl(m)";
inline constexpr std::string_view function2_prompt =
    "Please enter temperature(K), pressure(bar) and salinity of seawater(permil)";
inline constexpr std::string_view function3_prompt_conditions =
    "Please enter temperature(K) and pressure(bar)";
inline constexpr std::string_view function3_prompt_ions =
    "Please enter the molality of ions in Brines in order:";
inline constexpr std::string_view function3_prompt_ion_order = "  Na+, K+, Mg2+, Ca2+, Cl-, SO42-";

// The sentences of a refused input are the text layer's, which the web page shows too.
using refusal_sentence::hydrate_refusal;
using refusal_sentence::range_warning;
using refusal_sentence::range_warning_title;
using refusal_sentence::vapor_refusal;

inline constexpr std::string_view result_spacer =
    "                                                        ";
inline constexpr std::string_view result_banner =
    "*********************RESULT****************************";

// Column headers of the result table, one list per function.
inline constexpr std::string_view header_temperature = "      T(K)   ";
inline constexpr std::string_view header_pressure = "     P(bar)  ";
inline constexpr std::string_view header_nacl = "    cNaCl(m)  ";
inline constexpr std::string_view header_salinity = " salinity(permil) ";
inline constexpr std::string_view header_co2_after_salinity = " mCO2(m)   ";
inline constexpr std::string_view header_co2 = "    mCO2(m)   ";

}  // namespace karventolumis::dialogue_text
