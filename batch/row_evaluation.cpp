#include "batch/row_evaluation.h"

#include <charconv>
#include <stdexcept>

namespace karventolumis::batch {

Solution solution_of_function(int function) {
    switch (function) {
        case 1: return NaClSolution{};
        case 2: return Seawater{};
        case 3: return Brine{};
        default: throw std::invalid_argument("a table's function is 1, 2 or 3");
    }
}

void set_input(Co2Conditions& point, Column column, double value) {
    switch (column) {
        case Column::Function: break;
        case Column::T_K: point.T_K = value; break;
        case Column::P_bar: point.P_bar = value; break;
        case Column::m_NaCl: std::get<NaClSolution>(point.solution).m_NaCl = value; break;
        case Column::salinity_permil: set_salinity(point, static_cast<float>(value)); break;
        case Column::Na: std::get<Brine>(point.solution).na = value; break;
        case Column::K: std::get<Brine>(point.solution).k = value; break;
        case Column::Mg: std::get<Brine>(point.solution).mg = value; break;
        case Column::Ca: std::get<Brine>(point.solution).ca = value; break;
        case Column::Cl: std::get<Brine>(point.solution).cl = value; break;
        case Column::SO4: std::get<Brine>(point.solution).so4 = value; break;
    }
}

void set_salinity(Co2Conditions& point, float salinity_permil) {
    std::get<Seawater>(point.solution).salinity_permil = salinity_permil;
}

Co2Outcome evaluate_row(const Co2Conditions& point) {
    Co2Outcome outcome;
    evaluate_co2_molalities({&point, 1}, {&outcome, 1});
    return outcome;
}

void append_result_columns(OutputBuffer& out, const Co2Outcome& outcome) {
    if (outcome.status == Co2Status::Ok) {
        char text[40] = {','};
        char* end = std::to_chars(text + 1, text + sizeof text, outcome.molality).ptr;
        *end++ = ',';
        out.append(std::string_view(text, static_cast<std::size_t>(end - text)));
    } else {
        out.append(",,");
    }
    append_csv_field(out, status_text(outcome));
    out.append('\n');
}

}  // namespace karventolumis::batch
