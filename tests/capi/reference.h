#ifndef KARVENTOLUMIS_TESTS_CAPI_REFERENCE_H
#define KARVENTOLUMIS_TESTS_CAPI_REFERENCE_H
/* What the C++ library gives for one point, for the tests of its C and Fortran faces to
 * compare with: karventolumis::evaluate_co2_molality, its refusal or ModelError told as the
 * C interface tells them (a status number, a NaN molality unless ok, the stop's number). */

#ifdef __cplusplus
extern "C" {
#endif

enum reference_solution { REFERENCE_NACL = 1, REFERENCE_SEAWATER = 2, REFERENCE_BRINE = 3 };

/* ions: Na, K, Mg, Ca, Cl, SO4 (mol/kg), read for REFERENCE_BRINE only. */
int reference_co2(int solution, double T_K, double P_bar, double m_NaCl,
                  float salinity_permil, const double ions[6], double* m_CO2,
                  int* stop_number);

/* The saturation pressure as karventolumis::evaluate_co2_saturation gives it, told as the
 * C interface tells it (a status number, a NaN pressure unless ok, the stop's number). */
int reference_saturation(int solution, double T_K, double m_NaCl, float salinity_permil,
                         const double ions[6], double m_CO2, double* P_bar, int* stop_number);

#ifdef __cplusplus
}
#endif

#endif
