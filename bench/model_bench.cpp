// Cost of one co2_molality call against the library calls that no evaluation of the model
// can avoid. Every point is benchmarked twice: the whole model, and a floor made of exactly
// one pow, four log (P, T, y P, phi) and two exp on the arguments the model itself passes
// there (above 305 K the model needs one exp less; the floor keeps its fixed content). The
// model adds some twenty divisions and a few dozen products and sums to that floor, and its
// calls depend on one another where the floor's do not; the ratio of the two is the price
// of everything the model does besides its transcendental functions.
//
// The same source is built twice: against the model as shipped, and against the model
// with its checked log, exp and pow replaced by the plain library calls, so that the cost
// of the argument checks shows as the difference between the two runs.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <string>

#include "model/solubility_model.h"

namespace karventolumis {
namespace {

// One (T, P) of the benchmark: T in K, P in bar (total pressure). The points cover the six
// fugacity regions; regions 1 to 3 each at a temperature of the cold mu set (at most 290 K),
// one of the warm set where the region boundary is still the CO2 saturation curve (at most
// 305 K) and one above 305 K, where it is the straight line. Every point passes the
// dialogue's checks for the compositions below.
struct BenchPoint {
    const char* name;
    double T_K;
    double P_bar;
    int region;
};

constexpr std::array<BenchPoint, 13> points = {{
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

// The salt of each function: 1 mol/kg NaCl, seawater of 35 permil, and a brine of about
// 1.1 mol/kg of cations.
constexpr double nacl_molality = 1.0;
constexpr float seawater_salinity_permil = 35.0f;
constexpr BrineComposition brine{1.0, 0.02, 0.05, 0.03, 1.2, 0.03};

Solution solution_for(int function) {
    if (function == 2) return Seawater{seawater_salinity_permil};
    if (function == 3) return brine;
    return NaClSolution{nacl_molality};
}

// Barriers for the benchmark loops: after launder the compiler must assume the value can be
// anything, and keep makes it compute a result it would otherwise drop. Each constrains one
// value to one register class. benchmark::DoNotOptimize is not used on these values: with
// GCC 12 its two-alternative constraint ("+m,r") of this library version let several locals
// share one stack slot, so the model was called with a temperature in place of the
// pressure and the choice in place of the molality.
inline void launder(double& x) { asm volatile("" : "+x"(x)); }
inline void launder(int& x) { asm volatile("" : "+r"(x)); }
inline void launder_memory(const void* p) { asm volatile("" : : "r"(p) : "memory"); }
inline void keep(double x) { asm volatile("" : : "x"(x)); }

// Every input is laundered on each iteration, so the compiler can neither fold the call nor
// hoist it out of the loop.
void co2_molality_at(benchmark::State& state, BenchPoint point, int function) {
    const Solution solution = solution_for(function);
    SaltIons ions = salt_ions(solution);
    if (fugacity_region(point.T_K, point.P_bar) != point.region) {
        state.SkipWithError("the point is not in the region its name says");
        return;
    }
    if (check_inputs(point.T_K, point.P_bar, solution).refusal != InputRefusal::None) {
        state.SkipWithError("the dialogue would refuse this point");
        return;
    }
    for (auto _ : state) {
        double T = point.T_K;
        double P = point.P_bar;
        launder(T);
        launder(P);
        launder_memory(&ions);
        keep(co2_molality(T, P, ions));
    }
}

// The arguments of the seven transcendental calls of one function 1 evaluation at a point.
// The boundary exponential is only evaluated up to 305 K; above, the logarithm of the
// boundary pressure stands in for its argument, so that the floor has the same content at
// every point.
struct FloorArguments {
    double pow_base;
    double pow_exponent;
    double log_P;
    double log_T;
    double log_yP;
    double log_phi;
    double exp_boundary;
    double exp_result;
};

FloorArguments floor_arguments(BenchPoint point) {
    const double T = point.T_K;
    const double P = point.P_bar;
    const double Tc = static_cast<double>(water_critical_temperature_K);
    const double Pw = water_vapor_pressure(T);
    const double y = (P - Pw) / P;
    const double phi = co2_fugacity_coefficient(T, P);
    const double result = co2_molality(T, P, NaClSolution{nacl_molality});
    return FloorArguments{-((T - Tc) / Tc),
                          static_cast<double>(water_vapor_exponent),
                          P,
                          T,
                          y * P,
                          phi,
                          std::log(fugacity_boundary_pressure(T)),
                          std::log(result)};
}

void floor_at(benchmark::State& state, BenchPoint point) {
    const FloorArguments arguments = floor_arguments(point);
    for (auto _ : state) {
        FloorArguments a = arguments;
        launder_memory(&a);
        keep(std::pow(a.pow_base, a.pow_exponent));
        keep(std::log(a.log_P));
        keep(std::log(a.log_T));
        keep(std::log(a.log_yP));
        keep(std::log(a.log_phi));
        keep(std::exp(a.exp_boundary));
        keep(std::exp(a.exp_result));
    }
}

void register_benchmarks() {
    for (const BenchPoint& point : points) {
        benchmark::RegisterBenchmark((std::string("floor/") + point.name).c_str(), floor_at,
                                     point);
    }
    for (int function = 1; function <= 3; ++function) {
        for (const BenchPoint& point : points) {
            const std::string name =
                "co2_molality/f" + std::to_string(function) + "/" + point.name;
            benchmark::RegisterBenchmark(name.c_str(), co2_molality_at, point, function);
        }
    }
}

}  // namespace
}  // namespace karventolumis

int main(int argc, char** argv) {
    karventolumis::register_benchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
