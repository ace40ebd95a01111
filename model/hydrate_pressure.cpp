#include "model/hydrate_pressure.h"

#include "model/checked_math.h"

namespace karventolumis {

int hydrate_branch(double T_K) {
    // 283.2 is the single-precision threshold: a T typed as 283.2 is below it.
    if (T_K <= static_cast<double>(283.2f)) return 1;
    if (T_K <= 288.0) return 2;
    return 3;
}

double hydrate_pressure(double T_K) {
    const int branch = hydrate_branch(T_K);
    const HydrateBranch& k = hydrate_coefficients[static_cast<std::size_t>(branch - 1)];
    double ln_ph = k.k0 + k.k1 * T_K + k.k2 * (T_K * T_K);
    if (branch != 1) ln_ph = ln_ph + k.k3 / T_K;
    // The pressure passes through single precision.
    const float ph = static_cast<float>(checked_exp(ln_ph));
    return static_cast<double>(ph);
}

}  // namespace karventolumis
