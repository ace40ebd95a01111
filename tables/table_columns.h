#pragma once
// The result columns of a table, and an earlier run's found in a header. The input columns
// are the text layer's fields of a point (point_text/point_fields.h), by the same names and
// rules; the one reader of a point (point_text/point_reader.h) reads them.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "point_text/point_fields.h"

namespace karventolumis::tables {

// Optional result columns, after note, in this order when asked for.
enum class Extra { x_CO2, g_CO2_per_kg_water };

inline constexpr std::size_t extra_count = 2;

inline constexpr std::array<std::string_view, extra_count> extra_names = {"x_CO2",
                                                                          "g_CO2_per_kg_water"};

// The result columns the program writes after the input's, before the extras.
inline constexpr std::array<std::string_view, 3> result_names = {"m_CO2", "status", "note"};

// Columns [begin, end) of a header.
struct ColumnSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// The results of an earlier run of this program in a header: m_CO2, status and note side by
// side behind at least one input column, with the extras that follow them in their order,
// names matched as the header's are. The first such run; nothing when there is none.
template <class Names>
std::optional<ColumnSpan> earlier_results(const Names& names) {
    const std::size_t count = std::size(names);
    for (std::size_t begin = 1; begin + result_names.size() <= count; ++begin) {
        bool found = true;
        for (std::size_t i = 0; i < result_names.size() && found; ++i) {
            found = same_field_name(result_names[i], names[begin + i]);
        }
        if (!found) continue;
        std::size_t end = begin + result_names.size();
        for (std::string_view extra : extra_names) {
            if (end < count && same_field_name(extra, names[end])) ++end;
        }
        return ColumnSpan{begin, end};
    }
    return std::nullopt;
}

// The results of an earlier run that answered saturation pressures, in a table read again
// for the forward question: status and note right behind the P_bar or P_MPa column that
// holds the answers, now the table's pressure, in a table that holds the target m_CO2
// before them, as every such answer does. The first such pair; nothing when there is none.
// Without the target, a status and a note after the pressure are the table's own (the
// state of a sample and a remark on it) and echoed.
template <class Names>
std::optional<ColumnSpan> earlier_saturation_results(const Names& names) {
    const std::size_t count = std::size(names);
    std::size_t target = count;
    for (std::size_t i = 0; i < count && target == count; ++i) {
        if (same_field_name(target_field.name, names[i])) target = i;
    }
    for (std::size_t begin = target + 2; begin + 2 <= count; ++begin) {
        const auto pressure = field_named(names[begin - 1]);
        if (pressure && quantity_of(*pressure) == PointField::P_bar &&
            same_field_name(result_names[1], names[begin]) &&
            same_field_name(result_names[2], names[begin + 1])) {
            return ColumnSpan{begin, begin + 2};
        }
    }
    return std::nullopt;
}

}  // namespace karventolumis::tables
