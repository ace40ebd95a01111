/*
 * Turns a solution into the salt form that salt_term reads; only seawater needs converting.
 */
#include "model/co2_conditions.h"

#include "model/seawater_composition.h"

namespace karventolumis {

SaltIons salt_ions(const Solution& solution) {
    struct Ions {
        SaltIons operator()(const NaClSolution& s) const { return s; }
        SaltIons operator()(const Seawater& s) const {
            return seawater_composition(s.salinity_permil);
        }
        SaltIons operator()(const Brine& b) const { return b; }
    };
    // std::visit needs Ions to accept every alternative of Solution.
    return std::visit(Ions{}, solution);
}

}  // namespace karventolumis
