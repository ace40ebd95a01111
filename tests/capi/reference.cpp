// The reference of the C interface's tests: the C++ library's one-point call, which throws
// where the C interface reports a math stop, so that the two faces are reached by
// different paths.

#include "reference.h"

#include <limits>

#include "model/co2_saturation.h"
#include "model/co2_solubility.h"

namespace {

// Reads only the argument that belongs to the chosen solution, so a caller may pass anything for
// the others. The order of ions is the order in which Brine takes its fields.
karventolumis::Solution solution_of(int solution, double m_NaCl, float salinity_permil,
                                    const double ions[6]) {
    switch (solution) {
        case REFERENCE_SEAWATER: return karventolumis::Seawater{salinity_permil};
        case REFERENCE_BRINE:
            return karventolumis::Brine{ions[0], ions[1], ions[2], ions[3], ions[4], ions[5]};
        // Any number that is neither seawater nor brine lands here and is taken as NaCl, not
        // reported as an error.
        default: return karventolumis::NaClSolution{m_NaCl};
    }
}

}  // namespace

extern "C" int reference_co2(int solution, double T_K, double P_bar, double m_NaCl,
                             float salinity_permil, const double ions[6], double* m_CO2,
                             int* stop_number) {
    using karventolumis::InputRefusal;
    *m_CO2 = std::numeric_limits<double>::quiet_NaN();
    *stop_number = 0;
    // The NaN and the zero are already in place, so a refusal only has to return its number, and a
    // ModelError thrown halfway leaves no half-written answer.
    try {
        const karventolumis::Co2Evaluation e = karventolumis::evaluate_co2_molality(
            {T_K, P_bar, solution_of(solution, m_NaCl, salinity_permil, ions)});
        switch (e.refusal.kind) {
            case InputRefusal::None: *m_CO2 = e.molality; return 0;
            case InputRefusal::Range: return 1;
            case InputRefusal::Vapor: return 2;
            case InputRefusal::Hydrate: return 3;
        }
        return -1;
    } catch (const karventolumis::ModelError& error) {
        *stop_number = error.number();
        return 4;
    }
}

extern "C" int reference_saturation(int solution, double T_K, double m_NaCl,
                                    float salinity_permil, const double ions[6], double m_CO2,
                                    double* P_bar, int* stop_number) {
    using karventolumis::Co2SaturationStatus;
    // Here the outcome itself carries a math stop, so no exception is caught; pressure and stop
    // number are copied before the status is looked at, whatever it is.
    const karventolumis::Co2SaturationOutcome o = karventolumis::evaluate_co2_saturation(
        {T_K, solution_of(solution, m_NaCl, salinity_permil, ions), m_CO2});
    *P_bar = o.P_bar;
    *stop_number = o.stop_number;
    switch (o.status) {
        case Co2SaturationStatus::Ok: return 0;
        case Co2SaturationStatus::Range: return 1;
        case Co2SaturationStatus::Vapor: return 2;
        case Co2SaturationStatus::Hydrate: return 3;
        case Co2SaturationStatus::MathStop: return 4;
        // These numbers are compared directly with the statuses of the C interface, so they must
        // keep its values, including the step from 4 to 7.
        case Co2SaturationStatus::Target: return 7;
    }
    return -1;
}
