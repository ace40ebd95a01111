// The console program stops a run at the first invalid operation, division by zero or
// overflow of its own arithmetic, through a hardware trap. A library cannot arm traps in its
// host, so it computes with every trap held off and reads the exception flags instead, after
// each step at which the console could trap: the seawater composition, the checks (where the
// salinity is divided and the check molality is rounded to single precision) and the model.
// A raised flag means the console would have stopped somewhere inside that step.

#include "model/co2_solubility.h"

#include <cfenv>
#include <string_view>

#include "model/checked_math.h"
#include "model/co2_molality.h"
#include "model/seawater_composition.h"

namespace karventolumis {

ModelError::ModelError(int number, const std::string& message)
    : std::runtime_error(message), number_(number) {}

namespace {

constexpr int trapped_exceptions = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// Flags only accumulate, so the order of these tests stands in for the order of events, the
// one in which the console's first trap can come: within a step, an overflow can be followed
// by an invalid operation (the infinity it made, minus another) but follows none, and the
// only division by zero (a salinity of 1000) comes alone.
[[noreturn]] void throw_trap(int raised) {
    if ((raised & FE_OVERFLOW) != 0) throw ModelError(6104, "floating-point error: overflow");
    if ((raised & FE_INVALID) != 0) throw ModelError(6101, "floating-point error: invalid");
    throw ModelError(6103, "floating-point error: divide by zero");
}

void throw_if_trapped() {
    const int raised = std::fetestexcept(trapped_exceptions);
    if (raised != 0) throw_trap(raised);
}

// The evaluating thread's handler of classified math failures. A failure that comes after
// a flag was raised in the same step (exp of a NaN made by infinity minus infinity) is one
// the console never reaches: its trap stopped the run first.
void throw_math_failure(const MathFailure& failure) {
    throw_if_trapped();
    char text[32];
    throw ModelError(static_cast<int>(failure.failure_class),
                     std::string(failure_message(failure, text)));
}

// For the span of one call: the console's floating-point environment and the throwing
// handler on this thread; the caller's environment and handler come back on every way out.
// FE_DFL_ENV is round to nearest with every exception masked and no flag raised, and on
// x86-64 also clears flush-to-zero and denormals-are-zero, which a host built with fast
// math may have set: any of these would change the console's numbers.
class EvaluationScope {
public:
    EvaluationScope() {
        std::feholdexcept(&host_environment_);
        std::fesetenv(FE_DFL_ENV);
        host_handler_ = set_thread_math_error_handler(&throw_math_failure);
    }
    ~EvaluationScope() {
        set_thread_math_error_handler(host_handler_);
        std::fesetenv(&host_environment_);  // never feupdateenv: it would re-raise our flags
    }
    EvaluationScope(const EvaluationScope&) = delete;
    EvaluationScope& operator=(const EvaluationScope&) = delete;

private:
    std::fenv_t host_environment_;
    MathErrorHandler host_handler_ = nullptr;
};

void require_function(FunctionChoice choice) {
    if (choice < 1 || choice > 3) {
        throw std::invalid_argument("karventolumis: the function must be 1, 2 or 3");
    }
}

// The dialogue's own order: for seawater the composition is made from every salinity read,
// before the checks.
InputRefusal checked_refusal(FunctionChoice choice, double T_K, double P_bar, double m_nacl,
                             float salinity_permil, BrineComposition& composition) {
    if (choice == 2) {
        composition = seawater_composition(salinity_permil);
        throw_if_trapped();
    }
    const InputRefusal refusal =
        check_inputs(choice, T_K, P_bar, m_nacl, salinity_permil, composition);
    throw_if_trapped();
    return refusal;
}

}  // namespace

InputRefusal check_co2_inputs(FunctionChoice choice, double T_K, double P_bar, double m_nacl,
                              float salinity_permil, const BrineComposition& composition) {
    require_function(choice);
    const EvaluationScope scope;
    BrineComposition ions = composition;
    return checked_refusal(choice, T_K, P_bar, m_nacl, salinity_permil, ions);
}

Co2Evaluation evaluate_co2_molality(FunctionChoice choice, double T_K, double P_bar,
                                    double m_nacl, float salinity_permil,
                                    const BrineComposition& composition) {
    require_function(choice);
    const EvaluationScope scope;
    BrineComposition ions = composition;
    const InputRefusal refusal =
        checked_refusal(choice, T_K, P_bar, m_nacl, salinity_permil, ions);
    if (refusal != InputRefusal::None) return Co2Evaluation{refusal, 0.0};
    const double molality = co2_molality(T_K, P_bar, choice, m_nacl, ions);
    throw_if_trapped();
    return Co2Evaluation{InputRefusal::None, molality};
}

}  // namespace karventolumis
