#pragma once
// The rules that decide whether the model may be evaluated at an input: the model's range,
// the vapour pressure of water and the CO2 hydrate stability field. The console dialogue and
// every embedding program apply exactly these rules, in this order.

#include <cstdint>

#include "co2_conditions.h"

namespace karventolumis {

enum class InputRefusal {
    None,     // the input may be evaluated
    Range,    // T, P or the salt molality outside the model's range
    Vapor,    // P at or below the vapour pressure of water: no CO2 in the gas
    Hydrate,  // at 293 K or below, P at or above the CO2 hydrate equilibrium pressure
};

// Bounds of the range check, all strict. The upper temperature and the molality bounds are
// single-precision constants; 272.5 and 2001 are exact.
inline constexpr double lowest_temperature_K = 272.5;
inline constexpr double highest_temperature_K = static_cast<double>(533.2f);  // 533.20001220703125
inline constexpr double highest_pressure_bar = 2001.0;
inline constexpr float lowest_molality = -1e-10f;  // admits a rounding error below zero
inline constexpr float highest_molality = 4.5f;

// Hydrate forms only at 293 K and below.
inline constexpr double hydrate_temperature_K = 293.0;

// The salt molality that the range check tests, mol/kg, single precision as the console
// forms it: the NaCl molality, the NaCl-equivalent molality of a seawater salinity, or the
// sum of a brine's cation molalities.
float check_molality(const Solution& solution);

// The verdict of the checks, with the vapour pressure of water that the vapour check
// computed: the model needs the same number, and takes it from here rather than compute it
// twice. NaN when the range check refused, since the vapour pressure is then not computed
// (above the critical temperature it has no value).
struct InputCheck {
    InputRefusal refusal = InputRefusal::None;
    double water_vapor_pressure_bar = 0.0;
};

// The test of the range check that an input failed first, in the order of the checks.
enum class RangeTest : std::uint8_t {
    None,
    TemperatureLow,   // T_K not above lowest_temperature_K
    TemperatureHigh,  // T_K not below highest_temperature_K
    PressureHigh,     // P_bar not below highest_pressure_bar
    MolalityLow,      // the check molality not above lowest_molality
    MolalityHigh,     // the check molality not below highest_molality
};

// What a refusal met, as the checks found it, so that nobody need run them again to
// describe it: `limit` is the bound of the failed range test, the vapour pressure or the
// hydrate pressure; `value` the input's value that was compared with it (T_K, P_bar, or the
// check molality widened from single precision). A NaN fails the first range test that
// compares it, and is then the `value`.
struct RefusalLimit {
    RangeTest range_test = RangeTest::None;  // for a Range refusal
    double limit = 0.0;
    double value = 0.0;
};

// Forms the check molality, then applies the range, vapour and hydrate checks, in this
// order, at T (K) and P (bar, total pressure), and returns the first refusal, or
// InputRefusal::None. Seawater is checked by its salinity, not by its ions.
InputCheck check_inputs(double T_K, double P_bar, const Solution& solution);

// The same, and for a refusal what it met, in `met` (left as it is when none). The verdict
// itself stays small enough to come back in registers: the model's sequence runs the checks
// at every point, and a wide verdict written and copied there costs as much as the checks.
InputCheck check_inputs(double T_K, double P_bar, const Solution& solution, RefusalLimit& met);

}  // namespace karventolumis
