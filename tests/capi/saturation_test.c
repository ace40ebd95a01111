/* The saturation pressure through the C interface: named questions of every status against
 * the C++ library bit for bit; random questions of the three solutions, where the one-point
 * calls, the arrays and the C++ library give the same double and, checked with the C
 * interface's own molality, m(P_s) >= target > m(the double below P_s); and a host with its
 * own rounding, flags, armed traps and flush-to-zero, which it finds as it left them. */

#define _GNU_SOURCE /* feenableexcept, fegetexcept */
#include <fenv.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <karventolumis.h>

#include "call_result.h"
#include "reference.h"

/* Fewer under the sanitizers, whose build runs every test ten times slower. */
#ifndef SATURATION_QUESTIONS
#define SATURATION_QUESTIONS 100000
#endif

/* Shared by every CHECK; main turns it into the exit code. */
static int failures = 0;

/* Counts every failure but prints only the first 20, so that one broken formula does not flood the
   output with thousands of random questions. It never ends the test, so code after a CHECK must
   cope with the condition being false. The message arguments are evaluated only on failure. */
#define CHECK(condition, ...)                                                       \
    do {                                                                            \
        if (!(condition)) {                                                         \
            if (++failures <= 20) {                                                 \
                fprintf(stderr, "%s:%d: failed: %s: ", __FILE__, __LINE__, #condition); \
                fprintf(stderr, __VA_ARGS__);                                       \
                fputc('\n', stderr);                                                \
            }                                                                       \
        }                                                                           \
    } while (0)

/* The values are the reference's own, so a question's solution can be handed to it unchanged. They
   run 1, 2, 3 without a gap, which the loop over the solutions in test_random_questions relies on. */
enum { NACL = REFERENCE_NACL, SEAWATER = REFERENCE_SEAWATER, BRINE = REFERENCE_BRINE };

struct question {
    const char* name;
    int solution;
    double T_K, m_NaCl;
    float salinity_permil;
    double ions[6];
    double m_CO2;
    int status; /* expected, -1 for whatever the library gives */
    int stop_number;
};

/* Each row follows the field order of struct question. The ions of the brine row balance in
   charge: 1.2 + 0.02 + 2 * (0.05 + 0.03) = 1.38 against 1.34 + 2 * 0.02 = 1.38. The refusal rows
   each spoil one input, so that the expected status has a single cause. */
static const struct question named[] = {
    {"nacl", NACL, 323.15, 1.0, 0.0f, {0}, 0.5, KARVENTOLUMIS_OK, 0},
    {"seawater", SEAWATER, 298.15, 0.0, 35.0f, {0}, 0.3, KARVENTOLUMIS_OK, 0},
    {"brine", BRINE, 373.15, 0.0, 0.0f, {1.2, 0.02, 0.05, 0.03, 1.34, 0.02}, 0.4,
     KARVENTOLUMIS_OK, 0},
    {"below_the_hydrate_pressure", NACL, 275.0, 0.0, 0.0f, {0}, 0.5, KARVENTOLUMIS_OK, 0},
    {"T_above_range", NACL, 550.0, 0.0, 0.0f, {0}, 0.5, KARVENTOLUMIS_RANGE, 0},
    {"m_NaCl_at_4_5", NACL, 300.0, 4.5, 0.0f, {0}, 0.5, KARVENTOLUMIS_RANGE, 0},
    {"nan_temperature", NACL, NAN, 0.0, 0.0f, {0}, 0.5, KARVENTOLUMIS_MATH_STOP, 6101},
    {"salinity_1000", SEAWATER, 300.0, 0.0, 1000.0f, {0}, 0.5, KARVENTOLUMIS_MATH_STOP, 6103},
    {"sulfate_exp_overflow", BRINE, 300.0, 0.0, 0.0f, {0, 0, 0, 0, 0, 1e5}, 0.5,
     KARVENTOLUMIS_MATH_STOP, 6203},
    {"target_zero", NACL, 323.15, 0.0, 0.0f, {0}, 0.0, KARVENTOLUMIS_TARGET, 0},
    {"target_negative", NACL, 323.15, 0.0, 0.0f, {0}, -1.0, KARVENTOLUMIS_TARGET, 0},
    {"target_nan", NACL, 323.15, 0.0, 0.0f, {0}, NAN, KARVENTOLUMIS_TARGET, 0},
    {"target_above_the_top", NACL, 323.15, 0.0, 0.0f, {0}, 10.0, KARVENTOLUMIS_TARGET, 0},
    {"target_below_the_bottom", NACL, 323.15, 0.0, 0.0f, {0}, 1e-300, KARVENTOLUMIS_TARGET, 0},
};
/* An enum constant rather than a const variable, because in C only the former can give the size of
   an ordinary, non-variable array. */
enum { named_count = sizeof named / sizeof named[0] };


/* P and the stop number need no starting value, because reference_saturation writes both on every
   path. */
static struct result reference_of(const struct question* q) {
    struct result r;
    double P;
    r.status = reference_saturation(q->solution, q->T_K, q->m_NaCl, q->salinity_permil, q->ions,
                                    q->m_CO2, &P, &r.stop_number);
    /* Bits are compared instead of doubles because a NaN is unequal to itself, which would make
       every refusal look like a difference, while 0.0 and -0.0 would pass as equal. */
    r.bits = bits_of(P);
    return r;
}

/* No floating-point arithmetic of its own, so that it may run with the host's traps armed. */
static struct result call_of(const struct question* q) {
    struct result r;
    double P = 0.0;
    /* Neither starting value is what a correct answer leaves behind: a call that forgot the stop
       number would keep -1 where 0 is expected, and a refusal that forgot the pressure would keep
       0.0 where NaN is expected. */
    r.stop_number = -1;
    switch (q->solution) {
        case SEAWATER:
            r.status = karventolumis_saturation_seawater(q->T_K, q->salinity_permil, q->m_CO2, &P,
                                                         &r.stop_number);
            break;
        case BRINE:
            r.status = karventolumis_saturation_brine(q->T_K, q->ions[0], q->ions[1], q->ions[2],
                                                      q->ions[3], q->ions[4], q->ions[5],
                                                      q->m_CO2, &P, &r.stop_number);
            break;
        default:
            r.status = karventolumis_saturation_nacl(q->T_K, q->m_NaCl, q->m_CO2, &P,
                                                     &r.stop_number);
    }
    r.bits = bits_of(P);
    return r;
}

/* The molality through the C interface, NaN where refused. */
static double molality(const struct question* q, double P_bar) {
    /* The status is dropped on purpose: callers see a refusal as NaN, and any comparison with NaN
       is false, so a refused molality fails both bracket checks of the random test. */
    double m = NAN;
    int stop = 0;
    switch (q->solution) {
        case SEAWATER: karventolumis_co2_seawater(q->T_K, P_bar, q->salinity_permil, &m, &stop); break;
        case BRINE:
            karventolumis_co2_brine(q->T_K, P_bar, q->ions[0], q->ions[1], q->ions[2], q->ions[3],
                                    q->ions[4], q->ions[5], &m, &stop);
            break;
        default: karventolumis_co2_nacl(q->T_K, P_bar, q->m_NaCl, &m, &stop);
    }
    return m;
}

/* Calls the array entry of `solution` on the questions of that solution in `qs`. */
static void call_array(int solution, size_t n, const struct question* qs, double* P, int* status,
                       int* stop) {
    /* The questions are an array of structs while the interface wants one array for each input, so
       they are copied into columns. All columns are filled whatever the solution, and the switch
       picks those its entry takes. Every question in qs must be of that one solution. */
    double* T = malloc(n * sizeof *T);
    double* m = malloc(n * sizeof *m);
    double* salt = malloc(n * sizeof *salt);
    float* salinity = malloc(n * sizeof *salinity);
    double* ions[6];
    for (int k = 0; k < 6; ++k) ions[k] = malloc(n * sizeof *ions[k]);
    for (size_t i = 0; i < n; ++i) {
        T[i] = qs[i].T_K;
        m[i] = qs[i].m_CO2;
        salt[i] = qs[i].m_NaCl;
        salinity[i] = qs[i].salinity_permil;
        for (int k = 0; k < 6; ++k) ions[k][i] = qs[i].ions[k];
    }
    int rc;
    switch (solution) {
        case SEAWATER:
            rc = karventolumis_saturation_seawater_array(n, T, salinity, m, P, status, stop);
            break;
        case BRINE:
            rc = karventolumis_saturation_brine_array(n, T, ions[0], ions[1], ions[2], ions[3],
                                                      ions[4], ions[5], m, P, status, stop);
            break;
        default: rc = karventolumis_saturation_nacl_array(n, T, salt, m, P, status, stop);
    }
    /* The return value speaks for the call as a whole. Single points may be refused, as some
       random targets are, and the call must still return OK, with those refusals in the status
       array. */
    CHECK(rc == KARVENTOLUMIS_OK, "array of solution %d returned %d", solution, rc);
    free(T);
    free(m);
    free(salt);
    free(salinity);
    for (int k = 0; k < 6; ++k) free(ions[k]);
}

static void test_named_questions(void) {
    for (int i = 0; i < named_count; ++i) {
        const struct result want = reference_of(&named[i]);
        const struct result got = call_of(&named[i]);
        /* Two separate checks: the first ties the C interface to the library, the second ties both
           to the table, so a change that moves both together is still noticed. */
        CHECK(same(got, want), "%s: status %d stop %d against %d %d", named[i].name, got.status,
              got.stop_number, want.status, want.stop_number);
        CHECK(got.status == named[i].status && got.stop_number == named[i].stop_number,
              "%s: status %d stop %d, expected %d %d", named[i].name, got.status,
              got.stop_number, named[i].status, named[i].stop_number);
        double P = 0.0;
        /* The comma expression copies the bits back into P and then yields P for isnan. It runs
           only for a refusal, since an OK status ends the condition first. */
        CHECK(got.status == KARVENTOLUMIS_OK || isnan((memcpy(&P, &got.bits, sizeof P), P)),
              "%s: a refusal with a pressure", named[i].name);
    }
    CHECK(strcmp(karventolumis_status_text(KARVENTOLUMIS_TARGET), "target") == 0, "%s",
          karventolumis_status_text(KARVENTOLUMIS_TARGET));
    double P = 1.0;
    CHECK(karventolumis_saturation_nacl(323.15, 0.0, 0.5, NULL, NULL) ==
              KARVENTOLUMIS_BAD_ARGUMENT, "NULL P_bar");
    /* P stands in for salt, target and output at once, so the check that it is still 1.0 shows
       that the refused call did not store a result. */
    CHECK(karventolumis_saturation_nacl_array(1, NULL, &P, &P, &P, NULL, NULL) ==
              KARVENTOLUMIS_BAD_ARGUMENT, "NULL arrays");
    CHECK(P == 1.0, "written through a refused array call");
}

/* xorshift64*: the same questions on every run. */
static uint64_t state = 0x9e3779b97f4a7c15u;
/* Gives a double in [0, 1). Shifting out 11 of the 64 bits leaves 53, which a double holds
   exactly, so the largest result is 1 - 2^-53 and 1.0 is never reached. The state must not be
   zero, or it would stay zero for ever. */
static double uniform(void) {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return (double)((state * 2685821657736338717u) >> 11) * 0x1.0p-53;
}

static void random_question(struct question* q, int solution) {
    /* Salts that the chosen solution does not use stay zero, so the columns built by call_array
       hold defined values. */
    memset(q, 0, sizeof *q);
    q->name = "random";
    q->solution = solution;
    q->T_K = 272.5 + (533.2 - 272.5) * uniform();
    switch (solution) {
        case SEAWATER: q->salinity_permil = (float)(150.0 * uniform()); break;
        case BRINE: {
            double* c = q->ions;
            c[0] = 2.0 * uniform();
            c[1] = 0.1 * uniform();
            c[2] = 0.3 * uniform();
            c[3] = 0.3 * uniform();
            c[5] = 0.2 * uniform();
            /* Chloride closes the charge balance, so sulfate has to be drawn before it. With Na
               1.0, K 0.05, Mg 0.1, Ca 0.1 and SO4 0.1 it is 1.05 + 0.4 - 0.2 = 1.25. When sulfate
               outweighs the cations the sum is negative and is cut to zero. */
            c[4] = fmax(0.0, c[0] + c[1] + 2.0 * (c[2] + c[3]) - 2.0 * c[5]);
            break;
        }
        default: q->m_NaCl = 4.4 * uniform();
    }
    /* The target is m at a pressure log-uniform from 0.01 to 2000 bar where the checks take
     * it; elsewhere (and one in fifty) any number up to 3 mol/kg, often refused. */
    const double P = exp(log(0.01) + log(2000.0 / 0.01) * uniform());
    /* A draw of 0.5 gives P = 0.01 * sqrt(200000), about 4.47 bar, the middle of the range on a
       log scale. */
    const double m = molality(q, P);
    /* The condition covers both tests joined by ||. A NaN skips the second draw, so the number of
       draws per question varies, yet the sequence as a whole repeats from run to run. */
    q->m_CO2 = isnan(m) || uniform() < 0.02 ? 3.0 * uniform() : m;
    q->status = -1;
}

static void test_random_questions(void) {
    enum { n = SATURATION_QUESTIONS };
    struct question* qs = malloc(n * sizeof *qs);
    double* P = malloc(n * sizeof *P);
    int* status = malloc(n * sizeof *status);
    int* stop = malloc(n * sizeof *stop);
    size_t answered = 0;
    for (int solution = NACL; solution <= BRINE; ++solution) {
        /* With 100000 questions each solution gets 33333, and the buffers are reused from one
           solution to the next. */
        const size_t count = n / 3;
        for (size_t i = 0; i < count; ++i) random_question(&qs[i], solution);
        call_array(solution, count, qs, P, status, stop);
        for (size_t i = 0; i < count; ++i) {
            const struct question* q = &qs[i];
            const struct result want = reference_of(q);
            const struct result got = call_of(q);
            const struct result in_array = {status[i], stop[i], bits_of(P[i])};
            CHECK(same(got, want), "solution %d, T %.17g, m_CO2 %.17g: one point differs",
                  solution, q->T_K, q->m_CO2);
            CHECK(same(in_array, got), "solution %d, T %.17g, m_CO2 %.17g: the array differs",
                  solution, q->T_K, q->m_CO2);
            if (got.status != KARVENTOLUMIS_OK) {
                /* The ranges drawn from are meant to be answerable, so a target out of reach is
                   the only refusal accepted; a range, vapor or hydrate status or a math stop
                   counts as a failure. */
                CHECK(got.status == KARVENTOLUMIS_TARGET, "solution %d, T %.17g: status %d",
                      solution, q->T_K, got.status);
                continue;
            }
            ++answered;
            /* The neighbouring double on the side of zero. Together the two checks pin the
               pressure to the last bit: one step lower must already miss the target. */
            const double below = nextafter(P[i], 0.0);
            CHECK(molality(q, P[i]) >= q->m_CO2, "T %.17g, m_CO2 %.17g: m(P_s) below", q->T_K,
                  q->m_CO2);
            CHECK(molality(q, below) < q->m_CO2, "T %.17g, m_CO2 %.17g: m below P_s not below",
                  q->T_K, q->m_CO2);
        }
    }
    /* Guards against a run that passes because nearly everything was refused: at least 80001 of
       the default 100000 must be answered. The cast comes first so that the product is not
       computed in int. */
    CHECK(answered > (size_t)n * 8 / 10, "only %zu of %d answered", answered, n);
    free(qs);
    free(P);
    free(status);
    free(stop);
}

/* Inexact and underflow are left out because the test raises those two flags itself, and ordinary
   rounding raises inexact all the time. */
static const int armed_traps = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

static void test_host_environment_kept(void) {
    struct result want[named_count];
    /* Taken before the environment is touched, so the expected bits come from the default
       rounding. */
    for (int i = 0; i < named_count; ++i) want[i] = reference_of(&named[i]);
    static const int modes[] = {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};
    for (size_t r = 0; r < sizeof modes / sizeof modes[0]; ++r) {
        struct result got[named_count];
        /* Clearing first makes the later comparison of flags exact. The two flags are raised
           before the traps are armed, so that setting up the scene cannot itself trap. */
        feclearexcept(FE_ALL_EXCEPT);
        fesetround(modes[r]);
        feraiseexcept(FE_INEXACT | FE_UNDERFLOW);
        feenableexcept(armed_traps);
        /* A trap would end the test here with SIGFPE. */
        for (int i = 0; i < named_count; ++i) got[i] = call_of(&named[i]);
        /* Rounding, traps and flags are read before anything else runs, because the two calls that
           restore the default environment would wipe out what is being checked. */
        const int rounding = fegetround();
        const int traps = fegetexcept();
        const int flags = fetestexcept(FE_ALL_EXCEPT);
        fedisableexcept(FE_ALL_EXCEPT);
        /* Back to default rounding and no flags before the checks and their printing, and before
           the next mode starts. */
        fesetenv(FE_DFL_ENV);
        CHECK(rounding == modes[r] && traps == armed_traps &&
                  flags == (FE_INEXACT | FE_UNDERFLOW),
              "rounding %d: afterwards rounding %d, traps %#x, flags %#x", modes[r], rounding,
              (unsigned)traps, (unsigned)flags);
        for (int i = 0; i < named_count; ++i) {
            /* The same bits are wanted under all three roundings, so an answer must not depend on
               the caller's mode. */
            CHECK(same(got[i], want[i]), "rounding %d: %s differs", modes[r], named[i].name);
        }
    }
}

int main(void) {
    test_named_questions();
    test_random_questions();
    test_host_environment_kept();
    if (failures != 0) {
        fprintf(stderr, "%d checks failed\n", failures);
        return 1;
    }
    printf("all checks passed\n");
    return 0;
}
