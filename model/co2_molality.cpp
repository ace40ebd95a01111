#include "model/co2_molality.h"

#include "model/checked_math.h"
#include "model/co2_fugacity.h"
#include "model/water_vapor_pressure.h"

namespace karventolumis {

const MuCoefficients& mu_coefficients_for(double T_K) {
    // Strict test against exactly 290: 290 K itself takes the cold set.
    return T_K > 290.0 ? mu_coefficients_warm : mu_coefficients_cold;
}

double salt_term(const SaltIons& ions, const LambdaZeta& parameters) {
    const double lambda = parameters.lambda;
    const double zeta = parameters.zeta;
    if (const auto* nacl = std::get_if<NaClSolution>(&ions)) {
        const double m = nacl->m_NaCl;
        return 2.0 * lambda * m + zeta * (m * m);
    }
    // Cations count with their charge in the lambda term; sulfate enters only through a
    // fixed single-precision coefficient, independent of T and P.
    const double sulfate = static_cast<double>(0.07f);
    const BrineComposition& b = std::get<BrineComposition>(ions);
    return 2.0 * lambda * (b.na + b.k + 2.0 * b.mg + 2.0 * b.ca) - sulfate * b.so4 +
           zeta * b.cl * (b.na + b.k + b.mg + b.ca);
}

double co2_molality(double T_K, double P_bar, const SaltIons& ions) {
    return co2_molality(T_K, P_bar, water_vapor_pressure(T_K), ions);
}

double co2_molality(double T_K, double P_bar, double Pw_bar, const SaltIons& ions) {
    const MuCoefficients& mu_set = mu_coefficients_for(T_K);
    const double y = (P_bar - Pw_bar) / P_bar;  // CO2 share of the gas phase
    // ln P enters both the fugacity equation and lambda: one logarithm serves both.
    const double ln_P = checked_log(P_bar);
    const double phi = co2_fugacity_coefficient(T_K, P_bar, ln_P);
    const double mu = mu_over_rt(T_K, P_bar, mu_set);
    const LambdaZeta parameters = lambda_zeta(T_K, P_bar, ln_P, lambda_zeta_coefficients);
    const double G = salt_term(ions, parameters);
    // P equal to the vapour pressure makes y zero: log reports SING.
    const double L = checked_log(y * P_bar) - mu - G + checked_log(phi);
    return checked_exp(L);
}

}  // namespace karventolumis
