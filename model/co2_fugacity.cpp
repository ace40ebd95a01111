/*
 * Picks one of six coefficient columns from T and P, then sums the same 15 terms with it. The
 * boundary pressure settles region 1 first; the temperature bands count only above it.
 */
#include "model/co2_fugacity.h"

#include "model/checked_math.h"

namespace karventolumis {

double fugacity_boundary_pressure(double T_K) {
    if (T_K <= 305.0) {
        const SaturationCurve& b = fugacity_saturation_curve;
        // At 305 K this gives about 75.02 bar, so P1 steps down slightly to the line's 75 just
        // above.
        return checked_exp(b.b1 + b.b2 / T_K + b.b3 * (T_K * T_K));
    }
    if (T_K <= 405.0) {
        // 75 bar at 305 K rising 1.25 bar per kelvin: exactly 200 bar at 405 K.
        return 75.0 + (T_K - 305.0) * 25.0 / 20.0;
    }
    return 200.0;
}

int fugacity_region(double T_K, double P_bar) {
    if (P_bar <= fugacity_boundary_pressure(T_K)) return 1;
    // Single-precision temperature thresholds: a T typed as 340.1 or 435.1 lies below them.
    if (T_K <= static_cast<double>(340.1f)) return P_bar <= 1001.0 ? 2 : 3;
    if (T_K <= static_cast<double>(435.1f)) return P_bar <= 1001.0 ? 4 : 5;
    return 6;
}

double co2_fugacity_coefficient(double T_K, double P_bar) {
    return co2_fugacity_coefficient(T_K, P_bar, checked_log(P_bar));
}

double co2_fugacity_coefficient(double T_K, double P_bar, double ln_P) {
    const auto region = static_cast<std::size_t>(fugacity_region(T_K, P_bar));
    const auto e = [region](std::size_t term) { return fugacity_coefficient(term, region); };
    const double T = T_K;
    const double P = P_bar;
    // The division by T - 150 runs in every region, even where e5 is zero, so T = 150 never gives
    // a finite sum.
    return e(1) + (e(2) + e(3) * T + e(4) / T + e(5) / (T - 150.0)) * P +
           (e(6) + e(7) * T + e(8) / T) * (P * P) + (e(9) + e(10) * T + e(11) / T) * ln_P +
           (e(12) + e(13) * T) / P + e(14) / T + e(15) * (T * T);
}

}  // namespace karventolumis
