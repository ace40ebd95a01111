/*
 * Gathers the field table, each function's salt fields and the model's range limits into one JSON
 * value, built afresh on each call with no state kept. The loops count fields from 0 and functions
 * from 1 to 3, so field values must run without gaps and a fourth function needs both function
 * loops widened.
 */
#include "web/field_catalogue.h"

#include <string>

#include "model/input_checks.h"
#include "point_text/point_fields.h"
#include "point_text/refusal_notes.h"

namespace karventolumis::web {

nlohmann::ordered_json field_catalogue_json() {
    nlohmann::ordered_json fields = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < point_field_count; ++i) {
        const auto field = static_cast<PointField>(i);
        nlohmann::ordered_json functions = nlohmann::ordered_json::array();
        for (int f = 1; f <= 3; ++f) {
            if (reads(f, field)) functions.push_back(f);
        }
        // Each inner pair starts with a string, which makes the library read the braces as an
        // object; an element of another shape would turn it into an array.
        fields.push_back({{"name", field_name(field)},
                          {"unit", field_info(field).unit},
                          {"description", field_info(field).description},
                          {"functions", functions}});
    }
    // JSON keys must be strings, so function 1 is "1" here but the number 1 in a field's
    // "functions".
    nlohmann::ordered_json salts = nlohmann::ordered_json::object();
    for (int f = 1; f <= 3; ++f) {
        nlohmann::ordered_json names = nlohmann::ordered_json::array();
        for (PointField field : salt_fields(f)) names.push_back(field_name(field));
        salts[std::to_string(f)] = names;
    }
    nlohmann::ordered_json bounds = nlohmann::ordered_json::object();
    for (PointField t : {PointField::T_K, PointField::T_C}) {
        const InputUnits units = units_of(t, PointField::P_bar);
        bounds[std::string(field_name(t))] = {
            {"above", bound_text(CheckedQuantity::T_K, lowest_temperature_K, units)},
            {"below", bound_text(CheckedQuantity::T_K, highest_temperature_K, units)},
            // The temperature at and below which the hydrate pressure bounds the pressure.
            {"hydrate_at_or_below", bound_text(CheckedQuantity::T_K, hydrate_temperature_K, units)}};
    }
    // The limit is held in bar and written in the field's own unit: 2001 for P_bar, 200.1 for
    // P_MPa.
    for (PointField p : {PointField::P_bar, PointField::P_MPa}) {
        const InputUnits units = units_of(PointField::T_K, p);
        bounds[std::string(field_name(p))] = {
            {"below", bound_text(CheckedQuantity::P_bar, highest_pressure_bar, units)}};
    }
    return {{"fields", fields}, {"salt_fields", salts}, {"bounds", bounds}};
}

}  // namespace karventolumis::web
