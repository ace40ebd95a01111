#pragma once
// The work that model_bench times, compiled twice: against the model as shipped, in
// namespace karventolumis, and against the model with its checked log, exp and pow made the
// bare library calls, where the build renames that namespace karventolumis_plain_math. One
// process then holds both, and can interleave them.

#include <array>
#include <cstddef>

namespace model_bench {

// The (T, P) of the benchmark: T in K, P in bar (total pressure). They cover the six
// fugacity regions; regions 1 to 3 each at a temperature of the cold mu set (at most
// 290 K), one of the warm set where the region boundary is still the CO2 saturation curve
// (at most 305 K) and one above 305 K, where it is the straight line. Every point passes
// the checks for the three solutions of the benchmark.
struct BenchPoint {
    const char* name;
    double T_K;
    double P_bar;
    int region;
};

inline constexpr std::array<BenchPoint, 13> points = {{
    {"r1_285K_30bar", 285.0, 30.0, 1},
    {"r1_300K_60bar", 300.0, 60.0, 1},
    {"r1_330K_80bar", 330.0, 80.0, 1},
    {"r1_450K_150bar", 450.0, 150.0, 1},
    {"r2_288K_100bar", 288.0, 100.0, 2},
    {"r2_300K_100bar", 300.0, 100.0, 2},
    {"r2_310K_300bar", 310.0, 300.0, 2},
    {"r3_290K_1050bar", 290.0, 1050.0, 3},
    {"r3_300K_1500bar", 300.0, 1500.0, 3},
    {"r3_330K_1500bar", 330.0, 1500.0, 3},
    {"r4_380K_500bar", 380.0, 500.0, 4},
    {"r5_400K_1500bar", 400.0, 1500.0, 5},
    {"r6_473K_500bar", 473.0, 500.0, 6},
}};

// How the points of one function are evaluated, all points in turn, a number of rounds.
enum class Entry {
    Bare,      // co2_molality, computing its own vapour pressure, ions made beforehand
    Sequence,  // checks and model without the library's scope (the dialogue's way)
    Single,    // evaluate_co2_molality, one call per point
    Array,     // evaluate_co2_molalities, one call for all points of a round
    CCall,     // the C interface's one-point call (karventolumis_co2_nacl, _seawater, _brine)
};

// Each returns the sum of what it computed, so that nothing can be left out.
struct Workloads {
    // The seven transcendental calls of one evaluation at point p, `calls` times.
    double (*floor)(std::size_t p, int calls);
    // co2_molality at point p for function 1, 2 or 3, `calls` times.
    double (*bare)(std::size_t p, int function, int calls);
    // Every point of a function through one entry, `rounds` times.
    double (*entry)(Entry entry, int function, int rounds);
    // Empty if every point passes the checks and lies in its region, else what is wrong.
    const char* (*check)();
};

}  // namespace model_bench

namespace karventolumis::bench {
model_bench::Workloads workloads();
}
