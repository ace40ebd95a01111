#include "batch/row_evaluation.h"

#include <charconv>

#include "model/co2_solubility.h"

namespace karventolumis::batch {

void set_input(RowInputs& in, Column column, double value) {
    switch (column) {
        case Column::Function: break;
        case Column::T_K: in.T_K = value; break;
        case Column::P_bar: in.P_bar = value; break;
        case Column::m_NaCl: in.m_nacl = value; break;
        case Column::salinity_permil: in.salinity_permil = static_cast<float>(value); break;
        case Column::Na: in.composition.na = value; break;
        case Column::K: in.composition.k = value; break;
        case Column::Mg: in.composition.mg = value; break;
        case Column::Ca: in.composition.ca = value; break;
        case Column::Cl: in.composition.cl = value; break;
        case Column::SO4: in.composition.so4 = value; break;
    }
}

RowResult evaluate_row(const RowInputs& in) {
    try {
        const MenuEvaluation evaluation = evaluate_co2_molality(
            in.function, in.T_K, in.P_bar, in.m_nacl, in.salinity_permil, in.composition);
        switch (evaluation.refusal) {
            case InputRefusal::None: return RowResult{RowStatus::Ok, evaluation.molality, 0, {}};
            case InputRefusal::Range: return RowResult{RowStatus::Range, 0.0, 0, {}};
            case InputRefusal::Vapor: return RowResult{RowStatus::Vapour, 0.0, 0, {}};
            case InputRefusal::Hydrate: return RowResult{RowStatus::Hydrate, 0.0, 0, {}};
        }
        return RowResult{RowStatus::Range, 0.0, 0, {}};  // no other refusal exists
    } catch (const ModelError& error) {
        return RowResult{RowStatus::Stop, 0.0, error.number(),
                         std::string(1, error.letter()) + std::to_string(error.number()) + " " +
                             error.what()};
    }
}

std::string status_text(const RowResult& result) {
    switch (result.status) {
        case RowStatus::Ok: return "ok";
        case RowStatus::Range: return "range";
        case RowStatus::Vapour: return "vapour";
        case RowStatus::Hydrate: return "hydrate";
        case RowStatus::Stop: return result.stop_status;
    }
    return {};
}

void append_result_columns(OutputBuffer& out, const RowResult& result) {
    switch (result.status) {
        case RowStatus::Ok: {
            char text[40] = {','};
            char* end = std::to_chars(text + 1, text + sizeof text, result.molality).ptr;
            constexpr std::string_view status = ",ok\n";
            out.append(std::string_view(text, static_cast<std::size_t>(end - text)));
            out.append(status);
            return;
        }
        case RowStatus::Range: out.append(",,range\n"); return;
        case RowStatus::Vapour: out.append(",,vapour\n"); return;
        case RowStatus::Hydrate: out.append(",,hydrate\n"); return;
        case RowStatus::Stop:
            out.append(",,");
            append_csv_field(out, result.stop_status);
            out.append('\n');
            return;
    }
}

}  // namespace karventolumis::batch
