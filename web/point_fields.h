#pragma once
// The fields of a point, by the names the API and the page use: the batch program's column
// names, with the temperature also in degrees Celsius (T_C) and the pressure also in
// megapascal (P_MPa). Each field is given once, in one unit.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace karventolumis::web {

enum class Field { Function, T_K, T_C, P_bar, P_MPa, m_NaCl, salinity_permil, Na, K, Mg, Ca, Cl, SO4 };

inline constexpr std::size_t field_count = 13;

inline constexpr std::array<std::string_view, field_count> field_names = {
    "function", "T_K", "T_C", "P_bar", "P_MPa", "m_NaCl", "salinity_permil",
    "Na", "K", "Mg", "Ca", "Cl", "SO4"};

inline constexpr std::string_view field_name(Field field) {
    return field_names[static_cast<std::size_t>(field)];
}

inline std::optional<Field> field_named(std::string_view name) {
    for (std::size_t i = 0; i < field_count; ++i) {
        if (field_names[i] == name) return static_cast<Field>(i);
    }
    return std::nullopt;
}

// The columns of a result table, as the batch program writes them: the inputs in kelvin and
// bar, then the result. `note` says which limit a refused point crossed.
inline constexpr std::array<std::string_view, 14> table_columns = {
    "function", "T_K", "P_bar", "m_NaCl", "salinity_permil", "Na", "K", "Mg", "Ca", "Cl",
    "SO4", "m_CO2", "status", "note"};

// The salt fields of a function (1 to 3): the NaCl molality (mol/kg of water), the salinity
// (permil) or the six ion molalities (mol/kg of water) in the order Na+, K+, Mg2+, Ca2+,
// Cl-, SO4(2-).
inline std::span<const Field> salt_fields(int function) {
    static constexpr Field nacl[] = {Field::m_NaCl};
    static constexpr Field seawater[] = {Field::salinity_permil};
    static constexpr Field brine[] = {Field::Na, Field::K, Field::Mg,
                                      Field::Ca, Field::Cl, Field::SO4};
    if (function == 1) return nacl;
    if (function == 2) return seawater;
    return brine;
}

}  // namespace karventolumis::web
