// The ufuncs' inner loops as numpy calls them: columns with any stride (zero for a broadcast
// input, negative for a reversed view), more points than one block, every outcome. Each
// point must be exactly the library's outcome for it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "model/co2_solubility.h"
#include "python/src/molality_loops.h"
#include "python/src/status_codes.h"
#include "point_text/refusal_notes.h"
#include "point_text/status_words.h"

namespace karventolumis::python {
namespace {

Co2Outcome library_outcome(const Co2Conditions& conditions) {
    Co2Outcome outcome;
    evaluate_co2_molalities(std::span<const Co2Conditions>(&conditions, 1),
                            std::span<Co2Outcome>(&outcome, 1));
    return outcome;
}

bool same_double(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// n points of seawater: temperatures every other element of a wider array, one pressure
// broadcast (stride 0), salinities read backwards; outputs interleaved in one buffer.
TEST(MolalityLoops, StridedColumnsGiveTheLibrarysOutcomeAtEveryPoint) {
    constexpr std::size_t n = 700;  // several blocks of 256
    const double salinities[] = {35.0, 0.0, 212.0, 213.0, 1000.0, 1e39, -1e39,
                                 std::numeric_limits<double>::quiet_NaN()};
    std::vector<double> T(2 * n), S(n);
    for (std::size_t i = 0; i < n; ++i) {
        T[2 * i] = 270.0 + 0.4 * static_cast<double>(i);  // 270 to 550 K: cold, warm, too hot
        T[2 * i + 1] = -1.0;                               // never read
        S[i] = salinities[i % std::size(salinities)];
    }
    const double P = 30.0;
    struct Out {
        double molality;
        std::uint8_t code;
        double limit;
        double value;
        std::uint8_t detail;
    };
    std::vector<Out> out(n);

    char* args[] = {reinterpret_cast<char*>(T.data()), reinterpret_cast<char*>(const_cast<double*>(&P)),
                    reinterpret_cast<char*>(&S[n - 1]), reinterpret_cast<char*>(&out[0].molality),
                    reinterpret_cast<char*>(&out[0].code), reinterpret_cast<char*>(&out[0].limit),
                    reinterpret_cast<char*>(&out[0].value), reinterpret_cast<char*>(&out[0].detail)};
    const LoopIndex dimensions[] = {static_cast<LoopIndex>(n)};
    const LoopIndex o = sizeof(Out);
    const LoopIndex steps[] = {2 * sizeof(double), 0, -static_cast<LoopIndex>(sizeof(double)),
                               o, o, o, o, o};
    molality_detail_loop(SolutionKind::Seawater)(args, dimensions, steps, nullptr);

    int seen[8] = {};
    for (std::size_t i = 0; i < n; ++i) {
        const double salinity = S[n - 1 - i];
        const Out& got = out[i];
        if (std::isfinite(salinity) && std::fabs(salinity) > 3.5e38) {
            EXPECT_EQ(got.code, code_malformed) << i;
            EXPECT_TRUE(std::isnan(got.molality)) << i;
            ++seen[code_malformed];
            continue;
        }
        const Co2Outcome expected =
            library_outcome({T[2 * i], P, Seawater{static_cast<float>(salinity)}});
        ASSERT_EQ(got.code, status_code(expected)) << i;
        EXPECT_TRUE(same_double(got.molality, expected.molality)) << i;
        EXPECT_EQ(status_words(got.code), status_text(expected)) << i;
        if (expected.status == Co2Status::Range || expected.status == Co2Status::Vapor ||
            expected.status == Co2Status::Hydrate) {
            EXPECT_TRUE(same_double(got.limit, expected.refusal.limit)) << i;
            EXPECT_TRUE(same_double(got.value, expected.refusal.value)) << i;
            EXPECT_EQ(refusal_note(got.code, got.detail, got.limit, got.value),
                      karventolumis::refusal_note(expected.refusal)) << i;
        } else {
            EXPECT_TRUE(std::isnan(got.limit) && std::isnan(got.value)) << i;
            EXPECT_EQ(refusal_note(got.code, got.detail, got.limit, got.value), "") << i;
        }
        ++seen[std::min<int>(got.code, 7)];
    }
    // ok, range, vapour, hydrate, malformed and at least one math stop were all met.
    for (int code = 0; code <= first_stop_code; ++code) EXPECT_GT(seen[code], 0) << code;
}

TEST(MolalityLoops, BrineColumnsAreTheIonsInTheirOrder) {
    // Each ion alone at a molality that the model tells apart from the others.
    double T = 320.0, P = 150.0;
    double ions[6][6] = {};
    for (int i = 0; i < 6; ++i) ions[i][i] = 0.8;
    double molality[6];
    std::uint8_t code[6];
    char* args[10] = {reinterpret_cast<char*>(&T), reinterpret_cast<char*>(&P)};
    LoopIndex steps[10] = {0, 0};
    for (int ion = 0; ion < 6; ++ion) {
        args[2 + ion] = reinterpret_cast<char*>(&ions[0][ion]);
        steps[2 + ion] = sizeof ions[0];
    }
    args[8] = reinterpret_cast<char*>(molality);
    args[9] = reinterpret_cast<char*>(code);
    steps[8] = sizeof(double);
    steps[9] = 1;
    const LoopIndex dimensions[] = {6};
    molality_loop(SolutionKind::Brine)(args, dimensions, steps, nullptr);
    for (int i = 0; i < 6; ++i) {
        const double* m = ions[i];
        const Co2Outcome expected =
            library_outcome({T, P, Brine{m[0], m[1], m[2], m[3], m[4], m[5]}});
        EXPECT_EQ(code[i], code_ok);
        EXPECT_TRUE(same_double(molality[i], expected.molality)) << i;
    }
}

TEST(MolalityLoops, DerivedQuantitiesAreTheLibrarys) {
    double m[] = {1.25, std::numeric_limits<double>::quiet_NaN()};
    double salt[] = {35.0, 1e39};
    double x[2], g[2];
    const LoopIndex dimensions[] = {2};
    char* fraction_args[] = {reinterpret_cast<char*>(m), reinterpret_cast<char*>(salt),
                             reinterpret_cast<char*>(x)};
    const LoopIndex steps[] = {sizeof(double), sizeof(double), sizeof(double)};
    mole_fraction_loop(SolutionKind::Seawater)(fraction_args, dimensions, steps, nullptr);
    EXPECT_TRUE(same_double(x[0], co2_mole_fraction(1.25, Seawater{35.0f})));
    EXPECT_TRUE(std::isnan(x[1]));
    char* grams_args[] = {reinterpret_cast<char*>(m), reinterpret_cast<char*>(g)};
    grams_per_kg_water_loop()(grams_args, dimensions, steps, nullptr);
    EXPECT_TRUE(same_double(g[0], co2_grams_per_kg_water(1.25)));
    EXPECT_TRUE(std::isnan(g[1]));
}

TEST(MolalityLoops, NoPointsWritesNothing) {
    double T = 300.0, P = 100.0, m = 0.0, out = 7.0;
    std::uint8_t code = 9;
    char* args[] = {reinterpret_cast<char*>(&T), reinterpret_cast<char*>(&P),
                    reinterpret_cast<char*>(&m), reinterpret_cast<char*>(&out),
                    reinterpret_cast<char*>(&code)};
    const LoopIndex dimensions[] = {0};
    const LoopIndex steps[] = {0, 0, 0, 0, 0};
    molality_loop(SolutionKind::NaCl)(args, dimensions, steps, nullptr);
    EXPECT_EQ(out, 7.0);
    EXPECT_EQ(code, 9);
}

}  // namespace
}  // namespace karventolumis::python
