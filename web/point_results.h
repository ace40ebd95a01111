#pragma once
// Points through the library and out again: the JSON object of a result, and the CSV table
// with the batch program's columns.

#include <span>
#include <string>
#include <vector>

#include "model/co2_solubility.h"
#include "web/curve_points.h"
#include "web/points_request.h"
#include "web/point_input.h"

namespace karventolumis::web {

// Evaluates every point with the library's array entry point (a point of the inverse
// question is no point of it: its outcome is a refusal that is never written).
std::vector<Co2Outcome> evaluate_points(std::span<const PointInput> points);

// The saturation pressure of every point that asks it, by the library's array entry; the
// outcome of a point of the forward question is left as made.
std::vector<Co2SaturationOutcome> evaluate_saturations(std::span<const PointInput> points);

// The console's printed text of a molality: its 10-wide field with 4 decimals, blanks
// dropped, as the console prints it (".9356", no leading zero below 1).
std::string console_molality_text(double m_CO2);

// One result object: the input columns as read (kelvin and bar, texts), "status" as the
// batch program writes it, "note" (which limit a refused point crossed, in the units the
// temperature and pressure were given in: "P_MPa at or above the hydrate pressure 2.241
// MPa"), and
//   ok:       "m_CO2", "x_CO2", "g_CO2_per_kg_water" (numbers), "console" (the console's
//             printed text of m_CO2);
//   refused:  "m_CO2" null, "message" (the console's words), "refusal" {field, quantity,
//             side, limit, value} (limit and value numbers);
//   stopped:  "m_CO2" null, "message" (the console's report of the math stop);
// and for a salt refusal or a math stop "explanation", one plain sentence of what happened.
// The text is written straight into a string (web/json_writer.h), numbers by shortest_text.
//
// A point of the inverse question is answered from its saturation outcome instead: the
// input columns with "m_CO2" the target as given (text), "status" and "note" (the target's
// refusal, or which limit the temperature or the salt crossed, or where the search met a
// math stop), and "P_bar", the saturation pressure (a number; null when not answered),
// with "message" and "refusal" as above for a refusal of the temperature or salt and
// "message" for a math stop.
std::string result_json(const PointInput& point, const Co2Outcome& outcome,
                        const Co2SaturationOutcome& saturation);

// The array of the result objects of the points, in their order, with each malformed item
// of the request in its place: {"status": "malformed", "note": its problem (the batch
// program's words for a row it cannot read: `T_K: "30x0" is not a plain decimal number`),
// "field": the field the problem is about, "m_CO2": null}.
// `outcomes` and `saturations` are those of evaluate_points and evaluate_saturations, one per
// point: each point is answered from the one of the question it asks.
std::string results_json(std::span<const PointInput> points, std::span<const Co2Outcome> outcomes,
                         std::span<const Co2SaturationOutcome> saturations,
                         std::span<const MalformedPoint> malformed = {});

// A curve's answer: {"varied", "x", "points", "equations"}: x the range's texts, points the
// result objects, equations for each point the coefficient sets the model uses there,
// {"mu": "cold" | "warm", "fugacity": 1..6}, so that a chart can mark where they change. A
// curve of the inverse question (its varied field the target m_CO2, or any other with the
// target given) has the saturation outcomes' objects, and its equations are those at the
// saturation pressure (null where it was not answered).
std::string curve_json(const CurvePoints& curve, std::span<const Co2Outcome> outcomes,
                       std::span<const Co2SaturationOutcome> saturations);

// The table: header function,T_K,P_bar,m_NaCl,salinity_permil,Na,K,Mg,Ca,Cl,SO4,m_CO2,
// status,note and one row per point; lines end in LF, a field with a comma or a quote is
// quoted. Points given in degrees Celsius or MPa (all in the same units, as a curve's)
// write T_C or P_MPa with their texts as given, which the batch program reads as the same
// doubles. A table of the inverse question has the target m_CO2 (as given) in the place of
// the pressure and P_bar in the place of the molality, as the batch program's grid: the
// header function,T_K,m_CO2,m_NaCl,...,SO4,P_bar,status,note.
std::string result_csv(std::span<const PointInput> points, std::span<const Co2Outcome> outcomes,
                       std::span<const Co2SaturationOutcome> saturations);

}  // namespace karventolumis::web
