// What one evaluation of the model costs, measured in short interleaved bursts
// (burst_timing.h): every burst times each workload once for a few hundred calls (some tens
// of microseconds).
//
// The workloads (model_workloads.h) at 13 points for NaCl solutions (f1), seawater (f2) and
// brines (f3):
//   floor     one pow, four log, two exp on the model's own arguments at the point: what no
//             evaluation can avoid
//   bare      co2_molality computing its own vapour pressure, the ions made beforehand: the
//             model as the dialogue calls it, the baseline of the library's costs
//   sequence  the checks and the model without the library's floating-point scope
//   single    evaluate_co2_molality, one call per point, everything included
//   array     evaluate_co2_molalities, one call per round for all 13 points, per element
//   c_call    the C interface (libkarventolumis.so), one call per point: karventolumis_co2_nacl,
//             _seawater or _brine
//   plain     bare, on a second build of the model whose checked log, exp and pow are the
//             bare library calls: bare/plain is what the argument checks cost
//
// Environment: BURSTS (default 300), CALLS per workload and burst (default 390).

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/burst_timing.h"
#include "bench/model_workloads.h"

namespace karventolumis_plain_math::bench {
model_bench::Workloads workloads();
}

namespace {

using burst_timing::Bench;
using burst_timing::environment_number;
using burst_timing::median;
using burst_timing::per_burst;
using burst_timing::spread;
using model_bench::Entry;
using model_bench::points;

// "f1", "f2", "f3", or "all" for 0. (Built with snprintf: GCC 12 warns falsely about
// "f" + std::to_string(f).)
std::string function_name(int f) {
    if (f == 0) return "all";
    char text[8];
    std::snprintf(text, sizeof text, "f%d", f);
    return text;
}

}  // namespace

int main() {
    const int bursts = environment_number("BURSTS", 300);
    const int calls = environment_number("CALLS", 390);
    const int rounds = std::max(1, calls / static_cast<int>(points.size()));
    const int mix_calls = rounds * static_cast<int>(points.size());

    const model_bench::Workloads shipped = karventolumis::bench::workloads();
    const model_bench::Workloads plain = karventolumis_plain_math::bench::workloads();
    for (const model_bench::Workloads* w : {&shipped, &plain}) {
        if (*w->check() != '\0') {
            std::fprintf(stderr, "model_bench: %s\n", w->check());
            return 2;
        }
    }

    Bench bench;
    std::size_t floor_at[points.size()];
    std::size_t bare_at[points.size()][4];
    for (std::size_t p = 0; p < points.size(); ++p) {
        floor_at[p] = bench.add(std::string("floor/") + points[p].name,
                                [&, p] { return shipped.floor(p, calls); }, calls);
        for (int f = 1; f <= 3; ++f) {
            bare_at[p][f] = bench.add(
                "bare/" + function_name(f) + "/" + points[p].name,
                [&, p, f] { return shipped.bare(p, f, calls); }, calls);
        }
    }
    constexpr const char* entry_names[] = {"bare", "sequence", "single", "array", "c_call",
                                           "plain"};
    constexpr int entry_count = 6;
    constexpr int plain_entry = 5;
    std::size_t mix_at[entry_count][4];
    for (int e = 0; e < entry_count; ++e) {
        for (int f = 1; f <= 3; ++f) {
            const bool is_plain = e == plain_entry;
            const Entry entry = is_plain ? Entry::Bare : static_cast<Entry>(e);
            const model_bench::Workloads& build = is_plain ? plain : shipped;
            mix_at[e][f] = bench.add(
                std::string(entry_names[e]) + "/" + function_name(f) + "/all_points",
                [&build, entry, f, rounds] { return build.entry(entry, f, rounds); }, mix_calls);
        }
    }

    bench.run(bursts);
    const std::size_t n = bench.bursts();

    std::printf("model_bench: %zu bursts; per burst each workload %d calls (%d for the mixes); "
                "CPU time of the thread, less %.0f ns of clock reading per timing\n",
                n, calls, mix_calls, bench.overhead_ns());
    std::printf("figures: median over the bursts [quartiles] (extremes)\n");

    // The cost of a call: every entry against the bare model, on the mix of all 13 points.
    std::printf("\nThe cost of a call, all 13 points per function: ns per call, and per-burst "
                "ratio to bare\n");
    std::printf("%-8s %-9s %-38s %s\n", "function", "entry", "ns per call", "ratio to bare");
    auto mix_ns = [&](int e, int f, std::size_t b) {
        if (f != 0) return bench.ns(mix_at[e][f])[b];
        return (bench.ns(mix_at[e][1])[b] + bench.ns(mix_at[e][2])[b] +
                bench.ns(mix_at[e][3])[b]) / 3.0;
    };
    std::vector<double> single_ratio;
    std::vector<double> array_ratio;
    std::vector<double> c_ratio;
    for (int f : {1, 2, 3, 0}) {
        for (int e = 0; e < entry_count; ++e) {
            const auto ns = per_burst(n, [&](std::size_t b) { return mix_ns(e, f, b); });
            const auto ratio = per_burst(n, [&](std::size_t b) { return mix_ns(e, f, b) / mix_ns(0, f, b); });
            const std::string function = function_name(f);
            std::printf("%-8s %-9s %-38s %s\n", function.c_str(), entry_names[e],
                        spread(ns).c_str(), e == 0 ? "1" : spread(ratio).c_str());
            if (f == 0 && e == 2) single_ratio = ratio;
            if (f == 0 && e == 3) array_ratio = ratio;
            if (f == 0 && e == 4) c_ratio = ratio;
        }
    }
    const double single = median(single_ratio);
    const double array = median(array_ratio);
    const double c_call = median(c_ratio);
    std::printf("\none call (evaluate_co2_molality) / bare: %.3f, target at most 1.2: %s\n", single,
                single <= 1.2 ? "met" : "missed");
    std::printf("one C call (karventolumis_co2_nacl, _seawater, _brine) / bare: %.3f, target at "
                "most 1.2: %s\n",
                c_call, c_call <= 1.2 ? "met" : "missed");
    std::printf("array per element (evaluate_co2_molalities) / bare: %.3f, target at most 1.3 "
                "and at most the one-call ratio: %s\n",
                array, array <= 1.3 && array <= single ? "met" : "missed");

    // The model against its floor, point by point and as a whole.
    std::printf("\nThe model against its floor: ns per call and per-burst ratio to the floor of "
                "the point (medians)\n");
    std::printf("%-16s %7s %7s %7s %7s %6s %6s %6s\n", "point", "floor", "f1", "f2", "f3",
                "f1/fl", "f2/fl", "f3/fl");
    for (std::size_t p = 0; p < points.size(); ++p) {
        std::printf("%-16s %7.1f", points[p].name, median(bench.ns(floor_at[p])));
        for (int f = 1; f <= 3; ++f) std::printf(" %7.1f", median(bench.ns(bare_at[p][f])));
        for (int f = 1; f <= 3; ++f) {
            const auto ratio = per_burst(n, [&](std::size_t b) {
                return bench.ns(bare_at[p][f])[b] / bench.ns(floor_at[p])[b];
            });
            std::printf(" %6.2f", median(ratio));
        }
        std::printf("\n");
    }
    // Per burst: the median of the 39 model timings over the median of the 13 floors.
    const auto model_over_floor = per_burst(n, [&](std::size_t b) {
        std::vector<double> models;
        std::vector<double> floors;
        for (std::size_t p = 0; p < points.size(); ++p) {
            floors.push_back(bench.ns(floor_at[p])[b]);
            for (int f = 1; f <= 3; ++f) models.push_back(bench.ns(bare_at[p][f])[b]);
        }
        return median(models) / median(floors);
    });
    const auto checks_cost = per_burst(n, [&](std::size_t b) { return mix_ns(0, 0, b) / mix_ns(plain_entry, 0, b); });
    std::printf("\nco2_molality / floor (median of the 39 over the median of the 13 floors, per "
                "burst): %s, target at most 2.0: %s\n",
                spread(model_over_floor).c_str(), median(model_over_floor) <= 2.0 ? "met" : "missed");
    std::printf("argument checks: bare / plain %s\n", spread(checks_cost).c_str());
    return bench.sink() == 0.0 ? 1 : 0;  // the sink is never 0; reading it keeps the work
}
