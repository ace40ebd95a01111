// What one saturation pressure costs, against the forward evaluation it is made of, in short
// interleaved bursts (burst_timing.h).
//
// The questions: T uniform in the model's range, m_NaCl one of 0, 1 and 4 mol/kg, P
// log-uniform in the valid range at T (valid_pressure_range), the target m(P). Workloads,
// each over the next CALLS questions of the set in turn:
//   forward      evaluate_co2_molalities on the (T, P, m_NaCl) of the questions, per point
//   saturation   evaluate_co2_saturations on the questions, per question
//   single       evaluate_co2_saturation, one call per question
// Reported: the evaluations of the model per question (the library counts them), and per
// burst the ratio of a question to a forward point, whose floor is that count.
//
// Environment: BURSTS (default 300), CALLS per workload and burst (default 64), QUESTIONS
// in the set (default 20000).

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "bench/burst_timing.h"
#include "model/co2_saturation.h"
#include "model/co2_solubility.h"

namespace {

using burst_timing::Bench;
using burst_timing::environment_number;
using burst_timing::median;
using burst_timing::per_burst;
using burst_timing::quantile;
using burst_timing::spread;
using namespace karventolumis;

struct QuestionSet {
    std::vector<Co2SaturationConditions> questions;
    std::vector<Co2Conditions> points;  // the (T, P, solution) each target was taken at
};

QuestionSet draw(int count) {
    std::mt19937_64 random(33);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    QuestionSet set;
    while (static_cast<int>(set.questions.size()) < count) {
        const double T = lowest_temperature_K + (highest_temperature_K - lowest_temperature_K) * unit(random);
        const double salts[] = {0.0, 1.0, 4.0};
        const Solution solution = NaClSolution{salts[random() % 3]};
        const Co2PressureRange range = valid_pressure_range(T, solution);
        if (range.status != Co2Status::Ok) continue;
        const double P = std::exp(std::log(range.lowest) +
                                  (std::log(range.highest) - std::log(range.lowest)) * unit(random));
        const Co2Outcome o = evaluate_co2_outcome({T, P, solution});
        if (o.status != Co2Status::Ok) continue;
        set.questions.push_back({T, solution, o.molality});
        set.points.push_back({T, P, solution});
    }
    return set;
}

}  // namespace

int main() {
    const int bursts = environment_number("BURSTS", 300);
    const int calls = environment_number("CALLS", 64);
    const int count = environment_number("QUESTIONS", 20000);
    const QuestionSet set = draw(count);

    // The evaluations per question, over the whole set.
    std::vector<double> evaluations;
    int answered = 0;
    for (const auto& q : set.questions) {
        const Co2SaturationOutcome o = evaluate_co2_saturation(q);
        evaluations.push_back(o.evaluations);
        answered += o.status == Co2SaturationStatus::Ok;
    }
    double total = 0.0;
    for (const double e : evaluations) total += e;
    const double mean_evaluations = total / static_cast<double>(evaluations.size());

    const auto n = static_cast<std::size_t>(calls);
    std::vector<Co2Outcome> forward_out(n);
    std::vector<Co2SaturationOutcome> saturation_out(n);
    std::size_t next[3] = {0, 0, 0};
    const auto window = [&](int w) {
        std::size_t& at = next[w];
        if (at + n > set.questions.size()) at = 0;
        const std::size_t start = at;
        at += n;
        return start;
    };
    Bench bench;
    const std::size_t forward = bench.add("forward", [&] {
        const std::size_t s = window(0);
        evaluate_co2_molalities(std::span(set.points.data() + s, n), forward_out);
        double sum = 0.0;
        for (const auto& o : forward_out) sum += o.molality;
        return sum;
    }, calls);
    const std::size_t saturation = bench.add("saturation", [&] {
        const std::size_t s = window(1);
        evaluate_co2_saturations(std::span(set.questions.data() + s, n), saturation_out);
        double sum = 0.0;
        for (const auto& o : saturation_out) sum += o.P_bar;
        return sum;
    }, calls);
    const std::size_t single = bench.add("single", [&] {
        const std::size_t s = window(2);
        double sum = 0.0;
        for (std::size_t i = 0; i < n; ++i) sum += evaluate_co2_saturation(set.questions[s + i]).P_bar;
        return sum;
    }, calls);
    bench.run(bursts);
    const std::size_t b = bench.bursts();

    std::printf("saturation_bench: %zu questions (%d answered), %zu bursts of %d per workload; "
                "CPU time of the thread\n", set.questions.size(), answered, b, calls);
    std::printf("figures: median over the bursts [quartiles] (extremes)\n\n");
    std::printf("evaluations of the model per question: mean %.2f, median %.0f, 90th percentile "
                "%.0f, max %.0f; target: mean at most 25\n",
                mean_evaluations, median(evaluations), quantile(evaluations, 0.9),
                *std::max_element(evaluations.begin(), evaluations.end()));
    std::printf("%-12s %s\n", "forward", (spread(bench.ns(forward)) + " ns per point").c_str());
    std::printf("%-12s %s\n", "saturation", (spread(bench.ns(saturation)) + " ns per question").c_str());
    std::printf("%-12s %s\n", "single", (spread(bench.ns(single)) + " ns per question").c_str());
    const auto ratio = [&](std::size_t w) {
        return per_burst(b, [&](std::size_t i) { return bench.ns(w)[i] / bench.ns(forward)[i]; });
    };
    std::printf("\nper burst, a question over a forward point (array entries): %s\n",
                spread(ratio(saturation)).c_str());
    std::printf("per burst, a single call over a forward point:               %s\n",
                spread(ratio(single)).c_str());
    std::printf("that ratio over the mean evaluations (1 = the search costs nothing beyond its "
                "evaluations): %.3f\n", median(ratio(saturation)) / mean_evaluations);
    if (bench.sink() == 0.0) std::printf("(sink %g)\n", bench.sink());
    return 0;
}
