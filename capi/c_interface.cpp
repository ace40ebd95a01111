// The C face of the library: plain values in, a status and the molality (or the saturation
// pressure) out. Every point goes through evaluate_co2_outcome or evaluate_co2_molalities
// (evaluate_co2_saturation or evaluate_co2_saturations), the C++ entries that turn
// each point's refusal or math stop into an outcome, so that the checks, the numbers and the
// care for the caller's floating-point environment are the C++ library's own. Nothing here
// does arithmetic.

#include "karventolumis.h"

#include <cstddef>

#include "model/co2_blocks.h"
#include "model/co2_saturation.h"
#include "model/co2_solubility.h"
#include "point_text/status_words.h"

#ifndef KARVENTOLUMIS_VERSION_STRING
#error "KARVENTOLUMIS_VERSION_STRING must be defined by the build"
#endif

namespace {

using karventolumis::Co2Conditions;
using karventolumis::Co2Outcome;
using karventolumis::Co2Status;

// The C header spells out the layer's one numbering of statuses.
using karventolumis::StatusCode;
// c_status casts a StatusCode straight to int, so these equalities are what make its result one of
// the header's constants. A number changed on one side only stops the build here, before a C
// caller can read a wrong status.
static_assert(KARVENTOLUMIS_OK == static_cast<int>(StatusCode::Ok));
static_assert(KARVENTOLUMIS_RANGE == static_cast<int>(StatusCode::Range));
static_assert(KARVENTOLUMIS_VAPOUR == static_cast<int>(StatusCode::Vapour));
static_assert(KARVENTOLUMIS_HYDRATE == static_cast<int>(StatusCode::Hydrate));
static_assert(KARVENTOLUMIS_MATH_STOP == static_cast<int>(StatusCode::MathStop));
static_assert(KARVENTOLUMIS_BAD_ARGUMENT == static_cast<int>(StatusCode::BadArgument));
static_assert(KARVENTOLUMIS_TARGET == static_cast<int>(StatusCode::Target));

using karventolumis::Co2SaturationConditions;
using karventolumis::Co2SaturationOutcome;

// Overloaded below for the saturation status. Both go through status_code, so the two families of
// functions share one numbering.
int c_status(Co2Status status) noexcept {
    return static_cast<int>(karventolumis::status_code(status));
}

// Evaluates one point, through the entry that throws nothing.
int evaluate_one(const Co2Conditions& conditions, double* m_CO2, int* stop_number) noexcept {
    // The result pointer is the one pointer a single-point call must have. Without it nothing is
    // evaluated and stop_number is left untouched.
    if (m_CO2 == nullptr) return KARVENTOLUMIS_BAD_ARGUMENT;
    const Co2Outcome outcome = karventolumis::evaluate_co2_outcome(conditions);
    *m_CO2 = outcome.molality;
    // By now the molality has been stored whatever the status, so a caller has to look at the
    // returned status before using the number.
    if (stop_number != nullptr) *stop_number = outcome.stop_number;
    return c_status(outcome.status);
}

// Evaluates n points a block at a time on the stack: no allocation, hence nothing to fail.
// `point(i)` makes the conditions of point i.
template <class MakePoint>
void evaluate_many(std::size_t n, MakePoint point, double* m_CO2, int* status,
                   int* stop_number) {
    // The callback gets each point's own index i and writes straight into the caller's arrays at
    // that index. m_CO2 and status are used unchecked here; the exported array functions test them
    // for null first.
    karventolumis::evaluate_co2_in_blocks(
        n, point, [&](std::size_t i, const Co2Conditions&, const Co2Outcome& outcome) {
            m_CO2[i] = outcome.molality;
            status[i] = c_status(outcome.status);
            if (stop_number != nullptr) stop_number[i] = outcome.stop_number;
        });
}

int c_status(karventolumis::Co2SaturationStatus status) noexcept {
    return static_cast<int>(karventolumis::status_code(status));
}

int saturation_one(const Co2SaturationConditions& question, double* P_bar,
                   int* stop_number) noexcept {
    // Same rule as in evaluate_one: no place for the pressure means no search, and stop_number
    // keeps its old value.
    if (P_bar == nullptr) return KARVENTOLUMIS_BAD_ARGUMENT;
    const Co2SaturationOutcome outcome = karventolumis::evaluate_co2_saturation(question);
    *P_bar = outcome.P_bar;
    if (stop_number != nullptr) *stop_number = outcome.stop_number;
    return c_status(outcome.status);
}

// n questions a block at a time on the stack, through the array entry: one switch of the
// floating-point environment a block.
template <class MakeQuestion>
void saturation_many(std::size_t n, MakeQuestion question, double* P_bar, int* status,
                     int* stop_number) {
    // Bounds the stack used whatever n is. With n = 150 the loop starts at 0, 64 and 128 and
    // handles 64, 64 and 22 questions.
    constexpr std::size_t block = 64;
    Co2SaturationConditions questions[block];
    Co2SaturationOutcome outcomes[block];
    for (std::size_t start = 0; start < n; start += block) {
        // The loop condition keeps start below n, so this unsigned subtraction cannot wrap.
        const std::size_t size = n - start < block ? n - start : block;
        // The block's inputs are all copied before any of its outputs is written. P_bar may
        // therefore be the very array that held m_CO2, index for index, but an output shifted
        // forward over an input would overwrite questions that later blocks still have to read.
        for (std::size_t j = 0; j < size; ++j) questions[j] = question(start + j);
        // Both spans are cut to size because in a short last block the entries beyond it still
        // hold the previous block's questions and outcomes.
        karventolumis::evaluate_co2_saturations({questions, size}, {outcomes, size});
        for (std::size_t j = 0; j < size; ++j) {
            P_bar[start + j] = outcomes[j].P_bar;
            status[start + j] = c_status(outcomes[j].status);
            if (stop_number != nullptr) stop_number[start + j] = outcomes[j].stop_number;
        }
    }
}

}  // namespace

extern "C" {

// No range is tested at this level. The numbers go on unchanged, and what evaluate_co2_outcome
// decides about them comes back as the status.
int karventolumis_co2_nacl(double T_K, double P_bar, double m_NaCl, double* m_CO2,
                           int* stop_number) noexcept {
    return evaluate_one({T_K, P_bar, karventolumis::NaClSolution{m_NaCl}}, m_CO2, stop_number);
}

int karventolumis_co2_seawater(double T_K, double P_bar, float salinity_permil, double* m_CO2,
                               int* stop_number) noexcept {
    // Brace initialisation refuses a narrowing conversion, so the salinity reaches Seawater
    // without loss.
    return evaluate_one({T_K, P_bar, karventolumis::Seawater{salinity_permil}}, m_CO2,
                        stop_number);
}

int karventolumis_co2_brine(double T_K, double P_bar, double Na, double K, double Mg,
                            double Ca, double Cl, double SO4, double* m_CO2,
                            int* stop_number) noexcept {
    // The six ions are matched by position and are all doubles, so two swapped arguments would
    // still compile and give a different brine. The order Na, K, Mg, Ca, Cl, SO4 must be the same
    // in the header, here and in Brine.
    return evaluate_one({T_K, P_bar, karventolumis::Brine{Na, K, Mg, Ca, Cl, SO4}}, m_CO2,
                        stop_number);
}

int karventolumis_co2_nacl_array(std::size_t n, const double* T_K, const double* P_bar,
                                 const double* m_NaCl, double* m_CO2, int* status,
                                 int* stop_number) noexcept {
    // Tested before the pointers, so an empty call may pass null for every array.
    if (n == 0) return KARVENTOLUMIS_OK;
    // Refused before the first point, so no output is written. status is required here, unlike
    // stop_number, because the return value cannot carry one status per point.
    if (!T_K || !P_bar || !m_NaCl || !m_CO2 || !status) return KARVENTOLUMIS_BAD_ARGUMENT;
    evaluate_many(
        n,
        [&](std::size_t i) {
            return Co2Conditions{T_K[i], P_bar[i], karventolumis::NaClSolution{m_NaCl[i]}};
        },
        m_CO2, status, stop_number);
    // This says only that the arrays were processed. A refused point does not stop the others or
    // change this value; it shows in its own status[i].
    return KARVENTOLUMIS_OK;
}

// The salinities are an array of float among arrays of double, and a C caller has to lay them out
// that way.
int karventolumis_co2_seawater_array(std::size_t n, const double* T_K, const double* P_bar,
                                     const float* salinity_permil, double* m_CO2, int* status,
                                     int* stop_number) noexcept {
    if (n == 0) return KARVENTOLUMIS_OK;
    if (!T_K || !P_bar || !salinity_permil || !m_CO2 || !status) {
        return KARVENTOLUMIS_BAD_ARGUMENT;
    }
    evaluate_many(
        n,
        [&](std::size_t i) {
            return Co2Conditions{T_K[i], P_bar[i],
                                 karventolumis::Seawater{salinity_permil[i]}};
        },
        m_CO2, status, stop_number);
    return KARVENTOLUMIS_OK;
}

int karventolumis_co2_brine_array(std::size_t n, const double* T_K, const double* P_bar,
                                  const double* Na, const double* K, const double* Mg,
                                  const double* Ca, const double* Cl, const double* SO4,
                                  double* m_CO2, int* status, int* stop_number) noexcept {
    if (n == 0) return KARVENTOLUMIS_OK;
    // One missing column refuses the whole call, so an ion the brine lacks still needs an array of
    // n values.
    if (!T_K || !P_bar || !Na || !K || !Mg || !Ca || !Cl || !SO4 || !m_CO2 || !status) {
        return KARVENTOLUMIS_BAD_ARGUMENT;
    }
    evaluate_many(
        n,
        [&](std::size_t i) {
            // Built by value from element i of every column, so the arrays must each hold at least
            // n elements; their lengths cannot be checked from here.
            return Co2Conditions{T_K[i], P_bar[i],
                                 karventolumis::Brine{Na[i], K[i], Mg[i], Ca[i], Cl[i], SO4[i]}};
        },
        m_CO2, status, stop_number);
    return KARVENTOLUMIS_OK;
}

// The roles are reversed from the karventolumis_co2 functions: m_CO2 is now an input by value and
// P_bar the result pointer. The same names therefore stand in different places in the argument
// lists.
int karventolumis_saturation_nacl(double T_K, double m_NaCl, double m_CO2, double* P_bar,
                                  int* stop_number) noexcept {
    return saturation_one({T_K, karventolumis::NaClSolution{m_NaCl}, m_CO2}, P_bar, stop_number);
}

int karventolumis_saturation_seawater(double T_K, float salinity_permil, double m_CO2,
                                      double* P_bar, int* stop_number) noexcept {
    return saturation_one({T_K, karventolumis::Seawater{salinity_permil}, m_CO2}, P_bar,
                          stop_number);
}

int karventolumis_saturation_brine(double T_K, double Na, double K, double Mg, double Ca,
                                   double Cl, double SO4, double m_CO2, double* P_bar,
                                   int* stop_number) noexcept {
    return saturation_one({T_K, karventolumis::Brine{Na, K, Mg, Ca, Cl, SO4}, m_CO2}, P_bar,
                          stop_number);
}

int karventolumis_saturation_nacl_array(std::size_t n, const double* T_K, const double* m_NaCl,
                                        const double* m_CO2, double* P_bar, int* status,
                                        int* stop_number) noexcept {
    if (n == 0) return KARVENTOLUMIS_OK;
    // m_CO2 is an input array here and is tested along with the others; only stop_number may be
    // null.
    if (!T_K || !m_NaCl || !m_CO2 || !P_bar || !status) return KARVENTOLUMIS_BAD_ARGUMENT;
    // These functions are noexcept, so an exception leaving the evaluation would end the process
    // instead of crossing into C.
    saturation_many(
        n,
        [&](std::size_t i) {
            return Co2SaturationConditions{T_K[i], karventolumis::NaClSolution{m_NaCl[i]},
                                           m_CO2[i]};
        },
        P_bar, status, stop_number);
    return KARVENTOLUMIS_OK;
}

int karventolumis_saturation_seawater_array(std::size_t n, const double* T_K,
                                            const float* salinity_permil, const double* m_CO2,
                                            double* P_bar, int* status,
                                            int* stop_number) noexcept {
    if (n == 0) return KARVENTOLUMIS_OK;
    if (!T_K || !salinity_permil || !m_CO2 || !P_bar || !status) {
        return KARVENTOLUMIS_BAD_ARGUMENT;
    }
    saturation_many(
        n,
        [&](std::size_t i) {
            // The target m_CO2[i] comes last, after the temperature and the salt, following the
            // member order of Co2SaturationConditions.
            return Co2SaturationConditions{T_K[i], karventolumis::Seawater{salinity_permil[i]},
                                           m_CO2[i]};
        },
        P_bar, status, stop_number);
    return KARVENTOLUMIS_OK;
}

int karventolumis_saturation_brine_array(std::size_t n, const double* T_K, const double* Na,
                                         const double* K, const double* Mg, const double* Ca,
                                         const double* Cl, const double* SO4,
                                         const double* m_CO2, double* P_bar, int* status,
                                         int* stop_number) noexcept {
    if (n == 0) return KARVENTOLUMIS_OK;
    if (!T_K || !Na || !K || !Mg || !Ca || !Cl || !SO4 || !m_CO2 || !P_bar || !status) {
        return KARVENTOLUMIS_BAD_ARGUMENT;
    }
    saturation_many(
        n,
        [&](std::size_t i) {
            // saturation_many calls this once per question while filling its block, so the columns
            // are read in step with the blocks and not all at the start.
            return Co2SaturationConditions{
                T_K[i], karventolumis::Brine{Na[i], K[i], Mg[i], Ca[i], Cl[i], SO4[i]},
                m_CO2[i]};
        },
        P_bar, status, stop_number);
    return KARVENTOLUMIS_OK;
}

const char* karventolumis_status_text(int status) noexcept {
    // Malformed belongs to StatusCode but is not among the constants asserted above, so it is
    // caught before status_word can give its own word for it.
    if (status == static_cast<int>(StatusCode::Malformed)) return "unknown status";  // not C's
    // data() hands over the pointer and drops the length, so each word status_word returns must
    // end in a null character and outlive the call, as a string literal does.
    return karventolumis::status_word(status).data();
}

// The text belongs to the library; the caller must not free it.
const char* karventolumis_version(void) noexcept { return KARVENTOLUMIS_VERSION_STRING; }

}  // extern "C"
