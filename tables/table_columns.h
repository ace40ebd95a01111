#pragma once
// The columns of a batch table, by the names of its header, and which function reads
// which: every row has function, a temperature (T_K or T_C) and a pressure (P_bar or
// P_MPa), then the salt of its function. Names are matched without regard to case.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace karventolumis::batch {

enum class Column { Function, T_K, P_bar, m_NaCl, salinity_permil, Na, K, Mg, Ca, Cl, SO4, T_C, P_MPa };

inline constexpr std::size_t column_count = 13;

// Indexed by Column. Units: K, bar, mol/kg of water, permil (g of salt per kg of seawater),
// degrees Celsius, MPa.
inline constexpr std::array<std::string_view, column_count> column_names = {
    "function", "T_K", "P_bar", "m_NaCl", "salinity_permil", "Na", "K", "Mg", "Ca", "Cl", "SO4",
    "T_C", "P_MPa"};

inline constexpr std::string_view column_name(Column column) {
    return column_names[static_cast<std::size_t>(column)];
}

// ASCII letters alike whatever their case ("Function", "t_k", "m_nacl").
inline constexpr bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

inline std::optional<Column> column_named(std::string_view name) {
    for (std::size_t i = 0; i < column_count; ++i) {
        if (same_name(column_names[i], name)) return static_cast<Column>(i);
    }
    return std::nullopt;
}

// The quantity a column gives in the model's unit: T_C gives T_K, P_MPa gives P_bar; every
// other column itself.
inline constexpr Column quantity_of(Column column) {
    if (column == Column::T_C) return Column::T_K;
    if (column == Column::P_MPa) return Column::P_bar;
    return column;
}

// The two columns of a quantity given in either of two units: exactly one per table.
inline constexpr std::array<std::array<Column, 2>, 2> unit_pairs = {
    {{Column::T_K, Column::T_C}, {Column::P_bar, Column::P_MPa}}};

// The salt columns of a function (1 to 3), in table order: the NaCl molality, the salinity,
// or the six ion molalities in the console's order Na+, K+, Mg2+, Ca2+, Cl-, SO4(2-).
inline std::span<const Column> salt_columns(int function) {
    static constexpr Column nacl[] = {Column::m_NaCl};
    static constexpr Column seawater[] = {Column::salinity_permil};
    static constexpr Column brine[] = {Column::Na, Column::K,  Column::Mg,
                                       Column::Ca, Column::Cl, Column::SO4};
    if (function == 1) return nacl;
    if (function == 2) return seawater;
    return brine;
}

inline bool is_salt_column(Column column) {
    return column >= Column::m_NaCl && column <= Column::SO4;
}

// Optional result columns, after note, in this order when asked for.
enum class Extra { x_CO2, g_CO2_per_kg_water };

inline constexpr std::size_t extra_count = 2;

inline constexpr std::array<std::string_view, extra_count> extra_names = {"x_CO2",
                                                                          "g_CO2_per_kg_water"};

}  // namespace karventolumis::batch
