#pragma once
// What one evaluation of a point comes to, as values that never throw: a refusal of the
// checks with the limit it met, a molality, or a math stop with its number. The entries
// that give them are in co2_solubility.h; the words of each are the text layer's
// (point_text/refusal_notes.h, point_text/status_words.h).
//
// Installed as <karventolumis/model/co2_outcome.h>.

#include <cstdint>
#include <string_view>

#include "input_checks.h"

namespace karventolumis {

// ---------------------------------------------------------------------------------------
// Refusals: which limit a refused input crossed

// The quantity a refusal is about. The salt molalities are those the range check tests,
// rounded to single precision: m_NaCl of an NaCl solution, the NaCl-equivalent molality
// S*1000/60/(1000-S) of a seawater salinity S, the sum Na+K+Mg+Ca of a brine's cations.
enum class CheckedQuantity : std::uint8_t {
    None,
    T_K,
    P_bar,
    m_NaCl,
    SalinityNaClEquivalent,
    CationSum,
};

// Which side of the limit the input lies on: the range bounds are strict, so an input
// equal to a bound is refused.
enum class LimitSide : std::uint8_t { None, AtOrBelow, AtOrAbove };

// The first check an input failed, in the console's order (range: T, then P, then the salt
// molality; then the vapour pressure; then the hydrate pressure), with the limit it met:
//   Range   the bound itself: 272.5 or 533.2 K (533.2 in single precision), 2001 bar,
//           -1e-10 or 4.5 mol/kg (single precision);
//   Vapor   P_bar at or below the vapour pressure of water at T_K, `limit` that pressure;
//   Hydrate P_bar at or above the CO2 hydrate pressure at T_K, `limit` that pressure.
// A NaN is never a refusal: where the range check compares it, it is the math stop 6101.
struct Co2Refusal {
    InputRefusal kind = InputRefusal::None;
    CheckedQuantity quantity = CheckedQuantity::None;
    LimitSide side = LimitSide::None;
    double limit = 0.0;  // K, bar or mol/kg, as `quantity`
    double value = 0.0;  // the input's value of `quantity` (the salt molality as checked)

    explicit operator bool() const noexcept { return kind != InputRefusal::None; }
};

// ---------------------------------------------------------------------------------------
// The outcome of one point

enum class Co2Status : std::uint8_t { Ok, Range, Vapor, Hydrate, MathStop };

// The outcome of one point (evaluate_co2_outcome, an element of evaluate_co2_molalities);
// never an exception.
struct Co2Outcome {
    Co2Status status = Co2Status::Ok;
    double molality = 0.0;          // mol/kg for Ok; NaN otherwise
    Co2Refusal refusal;             // for Range, Vapor and Hydrate
    int stop_number = 0;            // for MathStop: 6101, 6103, 6104, 6201 ...
    std::string_view stop_message;  // for MathStop: "floating-point error: divide by zero"
                                    // (static storage)
};

}  // namespace karventolumis
