// The console program stops a run at the first invalid operation, division by zero or
// overflow of its own arithmetic, through a hardware trap. A library cannot arm traps in its
// host, so it computes with every trap held off and reads the exception flags instead, after
// each step at which the console could trap: the seawater composition, the checks (where the
// salinity is divided and the check molality is rounded to single precision) and the model.
// A raised flag means the console would have stopped somewhere inside that step.

#include "model/co2_solubility.h"

#include <array>
#include <cfenv>
#include <charconv>
#include <limits>
#include <string_view>

#include "model/checked_math.h"
#include "model/co2_molality.h"
#include "model/hydrate_pressure.h"
#include "model/seawater_composition.h"
#include "model/water_vapor_pressure.h"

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

// The console's function and its inputs, as the checks and the model read them.
struct MenuInputs {
    FunctionChoice choice = 1;
    double m_nacl = 0.0;
    float salinity_permil = 0.0f;
    BrineComposition composition;
};

MenuInputs menu_inputs(const Solution& solution) {
    struct Visitor {
        MenuInputs operator()(const NaClSolution& s) const { return {1, s.m_NaCl, 0.0f, {}}; }
        MenuInputs operator()(const Seawater& s) const { return {2, 0.0, s.salinity_permil, {}}; }
        MenuInputs operator()(const Brine& b) const { return {3, 0.0, 0.0f, b}; }
    };
    return std::visit(Visitor{}, solution);
}

// Which test of the range check failed first, and at which bound; run only for a refused
// input, so that the checks themselves stay as short as they are.
Co2Refusal range_refusal(double T_K, double P_bar, const MenuInputs& in) {
    Co2Refusal r{InputRefusal::Range, CheckedQuantity::None, LimitSide::None, 0.0, 0.0};
    if (!(T_K > lowest_temperature_K)) {
        r.quantity = CheckedQuantity::T_K;
        r.side = LimitSide::AtOrBelow;
        r.limit = lowest_temperature_K;
        r.value = T_K;
        return r;
    }
    if (!(T_K < highest_temperature_K)) {
        r.quantity = CheckedQuantity::T_K;
        r.side = LimitSide::AtOrAbove;
        r.limit = highest_temperature_K;
        r.value = T_K;
        return r;
    }
    if (!(P_bar < highest_pressure_bar)) {
        r.quantity = CheckedQuantity::P_bar;
        r.side = LimitSide::AtOrAbove;
        r.limit = highest_pressure_bar;
        r.value = P_bar;
        return r;
    }
    const float m = check_molality(in.choice, in.m_nacl, in.salinity_permil, in.composition);
    r.quantity = in.choice == 1   ? CheckedQuantity::m_NaCl
                 : in.choice == 2 ? CheckedQuantity::SalinityNaClEquivalent
                                  : CheckedQuantity::CationSum;
    r.value = static_cast<double>(m);
    if (!(m > lowest_molality)) {
        r.side = LimitSide::AtOrBelow;
        r.limit = static_cast<double>(lowest_molality);
    } else {
        r.side = LimitSide::AtOrAbove;
        r.limit = static_cast<double>(highest_molality);
    }
    return r;
}

Co2Refusal describe_refusal(InputRefusal kind, double T_K, double P_bar, const MenuInputs& in) {
    switch (kind) {
        case InputRefusal::None: return Co2Refusal{};
        case InputRefusal::Range: return range_refusal(T_K, P_bar, in);
        case InputRefusal::Vapor:
            return Co2Refusal{kind, CheckedQuantity::P_bar, LimitSide::AtOrBelow,
                              water_vapor_pressure(T_K), P_bar};
        case InputRefusal::Hydrate:
            return Co2Refusal{kind, CheckedQuantity::P_bar, LimitSide::AtOrAbove,
                              hydrate_pressure(T_K), P_bar};
    }
    return Co2Refusal{};
}

// The dialogue's own order: for seawater the composition is made from every salinity read,
// before the checks.
Co2Refusal checked_refusal(double T_K, double P_bar, MenuInputs& in) {
    if (in.choice == 2) {
        in.composition = seawater_composition(in.salinity_permil);
        throw_if_trapped();
    }
    const InputRefusal refusal =
        check_inputs(in.choice, T_K, P_bar, in.m_nacl, in.salinity_permil, in.composition);
    throw_if_trapped();
    if (refusal == InputRefusal::None) return Co2Refusal{};
    return describe_refusal(refusal, T_K, P_bar, in);
}

// The messages a math stop can carry, in static storage for Co2Outcome.
constexpr std::array<std::string_view, 21> stop_messages = {
    "floating-point error: invalid", "floating-point error: divide by zero",
    "floating-point error: overflow",
    "**: DOMAIN error", "**: SING error", "**: OVERFLOW error", "**: UNDERFLOW error",
    "**: TLOSS error", "**: PLOSS error",
    "log: DOMAIN error", "log: SING error", "log: OVERFLOW error", "log: UNDERFLOW error",
    "log: TLOSS error", "log: PLOSS error",
    "exp: DOMAIN error", "exp: SING error", "exp: OVERFLOW error", "exp: UNDERFLOW error",
    "exp: TLOSS error", "exp: PLOSS error",
};

std::string_view stop_message_text(std::string_view what) {
    for (std::string_view m : stop_messages) {
        if (m == what) return m;
    }
    return "math error";
}

Co2Evaluation evaluate_in_scope(const Co2Conditions& c) {
    MenuInputs in = menu_inputs(c.solution);
    const Co2Refusal refusal = checked_refusal(c.T_K, c.P_bar, in);
    if (refusal) return Co2Evaluation{refusal, 0.0};
    const double molality = co2_molality(c.T_K, c.P_bar, in.choice, in.m_nacl, in.composition);
    throw_if_trapped();
    return Co2Evaluation{Co2Refusal{}, molality};
}

std::string shortest(float value) {
    char text[40];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

std::string significant(double value, int digits) {
    char text[40];
    const auto end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits).ptr;
    return std::string(text, end);
}

std::string_view quantity_name(CheckedQuantity quantity) {
    switch (quantity) {
        case CheckedQuantity::None: return "";
        case CheckedQuantity::T_K: return "T_K";
        case CheckedQuantity::P_bar: return "P_bar";
        case CheckedQuantity::m_NaCl: return "m_NaCl";
        case CheckedQuantity::SalinityNaClEquivalent:
            return "NaCl-equivalent molality of the salinity";
        case CheckedQuantity::CationSum: return "Na+K+Mg+Ca";
    }
    return "";
}

}  // namespace

Co2Refusal check_co2_inputs(const Co2Conditions& conditions) {
    const EvaluationScope scope;
    MenuInputs in = menu_inputs(conditions.solution);
    return checked_refusal(conditions.T_K, conditions.P_bar, in);
}

Co2Evaluation evaluate_co2_molality(const Co2Conditions& conditions) {
    const EvaluationScope scope;
    return evaluate_in_scope(conditions);
}

void evaluate_co2_molalities(std::span<const Co2Conditions> conditions,
                             std::span<Co2Outcome> outcomes) {
    if (conditions.size() != outcomes.size()) {
        throw std::invalid_argument(
            "karventolumis: evaluate_co2_molalities needs as many outcomes as conditions");
    }
    const EvaluationScope scope;
    for (std::size_t i = 0; i < conditions.size(); ++i) {
        Co2Outcome& out = outcomes[i];
        out = Co2Outcome{};
        try {
            const Co2Evaluation e = evaluate_in_scope(conditions[i]);
            out.refusal = e.refusal;
            switch (e.refusal.kind) {
                case InputRefusal::None:
                    out.status = Co2Status::Ok;
                    out.molality = e.molality;
                    continue;
                case InputRefusal::Range: out.status = Co2Status::Range; break;
                case InputRefusal::Vapor: out.status = Co2Status::Vapor; break;
                case InputRefusal::Hydrate: out.status = Co2Status::Hydrate; break;
            }
        } catch (const ModelError& error) {
            out.status = Co2Status::MathStop;
            out.stop_number = error.number();
            out.stop_message = stop_message_text(error.what());
            std::feclearexcept(FE_ALL_EXCEPT);  // the next point starts with no flag raised
        }
        out.molality = std::numeric_limits<double>::quiet_NaN();
    }
}

std::string status_text(const Co2Outcome& outcome) {
    switch (outcome.status) {
        case Co2Status::Ok: return "ok";
        case Co2Status::Range: return "range";
        case Co2Status::Vapor: return "vapour";
        case Co2Status::Hydrate: return "hydrate";
        case Co2Status::MathStop: {
            std::string text = "M";
            text += std::to_string(outcome.stop_number);
            text += ' ';
            text += outcome.stop_message;
            return text;
        }
    }
    return {};
}

std::string refusal_note(const Co2Refusal& refusal) {
    if (!refusal) return {};
    const std::string side =
        refusal.side == LimitSide::AtOrBelow ? " at or below " : " at or above ";
    const std::string name(quantity_name(refusal.quantity));
    switch (refusal.kind) {
        case InputRefusal::None: return {};
        case InputRefusal::Range:
            // The bounds are single-precision values or exact: their float reads back short.
            return name + side + shortest(static_cast<float>(refusal.limit));
        case InputRefusal::Vapor:
            return name + side + "the vapour pressure " + significant(refusal.limit, 4) + " bar";
        case InputRefusal::Hydrate:
            return name + side + "the hydrate pressure " + significant(refusal.limit, 4) + " bar";
    }
    return {};
}

namespace {

Co2Conditions menu_conditions(std::int32_t choice, double T_K, double P_bar, double m_nacl,
                              float salinity_permil, const BrineComposition& composition) {
    switch (choice) {
        case 1: return {T_K, P_bar, NaClSolution{m_nacl}};
        case 2: return {T_K, P_bar, Seawater{salinity_permil}};
        case 3: return {T_K, P_bar, composition};
        default: throw std::invalid_argument("karventolumis: the function must be 1, 2 or 3");
    }
}

}  // namespace

InputRefusal check_co2_inputs(std::int32_t choice, double T_K, double P_bar, double m_nacl,
                              float salinity_permil, const BrineComposition& composition) {
    return check_co2_inputs(
               menu_conditions(choice, T_K, P_bar, m_nacl, salinity_permil, composition))
        .kind;
}

MenuEvaluation evaluate_co2_molality(std::int32_t choice, double T_K, double P_bar,
                                     double m_nacl, float salinity_permil,
                                     const BrineComposition& composition) {
    const Co2Evaluation e = evaluate_co2_molality(
        menu_conditions(choice, T_K, P_bar, m_nacl, salinity_permil, composition));
    return MenuEvaluation{e.refusal.kind, e.molality};
}

double co2_grams_per_kg_water(double m_CO2) { return m_CO2 * co2_molar_mass_g_per_mol; }

double co2_mole_fraction(double m_CO2, const Solution& solution) {
    struct IonSum {
        double operator()(const NaClSolution& s) const { return 2.0 * s.m_NaCl; }
        double operator()(const Seawater& s) const {
            return (*this)(seawater_composition(s.salinity_permil));
        }
        double operator()(const Brine& b) const { return b.na + b.k + b.mg + b.ca + b.cl + b.so4; }
    };
    const double water = 1000.0 / water_molar_mass_g_per_mol;  // mol of water per kg
    return m_CO2 / (m_CO2 + water + std::visit(IonSum{}, solution));
}

}  // namespace karventolumis
