#ifndef KARVENTOLUMIS_H
#define KARVENTOLUMIS_H
/* The solubility of CO2 in water, NaCl solutions, seawater and brines, for programs written
 * in C, Fortran (through iso_c_binding) or any language that calls C (Python's ctypes and
 * cffi, Julia's ccall). The same checks and numbers as the console calculator and the C++
 * library, whose results these calls pass on unchanged.
 *
 * Installed as <prefix>/include/karventolumis.h; link libkarventolumis.so (CMake:
 * find_package(karventolumis) and the target karventolumis::shared). Fortran programs use
 * the module in <prefix>/include/karventolumis.f90 (CMake target karventolumis::fortran).
 *
 * Units, on every call: temperature T_K in kelvin, total pressure P_bar in bar, molalities
 * in mol per kg of water, salinity in permil (g of salt per kg of seawater), the result
 * m_CO2 in mol of dissolved CO2 per kg of water. The model's range: T above 272.5 K and
 * below 533.2 K, P below 2001 bar, the salt molality above -1e-10 and below 4.5 mol/kg; P
 * above the vapour pressure of water; at 293 K and below, P below the CO2 hydrate pressure.
 *
 * Every call returns a karventolumis_status. It never raises a C++ exception into its
 * caller, never ends the process, never traps a floating-point exception even where the
 * caller has enabled traps, and leaves the caller's floating-point environment (rounding
 * mode, enabled traps, raised flags, flush-to-zero) as it found it. The library holds no
 * state: calls from several threads at the same time are safe.
 */

#include <stddef.h>

#if defined(__GNUC__)
#define KARVENTOLUMIS_API __attribute__((visibility("default")))
#else
#define KARVENTOLUMIS_API
#endif

#ifdef __cplusplus
#define KARVENTOLUMIS_NOEXCEPT noexcept
extern "C" {
#else
#define KARVENTOLUMIS_NOEXCEPT
#endif

/* What a call gave. Values are fixed: a Fortran or Python caller may test the numbers. */
typedef enum karventolumis_status {
    KARVENTOLUMIS_OK = 0,           /* m_CO2 holds the molality */
    KARVENTOLUMIS_RANGE = 1,        /* T, P or the salt molality outside the model's range */
    KARVENTOLUMIS_VAPOUR = 2,       /* P at or below the vapour pressure of water */
    KARVENTOLUMIS_HYDRATE = 3,      /* at 293 K or below, P at or above the hydrate pressure */
    KARVENTOLUMIS_MATH_STOP = 4,    /* a math error at which the console program stops;
                                       its number is in stop_number */
    KARVENTOLUMIS_BAD_ARGUMENT = 5, /* a required pointer was NULL; nothing was written */
    /* 6 is a table's malformed row, which no call here returns */
    KARVENTOLUMIS_TARGET = 7        /* the saturation pressure: the target m_CO2 is not a
                                       number, not positive, above the solubility at the top
                                       of the range, or at or below it at the bottom */
} karventolumis_status;

/* One point. On KARVENTOLUMIS_OK, *m_CO2 is the molality of dissolved CO2 (mol/kg), exactly
 * the double the console program prints before its rounding to 4 decimals; otherwise it is
 * a quiet NaN. *stop_number is the math stop's number for KARVENTOLUMIS_MATH_STOP and 0
 * otherwise:
 *   6101 "floating-point error: invalid"          a NaN argument
 *   6103 "floating-point error: divide by zero"   a salinity of exactly 1000 permil
 *   6104 "floating-point error: overflow"         a molality beyond single precision
 *   6201 DOMAIN, 6202 SING, 6203 OVERFLOW         of "**", "log" or "exp", which extreme
 *                                                 or infinite arguments can reach
 * m_CO2 must not be NULL (else KARVENTOLUMIS_BAD_ARGUMENT); stop_number may be NULL. */

/* Pure water (m_NaCl = 0) or an aqueous NaCl solution.
 *   T_K kelvin, P_bar bar (total pressure), m_NaCl mol NaCl per kg of water. */
KARVENTOLUMIS_API int karventolumis_co2_nacl(double T_K, double P_bar, double m_NaCl,
                                             double* m_CO2,
                                             int* stop_number) KARVENTOLUMIS_NOEXCEPT;

/* Seawater: its six ion molalities follow from the salinity by fixed seawater ratios.
 *   T_K kelvin, P_bar bar (total pressure), salinity_permil g of salt per kg of seawater,
 *   single precision as the console reads it. */
KARVENTOLUMIS_API int karventolumis_co2_seawater(double T_K, double P_bar,
                                                 float salinity_permil, double* m_CO2,
                                                 int* stop_number) KARVENTOLUMIS_NOEXCEPT;

/* A brine of six ions.
 *   T_K kelvin, P_bar bar (total pressure); Na, K, Mg, Ca, Cl, SO4: molalities of Na+, K+,
 *   Mg2+, Ca2+, Cl- and SO4(2-), mol per kg of water. */
KARVENTOLUMIS_API int karventolumis_co2_brine(double T_K, double P_bar, double Na, double K,
                                              double Mg, double Ca, double Cl, double SO4,
                                              double* m_CO2,
                                              int* stop_number) KARVENTOLUMIS_NOEXCEPT;

/* Many points at once: point i reads element i of each input array and writes element i of
 * m_CO2, status and stop_number, each exactly as the one-point call gives them. Arrays are
 * contiguous, of n elements, in the units of the one-point calls. stop_number may be NULL;
 * every other pointer must not be when n > 0. Returns KARVENTOLUMIS_OK once every point is
 * written (the points' own outcomes are in status), or KARVENTOLUMIS_BAD_ARGUMENT for a
 * NULL pointer, writing nothing. */
KARVENTOLUMIS_API int karventolumis_co2_nacl_array(size_t n, const double* T_K,
                                                   const double* P_bar, const double* m_NaCl,
                                                   double* m_CO2, int* status,
                                                   int* stop_number) KARVENTOLUMIS_NOEXCEPT;

KARVENTOLUMIS_API int karventolumis_co2_seawater_array(size_t n, const double* T_K,
                                                       const double* P_bar,
                                                       const float* salinity_permil,
                                                       double* m_CO2, int* status,
                                                       int* stop_number) KARVENTOLUMIS_NOEXCEPT;

KARVENTOLUMIS_API int karventolumis_co2_brine_array(size_t n, const double* T_K,
                                                    const double* P_bar, const double* Na,
                                                    const double* K, const double* Mg,
                                                    const double* Ca, const double* Cl,
                                                    const double* SO4, double* m_CO2,
                                                    int* status,
                                                    int* stop_number) KARVENTOLUMIS_NOEXCEPT;

/* The saturation pressure: the pressure P_bar (bar) at which a solution holding m_CO2 mol of
 * CO2 per kg of water is saturated; at every pressure above it, up to the top of the range,
 * the solution holds its CO2. Where the molality m(P) is not monotonic (its steps at the
 * borders of the fugacity equation's regions, a maximum below the top of the range), it is
 * the highest crossing, found decompressing from the top: the double P_s with
 * m(P_s) >= m_CO2 and m(the double below P_s) < m_CO2, exactly what the C++ library's
 * evaluate_co2_saturation gives (<karventolumis/model/co2_saturation.h> defines the search).
 *
 * On KARVENTOLUMIS_OK, *P_bar is that pressure; otherwise a quiet NaN. The status:
 *   KARVENTOLUMIS_RANGE       the temperature or the salt outside the model's range, as the
 *                             molality calls refuse them;
 *   KARVENTOLUMIS_TARGET      m_CO2 not a number, zero or less, above the solubility at the
 *                             top of the range (2001 bar, or at 293 K and below the hydrate
 *                             pressure), or at or below the solubility at its bottom (just
 *                             above the vapour pressure of water);
 *   KARVENTOLUMIS_MATH_STOP   a math stop met by the search, its number in *stop_number,
 *                             the same as the molality call gives at that pressure.
 * P_bar must not be NULL (else KARVENTOLUMIS_BAD_ARGUMENT); stop_number may be NULL. */
KARVENTOLUMIS_API int karventolumis_saturation_nacl(double T_K, double m_NaCl, double m_CO2,
                                                    double* P_bar,
                                                    int* stop_number) KARVENTOLUMIS_NOEXCEPT;

KARVENTOLUMIS_API int karventolumis_saturation_seawater(double T_K, float salinity_permil,
                                                        double m_CO2, double* P_bar,
                                                        int* stop_number) KARVENTOLUMIS_NOEXCEPT;

KARVENTOLUMIS_API int karventolumis_saturation_brine(double T_K, double Na, double K, double Mg,
                                                     double Ca, double Cl, double SO4,
                                                     double m_CO2, double* P_bar,
                                                     int* stop_number) KARVENTOLUMIS_NOEXCEPT;

/* Many saturation pressures at once, as the molality arrays: element i of each input array
 * is question i, and P_bar[i], status[i], stop_number[i] are what the one-point call gives
 * for it. stop_number may be NULL; every other pointer must not be when n > 0. */
KARVENTOLUMIS_API int karventolumis_saturation_nacl_array(size_t n, const double* T_K,
                                                          const double* m_NaCl,
                                                          const double* m_CO2, double* P_bar,
                                                          int* status,
                                                          int* stop_number) KARVENTOLUMIS_NOEXCEPT;

KARVENTOLUMIS_API int karventolumis_saturation_seawater_array(
    size_t n, const double* T_K, const float* salinity_permil, const double* m_CO2,
    double* P_bar, int* status, int* stop_number) KARVENTOLUMIS_NOEXCEPT;

KARVENTOLUMIS_API int karventolumis_saturation_brine_array(
    size_t n, const double* T_K, const double* Na, const double* K, const double* Mg,
    const double* Ca, const double* Cl, const double* SO4, const double* m_CO2, double* P_bar,
    int* status, int* stop_number) KARVENTOLUMIS_NOEXCEPT;

/* The word for a status, as tables print it: "ok", "range", "vapour", "hydrate",
 * "math stop", "bad argument", "target", or "unknown status" for another number. Static
 * storage. */
KARVENTOLUMIS_API const char* karventolumis_status_text(int status) KARVENTOLUMIS_NOEXCEPT;

/* The library's version, "MAJOR.MINOR.PATCH". Static storage. */
KARVENTOLUMIS_API const char* karventolumis_version(void) KARVENTOLUMIS_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* KARVENTOLUMIS_H */
