#pragma once
// Timing in short interleaved bursts, for the benchmarks of bench/.
//
// The machines these run on are shared: even CPU time runs at two speeds, in quiet and in
// contended spells. So nothing is timed alone. Every burst times each workload once, back
// to back, in an order that turns from burst to burst; within a burst all workloads meet
// the same machine, and a ratio of two of them is taken burst by burst. The figures printed
// are medians over the bursts, with the spread: quartiles and extremes.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace burst_timing {

inline double thread_cpu_ns() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// A positive whole number from the environment, or `fallback`.
inline int environment_number(const char* name, int fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr) return fallback;
    const int value = std::atoi(text);
    return value > 0 ? value : fallback;
}

// The q-quantile (0..1) of values, by the nearest rank.
inline double quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    const auto i = static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5);
    return values[i];
}

inline double median(const std::vector<double>& values) { return quantile(values, 0.5); }

// "1.23 [1.20-1.26] (1.11-1.40)": median, quartiles, extremes.
inline std::string spread(const std::vector<double>& values) {
    char text[96];
    std::snprintf(text, sizeof text, "%.3f [%.3f-%.3f] (%.3f-%.3f)", median(values),
                  quantile(values, 0.25), quantile(values, 0.75), quantile(values, 0.0),
                  quantile(values, 1.0));
    return text;
}

// Per burst, f(burst) for each burst.
template <class F>
std::vector<double> per_burst(std::size_t bursts, F f) {
    std::vector<double> out;
    for (std::size_t b = 0; b < bursts; ++b) out.push_back(f(b));
    return out;
}

class Bench {
public:
    // `run` does `calls` calls of the workload and returns something that depends on them.
    std::size_t add(std::string name, std::function<double()> run, int calls) {
        workloads_.push_back(Workload{std::move(name), std::move(run), calls, {}});
        return workloads_.size() - 1;
    }

    void run(int bursts) {
        overhead_ns_ = clock_overhead();
        burst(false);  // warm caches and predictors, not recorded
        for (int b = 0; b < bursts; ++b) burst(true);
    }

    // Nanoseconds per call, one figure per burst.
    const std::vector<double>& ns(std::size_t i) const { return workloads_[i].ns; }
    std::size_t bursts() const { return workloads_.empty() ? 0 : workloads_[0].ns.size(); }
    double overhead_ns() const { return overhead_ns_; }
    double sink() const { return sink_; }

private:
    struct Workload {
        std::string name;
        std::function<double()> run;
        int calls;
        std::vector<double> ns;  // per call, one per burst
    };

    static double clock_overhead() {
        std::vector<double> samples;
        for (int i = 0; i < 1001; ++i) {
            const double t0 = thread_cpu_ns();
            samples.push_back(thread_cpu_ns() - t0);
        }
        return median(samples);
    }

    void burst(bool record) {
        const std::size_t n = workloads_.size();
        // The order turns by a prime stride from burst to burst, so that no workload
        // always follows the same one.
        const std::size_t start = (turn_ * 7) % n;
        ++turn_;
        for (std::size_t k = 0; k < n; ++k) {
            Workload& w = workloads_[(start + k) % n];
            const double t0 = thread_cpu_ns();
            sink_ += w.run();
            const double t1 = thread_cpu_ns();
            if (record) w.ns.push_back((t1 - t0 - overhead_ns_) / w.calls);
        }
    }

    std::vector<Workload> workloads_;
    double overhead_ns_ = 0.0;
    double sink_ = 0.0;
    std::size_t turn_ = 0;
};

}  // namespace burst_timing
