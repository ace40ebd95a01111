#pragma once
// The solubility model for programs that embed it: the console's input checks and a checked
// evaluation, with the console's numbers and rules. Where the console program would stop the
// run with a math error, these functions throw ModelError with the same number and message;
// they never end the process and never trap in their host.
//
// Installed as <karventolumis/model/co2_solubility.h>; link the CMake target
// karventolumis::model (find_package(karventolumis)).
//
// Units: temperature T_K in kelvin, total pressure P_bar in bar, molalities in mol per kg of
// water, salinity in permil (g of salt per kg of seawater). The model's range: T above
// 272.5 K and below 533.2 K, P below 2001 bar, the salt molality of the checks at most just
// below 4.5 mol/kg (see check_molality in input_checks.h).
//
// The functions' arguments are those of the console's three functions:
//   choice 1, pure water or NaCl solution: m_nacl is read, salinity and composition are not;
//   choice 2, seawater: salinity_permil is read (its ions made by seawater_composition);
//   choice 3, brine: composition, the six ion molalities, is read.
//
// Floating point: each call saves the caller's environment, computes in the console's (round
// to nearest, no trap, no flush to zero) and restores the caller's on every way out, its
// rounding mode, enabled traps and raised flags included. Calls from several threads at
// the same time are safe.

#include <stdexcept>
#include <string>

#include "brine_composition.h"
#include "function_choice.h"
#include "input_checks.h"

namespace karventolumis {

// A math error at which the console program would stop, reported there as
// "run-time error M<number>: MATH" followed by "- <what()>". Numbers and messages:
//   6103 "floating-point error: divide by zero"   a salinity of exactly 1000
//   6104 "floating-point error: overflow"         a molality beyond the single-precision
//                                                 range; sums of extreme ion molalities
//   6203 "exp: OVERFLOW error"                    extreme sulfate or chloride
// No input that the console can read reaches the others, but NaN or infinite arguments can:
//   6101 "floating-point error: invalid", and "<f>: <CLASS> error" with 6201 DOMAIN,
//   6202 SING or 6203 OVERFLOW, <f> being "**", "log" or "exp".
class ModelError : public std::runtime_error {
public:
    ModelError(int number, const std::string& message);

    char letter() const noexcept { return 'M'; }  // the console's letter of math errors
    int number() const noexcept { return number_; }

private:
    int number_;
};

// Applies the console's input checks, in its order: the salt molality in single precision,
// the model's range, the vapour pressure of water (P at or below it is refused), then at
// 293 K and below the CO2 hydrate pressure (P at or above it is refused). Returns the first
// refusal, or InputRefusal::None when the model may be evaluated. This is check_inputs, the
// function of the console's dialogue, run as the dialogue runs it (for choice 2 after making
// the seawater composition).
// Throws ModelError 6103 or 6104 (also 6101 for a NaN argument) where the console stops in
// its checks, and std::invalid_argument for a choice other than 1, 2 or 3.
InputRefusal check_co2_inputs(FunctionChoice choice, double T_K, double P_bar, double m_nacl,
                              float salinity_permil, const BrineComposition& composition);

// The outcome of one evaluation: a refusal of the checks, or the molality.
struct Co2Evaluation {
    InputRefusal refusal = InputRefusal::None;
    double molality = 0.0;  // mol of CO2 per kg of water; 0 when refused
};

// The checks of check_co2_inputs, then, if they pass, the molality of dissolved CO2 at T_K
// (K) and P_bar (bar, total pressure): exactly the number that the console program prints,
// before its rounding to 4 decimals.
// Throws ModelError wherever the console program stops with a math error, and
// std::invalid_argument for a choice other than 1, 2 or 3.
Co2Evaluation evaluate_co2_molality(FunctionChoice choice, double T_K, double P_bar,
                                    double m_nacl, float salinity_permil,
                                    const BrineComposition& composition);

}  // namespace karventolumis
