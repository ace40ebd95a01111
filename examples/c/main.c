/* CO2 solubility from C through libkarventolumis: one point of each solution, a refusal and
 * a math stop, then a small table at once. Exits with status 1 if the library does not
 * behave so. */

#include <stdio.h>

#include <karventolumis.h>

int main(void) {
    double m_CO2;
    int stop_number;
    int failed = 0;

    printf("karventolumis %s\n", karventolumis_version());

    /* 323.15 K, 100 bar, 1 mol NaCl per kg of water */
    int status = karventolumis_co2_nacl(323.15, 100.0, 1.0, &m_CO2, &stop_number);
    printf("NaCl 1 mol/kg      %-8s mCO2 = %.4f mol/kg\n", karventolumis_status_text(status), m_CO2);
    failed |= status != KARVENTOLUMIS_OK;

    /* 298.15 K, 50 bar, seawater of salinity 35 permil */
    status = karventolumis_co2_seawater(298.15, 50.0, 35.0f, &m_CO2, &stop_number);
    printf("seawater 35 permil %-8s mCO2 = %.4f mol/kg\n", karventolumis_status_text(status), m_CO2);
    failed |= status != KARVENTOLUMIS_OK;

    /* 373.15 K, 200 bar; Na+, K+, Mg2+, Ca2+, Cl-, SO4(2-) in mol/kg */
    status = karventolumis_co2_brine(373.15, 200.0, 1.2, 0.02, 0.05, 0.03, 1.34, 0.02, &m_CO2,
                                     &stop_number);
    printf("brine              %-8s mCO2 = %.4f mol/kg\n", karventolumis_status_text(status), m_CO2);
    failed |= status != KARVENTOLUMIS_OK;

    /* 280 K and 100 bar lie in the stability field of CO2 hydrate. */
    status = karventolumis_co2_nacl(280.0, 100.0, 0.0, &m_CO2, &stop_number);
    printf("280 K, 100 bar     %s\n", karventolumis_status_text(status));
    failed |= status != KARVENTOLUMIS_HYDRATE;

    /* A salinity of exactly 1000 permil leaves no water: the console stops with M6103. */
    status = karventolumis_co2_seawater(300.0, 100.0, 1000.0f, &m_CO2, &stop_number);
    printf("salinity 1000      %s M%d\n", karventolumis_status_text(status), stop_number);
    failed |= status != KARVENTOLUMIS_MATH_STOP || stop_number != 6103;

    /* An isotherm of pure water at 350 K. */
    enum { n = 5 };
    const double T_K[n] = {350.0, 350.0, 350.0, 350.0, 350.0};
    const double P_bar[n] = {0.1, 10.0, 100.0, 1000.0, 3000.0};
    const double m_NaCl[n] = {0.0, 0.0, 0.0, 0.0, 0.0};
    double m[n];
    int statuses[n];
    if (karventolumis_co2_nacl_array(n, T_K, P_bar, m_NaCl, m, statuses, NULL) != KARVENTOLUMIS_OK) {
        return 1;
    }
    for (int i = 0; i < n; ++i) {
        if (statuses[i] == KARVENTOLUMIS_OK) {
            printf("350 K %7.1f bar   mCO2 = %.4f mol/kg\n", P_bar[i], m[i]);
        } else {
            printf("350 K %7.1f bar   %s\n", P_bar[i], karventolumis_status_text(statuses[i]));
        }
    }
    failed |= statuses[0] != KARVENTOLUMIS_VAPOUR || statuses[2] != KARVENTOLUMIS_OK ||
              statuses[4] != KARVENTOLUMIS_RANGE;
    return failed ? 1 : 0;
}
