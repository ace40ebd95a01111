/*
 * Answers a unit conversion request by parsing its JSON body, matching both unit names to one
 * quantity, and rewriting each text by way of the model's unit (K or bar). A problem with the
 * request as a whole returns a RequestError, while a value that cannot be converted only becomes
 * null in its place. The answer therefore has as many values as the request, in the same order.
 */
#include "web/unit_conversion.h"

#include <optional>
#include <string>

#include "point_text/point_fields.h"
#include "point_text/trimmed_text.h"
#include "point_text/unit_text.h"
#include "web/point_input.h"

namespace karventolumis::web {

namespace {

enum class Quantity { Temperature, Pressure };

struct UnitField {
    Quantity quantity;
    bool model_unit;  // K or bar
};

// A field of a quantity given in either of two units (the text layer's unit pairs), by its
// exact name.
std::optional<UnitField> unit_field(std::string_view name) {
    // Relies on the order of unit_pairs: the temperature pair comes first, and within a pair the
    // model's unit comes before the other. Reordering that table would swap meanings here without
    // a compile error.
    for (std::size_t q = 0; q < unit_pairs.size(); ++q) {
        const Quantity quantity = q == 0 ? Quantity::Temperature : Quantity::Pressure;
        if (name == field_name(unit_pairs[q][0])) return UnitField{quantity, true};
        if (name == field_name(unit_pairs[q][1])) return UnitField{quantity, false};
    }
    return std::nullopt;
}

// The text in K or bar, then in the target unit; empty when the text cannot be read.
std::string converted(std::string_view text, UnitField from, UnitField to) {
    // Only from's quantity is looked at, so the caller must have checked that both fields share
    // it. For "50" from T_C to T_K, the first step already gives the kelvin text and the second
    // writes it in kelvin.
    if (from.quantity == Quantity::Temperature) {
        const std::string kelvin =
            from.model_unit ? kelvin_text(text, TemperatureUnit::Kelvin)
                            : kelvin_text(text, TemperatureUnit::Celsius);
        if (kelvin.empty()) return {};
        return temperature_text_in(kelvin, to.model_unit ? TemperatureUnit::Kelvin : TemperatureUnit::Celsius);
    }
    const std::string bar = from.model_unit ? bar_text(text, PressureUnit::Bar)
                                            : bar_text(text, PressureUnit::Megapascal);
    if (bar.empty()) return {};
    return pressure_text_in(bar, to.model_unit ? PressureUnit::Bar : PressureUnit::Megapascal);
}

}  // namespace

std::variant<nlohmann::ordered_json, RequestError> convert_units(std::string_view body) {
    nlohmann::json request;
    try {
        request = nlohmann::json::parse(body);
    } catch (const nlohmann::json::exception& e) {
        return request_error::bad_json(e.what());
    }
    // A key that is absent or holds something other than a string reads as empty text, which then
    // fails the unit lookup instead of throwing.
    const auto text_of = [&request](const char* key) -> std::string {
        const auto it = request.find(key);
        return it != request.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    if (!request.is_object()) return request_error::bad_unit_pair("", "");
    const std::string from_name = text_of("from");
    const std::string to_name = text_of("to");
    const auto from = unit_field(from_name);
    const auto to = unit_field(to_name);
    if (!from || !to || from->quantity != to->quantity)
        return request_error::bad_unit_pair(from_name, to_name);
    const auto texts = request.find("values");
    if (texts == request.end() || !texts->is_array()) return request_error::not_text_or_number("values");
    if (texts->size() > max_curve_points) return request_error::too_many_points(texts->size());
    // Made an array explicitly, so that an empty request list is answered with [] and not null.
    nlohmann::ordered_json values = nlohmann::ordered_json::array();
    for (const auto& text : *texts) {
        const std::string out = text.is_string() ? converted(trimmed(text.get<std::string>()), *from, *to) : std::string();
        if (out.empty()) {
            values.push_back(nullptr);
        } else {
            values.push_back(out);
        }
    }
    return nlohmann::ordered_json{{"from", from_name}, {"to", to_name}, {"values", std::move(values)}};
}

}  // namespace karventolumis::web
