#pragma once
// One row of a table through the library: the console's checks and, if they pass, the
// molality; and the two result columns written from the outcome.

#include <string>

#include "batch/output_buffer.h"
#include "batch/table_columns.h"
#include "model/brine_composition.h"
#include "model/function_choice.h"

namespace karventolumis::batch {

// The inputs of one row, in the precisions the console reads them.
struct RowInputs {
    FunctionChoice function = 1;
    double T_K = 0.0;
    double P_bar = 0.0;
    double m_nacl = 0.0;           // function 1
    float salinity_permil = 0.0F;  // function 2
    BrineComposition composition;  // function 3
};

enum class RowStatus { Ok, Range, Vapour, Hydrate, Stop };

struct RowResult {
    RowStatus status = RowStatus::Ok;
    double molality = 0.0;     // mol/kg, for RowStatus::Ok
    int stop_number = 0;       // RowStatus::Stop: the console's math error number
    std::string stop_status;   // RowStatus::Stop: "M6103 floating-point error: divide by zero"
};

// Puts the value of a T, P or salt column in its place. The salinity is rounded to single
// precision here, from the double, as the console rounds it; the caller has checked that
// it lies within the single-precision range.
void set_input(RowInputs& inputs, Column column, double value);

RowResult evaluate_row(const RowInputs& inputs);

// The text of the status column: ok, range, vapour, hydrate, or the math stop as the
// console reports it, letter, number and message: "M6103 floating-point error: divide by
// zero".
std::string status_text(const RowResult& result);

// ",<m_CO2>,<status>" and the line end. m_CO2 is the shortest text that reads back as the
// same double, empty unless the status is ok.
void append_result_columns(OutputBuffer& out, const RowResult& result);

}  // namespace karventolumis::batch
