// The console program stops a run at the first invalid operation, division by zero or
// overflow of its own arithmetic, through a hardware trap. A library cannot arm traps in its
// host, so it runs the console's evaluation sequence with every trap held off and reads the
// exception flags instead, after each step at which the console could trap: the seawater
// composition, the checks (where the salinity is divided and the check molality is rounded
// to single precision) and the model. A raised flag means the console would have stopped
// somewhere inside that step.

#include "model/co2_solubility.h"

#include <cmath>
#include <limits>
#include <string_view>

#include "model/checked_math.h"
#include "model/evaluation_sequence.h"
#include "model/floating_point_scope.h"
#include "model/hydrate_pressure.h"
#include "model/water_vapor_pressure.h"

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

// The evaluating thread's handler of classified math failures. A failure that comes after
// a flag was raised in the same step (exp of a NaN made by infinity minus infinity) is one
// the console never reaches: its trap stopped the run first.
void throw_math_failure(const MathFailure& failure) {
    throw_if_trapped();
    throw MathStop{&math_error(failure)};
}

[[noreturn]] void throw_model_error(const MathStop& stop) {
    throw ModelError(stop.error->number, std::string(stop.error->message));
}

// For the span of one call: the console's floating-point environment and the throwing
// handler on this thread; the caller's environment and handler come back on every way out.
class EvaluationScope {
public:
    EvaluationScope() : host_handler_(set_thread_math_error_handler(&throw_math_failure)) {}
    ~EvaluationScope() { set_thread_math_error_handler(host_handler_); }
    EvaluationScope(const EvaluationScope&) = delete;
    EvaluationScope& operator=(const EvaluationScope&) = delete;

    void clear_raised() noexcept { environment_.clear_raised(); }

private:
    FloatingPointScope environment_;
    MathErrorHandler host_handler_;
};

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

// Which test of the range check failed first, and at which bound; run only for a refused
// input, so that the checks themselves stay as short as they are.
//
// A NaN fails the first test that compares it. The console's comparisons there are
// ordered ones, which raise the invalid operation on a NaN, and so its trap stops the run
// with 6101; a build whose compiler compares without raising it (clang's ucomisd) would
// leave a plain range refusal. The NaN is therefore tested here, on the value the failed
// test compared, and gives the console's stop under every compiler.
Co2Refusal range_refusal(const Co2Conditions& c) {
    const auto refused = [](CheckedQuantity quantity, LimitSide side, double limit, double value) {
        if (std::isnan(value)) throw MathStop{&invalid_operation_error};
        return Co2Refusal{InputRefusal::Range, quantity, side, limit, value};
    };
    if (!(c.T_K > lowest_temperature_K)) {
        return refused(CheckedQuantity::T_K, LimitSide::AtOrBelow, lowest_temperature_K, c.T_K);
    }
    if (!(c.T_K < highest_temperature_K)) {
        return refused(CheckedQuantity::T_K, LimitSide::AtOrAbove, highest_temperature_K, c.T_K);
    }
    if (!(c.P_bar < highest_pressure_bar)) {
        return refused(CheckedQuantity::P_bar, LimitSide::AtOrAbove, highest_pressure_bar,
                       c.P_bar);
    }
    const float m = check_molality(c.solution);
    if (!(m > lowest_molality)) {
        return refused(salt_quantity(c.solution), LimitSide::AtOrBelow,
                       static_cast<double>(lowest_molality), static_cast<double>(m));
    }
    return refused(salt_quantity(c.solution), LimitSide::AtOrAbove,
                   static_cast<double>(highest_molality), static_cast<double>(m));
}

Co2Refusal describe_refusal(InputRefusal kind, const Co2Conditions& c) {
    switch (kind) {
        case InputRefusal::None: return Co2Refusal{};
        case InputRefusal::Range: return range_refusal(c);
        case InputRefusal::Vapor:
            return Co2Refusal{kind, CheckedQuantity::P_bar, LimitSide::AtOrBelow,
                              water_vapor_pressure(c.T_K), c.P_bar};
        case InputRefusal::Hydrate:
            return Co2Refusal{kind, CheckedQuantity::P_bar, LimitSide::AtOrAbove,
                              hydrate_pressure(c.T_K), c.P_bar};
    }
    return Co2Refusal{};
}

Co2Evaluation evaluate_in_scope(const Co2Conditions& c) {
    const SequenceOutcome outcome = run_evaluation_sequence(c, throw_if_trapped);
    if (outcome.refusal != InputRefusal::None) {
        return Co2Evaluation{describe_refusal(outcome.refusal, c), 0.0};
    }
    return Co2Evaluation{Co2Refusal{}, outcome.molality};
}

}  // namespace

Co2Refusal check_co2_inputs(const Co2Conditions& conditions) {
    const EvaluationScope scope;
    try {
        const CheckedPoint checked = run_checks_in_order(conditions, throw_if_trapped);
        return describe_refusal(checked.check.refusal, conditions);
    } catch (const MathStop& stop) {
        throw_model_error(stop);
    }
}

Co2Evaluation evaluate_co2_molality(const Co2Conditions& conditions) {
    const EvaluationScope scope;
    try {
        return evaluate_in_scope(conditions);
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

void evaluate_co2_molalities(std::span<const Co2Conditions> conditions,
                             std::span<Co2Outcome> outcomes) {
    if (conditions.size() != outcomes.size()) {
        throw std::invalid_argument(
            "karventolumis: evaluate_co2_molalities needs as many outcomes as conditions");
    }
    constexpr double no_molality = std::numeric_limits<double>::quiet_NaN();
    EvaluationScope scope;
    for (std::size_t i = 0; i < conditions.size(); ++i) {
        Co2Outcome& out = outcomes[i];
        try {
            const Co2Evaluation e = evaluate_in_scope(conditions[i]);
            out = Co2Outcome{status_of(e.refusal.kind),
                             e.refusal ? no_molality : e.molality, e.refusal, 0, {}};
        } catch (const MathStop& stop) {
            out = Co2Outcome{Co2Status::MathStop, no_molality, Co2Refusal{}, stop.error->number,
                             stop.error->message};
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
