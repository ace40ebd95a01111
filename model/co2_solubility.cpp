// The console program stops a run at the first invalid operation, division by zero or
// overflow of its own arithmetic, through a hardware trap. A library cannot arm traps in its
// host, so it runs the console's evaluation sequence with every trap held off and reads the
// exception flags instead. The flags are sticky: one test after the whole sequence tells
// whether the console would have stopped anywhere in it. Only then is the sequence run
// again, with the flags lowered and a test after each step at which the console could trap
// (the seawater composition, the checks, where the salinity is divided and the check
// molality is rounded to single precision, and the model), to find the step and so the
// stop that the console reports. Every step is a pure function of the point, so the second
// run meets exactly what the first did.

#include "model/co2_solubility.h"
#include "model/nan_bits.h"

#include <bit>
#include <cstdint>
#include <cmath>
#include <limits>
#include <string_view>

#include "model/checked_math.h"
#include "model/evaluation_scope.h"
#include "model/evaluation_sequence.h"
#include "model/floating_point_scope.h"

namespace karventolumis {

ModelError::ModelError(int number, const std::string& message)
    : std::runtime_error(message), number_(number) {}

namespace {

// How a math stop leaves an evaluation inside the library: an entry of the catalogue,
// turned into a ModelError only where a single call reports it.
struct MathStop {
    const MathError* error;
};

// Flags only accumulate, so the order of these tests stands in for the order of events, the
// one in which the console's first trap can come: within a step, an overflow can be followed
// by an invalid operation (the infinity it made, minus another) but follows none, and the
// only division by zero (a salinity of 1000) comes alone.
[[noreturn]] void throw_trap(int raised) {
    if ((raised & FE_OVERFLOW) != 0) throw MathStop{&overflow_error};
    if ((raised & FE_INVALID) != 0) throw MathStop{&invalid_operation_error};
    throw MathStop{&division_by_zero_error};
}

void throw_if_trapped() {
    const int raised = raised_exceptions();
    if (raised != 0) [[unlikely]] throw_trap(raised);
}

}  // namespace

// The evaluating thread's handler of classified math failures. A failure that comes after
// a flag was raised in the same step (exp of a NaN made by infinity minus infinity) is one
// the console never reaches: its trap stopped the run first.
void evaluation_scope_detail::throw_math_failure(const MathFailure& failure) {
    throw_if_trapped();
    throw MathStop{&math_error(failure)};
}

namespace {

[[noreturn]] void throw_model_error(const MathStop& stop) {
    throw ModelError(stop.error->number, std::string(stop.error->message));
}

// The quantity that the range check tests for the salt of a solution.
CheckedQuantity salt_quantity(const Solution& solution) {
    struct Quantity {
        CheckedQuantity operator()(const NaClSolution&) const { return CheckedQuantity::m_NaCl; }
        CheckedQuantity operator()(const Seawater&) const {
            return CheckedQuantity::SalinityNaClEquivalent;
        }
        CheckedQuantity operator()(const Brine&) const { return CheckedQuantity::CationSum; }
    };
    return std::visit(Quantity{}, solution);
}

// The quantity and side of a failed range test.
struct RangeBound {
    CheckedQuantity quantity;
    LimitSide side;
};

RangeBound range_bound(RangeTest test, const Solution& solution) {
    switch (test) {
        case RangeTest::None: break;
        case RangeTest::TemperatureLow: return {CheckedQuantity::T_K, LimitSide::AtOrBelow};
        case RangeTest::TemperatureHigh: return {CheckedQuantity::T_K, LimitSide::AtOrAbove};
        case RangeTest::PressureHigh: return {CheckedQuantity::P_bar, LimitSide::AtOrAbove};
        case RangeTest::MolalityLow: return {salt_quantity(solution), LimitSide::AtOrBelow};
        case RangeTest::MolalityHigh: return {salt_quantity(solution), LimitSide::AtOrAbove};
    }
    return {CheckedQuantity::None, LimitSide::None};
}

// The refusal as the checks found it. A NaN fails the first range test that compares it.
// The console's comparisons there are ordered ones, which raise the invalid operation on a
// NaN, and so its trap stops the run with 6101; a build whose compiler compares without
// raising it (clang's ucomisd) would leave a plain range refusal. So a NaN `value` of a
// range refusal is that stop, under every compiler.
Co2Refusal describe_refusal(InputRefusal kind, const RefusalLimit& met,
                            const Solution& solution) {
    switch (kind) {
        case InputRefusal::None: return Co2Refusal{};
        case InputRefusal::Range: {
            if (is_nan(met.value)) throw MathStop{&invalid_operation_error};
            const RangeBound bound = range_bound(met.range_test, solution);
            return Co2Refusal{InputRefusal::Range, bound.quantity, bound.side, met.limit,
                              met.value};
        }
        case InputRefusal::Vapor:
            return Co2Refusal{InputRefusal::Vapor, CheckedQuantity::P_bar, LimitSide::AtOrBelow,
                              met.limit, met.value};
        case InputRefusal::Hydrate:
            return Co2Refusal{InputRefusal::Hydrate, CheckedQuantity::P_bar,
                              LimitSide::AtOrAbove, met.limit, met.value};
    }
    return Co2Refusal{};
}

// Runs `sequence(after_step)` once with nothing between the steps, then tests the flags.
// Where one is up, or a math failure was reported on the way (whose stop may come second to
// a flag raised in an earlier step), lowers the flags and runs it again step by step with
// throw_if_trapped, which throws the console's stop; a MathStop leaves this function.
// The test is the scope's final reading of the flags: what follows it in the scope (the
// description of a refusal, the outcome) does no floating-point arithmetic.
template <class Sequence>
auto run_with_one_test(EvaluationScope& scope, Sequence sequence) {
    try {
        auto result = sequence(nothing_after_step);
        if (scope.raised_exceptions_final() == 0) [[likely]] return result;
    } catch (const MathStop&) {
    }
    scope.clear_raised();
    return sequence(throw_if_trapped);
}

// Inlined into each entry, so that the evaluation goes to the entry's own result in registers:
// returned through memory, the outcome's copy read it back in wider pieces than it had been
// written in, which the processor cannot forward from its stores and waits out.
[[gnu::always_inline]] inline Co2Evaluation evaluate_in_scope(EvaluationScope& scope,
                                                              const Co2Conditions& c) {
    const SequenceOutcome outcome = run_with_one_test(
        scope, [&c](const auto& after_step) { return run_evaluation_sequence(c, after_step); });
    if (outcome.refusal != InputRefusal::None) {
        return Co2Evaluation{describe_refusal(outcome.refusal, outcome.met, c.solution), 0.0};
    }
    return Co2Evaluation{Co2Refusal{}, outcome.molality};
}

}  // namespace

Co2Refusal check_co2_inputs(const Co2Conditions& conditions) {
    EvaluationScope scope;
    try {
        RefusalLimit met;
        const CheckedPoint checked = run_with_one_test(scope, [&](const auto& after_step) {
            return run_checks_in_order(conditions, met, after_step);
        });
        return describe_refusal(checked.check.refusal, met, conditions.solution);
    } catch (const MathStop& stop) {
        throw_model_error(stop);
    }
}

Co2Evaluation evaluate_co2_molality(const Co2Conditions& conditions) {
    EvaluationScope scope;
    try {
        return evaluate_in_scope(scope, conditions);
    } catch (const MathStop& stop) {
        throw_model_error(stop);
    }
}

namespace {

Co2Status status_of(InputRefusal refusal) {
    switch (refusal) {
        case InputRefusal::None: return Co2Status::Ok;
        case InputRefusal::Range: return Co2Status::Range;
        case InputRefusal::Vapor: return Co2Status::Vapor;
        case InputRefusal::Hydrate: return Co2Status::Hydrate;
    }
    return Co2Status::Range;
}

}  // namespace

namespace {

constexpr double no_molality = std::numeric_limits<double>::quiet_NaN();

// A computed point's outcome holds no refusal at all, rather than a copy of the empty one:
// the copy, read back whole from the narrower stores that made it, waits for them to reach
// the cache, at a tenth of the call.
Co2Outcome outcome_of(const Co2Evaluation& e) {
    if (!e.refusal) [[likely]] return Co2Outcome{Co2Status::Ok, e.molality, Co2Refusal{}, 0, {}};
    return Co2Outcome{status_of(e.refusal.kind), no_molality, e.refusal, 0, {}};
}

Co2Outcome outcome_of(const MathStop& stop) {
    return Co2Outcome{Co2Status::MathStop, no_molality, Co2Refusal{}, stop.error->number,
                      stop.error->message};
}

}  // namespace

Co2Outcome evaluate_co2_outcome(const Co2Conditions& conditions) noexcept {
    EvaluationScope scope;
    try {
        return outcome_of(evaluate_in_scope(scope, conditions));
    } catch (const MathStop& stop) {
        return outcome_of(stop);
    }
}

Co2Outcome evaluate_co2_outcome_in(EvaluationScope& scope,
                                   const Co2Conditions& conditions) noexcept {
    try {
        return outcome_of(evaluate_in_scope(scope, conditions));
    } catch (const MathStop& stop) {
        scope.clear_raised();  // the next point starts with no flag raised
        return outcome_of(stop);
    }
}

Co2Outcome check_co2_outcome_in(EvaluationScope& scope,
                                 const Co2Conditions& conditions) noexcept {
    try {
        RefusalLimit met;
        const CheckedPoint checked = run_with_one_test(scope, [&](const auto& after_step) {
            return run_checks_in_order(conditions, met, after_step);
        });
        const Co2Refusal refusal =
            describe_refusal(checked.check.refusal, met, conditions.solution);
        return Co2Outcome{status_of(refusal.kind), no_molality, refusal, 0, {}};
    } catch (const MathStop& stop) {
        scope.clear_raised();
        return outcome_of(stop);
    }
}

void evaluate_co2_molalities(std::span<const Co2Conditions> conditions,
                             std::span<Co2Outcome> outcomes) {
    if (conditions.size() != outcomes.size()) {
        throw std::invalid_argument(
            "karventolumis: evaluate_co2_molalities needs as many outcomes as conditions");
    }
    EvaluationScope scope;
    for (std::size_t i = 0; i < conditions.size(); ++i) {
        try {
            outcomes[i] = outcome_of(evaluate_in_scope(scope, conditions[i]));
        } catch (const MathStop& stop) {
            outcomes[i] = outcome_of(stop);
            scope.clear_raised();  // the next point starts with no flag raised
        }
    }
}

double co2_grams_per_kg_water(double m_CO2) { return m_CO2 * co2_molar_mass_g_per_mol; }

double co2_mole_fraction(double m_CO2, const Solution& solution) {
    struct IonSum {
        double operator()(const NaClSolution& s) const { return 2.0 * s.m_NaCl; }
        double operator()(const Brine& b) const { return b.na + b.k + b.mg + b.ca + b.cl + b.so4; }
    };
    const double water = 1000.0 / water_molar_mass_g_per_mol;  // mol of water per kg
    return m_CO2 / (m_CO2 + water + std::visit(IonSum{}, salt_ions(solution)));
}

}  // namespace karventolumis
