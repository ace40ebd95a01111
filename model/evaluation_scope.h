#pragma once
// The span in which the library evaluates: the console's floating-point environment and a
// math-error handler of the evaluating thread that throws the library's own stop, both
// returned to the caller's on every way out. One point's call opens one; the array entry
// and a search that evaluates many points in turn (the saturation pressure) open one for
// all of them, and so pay for the switch of the environment once.
//
// Internal to the library: not installed.

#include "checked_math.h"
#include "co2_outcome.h"
#include "co2_conditions.h"
#include "floating_point_scope.h"

namespace karventolumis {

namespace evaluation_scope_detail {
// Throws the library's stop for a failure of the checked math (defined with the entries).
void throw_math_failure(const MathFailure& failure);
}  // namespace evaluation_scope_detail

class EvaluationScope {
public:
    EvaluationScope() noexcept = default;
    EvaluationScope(const EvaluationScope&) = delete;
    EvaluationScope& operator=(const EvaluationScope&) = delete;

    void clear_raised() noexcept { environment_.clear_raised(); }

    // The flags as the end of the scope will take them (FloatingPointScope): a caller that
    // did its own arithmetic after the last evaluation calls this once more before the end,
    // and then does no more.
    int raised_exceptions_final() noexcept { return environment_.raised_exceptions_final(); }

private:
    FloatingPointScope environment_;
    ThreadMathErrorHandler handler_{&evaluation_scope_detail::throw_math_failure};
};

// One point in an open scope, exactly as evaluate_co2_outcome gives it; the flags are
// left lowered for the next point.
Co2Outcome evaluate_co2_outcome_in(EvaluationScope& scope, const Co2Conditions& conditions) noexcept;

// The checks alone at a point in an open scope: status Ok where they pass (molality NaN),
// else the refusal or the math stop that check_co2_inputs gives.
Co2Outcome check_co2_outcome_in(EvaluationScope& scope, const Co2Conditions& conditions) noexcept;

}  // namespace karventolumis
