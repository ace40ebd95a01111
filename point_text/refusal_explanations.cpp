/*
 * Turns the outcome of a refused point into English sentences for a reader, with quantities in the
 * units the input used. The status picks the branch: a math stop, a range limit, the vapour
 * pressure or the hydrate pressure; the numbers come from the refusal and from the conditions,
 * which must therefore be the ones that produced the outcome. Values arrive in kelvin and bar,
 * become decimal text first, and are changed to the input's unit as text. An empty string means
 * there is nothing to explain, and callers inside rely on that. No state is kept between calls.
 */
#include "point_text/refusal_explanations.h"

#include <charconv>
#include <variant>

#include "point_text/quantity_names.h"
#include "point_text/refusal_notes.h"

namespace karventolumis {

namespace {

// The pointer reaches into `conditions` and lives no longer than it does; null means the solution
// is not seawater.
const float* salinity_of(const Co2Conditions& conditions) {
    const auto* seawater = std::get_if<Seawater>(&conditions.solution);
    return seawater ? &seawater->salinity_permil : nullptr;
}

// The bounds in these sentences are literal text, not `refusal.limit`, so a changed limit has to
// be changed here too. A quantity that is no salt gives an empty string.
std::string salt_refusal(const Co2Conditions& conditions, const Co2Refusal& refusal) {
    const bool below = refusal.side == LimitSide::AtOrBelow;
    switch (refusal.quantity) {
        case CheckedQuantity::m_NaCl:
            return below ? "A negative NaCl molality is below zero: the model starts at 0 mol/kg (pure water)."
                         : "The NaCl molality is out of the model's range: it takes up to 4.5 mol/kg.";
        case CheckedQuantity::CationSum:
            return below ? "The sum of the cation molalities (Na+, K+, Mg2+, Ca2+) is below zero."
                         : "The molality of the salt is out of the model's range: the cations Na+, K+, "
                           "Mg2+ and Ca2+ together may reach up to 4.5 mol/kg.";
        case CheckedQuantity::SalinityNaClEquivalent: {
            const float* salinity = salinity_of(conditions);
            // The checked quantity is a molality derived from the salinity, and it is reported on
            // the low side both for a negative salinity and for one above 1000 permil. The side
            // alone cannot choose the words: 1200 stops here, -5 goes on to the next test, so this
            // one must stay first.
            if (below && salinity && *salinity > 1000.0f)
                return "A salinity above 1000 permil would be more than a kilogram of salt per kilogram "
                       "of seawater: it leaves no water.";
            if (below) return "A negative salinity is below zero: the salinity is grams of salt per kilogram "
                              "of seawater, from 0.";
            return "The molality of the salt is out of the model's range: the salinity's NaCl-equivalent "
                   "molality must stay below 4.5 mol/kg, a salinity below about 212 permil.";
        }
        default: return {};
    }
}

// Without a precision, to_chars writes the fewest digits that read back as the same double, and
// `fixed` keeps an exponent out: 300.0 gives "300".
std::string shortest(double value) {
    char text[40];
    return {text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr};
}

// Rounds computed limits, whose full digits would only be noise: with 4 digits 0.035368 becomes
// "0.03537". The rounding is done in bar, before any change of unit.
std::string significant(double value, int digits) {
    char text[40];
    return {text, std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits).ptr};
}

// "300 K", "26.85 °C", "-5 bar", "0.0354 MPa".
std::string temperature(std::string_view kelvin, InputUnits units) {
    return temperature_text_in(kelvin, units.temperature) +
           (units.temperature == TemperatureUnit::Celsius ? " °C" : " K");
}
// `bar` is in bar whatever `units` says; `units` decides only how it is written, so a caller must
// not convert first.
std::string pressure(std::string_view bar, InputUnits units) {
    return pressure_text_in(bar, units.pressure) + ' ' + std::string(pressure_unit_word(units.pressure));
}

// Words only temperature and pressure. Empty for the salt quantities, which is how
// refusal_explanation knows to ask salt_refusal instead.
std::string range_refusal(const Co2Refusal& refusal, InputUnits units) {
    const bool below = refusal.side == LimitSide::AtOrBelow;
    const std::string bound = bound_text(refusal.quantity, refusal.limit, units);
    if (refusal.quantity == CheckedQuantity::T_K) {
        const std::string T = temperature(shortest(refusal.value), units);
        const std::string unit = units.temperature == TemperatureUnit::Celsius ? " °C" : " K";
        return below ? "A temperature of " + T + " is below the model's range, which starts above " + bound +
                           unit + ", near the freezing point of water."
                     : "A temperature of " + T + " is above the model's range, which ends below " + bound +
                           unit + ".";
    }
    // `below` is not consulted here: the words are for the upper end, and a pressure too low for
    // the water is worded by vapour_refusal.
    if (refusal.quantity == CheckedQuantity::P_bar) {
        return "A pressure of " + pressure(shortest(refusal.value), units) +
               " is above the model's range, which ends below " + bound + ' ' +
               std::string(pressure_unit_word(units.pressure)) + ".";
    }
    return {};
}

// The pressure is at or below the vapour pressure of water: the gas above the water would be
// water vapour alone. A pressure at or below zero is no pressure at all, and the console's
// words on it ("CO2 solubility is zero") are said of every pressure up to the vapour pressure.
std::string vapour_refusal(const Co2Conditions& conditions, const Co2Refusal& refusal, InputUnits units) {
    const std::string P = pressure(shortest(refusal.value), units);
    const std::string vapour = pressure(significant(refusal.limit, 4), units);
    const std::string T = temperature(shortest(conditions.T_K), units);
    // Written as a negation, the test takes NaN as well as zero and negatives. "The words above"
    // are the console's, so this text makes sense only when shown after them.
    if (!(refusal.value > 0.0))
        return "A pressure of " + P + " is no pressure a gas can have, so no solubility is computed, not "
               "even zero: the words above are the console program's for every pressure up to the vapour "
               "pressure of water, " + vapour + " at " + T + ", and the model takes pressures above it.";
    return "At " + P + " the water's own vapour pressure (" + vapour + " at " + T + ") is as high as the "
           "total pressure: the gas above the water holds no CO2, so none dissolves; the model takes "
           "pressures above " + vapour + ".";
}

std::string hydrate_refusal(const Co2Conditions& conditions, const Co2Refusal& refusal, InputUnits units) {
    const std::string hydrate = pressure(significant(refusal.limit, 4), units);
    // The 293 K bound is literal text here, while the hydrate pressure comes from the refusal;
    // with Celsius input it reads 19.85 °C.
    return "At " + pressure(shortest(refusal.value), units) + " and " +
           temperature(shortest(conditions.T_K), units) + " CO2 and water form a solid hydrate (from " +
           hydrate + " up at this temperature): the model describes CO2 dissolved in liquid water, so at " +
           temperature("293", units) + " and below it takes pressures below the hydrate pressure only.";
}

}  // namespace

std::string refusal_explanation(const Co2Conditions& conditions, const Co2Outcome& outcome, InputUnits units) {
    if (outcome.status == Co2Status::MathStop) {
        const float* salinity = salinity_of(conditions);
        // 1000 is exact in single precision, so equality is reliable. Both conditions must hold;
        // any other stop gets the general words below.
        if (outcome.stop_number == 6103 && salinity && *salinity == 1000.0f)
            return "A salinity of 1000 permil is a kilogram of salt per kilogram of seawater: it leaves "
                   "no water, and the model divides by zero.";
        return "The model's arithmetic failed for this input, where the console program stops too: "
               "no result (a salt molality or salinity far beyond the range, or a value that is not a number).";
    }
    if (outcome.status == Co2Status::Range) {
        // Temperature and pressure are tried first; empty words mean that a salt quantity was
        // refused.
        const std::string words = range_refusal(outcome.refusal, units);
        return words.empty() ? salt_refusal(conditions, outcome.refusal) : words;
    }
    if (outcome.status == Co2Status::Vapor) return vapour_refusal(conditions, outcome.refusal, units);
    if (outcome.status == Co2Status::Hydrate) return hydrate_refusal(conditions, outcome.refusal, units);
    return {};
}

// Explains why a search for valid temperatures or pressures found none, from one outcome that
// stands for the whole range.
std::string empty_range_explanation(bool of_temperature, const Co2Conditions& conditions,
                                    const Co2Outcome& outcome, InputUnits units) {
    const std::string which = of_temperature ? "No temperature" : "No pressure";
    // Vapour pressure rises with temperature, so a pressure that fails at the coldest end fails at
    // all warmer ones. The limit is quoted as the one just above the lowest temperature and
    // `conditions.T_K` is not looked at, so the outcome has to come from that end.
    if (outcome.status == Co2Status::Vapor && of_temperature) {
        const std::string P = pressure(shortest(outcome.refusal.value), units);
        return which + " is valid at " + P + ": it is at or below the vapour pressure of water (" +
               pressure(significant(outcome.refusal.limit, 4), units) + ") already just above " +
               temperature(bound_text(CheckedQuantity::T_K, lowest_temperature_K), units) +
               ", the coldest the model takes.";
    }
    if (outcome.status == Co2Status::Hydrate) {
        return which + " is valid here: every one the vapour pressure of water admits lies in the CO2 "
               "hydrate field. " + refusal_explanation(conditions, outcome, units);
    }
    const std::string why = refusal_explanation(conditions, outcome, units);
    // The fallback serves a status that refusal_explanation has no words for, so the sentence
    // never ends without a reason.
    return which + " is valid here. " + (why.empty() ? std::string("the model refuses them all.") : why);
}

}  // namespace karventolumis
