#pragma once
// The fields of a point, one table for every face: the batch program's columns and grid
// options, the web server's fields and its page, the Python package's table columns and
// keywords. Each field has its name, its unit, the functions that read it and the
// precision it is read in; names are matched without regard to ASCII case ("t_c", "M_NaCl").
// The temperature is given in K (T_K) or degrees Celsius (T_C), the pressure in bar (P_bar)
// or MPa (P_MPa), exactly one of each; the unit rule (unit_text.h) turns T_C and P_MPa into
// the very doubles of the same values in K and bar.
//
// Installed as <karventolumis/point_text/point_fields.h>.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "fixed_point_text.h"
#include "number_text.h"
#include "unit_text.h"

namespace karventolumis {

// In the order of a result table's input columns, the unit variants last.
enum class PointField { Function, T_K, P_bar, m_NaCl, salinity_permil, Na, K, Mg, Ca, Cl, SO4, T_C, P_MPa };

inline constexpr std::size_t point_field_count = 13;

struct PointFieldInfo {
    std::string_view name;
    std::string_view unit;         // its symbol, as the page shows it; "" for the function
    std::string_view description;  // for help texts and the page
    // Which functions read it: bit 1 << (function - 1); the function, T and P: all three.
    unsigned functions;
    FieldPrecision precision;
    // For lists of values (a grid's options): what they are and their unit in words.
    std::string_view values = {};       // "temperatures", "NaCl molalities"
    std::string_view unit_words = {};   // "K", "degrees Celsius", "permil"
};

inline constexpr std::array<PointFieldInfo, point_field_count> point_fields = {{
    {"function", "", "1 NaCl solution or pure water, 2 seawater, 3 brine", 7u, FieldPrecision::Real64},
    {"T_K", "K", "temperature", 7u, FieldPrecision::Real64, "temperatures", "K"},
    {"P_bar", "bar", "total pressure", 7u, FieldPrecision::Real64, "total pressures", "bar"},
    {"m_NaCl", "mol/kg", "NaCl molality", 1u, FieldPrecision::Real64, "NaCl molalities", "mol/kg"},
    {"salinity_permil", "‰", "salinity of seawater (g of salt per kg of seawater)", 2u,
     FieldPrecision::Real32, "salinities", "permil"},
    {"Na", "mol/kg", "Na+ molality", 4u, FieldPrecision::Real64, "Na+ molalities", "mol/kg"},
    {"K", "mol/kg", "K+ molality", 4u, FieldPrecision::Real64, "K+ molalities", "mol/kg"},
    {"Mg", "mol/kg", "Mg2+ molality", 4u, FieldPrecision::Real64, "Mg2+ molalities", "mol/kg"},
    {"Ca", "mol/kg", "Ca2+ molality", 4u, FieldPrecision::Real64, "Ca2+ molalities", "mol/kg"},
    {"Cl", "mol/kg", "Cl- molality", 4u, FieldPrecision::Real64, "Cl- molalities", "mol/kg"},
    {"SO4", "mol/kg", "SO4(2-) molality", 4u, FieldPrecision::Real64, "SO4(2-) molalities", "mol/kg"},
    {"T_C", "°C", "temperature", 7u, FieldPrecision::Real64, "temperatures", "degrees Celsius"},
    {"P_MPa", "MPa", "total pressure", 7u, FieldPrecision::Real64, "total pressures", "MPa"},
}};

// The target of the inverse question, the molality of dissolved CO2 whose saturation
// pressure is asked: read beside the table of fields, not in it. It is no input of the
// forward question, where a column of that name is a result (of an earlier run, echoed), so
// everything made from the table (the grid's options and their help, the web's columns,
// the Python keywords of the forward functions) stays as it is; a face that asks the
// inverse question names it from here.
inline constexpr PointFieldInfo target_field = {
    "m_CO2", "mol/kg", "molality of dissolved CO2 whose saturation pressure is asked", 7u,
    FieldPrecision::Real64, "CO2 molalities", "mol/kg"};

constexpr const PointFieldInfo& field_info(PointField field) {
    return point_fields[static_cast<std::size_t>(field)];
}
constexpr std::string_view field_name(PointField field) { return field_info(field).name; }

// ASCII letters alike whatever their case ("Function", "t_k", "m_nacl").
constexpr bool same_field_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

constexpr std::optional<PointField> field_named(std::string_view name) {
    for (std::size_t i = 0; i < point_field_count; ++i) {
        if (same_field_name(point_fields[i].name, name)) return static_cast<PointField>(i);
    }
    return std::nullopt;
}

// The field in the model's unit: T_C gives T_K, P_MPa gives P_bar; every other itself.
constexpr PointField quantity_of(PointField field) {
    if (field == PointField::T_C) return PointField::T_K;
    if (field == PointField::P_MPa) return PointField::P_bar;
    return field;
}

// The two fields of a quantity given in either of two units: exactly one per point.
inline constexpr std::array<std::array<PointField, 2>, 2> unit_pairs = {
    {{PointField::T_K, PointField::T_C}, {PointField::P_bar, PointField::P_MPa}}};

// The salt fields of a function (1 to 3), in table order: the NaCl molality, the salinity,
// or the six ion molalities in the console's order Na+, K+, Mg2+, Ca2+, Cl-, SO4(2-).
inline constexpr std::array<PointField, 8> salt_field_order = {
    PointField::m_NaCl, PointField::salinity_permil, PointField::Na, PointField::K,
    PointField::Mg,     PointField::Ca,              PointField::Cl, PointField::SO4};

constexpr std::span<const PointField> salt_fields(int function) {
    const std::span<const PointField> all(salt_field_order);
    if (function == 1) return all.subspan(0, 1);
    if (function == 2) return all.subspan(1, 1);
    return all.subspan(2, 6);
}

constexpr bool is_salt_field(PointField field) {
    return field >= PointField::m_NaCl && field <= PointField::SO4;
}

constexpr bool reads(int function, PointField field) {
    return function >= 1 && function <= 3 &&
           (field_info(field).functions & (1u << (function - 1))) != 0;
}

// The units of a point whose temperature and pressure are the given fields.
constexpr InputUnits units_of(PointField temperature, PointField pressure) {
    return {temperature == PointField::T_C ? TemperatureUnit::Celsius : TemperatureUnit::Kelvin,
            pressure == PointField::P_MPa ? PressureUnit::Megapascal : PressureUnit::Bar};
}

// The number of a T, P or salt field's plain decimal text, in the model's unit (K, bar,
// mol/kg, permil): a T_C or P_MPa text by the unit rule, before its one rounding.
ParsedNumber<double> read_field_number(PointField field, std::string_view text);

}  // namespace karventolumis
