/* The C interface from a C program: each point's status, stop number and molality against the
 * C++ library bit for bit, for all three solutions, every kind of refusal and math stops; the
 * array forms across their chunk boundaries; NULL pointers; and the library's manners in a
 * host that has set its own rounding, raised flags, armed traps and flush-to-zero, and that
 * calls from several threads at once. */

#define _GNU_SOURCE /* feenableexcept, fegetexcept */
#include <fenv.h>
#include <math.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include <karventolumis.h>

#include "call_result.h"
#include "reference.h"

#ifndef EXPECTED_VERSION
#error "EXPECTED_VERSION must be defined by the build"
#endif

/* Counts failed checks and decides the exit status in main. It has no lock, so CHECK is used on
   the main thread only; the worker threads count into their own records. */
static int failures = 0;

/* Reports a failure and goes on, so one run shows all that differs. The do-while makes it a single
   statement after an if. The condition's text is printed through %s, so a percent sign in it is
   not taken for a format; the message arguments are evaluated only on failure. */
#define CHECK(condition, ...)                                         \
    do {                                                              \
        if (!(condition)) {                                           \
            ++failures;                                               \
            fprintf(stderr, "%s:%d: failed: %s: ", __FILE__, __LINE__, #condition); \
            fprintf(stderr, __VA_ARGS__);                             \
            fputc('\n', stderr);                                      \
        }                                                             \
    } while (0)

/* One set of conditions with the outcome expected of it. The solution decides which inputs count:
   m_NaCl, salinity_permil or ions; the others are left at zero. The stop number is 0 unless the
   status is a math stop. */
struct point {
    const char* name;
    int solution;
    double T_K, P_bar, m_NaCl;
    float salinity_permil;
    double ions[6]; /* Na, K, Mg, Ca, Cl, SO4 */
    int status;     /* expected */
    int stop_number;
};

/* Short names for the reference's solution codes. Loops run from NACL to BRINE by adding one and
   use the value as an index into arrays_of, so the three must be consecutive in this order and
   below 4. */
enum { NACL = REFERENCE_NACL, SEAWATER = REFERENCE_SEAWATER, BRINE = REFERENCE_BRINE };

/* Values exactly on a limit, such as 272.5 K, 2001 bar and 4.5 mol, are refused, so the limits are
   exclusive. The molality 1e39 is an ordinary double but beyond single precision, whose largest
   value is about 3.4e38. Each solution needs at least one entry, because the array tests repeat
   its points. */
static const struct point points[] = {
    {"pure_water", NACL, 298.15, 1.0, 0.0, 0.0f, {0}, KARVENTOLUMIS_OK, 0},
    {"nacl", NACL, 323.15, 100.0, 1.0, 0.0f, {0}, KARVENTOLUMIS_OK, 0},
    {"nacl_high_T_P", NACL, 500.0, 1500.0, 4.0, 0.0f, {0}, KARVENTOLUMIS_OK, 0},
    {"seawater", SEAWATER, 298.15, 50.0, 0.0, 35.0f, {0}, KARVENTOLUMIS_OK, 0},
    {"brine", BRINE, 373.15, 200.0, 0.0, 0.0f, {1.2, 0.02, 0.05, 0.03, 1.34, 0.02},
     KARVENTOLUMIS_OK, 0},
    {"T_above_range", NACL, 550.0, 100.0, 0.0, 0.0f, {0}, KARVENTOLUMIS_RANGE, 0},
    {"T_at_lower_bound", NACL, 272.5, 100.0, 0.0, 0.0f, {0}, KARVENTOLUMIS_RANGE, 0},
    {"P_at_upper_bound", NACL, 300.0, 2001.0, 0.0, 0.0f, {0}, KARVENTOLUMIS_RANGE, 0},
    {"m_NaCl_at_4_5", NACL, 300.0, 100.0, 4.5, 0.0f, {0}, KARVENTOLUMIS_RANGE, 0},
    {"salinity_above_range", SEAWATER, 300.0, 100.0, 0.0, 300.0f, {0}, KARVENTOLUMIS_RANGE, 0},
    {"brine_cations_above_range", BRINE, 300.0, 100.0, 0.0, 0.0f, {3.0, 1.0, 0.5, 0.5, 5.0, 0.0},
     KARVENTOLUMIS_RANGE, 0},
    {"nan_temperature", NACL, NAN, 100.0, 0.0, 0.0f, {0}, KARVENTOLUMIS_MATH_STOP, 6101},
    {"vapour", NACL, 373.15, 1.0, 0.0, 0.0f, {0}, KARVENTOLUMIS_VAPOUR, 0},
    {"vapour_brine", BRINE, 450.0, 5.0, 0.0, 0.0f, {1.0, 0, 0, 0, 1.0, 0}, KARVENTOLUMIS_VAPOUR, 0},
    {"hydrate", NACL, 278.15, 50.0, 0.0, 0.0f, {0}, KARVENTOLUMIS_HYDRATE, 0},
    {"hydrate_seawater", SEAWATER, 275.0, 100.0, 0.0, 35.0f, {0}, KARVENTOLUMIS_HYDRATE, 0},
    {"salinity_1000", SEAWATER, 300.0, 100.0, 0.0, 1000.0f, {0}, KARVENTOLUMIS_MATH_STOP, 6103},
    {"m_NaCl_beyond_single", NACL, 300.0, 100.0, 1e39, 0.0f, {0}, KARVENTOLUMIS_MATH_STOP, 6104},
    {"sulfate_exp_overflow", BRINE, 300.0, 100.0, 0.0, 0.0f, {0, 0, 0, 0, 0, 1e5},
     KARVENTOLUMIS_MATH_STOP, 6203},
};
/* An enum constant rather than a const int, since C requires a constant expression for the size of
   the static array of references. */
enum { point_count = sizeof points / sizeof points[0] };


/* Asks the C++ library for the point and keeps the molality as bits, so that a NaN can be compared
   like any other result. */
static struct result reference_of(const struct point* p) {
    struct result r;
    double m;
    r.status = reference_co2(p->solution, p->T_K, p->P_bar, p->m_NaCl, p->salinity_permil,
                             p->ions, &m, &r.stop_number);
    r.bits = bits_of(m);
    return r;
}

/* The one-point call of the point's solution. Does no floating-point arithmetic of its own,
 * so that it may run with the host's traps armed. */
static struct result call_of(const struct point* p) {
    struct result r;
    double m = 0.0;
    /* A value that no point expects, so a call that leaves the stop number unwritten differs from
       the reference, which has 0 for points without a stop. */
    r.stop_number = -1;
    switch (p->solution) {
        case SEAWATER:
            r.status = karventolumis_co2_seawater(p->T_K, p->P_bar, p->salinity_permil, &m,
                                                  &r.stop_number);
            break;
        case BRINE:
            r.status = karventolumis_co2_brine(p->T_K, p->P_bar, p->ions[0], p->ions[1],
                                               p->ions[2], p->ions[3], p->ions[4], p->ions[5],
                                               &m, &r.stop_number);
            break;
        default:
            r.status = karventolumis_co2_nacl(p->T_K, p->P_bar, p->m_NaCl, &m, &r.stop_number);
    }
    r.bits = bits_of(m);
    return r;
}

/* The C++ library's answers, in the order of points. main fills them once before the first test;
   afterwards they are only read, which lets the threads share them without a lock. */
static struct result references[point_count];

/* Two comparisons for each point: the C++ library against the outcome in the table, then the C
   call against the C++ library. The first shows whether a failure lies in the expectation or in
   the C interface. */
static void test_points_agree_with_library(void) {
    for (int i = 0; i < point_count; ++i) {
        const struct point* p = &points[i];
        const struct result want = references[i];
        const struct result got = call_of(p);
        CHECK(want.status == p->status && want.stop_number == p->stop_number,
              "%s: the C++ library gives status %d stop %d", p->name, want.status,
              want.stop_number);
        CHECK(same(got, want), "%s: status %d stop %d bits %016llx, the C++ library %d %d %016llx",
              p->name, got.status, got.stop_number, (unsigned long long)got.bits, want.status,
              want.stop_number, (unsigned long long)want.bits);
        if (got.status != KARVENTOLUMIS_OK) {
            double m;
            /* Turns the stored bits back into a double; memcpy does this without breaking C's
               aliasing rules. */
            memcpy(&m, &got.bits, sizeof m);
            CHECK(isnan(m), "%s: not ok, yet the molality is not NaN", p->name);
        }
    }
}

/* The array forms over n points that cycle through the table's points of one solution:
 * with n above the chunk of 64, the chunks' seams are crossed. */
enum { array_points = 150 };

/* Separate arrays for each input and output, as the array calls take them. The outputs lie beside
   the inputs, and source tells which reference each position must match. */
struct arrays {
    size_t n;
    double T_K[array_points], P_bar[array_points], m_NaCl[array_points];
    float salinity[array_points];
    double ions[6][array_points];
    double m_CO2[array_points];
    int status[array_points], stop_number[array_points];
    int source[array_points]; /* index into points */
};

/* Fills the inputs with the points of one solution in turn and resets the outputs, so it must run
   before each array call whose results are compared. */
static void fill_arrays(struct arrays* a, int solution) {
    int of_solution[point_count];
    int count = 0;
    for (int i = 0; i < point_count; ++i) {
        if (points[i].solution == solution) of_solution[count++] = i;
    }
    a->n = array_points;
    for (size_t k = 0; k < a->n; ++k) {
        /* With 11 NaCl points, position 64 holds the tenth of them (64 % 11 = 9), so different
           kinds of points fall on either side of a seam. A solution without points would make this
           a division by zero. */
        const int i = of_solution[k % (size_t)count];
        a->source[k] = i;
        a->T_K[k] = points[i].T_K;
        a->P_bar[k] = points[i].P_bar;
        a->m_NaCl[k] = points[i].m_NaCl;
        a->salinity[k] = points[i].salinity_permil;
        for (int j = 0; j < 6; ++j) a->ions[j][k] = points[i].ions[j];
        /* Marks the outputs as unwritten. Without this, results left by an earlier call in the
           same arrays could pass for those of the next one. */
        a->m_CO2[k] = 0.0;
        a->status[k] = -1;
        a->stop_number[k] = -1;
    }
}

/* Returns the status of the call as a whole; the outcome of each point is in the status array.
   Without stop numbers the call gets NULL for that array. */
static int call_arrays(struct arrays* a, int solution, int with_stop_numbers) {
    int* stops = with_stop_numbers ? a->stop_number : NULL;
    switch (solution) {
        case SEAWATER:
            return karventolumis_co2_seawater_array(a->n, a->T_K, a->P_bar, a->salinity,
                                                    a->m_CO2, a->status, stops);
        case BRINE:
            return karventolumis_co2_brine_array(a->n, a->T_K, a->P_bar, a->ions[0], a->ions[1],
                                                 a->ions[2], a->ions[3], a->ions[4], a->ions[5],
                                                 a->m_CO2, a->status, stops);
        default:
            return karventolumis_co2_nacl_array(a->n, a->T_K, a->P_bar, a->m_NaCl, a->m_CO2,
                                                a->status, stops);
    }
}

/* Counts the points of the arrays that differ from the library's one-point results. */
static int array_mismatches(const struct arrays* a, int with_stop_numbers) {
    int mismatches = 0;
    for (size_t k = 0; k < a->n; ++k) {
        const struct result want = references[a->source[k]];
        /* Starts with the stop number that is wanted, so the comparison ignores it when the call
           was not given the array; otherwise the next line puts in the one that was written. */
        struct result got = {a->status[k], want.stop_number, bits_of(a->m_CO2[k])};
        if (with_stop_numbers) got.stop_number = a->stop_number[k];
        if (!same(got, want)) {
            /* Prints the first difference only; the rest are counted, so a fault common to all 150
               points does not flood the output. */
            if (mismatches == 0) {
                fprintf(stderr, "  point %zu (%s): status %d stop %d bits %016llx\n", k,
                        points[a->source[k]].name, got.status, got.stop_number,
                        (unsigned long long)got.bits);
            }
            ++mismatches;
        }
    }
    return mismatches;
}

/* Indexed by the solution's code, hence the size of 4. */
static struct arrays arrays_of[4];

/* Each solution is run without and with the stop number array, six calls in all. */
static void test_arrays_agree_with_one_point_calls(void) {
    for (int solution = NACL; solution <= BRINE; ++solution) {
        for (int with_stops = 0; with_stops <= 1; ++with_stops) {
            struct arrays* a = &arrays_of[solution];
            fill_arrays(a, solution);
            const int rc = call_arrays(a, solution, with_stops);
            /* The call as a whole succeeds although many of its points are refused or stopped:
               those outcomes belong to the points, not to the call. */
            CHECK(rc == KARVENTOLUMIS_OK, "solution %d: array call returned %d", solution, rc);
            CHECK(array_mismatches(a, with_stops) == 0,
                  "solution %d, stop numbers %s: array points differ from the library",
                  solution, with_stops ? "wanted" : "not wanted");
        }
    }
}

/* Goes through three rules: a required pointer that is NULL gives BAD_ARGUMENT and no output,
   stop_number may be NULL, and arrays of zero points need no pointers at all. */
static void test_null_pointers(void) {
    int stop = -1;
    CHECK(karventolumis_co2_nacl(323.15, 100.0, 1.0, NULL, &stop) == KARVENTOLUMIS_BAD_ARGUMENT,
          "nacl without m_CO2");
    CHECK(karventolumis_co2_seawater(298.15, 50.0, 35.0f, NULL, &stop) ==
              KARVENTOLUMIS_BAD_ARGUMENT,
          "seawater without m_CO2");
    CHECK(karventolumis_co2_brine(373.15, 200.0, 1, 0, 0, 0, 1, 0, NULL, &stop) ==
              KARVENTOLUMIS_BAD_ARGUMENT,
          "brine without m_CO2");
    CHECK(stop == -1, "stop_number written on a bad argument: %d", stop);

    /* stop_number is optional. */
    for (int i = 0; i < point_count; ++i) {
        const struct point* p = &points[i];
        double m = 0.0;
        int status = -1;
        switch (p->solution) {
            case SEAWATER:
                status = karventolumis_co2_seawater(p->T_K, p->P_bar, p->salinity_permil, &m, NULL);
                break;
            case BRINE:
                status = karventolumis_co2_brine(p->T_K, p->P_bar, p->ions[0], p->ions[1],
                                                 p->ions[2], p->ions[3], p->ions[4], p->ions[5],
                                                 &m, NULL);
                break;
            default: status = karventolumis_co2_nacl(p->T_K, p->P_bar, p->m_NaCl, &m, NULL);
        }
        /* Leaving out the stop number must change neither the status nor a single bit of the
           molality. */
        CHECK(status == references[i].status && bits_of(m) == references[i].bits,
              "%s without stop_number: status %d", p->name, status);
    }

    /* Every required pointer of the array forms, one at a time: refused, nothing written. */
    double d[1] = {300.0}, out[1] = {-7.0};
    float f[1] = {35.0f};
    int st[1] = {-7}, sn[1] = {-7};
    /* Eight inputs: temperature, pressure and six ions. Slots 8 and 9 are left NULL and not passed
       on, because the two outputs are handled separately below. */
    const double* in_d[10] = {d, d, d, d, d, d, d, d};
    /* 0 to 2 drop an input, 3 the molality and 4 the status. The stop number array is passed
       throughout, as it is optional and its absence would not be an error. */
    for (int missing = 0; missing < 5; ++missing) {
        const double* x[3] = {d, d, d};
        double* m = out;
        int* s = st;
        if (missing < 3) x[missing] = NULL;
        if (missing == 3) m = NULL;
        if (missing == 4) s = NULL;
        CHECK(karventolumis_co2_nacl_array(1, x[0], x[1], x[2], m, s, sn) ==
                  KARVENTOLUMIS_BAD_ARGUMENT,
              "nacl array, pointer %d NULL", missing);
        /* The salinity array is of float, so it cannot come from x and is dropped by hand when the
           third input is the one left out. */
        const float* sal = missing == 2 ? NULL : f;
        CHECK(karventolumis_co2_seawater_array(1, x[0], x[1], sal, m, s, sn) ==
                  KARVENTOLUMIS_BAD_ARGUMENT,
              "seawater array, pointer %d NULL", missing);
    }
    /* 0 to 7 drop one of the inputs, 8 the molality and 9 the status. */
    for (int missing = 0; missing < 10; ++missing) {
        const double* x[10];
        memcpy(x, in_d, sizeof x);
        double* m = missing == 8 ? NULL : out;
        int* s = missing == 9 ? NULL : st;
        if (missing < 8) x[missing] = NULL;
        CHECK(karventolumis_co2_brine_array(1, x[0], x[1], x[2], x[3], x[4], x[5], x[6], x[7], m,
                                            s, sn) == KARVENTOLUMIS_BAD_ARGUMENT,
              "brine array, pointer %d NULL", missing);
    }
    /* One check after all 20 refused calls is enough, since a write by an earlier one would still
       show here. */
    CHECK(out[0] == -7.0 && st[0] == -7 && sn[0] == -7, "a refused array call wrote output");

    /* No points: nothing is read, so no pointer is needed. */
    CHECK(karventolumis_co2_nacl_array(0, NULL, NULL, NULL, NULL, NULL, NULL) == KARVENTOLUMIS_OK,
          "nacl array of no points");
    CHECK(karventolumis_co2_seawater_array(0, NULL, NULL, NULL, NULL, NULL, NULL) ==
              KARVENTOLUMIS_OK,
          "seawater array of no points");
    CHECK(karventolumis_co2_brine_array(0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
                                        NULL, NULL) == KARVENTOLUMIS_OK,
          "brine array of no points");
}

/* 6 and -1 lie outside the known codes and must still give a text rather than NULL, so a caller
   can print the result for an arbitrary status. */
static void test_texts(void) {
    static const struct {
        int status;
        const char* text;
    } texts[] = {
        {KARVENTOLUMIS_OK, "ok"},           {KARVENTOLUMIS_RANGE, "range"},
        {KARVENTOLUMIS_VAPOUR, "vapour"},   {KARVENTOLUMIS_HYDRATE, "hydrate"},
        {KARVENTOLUMIS_MATH_STOP, "math stop"}, {KARVENTOLUMIS_BAD_ARGUMENT, "bad argument"},
        {6, "unknown status"},              {-1, "unknown status"},
    };
    for (size_t i = 0; i < sizeof texts / sizeof texts[0]; ++i) {
        const char* text = karventolumis_status_text(texts[i].status);
        CHECK(text != NULL && strcmp(text, texts[i].text) == 0, "status %d: \"%s\"",
              texts[i].status, text ? text : "(null)");
    }
    /* The library must report the version that the build passed in through EXPECTED_VERSION. */
    CHECK(strcmp(karventolumis_version(), EXPECTED_VERSION) == 0, "version \"%s\"",
          karventolumis_version());
}

/* ---- The host's floating-point environment ---- */

static const int armed_traps = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
/* The flags the host has raised beforehand. They share none with the armed traps, so raising them
   does not stop the program. They must be the only ones raised afterwards: the library may neither
   clear these nor leave others behind. */
static const int host_flags = FE_INEXACT | FE_UNDERFLOW;

#if defined(__SSE__)
/* 0x8000 is flush-to-zero for results and 0x0040 treats denormal inputs as zero. */
static const unsigned flush_to_zero_bits = 0x8040u; /* FTZ and DAZ in MXCSR */
#endif

/* A snapshot of what a call must leave as it found it. Without SSE, flush_bits is 0 both here and
   in the expected value. */
struct environment {
    int rounding;
    int traps;
    int flags;
    unsigned flush_bits;
};

/* Makes the calling thread look like a host with its own settings. Environments belong to a
   thread, so each worker calls this for itself. */
static void set_host_environment(int rounding) {
    /* Flags left from earlier arithmetic would make the exact comparison of flags fail later. */
    feclearexcept(FE_ALL_EXCEPT);
    fesetround(rounding);
    feraiseexcept(host_flags);
    /* With these armed, an invalid operation, a division by zero or an overflow raises SIGFPE
       unless the library masks the traps while it computes. The math stop points show whether it
       does. */
    feenableexcept(armed_traps);
#if defined(__SSE__)
    _mm_setcsr(_mm_getcsr() | flush_to_zero_bits);
#endif
}

/* Must be called straight after the calls under test, because arithmetic in between could raise
   flags of its own. */
static struct environment current_environment(void) {
    struct environment e;
    e.rounding = fegetround();
    e.traps = fegetexcept();
    e.flags = fetestexcept(FE_ALL_EXCEPT);
    e.flush_bits = 0;
#if defined(__SSE__)
    e.flush_bits = _mm_getcsr() & flush_to_zero_bits;
#endif
    return e;
}

/* Back to the default: traps off, rounding to nearest, no flags. The flush bits are not part of
   the C standard's environment, so they are cleared separately. */
static void reset_environment(void) {
    fedisableexcept(FE_ALL_EXCEPT);
    fesetenv(FE_DFL_ENV);
#if defined(__SSE__)
    _mm_setcsr(_mm_getcsr() & ~flush_to_zero_bits);
#endif
}

static int environment_is_host(struct environment e, int rounding) {
#if defined(__SSE__)
    const unsigned want_flush = flush_to_zero_bits;
#else
    const unsigned want_flush = 0;
#endif
    /* All four must match exactly. For the flags this means equality, not just that the host's own
       are still raised. */
    return e.rounding == rounding && e.traps == armed_traps && e.flags == host_flags &&
           e.flush_bits == want_flush;
}

/* Runs all points in one-point and array form under three rounding modes. The references were
   computed in the default environment, so equal bits mean that the host's rounding and flushing
   did not reach the model. */
static void test_host_environment_kept(void) {
    static const struct {
        const char* name;
        int mode;
    } modes[] = {{"upward", FE_UPWARD}, {"downward", FE_DOWNWARD}, {"toward_zero", FE_TOWARDZERO}};
    for (size_t r = 0; r < sizeof modes / sizeof modes[0]; ++r) {
        /* Results are only collected while the host's settings are active; comparing and printing
           wait until the environment is reset, so that they neither disturb the flags nor meet an
           armed trap. */
        struct result got[point_count];
        set_host_environment(modes[r].mode);
        /* A trap would end the test here with SIGFPE. */
        for (int i = 0; i < point_count; ++i) got[i] = call_of(&points[i]);
        for (int solution = NACL; solution <= BRINE; ++solution) {
            fill_arrays(&arrays_of[solution], solution);
            call_arrays(&arrays_of[solution], solution, 1);
        }
        /* Taken before the reset, which would wipe out what is to be checked. */
        const struct environment after = current_environment();
        reset_environment();

        CHECK(environment_is_host(after, modes[r].mode),
              "%s: afterwards rounding %d (want %d), traps %#x (want %#x), flags %#x (want %#x),"
              " flush bits %#x",
              modes[r].name, after.rounding, modes[r].mode, (unsigned)after.traps,
              (unsigned)armed_traps, (unsigned)after.flags, (unsigned)host_flags,
              after.flush_bits);
        for (int i = 0; i < point_count; ++i) {
            CHECK(same(got[i], references[i]), "%s: %s differs from the library", modes[r].name,
                  points[i].name);
        }
        for (int solution = NACL; solution <= BRINE; ++solution) {
            CHECK(array_mismatches(&arrays_of[solution], 1) == 0,
                  "%s: arrays of solution %d differ from the library", modes[r].name, solution);
        }
    }
}

/* ---- Threads ---- */

enum { thread_count = 4, rounds = 50 };

/* One record for each thread. main writes the rounding before the thread starts and reads the
   other two members after joining it, so no lock is needed. */
struct thread_work {
    int rounding;
    int mismatches;
    int environment_kept;
};

/* Repeats all points under this thread's own settings while the others do the same under theirs.
   State shared between calls, or an environment restored from another thread, would show as a
   different result or setting. */
static void* thread_main(void* argument) {
    struct thread_work* work = argument;
    set_host_environment(work->rounding);
    work->mismatches = 0;
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < point_count; ++i) {
            /* Counts into the thread's own record instead of using CHECK, whose counter is not
               protected. With 19 points and 50 rounds, each thread makes 950 calls. */
            if (!same(call_of(&points[i]), references[i])) ++work->mismatches;
        }
    }
    /* Looked at once after all rounds: a lasting change by one of the calls would still be visible
       here. */
    work->environment_kept = environment_is_host(current_environment(), work->rounding);
    reset_environment();
    return NULL;
}

static void test_threads(void) {
    /* One rounding mode for each thread, so that calls running at the same time differ in their
       settings. */
    static const int modes[thread_count] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};
    pthread_t threads[thread_count];
    struct thread_work work[thread_count];
    for (int t = 0; t < thread_count; ++t) {
        work[t].rounding = modes[t];
        CHECK(pthread_create(&threads[t], NULL, thread_main, &work[t]) == 0, "thread %d", t);
    }
    for (int t = 0; t < thread_count; ++t) {
        /* Joining comes before reading the record, as it makes the thread's writes visible here. */
        pthread_join(threads[t], NULL);
        CHECK(work[t].mismatches == 0, "thread %d: %d results differ", t, work[t].mismatches);
        CHECK(work[t].environment_kept, "thread %d: its environment was changed", t);
    }
}

int main(void) {
    /* Must come before the tests: all but the text test compare with these results, and they have
       to be computed before a host environment is set. */
    for (int i = 0; i < point_count; ++i) references[i] = reference_of(&points[i]);
    test_points_agree_with_library();
    test_arrays_agree_with_one_point_calls();
    test_null_pointers();
    test_texts();
    test_host_environment_kept();
    test_threads();
    /* All tests have run by now, whatever failed; one failed check is enough for exit status 1. */
    if (failures != 0) {
        fprintf(stderr, "%d checks failed\n", failures);
        return 1;
    }
    printf("all checks passed\n");
    return 0;
}
