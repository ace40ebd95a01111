// The saturation pressure: a search over the forward evaluation, all of it in one scope of
// the console's floating-point environment, so that the arithmetic between evaluations
// (the regula falsi steps) rounds as the evaluations do, whatever the host's rounding, and
// the switch of the environment is paid once.

#include "model/co2_saturation.h"

#include <bit>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "model/co2_fugacity.h"
#include "model/evaluation_scope.h"
#include "model/hydrate_pressure.h"
#include "model/water_vapor_pressure.h"

namespace karventolumis {

namespace {

constexpr double no_pressure = std::numeric_limits<double>::quiet_NaN();

// Positive finite doubles are ordered as their bit patterns: adjacent doubles differ by one,
// and the mean of two patterns is a double between them.
using Bits = std::uint64_t;
Bits bits_of(double x) { return std::bit_cast<Bits>(x); }
double double_of(Bits b) { return std::bit_cast<double>(b); }
double next_up(double x) { return double_of(bits_of(x) + 1); }
double next_down(double x) { return double_of(bits_of(x) - 1); }

// Without a floating-point comparison, which raises the invalid flag on a NaN.
bool is_nan(double x) {
    constexpr Bits magnitude_mask = 0x7fff'ffff'ffff'ffffu;
    constexpr Bits infinity_bits = 0x7ff0'0000'0000'0000u;
    return (bits_of(x) & magnitude_mask) > infinity_bits;
}

// The regula falsi hands over to bisection once the bracket is this many doubles wide; its
// steps keep half of it from either end, so that a step that lands next to the crossing
// also closes the bracket from the far side.
constexpr Bits closing_width = 64;
constexpr Bits step_margin = closing_width / 2;

Co2SaturationStatus status_of(Co2Status status) {
    switch (status) {
        case Co2Status::Ok: return Co2SaturationStatus::Ok;
        case Co2Status::Range: return Co2SaturationStatus::Range;
        case Co2Status::Vapor: return Co2SaturationStatus::Vapor;
        case Co2Status::Hydrate: return Co2SaturationStatus::Hydrate;
        case Co2Status::MathStop: return Co2SaturationStatus::MathStop;
    }
    return Co2SaturationStatus::MathStop;
}

// m(P) - target at one end of a bracket; the lowest end may be the vapour pressure itself,
// never evaluated, where m is taken as its limit 0.
struct End {
    double P;
    double f;
};

class Search {
public:
    Search(EvaluationScope& scope, const Co2SaturationConditions& question)
        : scope_(scope), question_(question) {
        outcome_.P_bar = no_pressure;
    }

    Co2SaturationOutcome run() {
        double m_top = 0.0;
        double top = next_down(highest_pressure_bar);
        Co2Outcome at_top = evaluate_at(top);
        if (at_top.status == Co2Status::Hydrate) {
            // At 293 K and below the hydrate pressure may lie below 2001 bar: the top is the
            // double below it, which the checks admit.
            top = next_down(at_top.refusal.limit);
            at_top = evaluate_at(top);
        }
        if (!accept(at_top, top, m_top)) return outcome_;

        const double target = question_.m_CO2;
        if (is_nan(target)) return refuse_target(Co2TargetRefusal::NotANumber, 0.0, 0.0);
        if (!(target > 0.0)) return refuse_target(Co2TargetRefusal::NotPositive, 0.0, 0.0);
        if (target > m_top) return refuse_target(Co2TargetRefusal::AboveTop, m_top, top);

        // The top's evaluation computed these same functions of T without a failure.
        const double T = question_.T_K;
        const double vapor = water_vapor_pressure(T);
        const double P1 = fugacity_boundary_pressure(T);
        double borders[2];
        int border_count = 0;
        if (T <= static_cast<double>(435.1f) && 1001.0 < top && 1001.0 > P1) {
            borders[border_count++] = 1001.0;
        }
        if (P1 < top && P1 > vapor) borders[border_count++] = P1;

        End upper{top, m_top - target};  // m at or above the target
        for (int i = 0; i < border_count; ++i) {
            const double border = borders[i];
            const double above = next_up(border);
            double m = m_top;
            if (above != top && !evaluate_ok(above, m)) return outcome_;
            if (m < target) return refine(End{above, m - target}, upper, false);
            if (!evaluate_ok(border, m)) return outcome_;
            if (m < target) return answer(above);
            upper = End{border, m - target};
        }
        return refine(End{vapor, -target}, upper, true);
    }

    const Co2SaturationOutcome& outcome() const { return outcome_; }

private:
    Co2Outcome evaluate_at(double P) {
        ++outcome_.evaluations;
        return evaluate_co2_outcome_in(scope_, Co2Conditions{question_.T_K, P, question_.solution});
    }

    // Takes the molality of an outcome, or makes the search's outcome of what it met.
    bool accept(const Co2Outcome& o, double P, double& m) {
        if (o.status == Co2Status::Ok) [[likely]] {
            m = o.molality;
            return true;
        }
        outcome_.status = status_of(o.status);
        outcome_.refusal = o.refusal;
        outcome_.met_P_bar = P;
        outcome_.stop_number = o.stop_number;
        outcome_.stop_message = o.stop_message;
        return false;
    }

    bool evaluate_ok(double P, double& m) { return accept(evaluate_at(P), P, m); }

    Co2SaturationOutcome refuse_target(Co2TargetRefusal why, double m, double P) {
        outcome_.status = Co2SaturationStatus::Target;
        outcome_.target_refusal = why;
        outcome_.met_m_CO2 = m;
        outcome_.met_P_bar = P;
        return outcome_;
    }

    Co2SaturationOutcome answer(double P) {
        outcome_.P_bar = P;
        return outcome_;
    }

    // The crossing between `lower` (m below the target) and `upper` (m at or above it): the
    // Illinois variant of regula falsi down to closing_width doubles, then bisection on the
    // bit patterns down to adjacent doubles. The answer is the upper one. `at_vapor`: the
    // lower end is the vapour pressure, not evaluated.
    Co2SaturationOutcome refine(End lower, End upper, bool at_vapor) {
        const double target = question_.m_CO2;
        const double bottom = next_up(lower.P);
        int last_kept = 0;  // +1: the last step replaced the upper end; -1 the lower
        while (bits_of(upper.P) - bits_of(lower.P) > closing_width) {
            const double secant = upper.P - upper.f * (upper.P - lower.P) / (upper.f - lower.f);
            Bits step = bits_of(secant);
            const Bits low = bits_of(lower.P) + step_margin;
            const Bits high = bits_of(upper.P) - step_margin;
            if (!(secant > lower.P) || step < low) step = low;
            if (step > high) step = high;
            const double P = double_of(step);
            double m = 0.0;
            if (!evaluate_ok(P, m)) return outcome_;
            if (m >= target) {
                upper = End{P, m - target};
                if (last_kept == 1) lower.f /= 2.0;
                last_kept = 1;
            } else {
                lower = End{P, m - target};
                if (last_kept == -1) upper.f /= 2.0;
                last_kept = -1;
            }
        }
        while (bits_of(upper.P) - bits_of(lower.P) > 1) {
            const double P = double_of(bits_of(lower.P) + (bits_of(upper.P) - bits_of(lower.P)) / 2);
            double m = 0.0;
            if (!evaluate_ok(P, m)) return outcome_;
            if (m >= target) {
                upper = End{P, m - target};
            } else {
                lower = End{P, m - target};
            }
        }
        if (at_vapor && upper.P == bottom) {
            // Never below the target in the range: m at its lowest pressure already holds it.
            return refuse_target(Co2TargetRefusal::AtBottom, upper.f + target, upper.P);
        }
        return answer(upper.P);
    }

    EvaluationScope& scope_;
    const Co2SaturationConditions& question_;
    Co2SaturationOutcome outcome_;
};

Co2SaturationOutcome saturation_in(EvaluationScope& scope,
                                   const Co2SaturationConditions& question) {
    Search search(scope, question);
    return search.run();
}

}  // namespace

Co2SaturationOutcome evaluate_co2_saturation(const Co2SaturationConditions& question) noexcept {
    EvaluationScope scope;
    Co2SaturationOutcome outcome = saturation_in(scope, question);
    scope.raised_exceptions_final();  // the search's own arithmetic came after the last reading
    return outcome;
}

void evaluate_co2_saturations(std::span<const Co2SaturationConditions> questions,
                              std::span<Co2SaturationOutcome> outcomes) {
    if (questions.size() != outcomes.size()) {
        throw std::invalid_argument(
            "karventolumis: evaluate_co2_saturations needs as many outcomes as questions");
    }
    EvaluationScope scope;
    for (std::size_t i = 0; i < questions.size(); ++i) {
        outcomes[i] = saturation_in(scope, questions[i]);
    }
    scope.raised_exceptions_final();
}

namespace {

// The first double of [low, high] at which `holds` turns false, given that it holds at
// `low`, not at `high`, and changes once between them.
template <class Holds>
double end_of_run(double low, double high, Holds holds) {
    Bits lo = bits_of(low);
    Bits hi = bits_of(high);
    while (hi - lo > 1) {
        const Bits mid = lo + (hi - lo) / 2;
        if (holds(double_of(mid))) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return double_of(hi);
}

// The checks at the values a search for the ends of a valid range tries, in one scope of the
// floating-point environment: the first math stop they meet is the range's outcome, its
// ends then NaN.
template <class Range>
class RangeChecks {
public:
    explicit RangeChecks(Range& range) : range_(range) {
        range_.lowest = no_pressure;
        range_.highest = no_pressure;
    }

    Co2Outcome operator()(const Co2Conditions& conditions) {
        const Co2Outcome o = check_co2_outcome_in(scope_, conditions);
        if (o.status == Co2Status::MathStop && !stopped_) {
            stopped_ = true;
            range_.status = Co2Status::MathStop;
            range_.stop_number = o.stop_number;
            range_.stop_message = o.stop_message;
        }
        return o;
    }

    bool stopped() const { return stopped_; }

    // Every value refused, as `o` refuses it.
    Range refused(const Co2Outcome& o) {
        range_.status = o.status;
        range_.refusal = o.refusal;
        return finished();
    }

    Range found(double lowest, double highest) {
        if (!stopped_) {
            range_.lowest = lowest;
            range_.highest = highest;
        }
        return finished();
    }

    Range finished() {
        scope_.raised_exceptions_final();
        return range_;
    }

private:
    EvaluationScope scope_;
    Range& range_;
    bool stopped_ = false;
};

}  // namespace

Co2PressureRange valid_pressure_range(double T_K, const Solution& solution) noexcept {
    Co2PressureRange range;
    RangeChecks checks(range);
    const auto check = [&](double P) { return checks(Co2Conditions{T_K, P, solution}); };
    // At 1 bar only the temperature and the salt can be out of the range.
    const Co2Outcome probe = check(1.0);
    if (probe.status == Co2Status::Range) return checks.refused(probe);
    if (checks.stopped()) return checks.finished();
    // The vapour check refuses every pressure up to the vapour pressure (0 included), the
    // range check 2001 bar; above the lowest admitted pressure, the hydrate check and the
    // range refuse every pressure from the first they refuse up.
    const double lowest = end_of_run(0.0, highest_pressure_bar, [&](double P) {
        return check(P).status == Co2Status::Vapor;
    });
    const double above_highest = end_of_run(lowest, highest_pressure_bar, [&](double P) {
        return check(P).status == Co2Status::Ok;
    });
    return checks.found(lowest, next_down(above_highest));
}

Co2TemperatureRange valid_temperature_range(double P_bar, const Solution& solution) noexcept {
    Co2TemperatureRange range;
    RangeChecks checks(range);
    const auto check = [&](double T) { return checks(Co2Conditions{T, P_bar, solution}); };
    // At 400 K only the pressure and the salt can be out of the range.
    const Co2Outcome probe = check(400.0);
    if (probe.status == Co2Status::Range) return checks.refused(probe);
    if (checks.stopped()) return checks.finished();
    // The vapour check refuses every temperature from the first it refuses up to the top of
    // the range, where the range check takes over; below 293 K the hydrate check comes
    // after it, so a temperature it refuses is not one the vapour check refuses.
    const double coldest = next_up(lowest_temperature_K);
    const Co2Outcome at_coldest = check(coldest);
    if (at_coldest.status == Co2Status::Vapor) return checks.refused(at_coldest);
    const double above_highest = end_of_run(coldest, highest_temperature_K, [&](double T) {
        const Co2Status s = check(T).status;
        return s != Co2Status::Vapor && s != Co2Status::Range;
    });
    const double highest = next_down(above_highest);
    const Co2Outcome at_highest = check(highest);
    if (at_highest.status == Co2Status::Hydrate) return checks.refused(at_highest);
    // The hydrate check refuses every temperature from the bottom of the range up to the
    // first it admits (272.5 K itself is the range's), but for one step: at 288 K the
    // hydrate pressure's branches meet with a step down (700.8 to 669.8 bar), so that at a
    // pressure between them it admits a sliver just below 288 K and refuses just above.
    // The range is the run that reaches the top: above the step when the step refuses.
    constexpr double hydrate_step_K = 288.0;
    const double above_step = next_up(hydrate_step_K);
    const double refused_below =
        highest > above_step && check(above_step).status == Co2Status::Hydrate ? above_step : lowest_temperature_K;
    const double lowest = at_coldest.status == Co2Status::Ok
                              ? coldest
                              : end_of_run(refused_below, highest, [&](double T) {
                                    return check(T).status != Co2Status::Ok;
                                });
    return checks.found(lowest, highest);
}

}  // namespace karventolumis
