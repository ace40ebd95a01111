#pragma once
// The names of the quantities a refusal is about, one spelling each, for every face: the
// notes of the tables, the web server's answers, the Python package's notes.
//
// Installed as <karventolumis/point_text/quantity_names.h>.

#include <string_view>

#include "../model/co2_solubility.h"
#include "unit_text.h"

namespace karventolumis {

// "T_K", "P_bar", "m_NaCl", "NaCl-equivalent molality of the salinity", "Na+K+Mg+Ca";
// empty for None. With the input's units, the temperature and pressure are named as the
// input named them: "T_C", "P_MPa".
constexpr std::string_view quantity_name(CheckedQuantity quantity, InputUnits units = {}) {
    switch (quantity) {
        case CheckedQuantity::None: return "";
        case CheckedQuantity::T_K:
            return units.temperature == TemperatureUnit::Celsius ? "T_C" : "T_K";
        case CheckedQuantity::P_bar:
            return units.pressure == PressureUnit::Megapascal ? "P_MPa" : "P_bar";
        case CheckedQuantity::m_NaCl: return "m_NaCl";
        case CheckedQuantity::SalinityNaClEquivalent:
            return "NaCl-equivalent molality of the salinity";
        case CheckedQuantity::CationSum: return "Na+K+Mg+Ca";
    }
    return "";
}

// The unit word of a pressure in notes: "bar", "MPa".
constexpr std::string_view pressure_unit_word(PressureUnit unit) {
    return unit == PressureUnit::Megapascal ? "MPa" : "bar";
}

}  // namespace karventolumis
