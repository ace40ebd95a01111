#pragma once
// The fields of a point, by the names the API and the page use: the text layer's table of a
// point's fields (point_text/point_fields.h), the batch program's column names with the
// temperature also in degrees Celsius (T_C) and the pressure also in megapascal (P_MPa),
// matched without regard to case. Each field is given once, in one unit.

#include <array>
#include <string_view>

#include "point_text/point_fields.h"

namespace karventolumis::web {

using Field = PointField;

// The columns of a result table, as the batch program writes them: the inputs in kelvin and
// bar (the first eleven fields of the layer's table), then the result. `note` says which
// limit a refused point crossed.
inline constexpr std::array<std::string_view, 14> table_columns = {
    "function", "T_K", "P_bar", "m_NaCl", "salinity_permil", "Na", "K", "Mg", "Ca", "Cl",
    "SO4", "m_CO2", "status", "note"};

static_assert(field_name(Field::SO4) == table_columns[static_cast<std::size_t>(Field::SO4)]);

}  // namespace karventolumis::web
