/*
 * Evaluates the points of a request and writes the answers as JSON or CSV. The two evaluate
 * functions return arrays as long as the points, so outcome i, saturation i and point i belong
 * together, and the writers rely on that. A point's saturation flag chooses which of the two
 * arrays is read for it. Each JSON result starts with the inputs, and the writers for the two
 * questions share the pieces that report a refusal or a math stop. The CSV writer keeps one row
 * layout for both questions and swaps the pressure and result columns for the inverse one.
 */
#include "web/point_results.h"

#include <array>

#include "model/co2_blocks.h"
#include "model/co2_fugacity.h"
#include "model/co2_molality.h"
#include "point_text/fixed_point_text.h"
#include "point_text/refusal_explanations.h"
#include "web/json_writer.h"
#include "web/point_fields.h"
#include "point_text/quantity_names.h"
#include "point_text/refusal_notes.h"
#include "point_text/refusal_sentences.h"
#include "point_text/status_words.h"
#include "tables/output_buffer.h"

namespace karventolumis::web {

namespace {

// The form's field a refusal points at: the temperature, the pressure or the salt.
std::string_view form_field(CheckedQuantity q) {
    switch (q) {
        case CheckedQuantity::None: return "";
        case CheckedQuantity::T_K: return "T";
        case CheckedQuantity::P_bar: return "P";
        // The quantities not named above are taken as amounts of salt, so a new quantity of
        // another sort needs its own case.
        default: return "salt";
    }
}

// Room for a result object as most are written, so that a long answer grows its string
// a few times rather than at every doubling from empty.
constexpr std::size_t bytes_per_result = 256;

// The console's field of a molality, its 10 characters written to `field`, blanks dropped.
constexpr int console_width = 10;
// The view returned points into `field`, so the caller's array must outlive it. For 0.0325 the ten
// characters are five blanks and .0325, and the view starts at place 5. A field of blanks alone
// gives an empty view, because substr from npos would throw.
std::string_view console_molality_field(std::array<char, console_width>& field, double m_CO2) {
    format_fixed_into(field.data(), m_CO2, FieldPrecision::Real64, console_width, 4);
    const std::string_view text(field.data(), field.size());
    const auto first = text.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

// "message", the console's words on a refusal, and "refusal", the limit it met.
void write_refusal(JsonWriter& w, const Co2Refusal& r) {
    // The keys go into the result object that the caller has open; the braces below are those of
    // the nested refusal.
    w.key("message");
    w.string(refusal_sentence::of(r.kind));
    w.key("refusal");
    w.begin_object();
    w.key("field");
    w.string(form_field(r.quantity));
    w.key("quantity");
    w.string(quantity_name(r.quantity));
    w.key("side");
    w.string(r.side == LimitSide::AtOrBelow ? "at or below" : "at or above");
    w.key("limit");
    w.number(r.limit);
    w.key("value");
    w.number(r.value);
    w.end_object();
}

// "message", the console's report of a math stop.
void write_math_stop(JsonWriter& w, int stop_number, std::string_view stop_message) {
    w.key("message");
    w.string("run-time error M" + std::to_string(stop_number) + ": MATH - " + std::string(stop_message));
}

// Leaves its object open: the caller adds the answer's keys and must end the object itself.
void write_inputs(JsonWriter& w, const PointInput& point) {
    w.begin_object();
    w.key("function");
    w.integer(point.function);
    // Column 0 is the function, already written above as a number; the other inputs are written as
    // text, which keeps their digits.
    for (std::size_t c = 1; c < point.column_texts.size(); ++c) {
        // Empty columns are the salts the function does not read and, in the inverse question, the
        // pressure. Skipping the pressure here is what keeps P_bar from appearing twice in the
        // object when write_saturation adds it as the answer.
        if (point.column_texts[c].empty()) continue;
        w.key(table_columns[c]);
        w.string(point.column_texts[c]);
    }
}

// A point of the inverse question: the target as given, then the saturation pressure or why
// there is none.
void write_saturation(JsonWriter& w, const PointInput& point, const Co2SaturationOutcome& outcome) {
    write_inputs(w, point);
    w.key(target_field.name);
    w.string(point.target_text);
    w.key("status");
    w.string(status_text(outcome));
    w.key("note");
    w.string(saturation_note(outcome, point.units));
    w.key("P_bar");
    // The key is written for every status, with null where there is no pressure, so a client can
    // look for it without first checking the status.
    if (outcome.status == Co2SaturationStatus::Ok) {
        w.number(outcome.P_bar);
    } else {
        w.null();
    }
    switch (outcome.status) {
        case Co2SaturationStatus::Ok:
        // A problem with the target itself gets no "message" or "refusal"; the status and the note
        // carry it.
        case Co2SaturationStatus::Target: break;
        case Co2SaturationStatus::Range:
        case Co2SaturationStatus::Vapor:
        case Co2SaturationStatus::Hydrate: write_refusal(w, outcome.refusal); break;
        case Co2SaturationStatus::MathStop: write_math_stop(w, outcome.stop_number, outcome.stop_message); break;
    }
    if (const std::string explanation = saturation_explanation(point.question, outcome, point.units);
        !explanation.empty()) {
        w.key("explanation");
        w.string(explanation);
    }
    w.end_object();
}

void write_result(JsonWriter& w, const PointInput& point, const Co2Outcome& outcome) {
    // The characters live here because console_molality_field returns a view into them, which must
    // last until the string is written.
    std::array<char, console_width> console;
    write_inputs(w, point);
    w.key("status");
    w.string(status_text(outcome));
    w.key("note");
    w.string(refusal_note(outcome.refusal, point.units));
    switch (outcome.status) {
        case Co2Status::Ok:
            w.key("m_CO2");
            // The number is the molality itself, while "console" beside it is the same value
            // rounded to 4 decimals, so the two can differ in their last digits.
            w.number(outcome.molality);
            w.key("console");
            w.string(console_molality_field(console, outcome.molality));
            w.key("x_CO2");
            w.number(co2_mole_fraction(outcome.molality, point.conditions.solution));
            w.key("g_CO2_per_kg_water");
            w.number(co2_grams_per_kg_water(outcome.molality));
            break;
        case Co2Status::Range:
        case Co2Status::Vapor:
        case Co2Status::Hydrate:
            w.key("m_CO2");
            // A refused point still has the m_CO2 key, as null, ahead of the reason.
            w.null();
            write_refusal(w, outcome.refusal);
            break;
        case Co2Status::MathStop:
            w.key("m_CO2");
            w.null();
            write_math_stop(w, outcome.stop_number, outcome.stop_message);
            break;
    }
    if (const std::string explanation = refusal_explanation(point.conditions, outcome, point.units); !explanation.empty()) {
        w.key("explanation");
        w.string(explanation);
    }
    w.end_object();
}

}  // namespace

std::vector<Co2SaturationOutcome> evaluate_saturations(std::span<const PointInput> points) {
    // The result has an entry for every point, and those of the direct question keep a default
    // outcome that the writers do not read.
    std::vector<Co2SaturationOutcome> outcomes(points.size());
    std::vector<Co2SaturationConditions> questions;
    std::vector<std::size_t> places;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (!points[i].saturation) continue;
        questions.push_back(points[i].question);
        // The inverse questions are packed together for one call, and `places` remembers where
        // each came from. With points 0 and 2 of three asking, places is {0, 2}, and answered[1]
        // goes back to outcomes[2].
        places.push_back(i);
    }
    if (questions.empty()) return outcomes;
    std::vector<Co2SaturationOutcome> answered(questions.size());
    evaluate_co2_saturations(questions, answered);
    for (std::size_t k = 0; k < places.size(); ++k) outcomes[places[k]] = answered[k];
    return outcomes;
}

std::vector<Co2Outcome> evaluate_points(std::span<const PointInput> points) {
    // Points of the inverse question are evaluated as well, which keeps the indexes in step; their
    // conditions hold no pressure, and write_answer passes over their outcome.
    std::vector<Co2Outcome> outcomes(points.size());
    evaluate_co2_in_blocks(
        points.size(), [&](std::size_t i) { return points[i].conditions; },
        [&](std::size_t i, const Co2Conditions&, const Co2Outcome& outcome) {
            // Each outcome is stored by the index it comes with, so the result does not depend on
            // the order in which the blocks report.
            outcomes[i] = outcome;
        });
    return outcomes;
}

std::string console_molality_text(double m_CO2) {
    std::array<char, console_width> field;
    // The text is copied out, since the view refers to an array that ends with this function.
    return std::string(console_molality_field(field, m_CO2));
}

// The answer of the question the point asks.
void write_answer(JsonWriter& w, const PointInput& point, std::size_t i, std::span<const Co2Outcome> outcomes,
                  std::span<const Co2SaturationOutcome> saturations) {
    if (point.saturation) {
        write_saturation(w, point, saturations[i]);
    } else {
        write_result(w, point, outcomes[i]);
    }
}

std::string result_json(const PointInput& point, const Co2Outcome& outcome,
                        const Co2SaturationOutcome& saturation) {
    std::string out;
    JsonWriter w(out);
    // Both outcomes are passed whichever question is asked; the one that does not belong to the
    // point is ignored.
    if (point.saturation) {
        write_saturation(w, point, saturation);
    } else {
        write_result(w, point, outcome);
    }
    return out;
}

std::string results_json(std::span<const PointInput> points, std::span<const Co2Outcome> outcomes,
                         std::span<const Co2SaturationOutcome> saturations,
                         std::span<const MalformedPoint> malformed) {
    std::string out;
    out.reserve(outcomes.size() * bytes_per_result);
    JsonWriter w(out);
    w.begin_array();
    // Item k of the request is the i-th point read when i points and k - i malformed items
    // come before it.
    std::size_t written_malformed = 0;
    // The malformed items must come sorted by index. With items 0 and 2 of four malformed, the
    // call before point 0 writes item 0 (0 <= 0 + 0) and stops at item 2 (2 > 0 + 1); point 0 is
    // then item 1, and the call before point 1 writes item 2 (2 <= 1 + 1), which leaves point 1 as
    // item 3.
    const auto write_malformed_up_to = [&](std::size_t points_written, bool to_the_end) {
        while (written_malformed < malformed.size() &&
               (to_the_end || malformed[written_malformed].index <= points_written + written_malformed)) {
            const RequestError& problem = malformed[written_malformed].problem;
            w.begin_object();
            w.key("status");
            w.string("malformed");
            w.key("note");
            w.string(problem.message);
            w.key("field");
            w.string(problem.field);
            // A malformed item carries the null m_CO2 of a refused point, so the array can be read
            // with one rule.
            w.key("m_CO2");
            w.null();
            w.end_object();
            ++written_malformed;
        }
    };
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        write_malformed_up_to(i, false);
        write_answer(w, points[i], i, outcomes, saturations);
    }
    // Malformed items after the last point have no later point to bring them out. This call writes
    // all that remain without comparing indexes; it also serves a request with no point read at
    // all.
    write_malformed_up_to(outcomes.size(), true);
    w.end_array();
    return out;
}

std::string curve_json(const CurvePoints& curve, std::span<const Co2Outcome> outcomes,
                       std::span<const Co2SaturationOutcome> saturations) {
    std::string out;
    out.reserve(outcomes.size() * (bytes_per_result + 40));
    JsonWriter w(out);
    w.begin_object();
    w.key("varied");
    w.string(curve.varied);
    w.key("x");
    w.begin_array();
    // The arrays "x", "points" and "equations" run in step, so entry i of each is about the same
    // point; whatever is skipped in one must leave a place in it.
    for (const std::string& x : curve.x) w.string(x);
    w.end_array();
    w.key("points");
    w.begin_array();
    for (std::size_t i = 0; i < outcomes.size(); ++i) write_answer(w, curve.points[i], i, outcomes, saturations);
    w.end_array();
    w.key("equations");
    w.begin_array();
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        const PointInput& point = curve.points[i];
        // A copy, because the pressure may be replaced below while the point stays as it was
        // given.
        Co2Conditions c = point.conditions;
        if (point.saturation) {
            if (saturations[i].status != Co2SaturationStatus::Ok) {
                // Without a saturation pressure there is no state to name equations for; the null
                // keeps the later entries in their places.
                w.null();
                continue;
            }
            // The point of an inverse question has no pressure of its own, so the region is looked
            // up at the pressure that was found.
            c.P_bar = saturations[i].P_bar;
        }
        w.begin_object();
        w.key("mu");
        // The addresses are compared, not the coefficients: the function returns a reference to
        // the set it chose. If it came to return a copy, the test would no longer recognise the
        // warm set.
        w.string(&mu_coefficients_for(c.T_K) == &mu_coefficients_warm ? "warm" : "cold");
        w.key("fugacity");
        w.integer(fugacity_region(c.T_K, c.P_bar));
        w.end_object();
    }
    w.end_array();
    w.end_object();
    return out;
}

std::string result_csv(std::span<const PointInput> points, std::span<const Co2Outcome> outcomes,
                       std::span<const Co2SaturationOutcome> saturations) {
    std::string out;
    // The first point's units name the columns of the whole table, so all the points must have
    // been given in the same units. With no points the table is its header line alone.
    const InputUnits units = points.empty() ? InputUnits{} : points[0].units;
    const bool celsius = units.temperature == TemperatureUnit::Celsius;
    const bool mpa = units.pressure == PressureUnit::Megapascal;
    // The points of one table ask one question (a curve's do).
    const bool saturation = !points.empty() && points[0].saturation;
    constexpr std::size_t pressure_column = static_cast<std::size_t>(PointField::P_bar);
    constexpr std::size_t result_column = input_column_count;  // m_CO2
    // A table of saturation pressures has the target in the place of the pressure, and the
    // pressure in the place of the molality, as the batch program's grid writes them.
    for (std::size_t c = 0; c < table_columns.size(); ++c) {
        if (c) out += ',';
        // The order of these tests matters: in a table of saturation pressures column 2 is the
        // target even when the units say megapascal, so that test comes before the one for P_MPa.
        // The rows below make their choice in the same order, and the two must change together.
        out += c == 1 && celsius                        ? std::string_view("T_C")
               : saturation && c == pressure_column   ? target_field.name
               : c == 2 && mpa                        ? std::string_view("P_MPa")
               : saturation && c == result_column     ? field_name(PointField::P_bar)
                                                      : table_columns[c];
    }
    out += '\n';
    for (std::size_t i = 0; i < points.size(); ++i) {
        const PointInput& p = points[i];
        for (std::size_t c = 0; c < p.column_texts.size(); ++c) {
            tables::append_csv_field(out, c == 1 && celsius                      ? p.T_text
                                          : saturation && c == pressure_column ? p.target_text
                                          : c == 2 && mpa                      ? p.P_text
                                                                               : p.column_texts[c]);
            out += ',';
        }
        if (saturation) {
            const Co2SaturationOutcome& o = saturations[i];
            // The pressure found is written in bar whatever the request's units, which agrees with
            // the P_bar heading. When there is none the field stays empty, but its comma is still
            // written, so the status and note keep their columns.
            if (o.status == Co2SaturationStatus::Ok) out += shortest_text(o.P_bar);
            out += ',';
            tables::append_csv_field(out, status_text(o));
            out += ',';
            tables::append_csv_field(out, saturation_note(o, p.units));
            out += '\n';
            continue;
        }
        const Co2Outcome& o = outcomes[i];
        // Value, status and note must follow the order of tables::result_names, from which the
        // header takes its last columns.
        if (o.status == Co2Status::Ok) out += shortest_text(o.molality);
        out += ',';
        tables::append_csv_field(out, status_text(o));
        out += ',';
        tables::append_csv_field(out, refusal_note(o.refusal, points[i].units));
        out += '\n';
    }
    return out;
}

}  // namespace karventolumis::web
