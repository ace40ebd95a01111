#pragma once
// The solubility model for programs that embed it: the console's input checks and a checked
// evaluation, with the console's numbers and rules, on conditions written as chemistry.
//
// Installed as <karventolumis/model/co2_solubility.h>; link the CMake target
// karventolumis::model (find_package(karventolumis)).
//
//   using namespace karventolumis;
//   Co2Evaluation r = evaluate_co2_molality({323.15, 100.0, NaClSolution{1.0}});
//   Co2Evaluation s = evaluate_co2_molality({298.15, 50.0, Seawater{35.0f}});
//   Co2Evaluation b =
//       evaluate_co2_molality({373.15, 200.0, Brine{1.2, 0.02, 0.05, 0.03, 1.34, 0.02}});
//
// Units: temperature T_K in kelvin, total pressure P_bar in bar, molalities in mol per kg of
// water, salinity in permil (g of salt per kg of seawater). The model's range: T above
// 272.5 K and below 533.2 K, P below 2001 bar, the salt molality of the checks above -1e-10
// and below 4.5 mol/kg; P above the vapour pressure of water; at 293 K and below, P below
// the CO2 hydrate pressure.
//
// Floating point: each call saves the caller's environment, computes in the console's (round
// to nearest, no trap, no flush to zero) and restores the caller's on every way out, its
// rounding mode, enabled traps and raised flags included. Calls from several threads at
// the same time are safe.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "co2_conditions.h"
#include "co2_outcome.h"
#include "input_checks.h"
#include "math_errors.h"

namespace karventolumis {

// ---------------------------------------------------------------------------------------
// The solution and the conditions: NaClSolution{m_NaCl}, Seawater{salinity_permil},
// Brine{Na, K, Mg, Ca, Cl, SO4}, the variant Solution of the three, and Co2Conditions
// {T_K, P_bar, solution}, defined in co2_conditions.h.

// ---------------------------------------------------------------------------------------
// Refusals (Co2Refusal: which limit a refused input crossed) and the outcome of a point that
// never throws (Co2Outcome, Co2Status) are defined in co2_outcome.h. A refusal's words, in
// the units of the input, are the text layer's refusal_note (point_text/refusal_notes.h).

// ---------------------------------------------------------------------------------------
// Math stops

// A math error at which the console program would stop, reported there as
// "run-time error M<number>: MATH" followed by "- <what()>". Numbers and messages are those
// of the catalogue in math_errors.h; the ones an evaluation meets:
//   6103 "floating-point error: divide by zero"   a salinity of exactly 1000
//   6104 "floating-point error: overflow"         a molality beyond the single-precision
//                                                 range; sums of extreme ion molalities
//   6203 "exp: OVERFLOW error"                    extreme sulfate or chloride
//   6101 "floating-point error: invalid"          a NaN temperature, pressure or salt
//                                                 molality of the checks, at the first
//                                                 test of the range check that compares
//                                                 it (a temperature outside the range is
//                                                 a refusal whatever follows)
// and "<f>: <CLASS> error" with 6201 DOMAIN, 6202 SING or 6203 OVERFLOW, <f> being "**",
// "log" or "exp", which infinite arguments can reach, and a NaN chloride or sulfate, which
// the checks do not read, reaches as "exp: DOMAIN error".
class ModelError : public std::runtime_error {
public:
    ModelError(int number, const std::string& message);

    char letter() const noexcept { return 'M'; }  // the console's letter of math errors
    int number() const noexcept { return number_; }

private:
    int number_;
};

// ---------------------------------------------------------------------------------------
// One point

// Applies the console's input checks, in its order, and returns the first refusal (kind
// InputRefusal::None when the model may be evaluated). Throws ModelError where the console
// stops in its checks (6103 for a salinity of 1000, 6104, 6101 for a NaN that the range
// check compares).
Co2Refusal check_co2_inputs(const Co2Conditions& conditions);

// The outcome of one evaluation: a refusal of the checks, or the molality.
struct Co2Evaluation {
    Co2Refusal refusal;     // kind None when the molality was computed
    double molality = 0.0;  // mol of CO2 per kg of water; 0 when refused
};

// The checks of check_co2_inputs, then, if they pass, the molality of dissolved CO2:
// exactly the number that the console program prints, before its rounding to 4 decimals.
// Throws ModelError wherever the console program stops with a math error.
Co2Evaluation evaluate_co2_molality(const Co2Conditions& conditions);

// ---------------------------------------------------------------------------------------
// Many points

// The outcome of one point of an array evaluation, Co2Outcome, is defined in co2_outcome.h.

// One point as an outcome, never an exception: exactly what evaluate_co2_molality gives,
// a ModelError as a MathStop. For callers that cannot let an exception through (the C
// interface); it allocates nothing.
Co2Outcome evaluate_co2_outcome(const Co2Conditions& conditions) noexcept;

// Evaluates every point of `conditions` into the outcome of the same index, with one
// switch of the floating-point environment for the whole span. Each outcome is exactly
// what evaluate_co2_molality gives for its point (a ModelError as a MathStop). Throws
// std::invalid_argument when the spans differ in size; nothing else.
void evaluate_co2_molalities(std::span<const Co2Conditions> conditions,
                             std::span<Co2Outcome> outcomes);

// The words and codes of a status are the text layer's (point_text/status_words.h).

// ---------------------------------------------------------------------------------------
// Quantities derived from the molality

// Molar masses, g/mol: CO2 from the standard atomic weights (C 12.011, O 15.999), water
// (H 1.008, O 15.999) likewise.
inline constexpr double co2_molar_mass_g_per_mol = 44.009;
inline constexpr double water_molar_mass_g_per_mol = 18.015;

// Grams of dissolved CO2 per kilogram of water: m_CO2 (mol/kg) x 44.009 g/mol.
double co2_grams_per_kg_water(double m_CO2);

// Mole fraction of CO2 in the liquid, dimensionless, with the salt counted as fully
// dissociated ions: x = m_CO2 / (m_CO2 + 1000/18.015 + sum of the ion molalities), where
// the ions are 2 m_NaCl for an NaCl solution, the six seawater ions made from the salinity,
// or a brine's six ions (mol/kg).
double co2_mole_fraction(double m_CO2, const Solution& solution);

}  // namespace karventolumis
