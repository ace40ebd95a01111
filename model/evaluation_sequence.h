#pragma once
// One evaluation of the model at a point, in the console's order: the solution's ions
// (seawater's made from its salinity), the input checks, then the molality. The console's
// dialogue runs it with its traps armed, so that the first invalid operation, division by
// zero or overflow stops the run where it happens, and with no hook. The library runs it
// with every trap held off and reads the exception flags once at the end; only when one is
// raised does it run the sequence again with a hook that reads them after each step at
// which the console could have trapped.

#include "co2_conditions.h"
#include "co2_molality.h"
#include "input_checks.h"

namespace karventolumis {

// The first two steps: the ions the model will read and the verdict of the checks, with
// the vapour pressure they computed.
struct CheckedPoint {
    SaltIons ions;
    InputCheck check;
};

// `after_step` is called after each step; it may throw to stop the sequence. What a refusal
// met goes to `met`, which is kept apart from the returned point: left alone when the checks
// pass, it need not be cleared there, and the point need not be cleared whole for it.
template <class AfterStep>
CheckedPoint run_checks_in_order(const Co2Conditions& point, RefusalLimit& met,
                                 AfterStep&& after_step) {
    CheckedPoint checked{salt_ions(point.solution), InputCheck{}};
    after_step();
    checked.check = check_inputs(point.T_K, point.P_bar, point.solution, met);
    after_step();
    return checked;
}

struct SequenceOutcome {
    InputRefusal refusal = InputRefusal::None;
    double molality = 0.0;  // mol/kg; 0 when refused
    RefusalLimit met;       // for a refusal, what it met
};

// The whole sequence: the checks as above, then, if they pass, the model.
template <class AfterStep>
SequenceOutcome run_evaluation_sequence(const Co2Conditions& point, AfterStep&& after_step) {
    RefusalLimit met;
    const CheckedPoint checked = run_checks_in_order(point, met, after_step);
    const InputCheck& check = checked.check;
    if (check.refusal != InputRefusal::None) return SequenceOutcome{check.refusal, 0.0, met};
    const double molality =
        co2_molality(point.T_K, point.P_bar, check.water_vapor_pressure_bar, checked.ions);
    after_step();
    return SequenceOutcome{InputRefusal::None, molality, RefusalLimit{}};
}

// For a caller whose traps stop it at the instruction: nothing to do between steps.
inline constexpr auto nothing_after_step = [] {};

}  // namespace karventolumis
