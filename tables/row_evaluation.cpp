/*
 * Computes one table row through the model library and turns its outcome, whether a number, a
 * refusal or a row that could not be read, into the text that follows the row's input columns.
 * Each column written here opens with its separator, so the text before it must not end in one,
 * and the function that writes the columns also adds the dialect's line end. Numbers go straight
 * into the output buffer when it offers room, else through a local array, with the same bytes
 * either way. Header and rows need the same extras and dialect, or the columns no longer line up.
 */
#include "tables/row_evaluation.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "point_text/refusal_notes.h"
#include "point_text/unit_text.h"
#include "point_text/status_words.h"

namespace karventolumis::tables {

// A single point goes through the library's call for many, as two spans of length one; the outcome
// is filled in place.
Co2Outcome evaluate_row(const Co2Conditions& point) {
    Co2Outcome outcome;
    evaluate_co2_molalities({&point, 1}, {&outcome, 1});
    return outcome;
}

void append_result_header(OutputBuffer& out, std::span<const Extra> extras,
                          const TableDialect& dialect) {
    const char separator = dialect.separator();
    for (std::string_view name : result_names) {
        out.append(separator);
        out.append(name);
    }
    for (Extra extra : extras) {
        out.append(separator);
        // The enum value is the index, so extra_names must keep the order of Extra: x_CO2 is 0,
        // g_CO2_per_kg_water is 1.
        out.append(extra_names[static_cast<std::size_t>(extra)]);
    }
    out.append(dialect.line_end());
}

namespace {

// A comma and the shortest text of a double, at most 24 characters
// (-2.2250738585072014e-308), written in place.
constexpr std::size_t number_room = 40;

// Returns the end of the text, from which callers take the length. `at` must have number_room
// characters: the separator and the longest number take 25 of the 40, so to_chars cannot run out
// and its error code is not looked at.
char* write_number(char* at, double value, const TableDialect& dialect) {
    *at = dialect.separator();
    char* const end = std::to_chars(at + 1, at + number_room, value).ptr;
    // to_chars writes a point whatever the locale, so the comma is put in afterwards: 2.5 behind a
    // semicolon becomes ";2,5".
    if (dialect.decimal_comma()) std::replace(at + 1, end, '.', ',');
    return end;
}

void append_number(OutputBuffer& out, double value, const TableDialect& dialect) {
    // The room asked for is the upper bound, while advance() gets the length really used: 4 for
    // ",2.5".
    if (char* const at = out.room(number_room)) {
        out.advance(static_cast<std::size_t>(write_number(at, value, dialect) - at));
        return;
    }
    char text[number_room];
    out.append(std::string_view(
        text, static_cast<std::size_t>(write_number(text, value, dialect) - text)));
}

void append_empty_extras(OutputBuffer& out, std::span<const Extra> extras, char separator) {
    for (std::size_t i = 0; i < extras.size(); ++i) out.append(separator);
}

// The library's words for a status other than a math stop (whose words hold its number and
// message), looked up once.
const std::string& status_word(Co2Status status) {
    const auto word = [](Co2Status status) {
        Co2Outcome outcome;
        outcome.status = status;
        return status_text(outcome);
    };
    // The status is the index, so the words must stand in the order of the enum's values; at()
    // throws for a status beyond these four, which is why a math stop must not be looked up here.
    static const std::array<std::string, 4> words = {word(Co2Status::Ok), word(Co2Status::Range),
                                                     word(Co2Status::Vapor),
                                                     word(Co2Status::Hydrate)};
    return words.at(static_cast<std::size_t>(status));
}

// The library's note on a refusal. Refused rows come in runs at one limit (the rows of an
// isotherm above its hydrate pressure, of a salt beyond the range), and the note names the
// limit crossed, not the row's own value: the last note is kept and written again while the
// limit is the same.
void append_refusal_note(OutputBuffer& out, const Co2Refusal& refusal, char separator,
                         InputUnits units) {
    thread_local Co2Refusal last;  // kind None: no note kept
    thread_local InputUnits last_units;
    thread_local std::string note;
    // Whatever the note's text depends on must be compared here, or a stale note would be written.
    // The units count because one limit reads 533.2 in T_K and 260.05 in T_C. The limits are
    // compared by their bits, so a NaN matches itself and 0.0 differs from -0.0.
    const bool same_limit = refusal.kind == last.kind && refusal.quantity == last.quantity &&
                            units.temperature == last_units.temperature &&
                            units.pressure == last_units.pressure &&
                            refusal.side == last.side &&
                            std::bit_cast<std::uint64_t>(refusal.limit) ==
                                std::bit_cast<std::uint64_t>(last.limit);
    // The test of `last` covers a thread's first call, when the fields might match although no
    // note has been made yet.
    if (!same_limit || !last) {
        note = refusal_note(refusal, units);
        last = refusal;
        last_units = units;
    }
    append_csv_field(out, note, separator);
}

}  // namespace

void append_result_columns(OutputBuffer& out, const Co2Outcome& outcome,
                           const Solution& solution, std::span<const Extra> extras,
                           const TableDialect& dialect, InputUnits units) {
    const char separator = dialect.separator();
    if (outcome.status == Co2Status::Ok) {
        // The common row: m_CO2, the library's word for ok (looked up once) and an empty
        // note, the line end too when no extras follow, written in place in one go.
        const std::string& end = extras.empty() ? dialect.ok_line_end() : dialect.ok_columns();
        // The room covers the number and the fixed text behind it, so the copy needs no check of
        // its own. Without extras, a molality of 1.25 gives ",1.25,ok," and the line end.
        if (char* const at = out.room(number_room + end.size())) {
            char* const number_end = write_number(at, outcome.molality, dialect);
            std::memcpy(number_end, end.data(), end.size());
            out.advance(static_cast<std::size_t>(number_end - at) + end.size());
        } else {
            append_number(out, outcome.molality, dialect);
            out.append(end);
        }
        if (extras.empty()) return;
        // ok_columns ends with the separator that opens the empty note, and each extra brings its
        // own, so two extras give ",1.25,ok,,<x>,<g>". Whatever is not x_CO2 is written as grams,
        // so a new Extra needs a case here.
        for (Extra extra : extras) {
            append_number(out,
                          extra == Extra::x_CO2 ? co2_mole_fraction(outcome.molality, solution)
                                                : co2_grams_per_kg_water(outcome.molality),
                          dialect);
        }
        out.append(dialect.line_end());
        return;
    }
    // The first separator opens the empty m_CO2, the second the status. With two extras a refused
    // row reads ",,range,<note>,,".
    out.append(separator);
    out.append(separator);
    if (outcome.status == Co2Status::MathStop) {
        append_csv_field(out, status_text(outcome), separator);
    } else {
        append_csv_field(out, status_word(outcome.status), separator);
    }
    out.append(separator);
    append_refusal_note(out, outcome.refusal, separator, units);
    append_empty_extras(out, extras, separator);
    out.append(dialect.line_end());
}

Co2SaturationOutcome evaluate_saturation_row(const Co2SaturationConditions& question) {
    return evaluate_co2_saturation(question);
}

void append_saturation_header(OutputBuffer& out, PressureUnit unit, const TableDialect& dialect) {
    const char separator = dialect.separator();
    out.append(separator);
    out.append(field_name(unit == PressureUnit::Megapascal ? PointField::P_MPa : PointField::P_bar));
    // Starts at 1 because the pressure heading has taken the place of m_CO2, which in this table
    // is an input.
    for (std::size_t i = 1; i < result_names.size(); ++i) {
        out.append(separator);
        out.append(result_names[i]);
    }
    out.append(dialect.line_end());
}

void append_saturation_columns(OutputBuffer& out, const Co2SaturationOutcome& outcome,
                               const TableDialect& dialect, InputUnits units) {
    const char separator = dialect.separator();
    out.append(separator);
    if (outcome.status == Co2SaturationStatus::Ok) {
        char text[number_room];
        const char* const end = std::to_chars(text, text + number_room, outcome.P_bar).ptr;
        // The digits are made in bar and then converted as text, not by dividing the double, which
        // could round. The conversion gets a decimal point, so the comma must come after it: 123.4
        // bar becomes "12.34" in MPa, then "12,34".
        std::string pressure = pressure_text_in(std::string_view(text, static_cast<std::size_t>(end - text)),
                                                units.pressure);
        if (dialect.decimal_comma()) std::replace(pressure.begin(), pressure.end(), '.', ',');
        out.append(pressure);
        out.append(dialect.ok_line_end());
        return;
    }
    // The pressure's separator is already out; this one leaves that column empty and opens the
    // status.
    out.append(separator);
    append_csv_field(out, status_text(outcome), separator);
    out.append(separator);
    append_csv_field(out, saturation_note(outcome, units), separator);
    out.append(dialect.line_end());
}

// Keeps the column count of a computed row, so the table stays rectangular: with two extras,
// ",,malformed,<problem>,,".
void append_malformed_columns(OutputBuffer& out, std::string_view problem,
                              std::span<const Extra> extras, const TableDialect& dialect) {
    const char separator = dialect.separator();
    out.append(separator);
    out.append(separator);
    out.append(status_word(StatusCode::Malformed));
    out.append(separator);
    append_csv_field(out, problem, separator);
    append_empty_extras(out, extras, separator);
    out.append(dialect.line_end());
}

}  // namespace karventolumis::tables
