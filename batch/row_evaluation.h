#pragma once
// One row of a table through the library: the point it describes, the console's checks and,
// if they pass, the molality; and the result columns written from the outcome.

#include <span>
#include <string_view>

#include "batch/output_buffer.h"
#include "batch/table_columns.h"
#include "model/co2_solubility.h"
#include "point_text/number_text.h"

namespace karventolumis::batch {

// The solution of a row's function (1 NaCl solution, 2 seawater, 3 brine) with no salt yet:
// where the table's function column becomes chemistry, once per row.
Solution solution_of_function(int function);

// The number of a T, P or salt column's plain decimal text, in the model's unit: a T_C or
// P_MPa text is converted on its decimal digits by the library's unit rule before its one
// rounding, so that "25.37" in T_C is the very double of "298.52" in T_K.
ParsedNumber<double> read_column_number(Column column, std::string_view text);

// Where the value of a T, P or molality column goes in the point: T_K, P_bar, or the
// molality of the point's solution, which must be the one whose salt the column is. The
// salinity, single precision, is not such a double (set_input).
double& input_of(Co2Conditions& point, Column column);

// Puts the value of a T, P or salt column in its place; the value of a T_C or P_MPa column
// is already in K or bar (read_column_number). The point's solution must be the one whose
// salt the column is. The salinity is rounded to single precision here, from the double,
// as the console rounds it; the caller has checked that it lies within the
// single-precision range.
void set_input(Co2Conditions& point, Column column, double value);

Co2Outcome evaluate_row(const Co2Conditions& point);

// ",m_CO2,status,note", then the names of the extras asked for, and the line end.
void append_result_header(OutputBuffer& out, std::span<const Extra> extras);

// ",<m_CO2>,<status>,<note>", the extras, and the line end. m_CO2 is the shortest text that
// reads back as the same double, empty unless the status is ok; status is the library's
// status_text: ok, range, vapour, hydrate, or the console's report of a math stop,
// "M6103 floating-point error: divide by zero"; note is the library's refusal_note for
// range, vapour and hydrate ("T_K at or above 533.2"), empty otherwise. The extras, for an
// ok row only, are the library's co2_mole_fraction (of the point's solution) and
// co2_grams_per_kg_water, as shortest texts.
void append_result_columns(OutputBuffer& out, const Co2Outcome& outcome,
                           const Solution& solution, std::span<const Extra> extras);

// The result columns of a row that could not be read: no m_CO2, status "malformed", the
// problem as the note, the extras empty.
void append_malformed_columns(OutputBuffer& out, std::string_view problem,
                              std::span<const Extra> extras);

}  // namespace karventolumis::batch
