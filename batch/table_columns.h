#pragma once
// The columns of a batch table, by the names of its header, and which function reads
// which: every row has function, T_K and P_bar, then the salt of its function.

#include <array>
#include <optional>
#include <span>
#include <string_view>

namespace karventolumis::batch {

enum class Column { Function, T_K, P_bar, m_NaCl, salinity_permil, Na, K, Mg, Ca, Cl, SO4 };

inline constexpr std::size_t column_count = 11;

// Indexed by Column. Units: K, bar, mol/kg of water, permil (g of salt per kg of seawater).
inline constexpr std::array<std::string_view, column_count> column_names = {
    "function", "T_K", "P_bar", "m_NaCl", "salinity_permil", "Na", "K", "Mg", "Ca", "Cl", "SO4"};

inline constexpr std::string_view column_name(Column column) {
    return column_names[static_cast<std::size_t>(column)];
}

inline std::optional<Column> column_named(std::string_view name) {
    for (std::size_t i = 0; i < column_count; ++i) {
        if (column_names[i] == name) return static_cast<Column>(i);
    }
    return std::nullopt;
}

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

inline bool is_salt_column(Column column) { return column >= Column::m_NaCl; }

}  // namespace karventolumis::batch
