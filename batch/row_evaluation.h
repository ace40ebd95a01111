#pragma once
// One row of a table through the library: the point it describes, the console's checks and,
// if they pass, the molality; and the two result columns written from the outcome.

#include "batch/output_buffer.h"
#include "batch/table_columns.h"
#include "model/co2_solubility.h"

namespace karventolumis::batch {

// The solution of a row's function (1 NaCl solution, 2 seawater, 3 brine) with no salt yet:
// where the table's function column becomes chemistry, once per row.
Solution solution_of_function(int function);

// Puts the value of a T, P or salt column in its place. The point's solution must be the
// one whose salt the column is. The salinity is rounded to single precision here, from the
// double, as the console rounds it; the caller has checked that it lies within the
// single-precision range.
void set_input(Co2Conditions& point, Column column, double value);

// Puts a salinity already in single precision in its place (a seawater point).
void set_salinity(Co2Conditions& point, float salinity_permil);

Co2Outcome evaluate_row(const Co2Conditions& point);

// ",<m_CO2>,<status>" and the line end. m_CO2 is the shortest text that reads back as the
// same double, empty unless the status is ok; status is the library's status_text: ok,
// range, vapour, hydrate, or the console's report of a math stop, "M6103 floating-point
// error: divide by zero".
void append_result_columns(OutputBuffer& out, const Co2Outcome& outcome);

}  // namespace karventolumis::batch
