// A few points of CO2 solubility through the installed library: results, one refusal of the
// console's checks, and one math error caught as an exception where the console would stop.
// Exits with status 1 if the library does not behave so.

#include <cstdio>
#include <exception>

#include <karventolumis/model/co2_solubility.h>
#include <karventolumis/model/solubility_model.h>  // the model's plain functions

namespace {

using karventolumis::BrineComposition;
using karventolumis::InputRefusal;

const char* refusal_text(InputRefusal refusal) {
    switch (refusal) {
        case InputRefusal::None: return "none";
        case InputRefusal::Range: return "outside the model's range";
        case InputRefusal::Vapor: return "pressure at or below the vapour pressure of water";
        case InputRefusal::Hydrate: return "pressure at or above the CO2 hydrate pressure";
    }
    return "?";
}

struct Point {
    const char* solution;
    karventolumis::FunctionChoice choice;
    double T_K;
    double P_bar;
    double m_nacl;            // function 1
    float salinity_permil;    // function 2
    BrineComposition brine;   // function 3: Na+, K+, Mg2+, Ca2+, Cl-, SO4(2-)
};

}  // namespace

int main() {
    const Point points[] = {
        {"pure water", 1, 300.0, 100.0, 0.0, 0.0f, {}},
        {"NaCl 2 mol/kg", 1, 450.0, 800.0, 2.0, 0.0f, {}},
        {"seawater 35 permil", 2, 300.0, 100.0, 0.0, 35.0f, {}},
        {"brine", 3, 350.0, 300.0, 0.0, 0.0f, {1.0, 0.2, 0.3, 0.1, 2.0, 0.5}},
    };
    for (const Point& p : points) {
        const karventolumis::MenuEvaluation result = karventolumis::evaluate_co2_molality(
            p.choice, p.T_K, p.P_bar, p.m_nacl, p.salinity_permil, p.brine);
        if (result.refusal != InputRefusal::None) return 1;
        std::printf("%-20s T = %7.2f K  P = %7.1f bar  mCO2 = %.4f mol/kg\n", p.solution,
                    p.T_K, p.P_bar, result.molality);
    }

    // 280 K and 100 bar lie in the stability field of CO2 hydrate.
    const InputRefusal refusal =
        karventolumis::check_co2_inputs(1, 280.0, 100.0, 0.0, 0.0f, BrineComposition{});
    std::printf("refused at 280 K, 100 bar (hydrate pressure %.2f bar): %s\n",
                karventolumis::hydrate_pressure(280.0), refusal_text(refusal));
    if (refusal != InputRefusal::Hydrate) return 1;

    // A salinity of exactly 1000 permil leaves no water: the console stops with M6103.
    try {
        karventolumis::evaluate_co2_molality(2, 300.0, 100.0, 0.0, 1000.0f, BrineComposition{});
    } catch (const karventolumis::ModelError& error) {
        std::printf("model error %c%d: %s\n", error.letter(), error.number(), error.what());
        return error.number() == 6103 ? 0 : 1;
    } catch (const std::exception&) {
        return 1;
    }
    return 1;
}
