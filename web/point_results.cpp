#include "web/point_results.h"

#include <charconv>

#include "model/co2_blocks.h"
#include "model/co2_fugacity.h"
#include "model/co2_molality.h"
#include "point_text/fixed_point_text.h"
#include "point_text/refusal_explanations.h"
#include "web/point_fields.h"
#include "point_text/quantity_names.h"
#include "point_text/refusal_notes.h"
#include "point_text/refusal_sentences.h"
#include "point_text/status_words.h"

namespace karventolumis::web {

namespace {

// The form's field a refusal points at: the temperature, the pressure or the salt.
std::string_view form_field(CheckedQuantity q) {
    switch (q) {
        case CheckedQuantity::None: return "";
        case CheckedQuantity::T_K: return "T";
        case CheckedQuantity::P_bar: return "P";
        default: return "salt";
    }
}

std::string csv_field(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string q = "\"";
    for (char c : text) {
        if (c == '"') q += '"';
        q += c;
    }
    q += '"';
    return q;
}

}  // namespace

std::vector<Co2Outcome> evaluate_points(std::span<const PointInput> points) {
    std::vector<Co2Outcome> outcomes(points.size());
    evaluate_co2_in_blocks(
        points.size(), [&](std::size_t i) { return points[i].conditions; },
        [&](std::size_t i, const Co2Conditions&, const Co2Outcome& outcome) {
            outcomes[i] = outcome;
        });
    return outcomes;
}

std::string shortest_text(double value) {
    char text[40];
    const char* end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, static_cast<std::size_t>(end - text));
}

std::string console_molality_text(double m_CO2) {
    const std::string field = format_fixed(m_CO2, FieldPrecision::Real64, 10, 4);
    const auto first = field.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : field.substr(first);
}

nlohmann::ordered_json result_json(const PointInput& point, const Co2Outcome& outcome) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["function"] = point.function;
    for (std::size_t c = 1; c < point.column_texts.size(); ++c) {
        if (!point.column_texts[c].empty()) j[std::string(table_columns[c])] = point.column_texts[c];
    }
    j["status"] = status_text(outcome);
    j["note"] = refusal_note(outcome.refusal, point.units);
    switch (outcome.status) {
        case Co2Status::Ok:
            j["m_CO2"] = outcome.molality;
            j["console"] = console_molality_text(outcome.molality);
            j["x_CO2"] = co2_mole_fraction(outcome.molality, point.conditions.solution);
            j["g_CO2_per_kg_water"] = co2_grams_per_kg_water(outcome.molality);
            break;
        case Co2Status::Range:
        case Co2Status::Vapor:
        case Co2Status::Hydrate: {
            const Co2Refusal& r = outcome.refusal;
            j["m_CO2"] = nullptr;
            j["message"] = refusal_sentence::of(r.kind);
            j["refusal"] = {
                {"field", form_field(r.quantity)},
                {"quantity", quantity_name(r.quantity)},
                {"side", r.side == LimitSide::AtOrBelow ? "at or below" : "at or above"},
                {"limit", r.limit},
                {"value", r.value},
            };
            break;
        }
        case Co2Status::MathStop:
            j["m_CO2"] = nullptr;
            j["message"] = "run-time error M" + std::to_string(outcome.stop_number) +
                           ": MATH - " + std::string(outcome.stop_message);
            break;
    }
    if (std::string explanation = refusal_explanation(point.conditions, outcome); !explanation.empty())
        j["explanation"] = std::move(explanation);
    return j;
}

nlohmann::ordered_json curve_json(const CurvePoints& curve, std::span<const Co2Outcome> outcomes) {
    nlohmann::ordered_json points = nlohmann::ordered_json::array();
    nlohmann::ordered_json equations = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        const PointInput& p = curve.points[i];
        points.push_back(result_json(p, outcomes[i]));
        const double T = p.conditions.T_K;
        const bool warm = &mu_coefficients_for(T) == &mu_coefficients_warm;
        equations.push_back({{"mu", warm ? "warm" : "cold"}, {"fugacity", fugacity_region(T, p.conditions.P_bar)}});
    }
    return {{"varied", curve.varied}, {"x", curve.x}, {"points", std::move(points)},
            {"equations", std::move(equations)}};
}

std::string result_csv(std::span<const PointInput> points, std::span<const Co2Outcome> outcomes) {
    std::string out;
    const InputUnits units = points.empty() ? InputUnits{} : points[0].units;
    const bool celsius = units.temperature == TemperatureUnit::Celsius;
    const bool mpa = units.pressure == PressureUnit::Megapascal;
    for (std::size_t c = 0; c < table_columns.size(); ++c) {
        if (c) out += ',';
        out += c == 1 && celsius ? "T_C" : c == 2 && mpa ? "P_MPa" : table_columns[c];
    }
    out += '\n';
    for (std::size_t i = 0; i < points.size(); ++i) {
        const PointInput& p = points[i];
        for (std::size_t c = 0; c < p.column_texts.size(); ++c) {
            out += csv_field(c == 1 && celsius ? p.T_text : c == 2 && mpa ? p.P_text : p.column_texts[c]);
            out += ',';
        }
        const Co2Outcome& o = outcomes[i];
        if (o.status == Co2Status::Ok) out += shortest_text(o.molality);
        out += ',';
        out += csv_field(status_text(o));
        out += ',';
        out += csv_field(refusal_note(o.refusal, points[i].units));
        out += '\n';
    }
    return out;
}

}  // namespace karventolumis::web
