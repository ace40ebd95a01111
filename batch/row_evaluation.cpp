#include "batch/row_evaluation.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "point_text/unit_text.h"
#include "point_text/refusal_notes.h"
#include "point_text/status_words.h"

namespace karventolumis::batch {

Solution solution_of_function(int function) {
    switch (function) {
        case 1: return NaClSolution{};
        case 2: return Seawater{};
        case 3: return Brine{};
        default: throw std::invalid_argument("a table's function is 1, 2 or 3");
    }
}

ParsedNumber<double> read_column_number(Column column, std::string_view text) {
    switch (column) {
        case Column::T_C: return parse_temperature_K(text, TemperatureUnit::Celsius);
        case Column::P_MPa: return parse_pressure_bar(text, PressureUnit::Megapascal);
        default: return parse_decimal(text);
    }
}

double& input_of(Co2Conditions& point, Column column) {
    switch (column) {
        case Column::T_K:
        case Column::T_C: return point.T_K;
        case Column::P_bar:
        case Column::P_MPa: return point.P_bar;
        case Column::m_NaCl: return std::get<NaClSolution>(point.solution).m_NaCl;
        case Column::Na: return std::get<Brine>(point.solution).na;
        case Column::K: return std::get<Brine>(point.solution).k;
        case Column::Mg: return std::get<Brine>(point.solution).mg;
        case Column::Ca: return std::get<Brine>(point.solution).ca;
        case Column::Cl: return std::get<Brine>(point.solution).cl;
        case Column::SO4: return std::get<Brine>(point.solution).so4;
        case Column::Function:
        case Column::salinity_permil: break;
    }
    throw std::invalid_argument("input_of: not a column of a double of the point");
}

void set_input(Co2Conditions& point, Column column, double value) {
    if (column == Column::Function) return;
    if (column == Column::salinity_permil) {
        std::get<Seawater>(point.solution).salinity_permil = static_cast<float>(value);
        return;
    }
    input_of(point, column) = value;
}

Co2Outcome evaluate_row(const Co2Conditions& point) {
    Co2Outcome outcome;
    evaluate_co2_molalities({&point, 1}, {&outcome, 1});
    return outcome;
}

void append_result_header(OutputBuffer& out, std::span<const Extra> extras) {
    out.append(",m_CO2,status,note");
    for (Extra extra : extras) {
        out.append(',');
        out.append(extra_names[static_cast<std::size_t>(extra)]);
    }
    out.append('\n');
}

namespace {

// A comma and the shortest text of a double, at most 24 characters
// (-2.2250738585072014e-308), written in place.
constexpr std::size_t number_room = 40;

char* write_number(char* at, double value) {
    *at = ',';
    return std::to_chars(at + 1, at + number_room, value).ptr;
}

void append_number(OutputBuffer& out, double value) {
    if (char* const at = out.room(number_room)) {
        out.advance(static_cast<std::size_t>(write_number(at, value) - at));
        return;
    }
    char text[number_room];
    out.append(std::string_view(text, static_cast<std::size_t>(write_number(text, value) - text)));
}

void append_empty_extras(OutputBuffer& out, std::span<const Extra> extras) {
    for (std::size_t i = 0; i < extras.size(); ++i) out.append(',');
}

// The library's words for a status other than a math stop (whose words hold its number and
// message), looked up once.
const std::string& status_word(Co2Status status) {
    const auto word = [](Co2Status status) {
        Co2Outcome outcome;
        outcome.status = status;
        return status_text(outcome);
    };
    static const std::array<std::string, 4> words = {word(Co2Status::Ok), word(Co2Status::Range),
                                                     word(Co2Status::Vapor),
                                                     word(Co2Status::Hydrate)};
    return words.at(static_cast<std::size_t>(status));
}

// The library's note on a refusal. Refused rows come in runs at one limit (the rows of an
// isotherm above its hydrate pressure, of a salt beyond the range), and the note names the
// limit crossed, not the row's own value: the last note is kept and written again while the
// limit is the same.
void append_refusal_note(OutputBuffer& out, const Co2Refusal& refusal) {
    thread_local Co2Refusal last;  // kind None: no note kept
    thread_local std::string note;
    const bool same_limit = refusal.kind == last.kind && refusal.quantity == last.quantity &&
                            refusal.side == last.side &&
                            std::bit_cast<std::uint64_t>(refusal.limit) ==
                                std::bit_cast<std::uint64_t>(last.limit);
    if (!same_limit || !last) {
        note = refusal_note(refusal);
        last = refusal;
    }
    append_csv_field(out, note);
}

}  // namespace

void append_result_columns(OutputBuffer& out, const Co2Outcome& outcome,
                           const Solution& solution, std::span<const Extra> extras) {
    if (outcome.status == Co2Status::Ok) {
        // The common row: m_CO2, the library's word for ok (looked up once) and an empty
        // note, the line end too when no extras follow, written in place in one go.
        static const std::string ok_columns = ',' + status_text(Co2Outcome{}) + ',';
        static const std::string ok_line_end = ok_columns + '\n';
        const std::string& end = extras.empty() ? ok_line_end : ok_columns;
        if (char* const at = out.room(number_room + end.size())) {
            char* const number_end = write_number(at, outcome.molality);
            std::memcpy(number_end, end.data(), end.size());
            out.advance(static_cast<std::size_t>(number_end - at) + end.size());
        } else {
            append_number(out, outcome.molality);
            out.append(end);
        }
        if (extras.empty()) return;
        for (Extra extra : extras) {
            append_number(out, extra == Extra::x_CO2
                                   ? co2_mole_fraction(outcome.molality, solution)
                                   : co2_grams_per_kg_water(outcome.molality));
        }
        out.append('\n');
        return;
    }
    out.append(",,");
    if (outcome.status == Co2Status::MathStop) {
        append_csv_field(out, status_text(outcome));
    } else {
        append_csv_field(out, status_word(outcome.status));
    }
    out.append(',');
    append_refusal_note(out, outcome.refusal);
    append_empty_extras(out, extras);
    out.append('\n');
}

void append_malformed_columns(OutputBuffer& out, std::string_view problem,
                              std::span<const Extra> extras) {
    out.append(",,malformed,");
    append_csv_field(out, problem);
    append_empty_extras(out, extras);
    out.append('\n');
}

}  // namespace karventolumis::batch
