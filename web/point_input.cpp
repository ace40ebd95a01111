#include "web/point_input.h"

#include <algorithm>
#include <optional>

#include "point_text/number_text.h"
#include "point_text/unit_text.h"
#include "web/point_fields.h"
#include "web/json_writer.h"

namespace karventolumis::web {

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

namespace {

// The table column a field fills: the unit variants fill the kelvin and bar columns, every
// other field the column of its place in the layer's table.
std::size_t column_of(Field field) { return static_cast<std::size_t>(quantity_of(field)); }

struct Reader {
    std::array<const FieldText*, point_field_count> given{};
    PointInput point;

    const FieldText* text_of(Field f) const { return given[static_cast<std::size_t>(f)]; }

    std::optional<RequestError> read_double(Field field, double& out) {
        const std::string_view text = trimmed(text_of(field)->text);
        const ParsedNumber<double> v = read_field_number(field, text);
        if (v.error != NumberError::None) return bad_number(field, v.error, text);
        const bool converted = field == Field::T_C || field == Field::P_MPa;
        point.column_texts[column_of(field)] = converted ? shortest_text(v.value) : std::string(text);
        if (field == Field::T_K || field == Field::T_C) {
            point.units.temperature = field == Field::T_C ? TemperatureUnit::Celsius : TemperatureUnit::Kelvin;
            point.T_text = text;
        } else if (field == Field::P_bar || field == Field::P_MPa) {
            point.units.pressure = field == Field::P_MPa ? PressureUnit::Megapascal : PressureUnit::Bar;
            point.P_text = text;
        }
        out = v.value;
        return std::nullopt;
    }

    std::optional<RequestError> read_float(Field field, float& out) {
        const std::string_view text = trimmed(text_of(field)->text);
        point.column_texts[column_of(field)] = std::string(text);
        const ParsedNumber<float> v = parse_decimal_real32(text);
        if (v.error != NumberError::None) return bad_number(field, v.error, text);
        out = v.value;
        return std::nullopt;
    }

    RequestError bad_number(Field field, NumberError error, std::string_view text) const {
        return request_error::bad_number(field, text_of(field)->name, error, text);
    }

    // One of the two unit variants of a quantity, and the one that was given.
    std::variant<Field, RequestError> either(Field first, Field second, int function) const {
        if (text_of(first) && text_of(second)) return request_error::given_twice(first, second);
        if (text_of(first)) return first;
        if (text_of(second)) return second;
        return request_error::missing_field(first, function);
    }
};

}  // namespace

std::variant<PointInput, RequestError> read_point(std::span<const FieldText> fields) {
    Reader r;
    for (const FieldText& f : fields) {
        const auto field = field_named(f.name);
        if (!field) return request_error::unknown_field(f.name);
        auto& slot = r.given[static_cast<std::size_t>(*field)];
        if (slot) return request_error::duplicate_field(f.name);
        slot = &f;
    }

    const FieldText* function_text = r.text_of(Field::Function);
    if (!function_text) return request_error::missing_function();
    const std::string_view f = trimmed(function_text->text);
    if (f != "1" && f != "2" && f != "3") return request_error::bad_function(function_text->name, f);
    const int function = f[0] - '0';
    r.point.function = function;
    r.point.column_texts[0] = std::string(f);

    double T_K = 0.0;
    double P_bar = 0.0;
    const auto t = r.either(Field::T_K, Field::T_C, function);
    if (auto* e = std::get_if<RequestError>(&t)) return *e;
    if (auto e = r.read_double(std::get<Field>(t), T_K)) return *e;
    const auto p = r.either(Field::P_bar, Field::P_MPa, function);
    if (auto* e = std::get_if<RequestError>(&p)) return *e;
    if (auto e = r.read_double(std::get<Field>(p), P_bar)) return *e;

    const auto salts = salt_fields(function);
    for (const Field field : salt_field_order) {
        const bool wanted = reads(function, field);
        if (r.text_of(field) && !wanted)
            return request_error::not_read_by_function(field, function);
        if (!r.text_of(field) && wanted) return request_error::missing_field(field, function);
    }

    Solution solution;
    if (function == 1) {
        NaClSolution s;
        if (auto e = r.read_double(Field::m_NaCl, s.m_NaCl)) return *e;
        solution = s;
    } else if (function == 2) {
        Seawater s;
        if (auto e = r.read_float(Field::salinity_permil, s.salinity_permil)) return *e;
        solution = s;
    } else {
        Brine b;
        double* ions[] = {&b.na, &b.k, &b.mg, &b.ca, &b.cl, &b.so4};
        for (std::size_t i = 0; i < 6; ++i) {
            if (auto e = r.read_double(salts[i], *ions[i])) return *e;
        }
        solution = b;
    }
    r.point.conditions = Co2Conditions{T_K, P_bar, solution};
    r.point.units = units_of(std::get<Field>(t), std::get<Field>(p));
    return std::move(r.point);
}

}  // namespace karventolumis::web
