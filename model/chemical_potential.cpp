/*
 * Turns temperature and pressure into mu/RT and the lambda and zeta pair, as sums of terms
 * weighted by a coefficient set, with logarithms taken through checked_log so that a bad argument
 * reaches the math-error handler.
 */
#include "model/chemical_potential.h"

#include "model/checked_math.h"

namespace karventolumis {

double mu_over_rt(double T_K, double P_bar, const MuCoefficients& set) {
    const auto c = [&set](std::size_t i) { return coefficient(set, i); };
    const double T = T_K;
    const double P = P_bar;
    // T must keep clear of 0 and 630, where divisors vanish; at 300, 630 - T is 330.
    return c(1) + c(2) * T + c(3) / T + c(4) * (T * T) + c(5) / (630.0 - T) + c(6) * P +
           c(7) * P * checked_log(T) + c(8) * P / T + c(9) * P / (630.0 - T) +
           c(10) * (P * P) / ((630.0 - T) * (630.0 - T));
}

LambdaZeta lambda_zeta(double T_K, double P_bar, const LambdaZetaCoefficients& set) {
    return lambda_zeta(T_K, P_bar, checked_log(P_bar), set);
}

// ln_P must be the natural logarithm of the same P_bar; one logarithm can then serve several
// coefficient sets.
LambdaZeta lambda_zeta(double T_K, double P_bar, double ln_P, const LambdaZetaCoefficients& set) {
    const auto d = [&set](std::size_t i) { return coefficient(set, i); };
    const double T = T_K;
    const double P = P_bar;
    const double lambda = d(1) + d(2) * T + d(3) / T + d(4) * P / T + d(5) * P / (630.0 - T) +
                          d(6) * T * ln_P;
    // Zeta has no logarithmic term, so ln_P affects lambda alone.
    const double zeta = d(7) + d(8) * T + d(9) * P / T + d(10) * P / (630.0 - T);
    return LambdaZeta{lambda, zeta};
}

}  // namespace karventolumis
