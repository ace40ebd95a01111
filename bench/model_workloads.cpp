// The workloads of model_bench (see model_workloads.h). Inputs pass through an empty asm
// statement on every iteration, so that the compiler can neither fold a call nor hoist it
// out of its loop; results are summed and returned.

#include "bench/model_workloads.h"

#include <cmath>
#include <span>
#include <vector>

#include "capi/karventolumis.h"
#include "model/co2_solubility.h"
#include "model/evaluation_sequence.h"
#include "model/solubility_model.h"

namespace karventolumis::bench {
namespace {

using model_bench::BenchPoint;
using model_bench::Entry;
using model_bench::points;

// The salt of each function: 1 mol/kg NaCl, seawater of 35 permil, and a brine of about
// 1.1 mol/kg of cations.
Solution solution_for(int function) {
    if (function == 2) return Seawater{35.0f};
    if (function == 3) return Brine{1.0, 0.02, 0.05, 0.03, 1.2, 0.03};
    return NaClSolution{1.0};
}

Co2Conditions conditions(const BenchPoint& p, int function) {
    return Co2Conditions{p.T_K, p.P_bar, solution_for(function)};
}

// Barriers: after launder the compiler must assume the value can be anything. Each
// constrains one value to one register class (benchmark::DoNotOptimize's two-alternative
// constraint once let GCC 12 give several locals one stack slot).
inline void launder(double& x) { asm volatile("" : "+x"(x)); }
inline void launder_memory(const void* p) { asm volatile("" : : "r"(p) : "memory"); }

// The arguments of the seven transcendental calls of one function 1 evaluation at a point:
// one pow (vapour pressure), four log (P, T, y P, phi), two exp (boundary pressure, result).
// Above 305 K the model has no boundary exponential; the logarithm of the boundary pressure
// stands in for its argument, so that the floor has the same content at every point.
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

FloorArguments floor_arguments(const BenchPoint& point) {
    const double T = point.T_K;
    const double P = point.P_bar;
    const double Tc = static_cast<double>(water_critical_temperature_K);
    const double y = (P - water_vapor_pressure(T)) / P;
    const double result = co2_molality(T, P, NaClSolution{1.0});
    return FloorArguments{-((T - Tc) / Tc),
                          static_cast<double>(water_vapor_exponent),
                          P,
                          T,
                          y * P,
                          co2_fugacity_coefficient(T, P),
                          std::log(fugacity_boundary_pressure(T)),
                          std::log(result)};
}

double floor_calls(std::size_t p, int calls) {
    const FloorArguments arguments = floor_arguments(points[p]);
    double sum = 0.0;
    for (int i = 0; i < calls; ++i) {
        FloorArguments a = arguments;
        launder_memory(&a);
        sum += std::pow(a.pow_base, a.pow_exponent) + std::log(a.log_P) + std::log(a.log_T) +
               std::log(a.log_yP) + std::log(a.log_phi) + std::exp(a.exp_boundary) +
               std::exp(a.exp_result);
    }
    return sum;
}

double bare_calls(std::size_t p, int function, int calls) {
    SaltIons ions = salt_ions(solution_for(function));
    double sum = 0.0;
    for (int i = 0; i < calls; ++i) {
        double T = points[p].T_K;
        double P = points[p].P_bar;
        launder(T);
        launder(P);
        launder_memory(&ions);
        sum += co2_molality(T, P, ions);
    }
    return sum;
}

// The conditions of a function's points, and room for their outcomes, made once. The
// array entry is called once per round on the same 13 points that the other entries
// evaluate, so that it works on the same memory: 390 distinct copies of the points (30
// rounds in one span) and their outcomes take 53 KB, more than the 48 KB first-level data
// cache of the development machine, where the other entries' points stay in it.
struct ArrayBuffers {
    std::vector<Co2Conditions> conditions;
    std::vector<Co2Outcome> outcomes;
};

ArrayBuffers& array_buffers(int function) {
    static ArrayBuffers buffers[4];
    ArrayBuffers& b = buffers[function];
    if (b.conditions.empty()) {
        for (const BenchPoint& p : points) b.conditions.push_back(conditions(p, function));
        b.outcomes.assign(points.size(), Co2Outcome{});
    }
    return b;
}

// The C interface's call for one point, as a C caller makes it: plain numbers in, the
// molality through a pointer; the salt of each function as solution_for gives it.
template <class Call>
double c_rounds(int rounds, Call call) {
    std::array<double, points.size()> T;
    std::array<double, points.size()> P;
    for (std::size_t p = 0; p < points.size(); ++p) {
        T[p] = points[p].T_K;
        P[p] = points[p].P_bar;
    }
    double sum = 0.0;
    for (int r = 0; r < rounds; ++r) {
        launder_memory(T.data());
        launder_memory(P.data());
        for (std::size_t p = 0; p < points.size(); ++p) {
            double m_CO2 = 0.0;
            int stop_number = 0;
            call(T[p], P[p], &m_CO2, &stop_number);
            sum += m_CO2;
        }
    }
    return sum;
}

double c_calls(int function, int rounds) {
    const Solution salt = solution_for(function);
    if (const auto* s = std::get_if<Seawater>(&salt)) {
        return c_rounds(rounds, [s = s->salinity_permil](double T, double P, double* m, int* stop) {
            return karventolumis_co2_seawater(T, P, s, m, stop);
        });
    }
    if (const auto* b = std::get_if<Brine>(&salt)) {
        return c_rounds(rounds, [b = *b](double T, double P, double* m, int* stop) {
            return karventolumis_co2_brine(T, P, b.na, b.k, b.mg, b.ca, b.cl, b.so4, m, stop);
        });
    }
    return c_rounds(rounds, [m_NaCl = std::get<NaClSolution>(salt).m_NaCl](
                                double T, double P, double* m, int* stop) {
        return karventolumis_co2_nacl(T, P, m_NaCl, m, stop);
    });
}

double entry_calls(Entry entry, int function, int rounds) {
    if (entry == Entry::CCall) return c_calls(function, rounds);
    double sum = 0.0;
    if (entry == Entry::Array) {
        ArrayBuffers& b = array_buffers(function);
        for (int r = 0; r < rounds; ++r) {
            launder_memory(b.conditions.data());
            evaluate_co2_molalities(b.conditions, b.outcomes);
            for (const Co2Outcome& o : b.outcomes) sum += o.molality;
        }
        return sum;
    }
    std::array<Co2Conditions, points.size()> at;
    std::array<SaltIons, points.size()> ions;
    for (std::size_t p = 0; p < points.size(); ++p) {
        at[p] = conditions(points[p], function);
        ions[p] = salt_ions(at[p].solution);
    }
    for (int r = 0; r < rounds; ++r) {
        launder_memory(at.data());
        launder_memory(ions.data());
        for (std::size_t p = 0; p < points.size(); ++p) {
            switch (entry) {
                case Entry::Bare: sum += co2_molality(at[p].T_K, at[p].P_bar, ions[p]); break;
                case Entry::Sequence:
                    sum += run_evaluation_sequence(at[p], nothing_after_step).molality;
                    break;
                case Entry::Single: sum += evaluate_co2_molality(at[p]).molality; break;
                case Entry::Array:
                case Entry::CCall: break;
            }
        }
    }
    return sum;
}

const char* check_points() {
    for (const BenchPoint& p : points) {
        if (fugacity_region(p.T_K, p.P_bar) != p.region) return "a point is not in its region";
        for (int function = 1; function <= 3; ++function) {
            if (evaluate_co2_molality(conditions(p, function)).refusal) return "a point is refused";
        }
    }
    return "";
}

}  // namespace

model_bench::Workloads workloads() {
    return model_bench::Workloads{&floor_calls, &bare_calls, &entry_calls, &check_points};
}

}  // namespace karventolumis::bench
