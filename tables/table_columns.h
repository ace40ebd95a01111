#pragma once
// The columns of a batch table, by the names of its header, and which function reads
// which: every row has function, a temperature (T_K or T_C) and a pressure (P_bar or
// P_MPa), then the salt of its function. Names are matched without regard to case. The
// names and rules are the text layer's table of a point's fields (point_text/point_fields.h).

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "point_text/point_fields.h"

namespace karventolumis::batch {

// The columns are the point's fields of the text layer, by the same names and rules.
using Column = PointField;

inline constexpr std::size_t column_count = point_field_count;

inline constexpr std::string_view column_name(Column column) { return field_name(column); }

inline constexpr bool same_name(std::string_view a, std::string_view b) {
    return same_field_name(a, b);
}

inline std::optional<Column> column_named(std::string_view name) { return field_named(name); }

inline std::span<const Column> salt_columns(int function) { return salt_fields(function); }

inline bool is_salt_column(Column column) { return is_salt_field(column); }

// Optional result columns, after note, in this order when asked for.
enum class Extra { x_CO2, g_CO2_per_kg_water };

inline constexpr std::size_t extra_count = 2;

inline constexpr std::array<std::string_view, extra_count> extra_names = {"x_CO2",
                                                                          "g_CO2_per_kg_water"};

}  // namespace karventolumis::batch
