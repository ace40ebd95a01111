#pragma once
// One row of a table through the library: the point it describes, the console's checks and,
// if they pass, the molality; and the result columns written from the outcome.

#include <span>
#include <string_view>

#include "tables/output_buffer.h"
#include "tables/table_columns.h"
#include "tables/table_dialect.h"
#include "model/co2_saturation.h"
#include "model/co2_solubility.h"
#include "point_text/number_text.h"
#include "point_text/point_reader.h"

namespace karventolumis::tables {

Co2Outcome evaluate_row(const Co2Conditions& point);

// ",m_CO2,status,note", then the names of the extras asked for, and the line end; the
// separator and the line end the dialect's, as in the two functions below, where the
// dialect's decimal mark is that of every number written.
void append_result_header(OutputBuffer& out, std::span<const Extra> extras,
                          const TableDialect& dialect = plain_dialect());

// ",<m_CO2>,<status>,<note>", the extras, and the line end. m_CO2 is the shortest text that
// reads back as the same double, empty unless the status is ok; status is the library's
// status_text: ok, range, vapour, hydrate, or the console's report of a math stop,
// "M6103 floating-point error: divide by zero"; note is the library's refusal_note for
// range, vapour and hydrate ("T_K at or above 533.2"), empty otherwise. The extras, for an
// ok row only, are the library's co2_mole_fraction (of the point's solution) and
// co2_grams_per_kg_water, as shortest texts.
// The note speaks in the units of the row's temperature and pressure (`units`): a T_C row is
// refused as "T_C at or above 260.05".
void append_result_columns(OutputBuffer& out, const Co2Outcome& outcome,
                           const Solution& solution, std::span<const Extra> extras,
                           const TableDialect& dialect = plain_dialect(), InputUnits units = {});

// The saturation pressure of a row that asks the inverse question (an m_CO2 column and no
// pressure column).
Co2SaturationOutcome evaluate_saturation_row(const Co2SaturationConditions& question);

// ",P_bar,status,note" (",P_MPa,status,note" for answers in MPa) and the line end.
void append_saturation_header(OutputBuffer& out, PressureUnit unit,
                              const TableDialect& dialect = plain_dialect());

// ",<P>,<status>,<note>" and the line end. P, empty unless the status is ok, is the
// shortest text that reads back as the saturation pressure in bar; in MPa (units.pressure)
// the same digits with the decimal point moved one place, so that the text read as MPa
// gives the very same double again. status is status_text (ok, range, target, or the
// report of a math stop), note saturation_note in the row's temperature unit and the
// answer's pressure unit ("m_CO2 above the solubility 1.45 at the highest pressure 2001
// bar"), empty for ok. A malformed row is written by append_malformed_columns, with no
// extras.
void append_saturation_columns(OutputBuffer& out, const Co2SaturationOutcome& outcome,
                               const TableDialect& dialect = plain_dialect(),
                               InputUnits units = {});

// The result columns of a row that could not be read: no m_CO2, status "malformed", the
// problem as the note, the extras empty.
void append_malformed_columns(OutputBuffer& out, std::string_view problem,
                              std::span<const Extra> extras,
                              const TableDialect& dialect = plain_dialect());

}  // namespace karventolumis::tables
