// A few points of CO2 solubility through the installed library: results with the grams and
// mole fraction they mean, refusals with the limit each met, a table of points in one call,
// and one math error caught as an exception where the console would stop.
// Exits with status 1 if the library does not behave so.

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include <karventolumis/model/co2_solubility.h>
#include <karventolumis/point_text/refusal_notes.h>
#include <karventolumis/point_text/status_words.h>

namespace {

namespace co2 = karventolumis;

struct Point {
    const char* name;
    co2::Co2Conditions conditions;  // T (K), total P (bar), solution
};

}  // namespace

int main() {
    const Point points[] = {
        {"pure water", {300.0, 100.0, co2::NaClSolution{0.0}}},
        {"NaCl 2 mol/kg", {450.0, 800.0, co2::NaClSolution{2.0}}},
        {"seawater 35 permil", {300.0, 100.0, co2::Seawater{35.0f}}},
        // Na+, K+, Mg2+, Ca2+, Cl-, SO4(2-) in mol/kg
        {"brine", {350.0, 300.0, co2::Brine{1.0, 0.2, 0.3, 0.1, 2.0, 0.5}}},
    };
    for (const Point& p : points) {
        const co2::Co2Evaluation r = co2::evaluate_co2_molality(p.conditions);
        if (r.refusal) return 1;
        std::printf("%-20s T = %7.2f K  P = %7.1f bar  mCO2 = %.4f mol/kg = %.2f g/kg water, "
                    "x = %.5f\n",
                    p.name, p.conditions.T_K, p.conditions.P_bar, r.molality,
                    co2::co2_grams_per_kg_water(r.molality),
                    co2::co2_mole_fraction(r.molality, p.conditions.solution));
    }

    // 280 K and 100 bar lie in the stability field of CO2 hydrate; 1 bar at 373.15 K is
    // below the vapour pressure of water.
    const co2::Co2Refusal hydrate = co2::check_co2_inputs({280.0, 100.0, co2::NaClSolution{}});
    const co2::Co2Refusal vapor = co2::check_co2_inputs({373.15, 1.0, co2::NaClSolution{}});
    std::printf("refused at 280 K, 100 bar: %s\n", co2::refusal_note(hydrate).c_str());
    std::printf("refused at 373.15 K, 1 bar: %s\n", co2::refusal_note(vapor).c_str());
    if (hydrate.kind != co2::InputRefusal::Hydrate || vapor.kind != co2::InputRefusal::Vapor) {
        return 1;
    }

    // An isotherm in one call: every outcome in its place, a stop among them included.
    std::vector<co2::Co2Conditions> isotherm;
    for (const double P : {50.0, 100.0, 200.0, 400.0}) {
        isotherm.push_back({323.15, P, co2::NaClSolution{1.0}});
    }
    isotherm.push_back({323.15, 100.0, co2::Seawater{1000.0f}});
    std::vector<co2::Co2Outcome> outcomes(isotherm.size());
    co2::evaluate_co2_molalities(isotherm, outcomes);
    for (std::size_t i = 0; i < isotherm.size(); ++i) {
        std::printf("323.15 K, %6.1f bar: %s %.4f\n", isotherm[i].P_bar,
                    co2::status_text(outcomes[i]).c_str(), outcomes[i].molality);
    }
    if (outcomes.back().status != co2::Co2Status::MathStop) return 1;

    // A salinity of exactly 1000 permil leaves no water: the console stops with M6103.
    try {
        co2::evaluate_co2_molality({300.0, 100.0, co2::Seawater{1000.0f}});
    } catch (const co2::ModelError& error) {
        std::printf("model error %c%d: %s\n", error.letter(), error.number(), error.what());
        return error.number() == 6103 ? 0 : 1;
    } catch (const std::exception&) {
        return 1;
    }
    return 1;
}
