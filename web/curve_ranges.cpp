/*
 * Finds the span of temperature or pressure that is valid for a point whose other fields are
 * given. The varied quantity is stripped from the input and replaced by a placeholder so that the
 * ordinary point reader can be used, and the model then supplies the two ends. These are shortened
 * to texts that still lie inside the span and converted to the requested unit. An empty span is a
 * normal answer with null ends and a reason, not a RequestError.
 */
#include "web/curve_ranges.h"

#include <charconv>
#include <cmath>
#include <string>

#include "model/co2_saturation.h"
#include "point_text/number_text.h"
#include "point_text/refusal_explanations.h"
#include "point_text/refusal_notes.h"
#include "point_text/status_words.h"

namespace karventolumis::web {

namespace {

bool is_temperature(std::string_view name) { return name == "T_K" || name == "T_C"; }
bool is_pressure(std::string_view name) { return name == "P_bar" || name == "P_MPa"; }

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::string fixed_text(double value) {
    // Fixed notation can need 309 digits before the point, or over 320 after it, so a usual number
    // buffer would be too small.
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
        // The mantissa is read as a whole number, so its decimals come off the exponent. With four
        // digits, 22.406 prints as 2.241e+01, giving m = 2241 and exponent 1 - 3 = -2. If the
        // highest value is 22.406, 22.41 lies outside, m drops to 2240, and the result is "22.4".
        const int exponent = std::stoi(std::string(sci.substr(e + 1))) - (digits - 1);
        // One step inwards is enough to undo a rounding. If the second candidate fails too, the
        // span has no value at this precision near x, and another digit is tried.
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

}  // namespace

std::variant<nlohmann::ordered_json, RequestError> curve_range_json(const FieldTexts& fields) {
    std::string vary;
    for (const FieldText& f : fields) {
        // The last vary counts if it is repeated; without one the text stays empty and is refused
        // below.
        if (f.name == "vary") vary = f.text;
    }
    if (!is_temperature(vary) && !is_pressure(vary))
        return request_error::bad_range("vary", "a curve's range is found for T_K, T_C, P_bar or P_MPa");
    const bool of_temperature = is_temperature(vary);
    FieldTexts point_fields;
    for (const FieldText& f : fields) {
        if (f.name == "vary") continue;
        // Both units are dropped whichever one is varied, or a point given in P_bar with
        // vary=P_MPa would carry two pressures. Case is ignored here, though vary itself must be
        // spelt exactly.
        const bool varied = of_temperature ? same_name(f.name, "T_K") || same_name(f.name, "T_C")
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
        // Copied even for a refusal, but used only once the status has proved to be Ok.
        lowest = r.lowest;
        highest = r.highest;
    };
    if (of_temperature) {
        take(valid_temperature_range(c.P_bar, c.solution));
        // The vapour and hydrate refusals are met at the range's coldest temperatures.
        met.T_K = std::nextafter(lowest_temperature_K, highest_temperature_K);
    } else {
        take(valid_pressure_range(c.T_K, c.solution));
    }
    nlohmann::ordered_json answer = {{"field", vary}};
    if (refusal.status != Co2Status::Ok) {
        answer["from"] = nullptr;
        answer["to"] = nullptr;
        answer["status"] = status_text(refusal);
        answer["note"] = refusal_note(refusal.refusal, point.units);
        answer["explanation"] = empty_range_explanation(of_temperature, met, refusal, point.units);
        return answer;
    }
    const auto in_unit = [&](double x) {
        // Shortened in K or bar, where the ends are known, and only then converted. A lowest
        // pressure of 0.0087204 bar rounds to 0.00872, which is too low, so it becomes 0.008721
        // bar, or 0.0008721 MPa.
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
