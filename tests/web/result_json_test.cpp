// The results written straight into the answer's string against the tree they were built as
// before (nlohmann's ordered_json, written by nlohmann's own string escaping with invalid
// UTF-8 replaced): the same bytes for every kind of point, and the same strings for every
// kind of byte.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/co2_fugacity.h"
#include "model/co2_molality.h"
#include "point_text/quantity_names.h"
#include "point_text/refusal_explanations.h"
#include "point_text/refusal_notes.h"
#include "point_text/refusal_sentences.h"
#include "point_text/status_words.h"
#include "web/curve_points.h"
#include "web/json_writer.h"
#include "web/point_fields.h"
#include "web/point_results.h"

namespace karventolumis::web {
namespace {

// ---- The reference: the tree the server built, and its text. ----

using json = nlohmann::ordered_json;

// Spelled out here, so that the expected names do not depend on the mapping the writer itself
// uses. The quantities other than None, T_K and P_bar share the one name salt.
std::string_view reference_form_field(CheckedQuantity q) {
    switch (q) {
        case CheckedQuantity::None: return "";
        case CheckedQuantity::T_K: return "T";
        case CheckedQuantity::P_bar: return "P";
        default: return "salt";
    }
}

// An ordered_json keeps its keys in the order they are first assigned, so the order of these
// statements is the byte order of the expected answer: function, echoed columns, status, note,
// then what the outcome adds. Moving one changes the reference text.
json reference_result(const PointInput& point, const Co2Outcome& outcome) {
    json j = json::object();
    j["function"] = point.function;
    // Column 0 is the function, already written above as a number; a column with no text gives no
    // key at all, not an empty string.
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
            // A refused point keeps the m_CO2 key, with null for its value.
            j["m_CO2"] = nullptr;
            j["message"] = refusal_sentence::of(r.kind);
            j["refusal"] = {
                {"field", reference_form_field(r.quantity)},
                {"quantity", quantity_name(r.quantity)},
                {"side", r.side == LimitSide::AtOrBelow ? "at or below" : "at or above"},
                {"limit", r.limit},
                {"value", r.value},
            };
            break;
        }
        case Co2Status::MathStop:
            j["m_CO2"] = nullptr;
            j["message"] = "run-time error M" + std::to_string(outcome.stop_number) + ": MATH - " +
                           std::string(outcome.stop_message);
            break;
    }
    if (std::string explanation = refusal_explanation(point.conditions, outcome, point.units); !explanation.empty())
        j["explanation"] = std::move(explanation);
    return j;
}

// points and equations run in step, one entry for each outcome, so curve.points needs at least as
// many entries as outcomes. A refused point gets its equations too.
json reference_curve(const CurvePoints& curve, std::span<const Co2Outcome> outcomes) {
    json points = json::array();
    json equations = json::array();
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        const PointInput& p = curve.points[i];
        points.push_back(reference_result(p, outcomes[i]));
        const double T = p.conditions.T_K;
        // The function returns a reference to the coefficient set it picks, so comparing addresses
        // tells which one it was without repeating the temperature boundary here.
        const bool warm = &mu_coefficients_for(T) == &mu_coefficients_warm;
        equations.push_back({{"mu", warm ? "warm" : "cold"}, {"fugacity", fugacity_region(T, p.conditions.P_bar)}});
    }
    return {{"varied", curve.varied}, {"x", curve.x}, {"points", std::move(points)},
            {"equations", std::move(equations)}};
}

// The tree's text as the server wrote it: strings by nlohmann's dump with invalid UTF-8
// replaced, doubles by shortest_text, null when not finite.
void reference_write(const json& value, std::string& out) {
    // Objects and arrays are walked by hand so that each double inside them reaches the
    // number_float case; dump on the whole tree would write doubles in nlohmann's form, such as
    // -0.0 where the writer gives -0.
    switch (value.type()) {
        case json::value_t::object: {
            out += '{';
            bool first = true;
            for (const auto& [key, item] : value.items()) {
                if (!first) out += ',';
                first = false;
                out += json(key).dump(-1, ' ', false, json::error_handler_t::replace);
                out += ':';
                reference_write(item, out);
            }
            out += '}';
            return;
        }
        case json::value_t::array: {
            out += '[';
            for (std::size_t i = 0; i < value.size(); ++i) {
                if (i) out += ',';
                reference_write(value[i], out);
            }
            out += ']';
            return;
        }
        case json::value_t::number_float: {
            const double v = value.get<double>();
            out += std::isfinite(v) ? shortest_text(v) : "null";
            return;
        }
        default:
            // Strings, integers and null come here. Without replace, dump throws on invalid UTF-8.
            out += value.dump(-1, ' ', false, json::error_handler_t::replace);
            return;
    }
}

std::string reference_text(const json& value) {
    std::string out;
    reference_write(value, out);
    return out;
}

// ---- The cases. ----

PointInput read_ok(const FieldTexts& fields) {
    auto r = read_point(fields);
    if (auto* e = std::get_if<RequestError>(&r)) ADD_FAILURE() << e->message;
    return std::get<PointInput>(r);
}

// Texts no request can bring through read_point today, put in the echoed columns directly:
// the writer must escape them as the tree did if a later field echoes free text.
PointInput with_echoed_text(std::string text) {
    PointInput p = read_ok({{"function", "1"}, {"T_K", "300"}, {"P_bar", "100"}, {"m_NaCl", "0.5"}});
    // Index 3 is m_NaCl. Only the echoed text changes; the conditions keep the 0.5 read above, so
    // the point is still computed as usual.
    p.column_texts[3] = std::move(text);
    return p;
}

struct PointCase {
    const char* name;
    PointInput point;
};

std::vector<PointCase> point_cases() {
    const auto nacl = [](const char* T, const char* P, const char* m) {
        return read_ok({{"function", "1"}, {"T_K", T}, {"P_bar", P}, {"m_NaCl", m}});
    };
    const auto sea = [](const char* s) {
        return read_ok({{"function", "2"}, {"T_K", "300"}, {"P_bar", "100"}, {"salinity_permil", s}});
    };
    // Among the echoed texts, the NUL needs its length of 3 given, or the string would end at a.
    // The literal is split after \xB0 because a hex escape would otherwise take the C as another
    // digit. The invalid list holds a lone continuation byte, cut sequences, a surrogate (ED A0
    // 80), a value past U+10FFFF (F4 90 80 80) and the overlong C0 AF.
    return {
        {"ok, pure water", nacl("323.15", "100", "0")},
        {"ok, small molality below 1", nacl("533.1", "1.5", "0")},
        {"ok, at the upper limits", nacl("533.2", "2000", "6")},
        {"vapour refusal", nacl("300", "0.01", "0")},
        {"hydrate refusal", nacl("275", "100", "0")},
        {"temperature range", nacl("533.3", "100", "0")},
        {"pressure range", nacl("300", "2000.1", "0")},
        {"salt range", nacl("300", "100", "7")},
        {"negative salt", nacl("300", "100", "-0.5")},
        {"exponent texts", nacl("3.2315e2", "1E2", "0.5e0")},
        {"celsius and megapascal",
         read_ok({{"function", "1"}, {"T_C", " 25.37 "}, {"P_MPa", "5"}, {"m_NaCl", "1"}})},
        {"celsius refusal", read_ok({{"function", "1"}, {"T_C", "300"}, {"P_bar", "100"}, {"m_NaCl", "0"}})},
        {"megapascal hydrate", read_ok({{"function", "1"}, {"T_K", "278.15"}, {"P_MPa", "10"}, {"m_NaCl", "0"}})},
        {"seawater", sea("35.1")},
        {"seawater math stop", sea("1000")},
        {"seawater above 1000 permil", sea("1200")},
        {"negative salinity", sea("-1")},
        {"brine", read_ok({{"function", "3"}, {"T_K", "350"}, {"P_bar", "200"}, {"Na", "0.5"}, {"K", "0.05"},
                           {"Mg", "0.1"}, {"Ca", "0.02"}, {"Cl", "0.8"}, {"SO4", "0.05"}})},
        {"brine of no salt", read_ok({{"function", "3"}, {"T_K", "300"}, {"P_bar", "50"}, {"Na", "0"}, {"K", "0"},
                                      {"Mg", "0"}, {"Ca", "0"}, {"Cl", "0"}, {"SO4", "0"}})},
        {"brine refusal", read_ok({{"function", "3"}, {"T_K", "300"}, {"P_bar", "50"}, {"Na", "9"}, {"K", "0"},
                                   {"Mg", "0"}, {"Ca", "0"}, {"Cl", "-1"}, {"SO4", "0"}})},
        {"echoed quote, backslash, controls", with_echoed_text("a\"b\\c\b\f\n\r\t\x01\x1f\x7f/")},
        {"echoed NUL", with_echoed_text(std::string("a\0b", 3))},
        {"echoed UTF-8", with_echoed_text("25 \xC2\xB0""C, \xE2\x82\xAC, \xF0\x9F\x98\x80")},
        {"echoed invalid UTF-8", with_echoed_text("\x80 \xC3 \xC3\x28 \xE2\x82 \xED\xA0\x80 \xF4\x90\x80\x80 \xFF\xC0\xAF")},
        {"echoed text cut short at its end", with_echoed_text("abc\xE2\x82")},
    };
}

TEST(ResultJson, WritesTheBytesTheTreeWrote) {
    std::vector<PointInput> points;
    for (const PointCase& c : point_cases()) points.push_back(c.point);
    const std::vector<Co2Outcome> outcomes = evaluate_points(points);
    json reference = json::array();
    const auto cases = point_cases();
    for (std::size_t i = 0; i < points.size(); ++i) {
        const std::string expected = reference_text(reference_result(points[i], outcomes[i]));
        EXPECT_EQ(result_json(points[i], outcomes[i], {}), expected) << cases[i].name;
        reference.push_back(reference_result(points[i], outcomes[i]));
    }
    // The batch passes real saturations where the single results above passed an empty argument,
    // and the same bytes are expected: they must leave no trace in the text.
    EXPECT_EQ(results_json(points, outcomes, evaluate_saturations(points)), reference_text(reference));
    EXPECT_EQ(results_json({}, {}, {}), "[]");

    // Every kind of outcome is in the table, so none goes unchecked.
    std::set<Co2Status> seen;
    for (const Co2Outcome& o : outcomes) seen.insert(o.status);
    EXPECT_EQ(seen.size(), 5u);
}

TEST(ResultJson, CurvesWriteTheBytesTheTreeWrote) {
    const auto fields = [](const char* name, const char* range) {
        FieldTexts f = {{"function", "1"}, {"T_K", "300"}, {"P_bar", "10"}, {"m_NaCl", "0"}};
        for (FieldText& t : f)
            if (t.name == name) t.text = range;
        // T_C and P_MPa are not among the four defaults, so the loop finds no match for them. The
        // whole entry is replaced instead, index 1 being T_K and index 2 P_bar; the order of the
        // defaults matters for this.
        if (std::string_view(name) == "T_C") f[1] = {"T_C", range};
        if (std::string_view(name) == "P_MPa") f[2] = {"P_MPa", range};
        return f;
    };
    // Ranges are start:end:step. -5:270:5 gives 275 / 5 + 1 = 56 points and crosses both -0.65 and
    // 260.05 °C; 5:5:1 gives a single one.
    const struct {
        const char* name;
        FieldTexts fields;
    } cases[] = {
        {"pressure across vapour, hydrate and range", fields("P_bar", "0.01:2100:50")},
        {"temperature in celsius across the limits", fields("T_C", "-5:270:5")},
        {"megapascal", fields("P_MPa", "0.5:10:0.5")},
        {"salt past its range", fields("m_NaCl", "0:8:0.25")},
        {"one point", fields("P_bar", "5:5:1")},
        {"seawater to its math stop",
         {{"function", "2"}, {"T_K", "300"}, {"P_bar", "100"}, {"salinity_permil", "0:1200:100"}}},
        {"brine chloride", {{"function", "3"}, {"T_K", "350"}, {"P_bar", "200"}, {"Na", "0.5"}, {"K", "0.05"},
                            {"Mg", "0.1"}, {"Ca", "0.02"}, {"Cl", "0:2:0.1"}, {"SO4", "0.05"}}},
    };
    for (const auto& c : cases) {
        auto read = read_curve(c.fields);
        if (auto* e = std::get_if<RequestError>(&read)) {
            ADD_FAILURE() << c.name << ": " << e->message;
            continue;
        }
        const CurvePoints& curve = std::get<CurvePoints>(read);
        const auto outcomes = evaluate_points(curve.points);
        EXPECT_EQ(curve_json(curve, outcomes, evaluate_saturations(curve.points)),
                  reference_text(reference_curve(curve, outcomes)))
            << c.name;
    }
}

// Strings byte by byte: nlohmann's escaping with invalid UTF-8 replaced, for every single
// byte after and before an ASCII letter, every lead byte with every second byte, and the
// sequences cut short or broken at each place.
TEST(JsonWriter, EscapesStringsAsNlohmannReplaces) {
    // Indent -1 keeps the text on one line and false leaves valid UTF-8 as raw bytes; replace
    // writes U+FFFD for what is invalid.
    const auto expected = [](const std::string& s) { return json(s).dump(-1, ' ', false, json::error_handler_t::replace); };
    const auto written = [](const std::string& s) {
        std::string out;
        append_json_string(out, s);
        return out;
    };
    // Edges of the valid ranges: F0 90 80 80 is U+10000 and F4 8F BF BF is U+10FFFF, the first and
    // last four-byte characters; ED 9F BF and EE 80 80 stand either side of the surrogates. F0 8F
    // and E0 9F start overlong forms. F1 80 80 lacks a byte, and F1 with four 80s has one too
    // many.
    std::vector<std::string> texts = {"", "plain", "\xEF\xBF\xBD", "\xF0\x90\x80\x80", "\xF4\x8F\xBF\xBF",
                                      "\xF0\x8F\xBF\xBF", "\xE0\x9F\xBF", "\xED\x9F\xBF", "\xEE\x80\x80z",
                                      "\xF1\x80\x80", "\xF1\x80\x80\x80\x80", "\xC2"};
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        texts.push_back(std::string(1, c));
        texts.push_back(std::string("a") + c + "b");
        // The second byte runs from 0x70 to 0xCF, so the continuation range 0x80 to 0xBF is
        // covered with 16 values on either side. The x after it shows whether the writer resumes
        // at the right byte.
        for (int second = 0x70; second < 0xD0; ++second) texts.push_back(std::string(1, c) + static_cast<char>(second) + "x");
        // Tails for leads whose second byte is limited: E0 needs A0 or more, F0 needs 90 or more,
        // and F4 allows 8F at most, so F4 80 80 80 is valid and F4 90 80 80 is not.
        texts.push_back(std::string(1, c) + "\x80\x80\x80");
        texts.push_back(std::string(1, c) + "\xA0\x80");
        texts.push_back(std::string(1, c) + "\x90\x80\x80");
    }
    for (const std::string& t : texts) {
        std::string hex;
        // Byte values are listed in decimal, 194 for C2; without the cast a signed char would
        // print it as -62.
        for (const char c : t) hex += std::to_string(static_cast<unsigned char>(c)) + ' ';
        EXPECT_EQ(written(t), expected(t)) << "bytes " << hex;
    }
}

TEST(JsonWriter, NumbersAndCommas) {
    std::string out;
    JsonWriter w(out);
    // The writer places the commas itself: one before each later item, none after an opening
    // bracket or between a key and its value, also when the item before was an empty object or
    // array.
    w.begin_object();
    w.key("a");
    w.begin_array();
    w.number(0.1);
    w.number(-0.0);
    // 1e300 * 1e300 overflows to infinity, which JSON cannot hold, so it becomes null as NaN does.
    w.number(1e300 * 1e300);
    w.number(std::nan(""));
    w.integer(-42);
    w.null();
    w.begin_object();
    w.end_object();
    w.begin_array();
    w.end_array();
    w.end_array();
    w.key("b");
    // This is the double of the float 533.2, and it needs all sixteen digits to read back
    // unchanged.
    w.number(533.2000122070312);
    w.end_object();
    EXPECT_EQ(out, R"({"a":[0.1,-0,null,null,-42,null,{},[]],"b":533.2000122070312})");
}

}  // namespace
}  // namespace karventolumis::web
