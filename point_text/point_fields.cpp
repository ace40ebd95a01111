/*
 * Sends a field's text to the parser of its unit, so that T_C comes out in K and P_MPa in bar.
 */
#include "point_text/point_fields.h"

namespace karventolumis {

ParsedNumber<double> read_field_number(PointField field, std::string_view text) {
    switch (field) {
        case PointField::T_C: return parse_temperature_K(text, TemperatureUnit::Celsius);
        case PointField::P_MPa: return parse_pressure_bar(text, PressureUnit::Megapascal);
        default: return parse_decimal(text);
    }
}

}  // namespace karventolumis
