#pragma once
// The inverse question: the pressure at which a solution holding a given amount of CO2 is
// saturated. Below it, CO2 comes out of solution (a well's brine degassing as it rises);
// at every pressure above it, up to the top of the range, the solution holds the CO2.
//
// Installed as <karventolumis/model/co2_saturation.h>; link karventolumis::model.
//
//   using namespace karventolumis;
//   Co2SaturationOutcome s = evaluate_co2_saturation({323.15, NaClSolution{1.0}, 0.8});
//   if (s.status == Co2SaturationStatus::Ok) use(s.P_bar);
//
// Units as in co2_solubility.h: T_K kelvin, pressures bar, molalities mol per kg of water,
// salinity permil.
//
// The molality m(P) at fixed temperature and composition is not monotonic everywhere: it
// steps where the fugacity coefficient changes region (the boundary pressure P1 and
// 1001 bar), up at some temperatures and down at others; some brines have a maximum below
// the top of the range; and at the scale of one unit in the last place it is a staircase
// whose steps go down about half the time. So the answer is defined by one search, the
// same double in every face:
//   - the top of the range is the largest double below 2001 bar, or at 293 K and below
//     the largest double below the CO2 hydrate pressure, if lower; the bottom the smallest
//     double above the vapour pressure of water;
//   - the range is cut into pieces at P1 and, at 435.1 K (single precision) and below, at
//     1001 bar, where they lie inside it; each border is taken from both sides: the border
//     itself closes the piece below, the next double opens the piece above; the lowest
//     piece starts at the vapour pressure, where m is taken as its limit 0, never
//     evaluated;
//   - decompressing from the top, piece by piece, the answer lies in the highest piece in
//     which m crosses the target: the first whose lower end has m below the target; or,
//     where a border's upper side has m at or above the target and its lower side below,
//     it is the double just above that border;
//   - within that piece, the Illinois variant of regula falsi brackets the crossing to 64
//     doubles, then bisection on the doubles' bit patterns closes it, keeping m below the
//     target at the lower end and at or above it at the upper end.
// The saturation pressure P_s is the upper end: m(P_s) >= target and m(the double below
// P_s) < target. Every pressure above P_s that the search evaluated (the top, both sides
// of each border above P_s) has m >= target; between them m stays at or above the target
// up to the staircase of a few hundred doubles (about 1e-13 relative).
//
// Floating point and threads as in co2_solubility.h: the caller's environment is saved and
// restored, untouched; calls from several threads at the same time are safe.

#include <cstdint>
#include <span>
#include <string_view>

#include "co2_conditions.h"
#include "co2_solubility.h"

namespace karventolumis {

// The question: temperature, solution, and the target molality of dissolved CO2.
struct Co2SaturationConditions {
    double T_K = 0.0;
    Solution solution;
    double m_CO2 = 0.0;  // mol/kg
};

enum class Co2SaturationStatus : std::uint8_t {
    Ok,        // P_bar holds the saturation pressure
    Range,     // the temperature or the salt refused, as the forward question refuses them
    Vapor,     // as the forward question, met at a pressure of the search (never at
    Hydrate,   //   temperatures and salts the range admits; kept for completeness)
    MathStop,  // a math stop met by the search, at `met_P_bar`
    Target,    // the target cannot be answered: see Co2TargetRefusal
};

// Why a target is refused.
enum class Co2TargetRefusal : std::uint8_t {
    None,
    NotPositive,  // zero or less
    NotANumber,   // NaN
    AboveTop,     // above m at the top of the range: the solution is never saturated in
                  // the range (met_m_CO2 is m at the top, met_P_bar the top)
    AtBottom,     // m at the bottom of the range is already at or above the target:
                  // CO2 stays dissolved down to the vapour pressure of water (met_m_CO2 is
                  // m at the bottom, met_P_bar the bottom); ions that make m flat or
                  // decreasing in pressure end here
};

struct Co2SaturationOutcome {
    Co2SaturationStatus status = Co2SaturationStatus::Ok;
    double P_bar = 0.0;  // bar for Ok; NaN otherwise
    Co2Refusal refusal;  // for Range, Vapor and Hydrate: as the forward question words it
    Co2TargetRefusal target_refusal = Co2TargetRefusal::None;  // for Target
    double met_m_CO2 = 0.0;  // for AboveTop and AtBottom: m met at met_P_bar, mol/kg
    double met_P_bar = 0.0;  // for AboveTop, AtBottom and MathStop: the pressure, bar
    int stop_number = 0;            // for MathStop, as Co2Outcome
    std::string_view stop_message;  // for MathStop (static storage)
    int evaluations = 0;  // evaluations of the model the search made (refusals included)
};

// The saturation pressure, never an exception. The order of what is reported: the top of
// the range is evaluated first (a refusal of the temperature or the salt, or a math stop
// there, as the forward question gives them at that pressure), then the target is tested
// (not a number, not positive, above m at the top), then the search runs; a math stop met
// there is reported with the pressure at which it occurred. Allocates nothing.
Co2SaturationOutcome evaluate_co2_saturation(const Co2SaturationConditions& question) noexcept;

// Every question of `questions` into the outcome of the same index, with one switch of the
// floating-point environment for the whole span; each outcome exactly what
// evaluate_co2_saturation gives. Throws std::invalid_argument when the spans differ in
// size; nothing else.
void evaluate_co2_saturations(std::span<const Co2SaturationConditions> questions,
                              std::span<Co2SaturationOutcome> outcomes);

// ---------------------------------------------------------------------------------------
// The valid pressures at a temperature

// The doubles at which the checks admit a pressure, at fixed temperature and solution:
// `lowest` the smallest double above the vapour pressure of water, `highest` the largest
// below 2001 bar and, at 293 K and below, below the CO2 hydrate pressure. Found from the
// checks themselves (check_inputs) by bisection on the doubles, so that they are exactly
// the ends of what the forward question answers. Where the temperature or the salt is
// refused, `refusal` says so (as check_co2_inputs at 1 bar) and the ends are NaN; a math
// stop of the checks is that status with its number.
struct Co2PressureRange {
    Co2Status status = Co2Status::Ok;  // Ok, Range or MathStop
    double lowest = 0.0;               // bar
    double highest = 0.0;              // bar
    Co2Refusal refusal;
    int stop_number = 0;
    std::string_view stop_message;
};

Co2PressureRange valid_pressure_range(double T_K, const Solution& solution) noexcept;

// ---------------------------------------------------------------------------------------
// The valid temperatures at a pressure

// The doubles at which the checks admit a temperature, at fixed pressure and solution. At a
// fixed pressure the vapour pressure of water, rising with T, refuses every temperature from
// some T up; the hydrate pressure, rising with T up to 293 K, refuses every temperature at
// and below some T. With the range's own bounds the admitted temperatures are one run, but
// for one step: at 288 K the hydrate pressure's branches meet with a step down (700.8 to
// 669.8 bar), so that at a pressure between the two a sliver of temperatures just below
// 288 K (up to about a tenth of a kelvin) is admitted too, apart from the run. The range is the
// run that reaches the top: `lowest` the smallest double from which the checks admit every
// temperature up to `highest`, the largest below 533.2 K (single precision) that the vapour
// pressure does not refuse. Both found from the checks themselves by bisection on the
// doubles, as valid_pressure_range finds its ends, so that the checks admit both and refuse
// the double beyond each.
//
// The status:
//   Ok       lowest <= highest, both admitted;
//   Range    the pressure (at or above 2001 bar) or the salt refused at any temperature:
//            `refusal` as check_co2_inputs gives it at 400 K; the ends NaN;
//   Vapor    no temperature of the range is above the vapour pressure: the pressure is at
//            or below the vapour pressure just above 272.5 K (zero and negative pressures
//            included); `refusal` that check's; the ends NaN;
//   Hydrate  every temperature the vapour pressure admits lies in the hydrate field;
//            `refusal` that check's; the ends NaN (kept for completeness: the hydrate
//            pressure at 272.5 K is far above the vapour pressure at 293 K);
//   MathStop a math stop of the checks, with its number; the ends NaN.
struct Co2TemperatureRange {
    Co2Status status = Co2Status::Ok;
    double lowest = 0.0;   // K
    double highest = 0.0;  // K
    Co2Refusal refusal;
    int stop_number = 0;
    std::string_view stop_message;
};

Co2TemperatureRange valid_temperature_range(double P_bar, const Solution& solution) noexcept;

}  // namespace karventolumis
