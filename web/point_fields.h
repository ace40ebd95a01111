#pragma once
// The fields of a point, by the names the API and the page use: the text layer's table of a
// point's fields (point_text/point_fields.h), the batch program's column names with the
// temperature also in degrees Celsius (T_C) and the pressure also in megapascal (P_MPa),
// matched without regard to case. Each field is given once, in one unit.

#include <array>
#include <string_view>

#include "point_text/point_fields.h"
#include "tables/table_columns.h"

namespace karventolumis::web {

// The columns of a result table, as the batch program writes them: the inputs in kelvin and
// bar (the fields of the layer's table in the model's units), then the result columns of the
// table engine. `note` says which limit a refused point crossed.
inline constexpr std::size_t input_column_count = static_cast<std::size_t>(PointField::SO4) + 1;

inline constexpr std::array<std::string_view, input_column_count + tables::result_names.size()>
    table_columns = [] {
        std::array<std::string_view, input_column_count + tables::result_names.size()> columns{};
        for (std::size_t c = 0; c < input_column_count; ++c) {
            columns[c] = field_name(static_cast<PointField>(c));
        }
        for (std::size_t r = 0; r < tables::result_names.size(); ++r) {
            columns[input_column_count + r] = tables::result_names[r];
        }
        return columns;
    }();

}  // namespace karventolumis::web
