#include "web/curve_ranges.h"

#include <charconv>
#include <cmath>
#include <string>
#include <utility>

#include "model/co2_saturation.h"
#include "point_text/number_text.h"
#include "point_text/refusal_explanations.h"
#include "point_text/refusal_notes.h"
#include "point_text/status_words.h"

namespace karventolumis::web {

namespace {

bool is_temperature(std::string_view name) { return name == "T_K" || name == "T_C"; }
bool is_pressure(std::string_view name) { return name == "P_bar" || name == "P_MPa"; }
bool is_target(std::string_view name) { return name == "m_CO2"; }

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::string fixed_text(double value) {
    char text[400];
    return {text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr};
}

// The shortest decimal of at least four significant digits that reads back to a double
// within [lowest, highest]: `x` rounded to that many digits, moved one unit of the last
// digit inwards when the rounding took it outside; `x` itself at worst, at 17 digits.
std::string short_text_within(double x, double lowest, double highest) {
    for (int digits = 4; digits <= 17; ++digits) {
        char text[64];
        const auto end = std::to_chars(text, text + sizeof text, x, std::chars_format::scientific, digits - 1).ptr;
        const std::string_view sci(text, static_cast<std::size_t>(end - text));
        const std::size_t e = sci.find('e');
        std::string mantissa;
        for (char ch : sci.substr(0, e)) {
            if (ch != '.') mantissa += ch;
        }
        long long m = std::stoll(mantissa);  // the sign, if any, kept
        const int exponent = std::stoi(std::string(sci.substr(e + 1))) - (digits - 1);
        for (int attempt = 0; attempt < 2; ++attempt) {
            const std::string candidate = std::to_string(m) + "e" + std::to_string(exponent);
            const ParsedNumber<double> back = parse_decimal(candidate);
            if (back.error != NumberError::None) break;
            if (back.value >= lowest && back.value <= highest) return fixed_text(back.value);
            m += back.value < lowest ? 1 : -1;
        }
    }
    return fixed_text(x);
}

// A range with no value in it: the refusal that refuses them all, met at `met`.
nlohmann::ordered_json no_range_json(nlohmann::ordered_json answer, bool of_temperature, const Co2Conditions& met,
                                     const Co2Outcome& refusal, InputUnits units) {
    answer["from"] = nullptr;
    answer["to"] = nullptr;
    answer["status"] = status_text(refusal);
    answer["note"] = refusal_note(refusal.refusal, units);
    answer["explanation"] = empty_range_explanation(of_temperature, met, refusal, units);
    return answer;
}

// The targets of a curve of saturation pressures at the point's temperature and salt: from
// a small positive molality up to the solubility at the top of the valid pressures, the
// largest target that has a saturation pressure.
nlohmann::ordered_json target_range_json(const PointInput& point) {
    const Co2SaturationConditions& q = point.question;
    const Co2PressureRange pressures = valid_pressure_range(q.T_K, q.solution);
    Co2Outcome top;
    if (pressures.status == Co2Status::Ok) {
        top = evaluate_co2_outcome({q.T_K, pressures.highest, q.solution});
    } else {
        top.status = pressures.status;
        top.refusal = pressures.refusal;
        top.stop_number = pressures.stop_number;
        top.stop_message = pressures.stop_message;
    }
    nlohmann::ordered_json answer = {{"field", "m_CO2"}};
    if (top.status != Co2Status::Ok || !(top.molality > 0.0)) {
        return no_range_json(std::move(answer), false, {q.T_K, pressures.highest, q.solution}, top, point.units);
    }
    // A power of ten about a hundredth of the top, so that a curve starts near zero on a
    // round number.
    const int power = static_cast<int>(std::floor(std::log10(top.molality / 100.0)));
    const double from = parse_decimal("1e" + std::to_string(power)).value;
    answer["from"] = fixed_text(from);
    answer["to"] = short_text_within(top.molality, from, top.molality);
    answer["lowest"] = from;
    answer["highest"] = top.molality;
    answer["P_bar"] = pressures.highest;
    return answer;
}

}  // namespace

std::variant<nlohmann::ordered_json, RequestError> curve_range_json(const FieldTexts& fields) {
    std::string vary;
    for (const FieldText& f : fields) {
        if (f.name == "vary") vary = f.text;
    }
    if (!is_temperature(vary) && !is_pressure(vary) && !is_target(vary))
        return request_error::bad_range("vary", "a curve's range is found for T_K, T_C, P_bar, P_MPa or m_CO2");
    const bool of_temperature = is_temperature(vary);
    FieldTexts point_fields;
    for (const FieldText& f : fields) {
        if (f.name == "vary") continue;
        const bool varied = of_temperature      ? same_name(f.name, "T_K") || same_name(f.name, "T_C")
                            : is_target(vary) ? same_name(f.name, "m_CO2")
                                              : same_name(f.name, "P_bar") || same_name(f.name, "P_MPa");
        if (!varied) point_fields.push_back(f);
    }
    // Any value of the varied field reads the point; the range replaces it.
    point_fields.push_back({vary, "1"});
    auto read = read_point(point_fields);
    if (auto* error = std::get_if<RequestError>(&read)) return *error;
    const PointInput& point = std::get<PointInput>(read);
    const Co2Conditions& c = point.conditions;

    Co2Outcome refusal;  // what refuses every value, when nothing is valid
    double lowest = 0.0;
    double highest = 0.0;
    Co2Conditions met = c;
    const auto take = [&](const auto& r) {
        refusal.status = r.status;
        refusal.refusal = r.refusal;
        refusal.stop_number = r.stop_number;
        refusal.stop_message = r.stop_message;
        lowest = r.lowest;
        highest = r.highest;
    };
    if (is_target(vary)) return target_range_json(point);
    if (of_temperature) {
        take(valid_temperature_range(c.P_bar, c.solution));
        // The vapour and hydrate refusals are met at the range's coldest temperatures.
        met.T_K = std::nextafter(lowest_temperature_K, highest_temperature_K);
    } else {
        take(valid_pressure_range(c.T_K, c.solution));
    }
    nlohmann::ordered_json answer = {{"field", vary}};
    if (refusal.status != Co2Status::Ok) {
        return no_range_json(std::move(answer), of_temperature, met, refusal, point.units);
    }
    const auto in_unit = [&](double x) {
        const std::string text = short_text_within(x, lowest, highest);
        return of_temperature ? temperature_text_in(text, point.units.temperature)
                              : pressure_text_in(text, point.units.pressure);
    };
    answer["from"] = in_unit(lowest);
    answer["to"] = in_unit(highest);
    answer["lowest"] = lowest;
    answer["highest"] = highest;
    return answer;
}

}  // namespace karventolumis::web
