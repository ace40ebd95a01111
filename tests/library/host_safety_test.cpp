// The library in its host: it leaves the host's floating-point environment as it found it
// (rounding, enabled traps, raised flags, flush-to-zero), never traps where the host has
// armed traps, gives the same numbers whatever the host's rounding, never calls the
// process-wide math-error handler, and is safe from several threads at once. The outcomes
// expected here are those of the console agreement table.

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cfenv>
#include <cstdint>
#include <ostream>
#include <thread>
#include <vector>

#include <fenv.h>  // feenableexcept, fegetexcept (GNU)
#include <fpu_control.h>
#include <xmmintrin.h>

#include "model/checked_math.h"
#include "model/co2_solubility.h"

namespace karventolumis {
namespace {

// One call of the library and what it gives.
enum class Entry { Checks, Evaluation, Array };  // check_co2_inputs, evaluate_co2_molality,
                                                 // evaluate_co2_molalities of one point
struct Call {
    const char* name;
    Entry entry;
    Co2Conditions point;
    int error;  // the ModelError expected (the math stop of an array), 0 for none
};

constexpr Entry checks = Entry::Checks;
constexpr Entry evaluation = Entry::Evaluation;
constexpr Entry array = Entry::Array;

const Call calls[] = {
    {"result", evaluation, {300.0, 100.0, NaClSolution{0.0}}, 0},
    {"seawater_result", evaluation, {300.0, 100.0, Seawater{35.0f}}, 0},
    {"hydrate_refusal", evaluation, {280.0, 100.0, NaClSolution{0.0}}, 0},
    {"divide_by_zero_in_checks", evaluation, {300.0, 100.0, Seawater{1000.0f}}, 6103},
    {"divide_by_zero_in_checks_only", checks, {300.0, 100.0, Seawater{1000.0f}}, 6103},
    {"overflow_in_checks", evaluation, {300.0, 100.0, NaClSolution{1e39}}, 6104},
    {"overflow_then_invalid_in_model", evaluation, {300.0, 100.0, Brine{0, 0, 1e308, -1e308, 0, 0}},
     6104},
    {"exp_overflow_in_model", evaluation, {300.0, 100.0, Brine{0, 0, 0, 0, 0, 1e5}}, 6203},
    {"array_result", array, {300.0, 100.0, Seawater{35.0f}}, 0},
    {"array_divide_by_zero", array, {300.0, 100.0, Seawater{1000.0f}}, 6103},
    {"array_exp_overflow", array, {300.0, 100.0, Brine{0, 0, 0, 0, 0, 1e5}}, 6203},
};

struct Outcome {
    int error = 0;
    int refusal = 0;
    std::uint64_t molality_bits = 0;  // bit for bit

    bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* out) {
    *out << "error " << o.error << ", refusal " << o.refusal << ", molality bits " << std::hex
         << o.molality_bits << std::dec;
}

Outcome outcome_of(const Call& c) {
    Outcome outcome;
    try {
        switch (c.entry) {
            case Entry::Checks:
                outcome.refusal = static_cast<int>(check_co2_inputs(c.point).kind);
                break;
            case Entry::Evaluation: {
                const Co2Evaluation e = evaluate_co2_molality(c.point);
                outcome.refusal = static_cast<int>(e.refusal.kind);
                outcome.molality_bits = std::bit_cast<std::uint64_t>(e.molality);
                break;
            }
            case Entry::Array: {
                Co2Outcome o;
                evaluate_co2_molalities({&c.point, 1}, {&o, 1});
                outcome.error = o.stop_number;
                outcome.refusal = static_cast<int>(o.refusal.kind);
                outcome.molality_bits = std::bit_cast<std::uint64_t>(o.molality);
                break;
            }
        }
    } catch (const ModelError& error) {
        outcome.error = error.number();
    }
    return outcome;
}

// The parts of the floating-point environment that a call could change. On x86-64 the SSE
// control and status register holds rounding, trap masks, flags and flush-to-zero; the x87
// unit has its own control word and status word (fetestexcept reads both units' flags,
// fegetround and fegetexcept the x87 control word).
struct FloatingPointState {
    int rounding;
    int enabled_traps;
    int raised_flags;
    unsigned mxcsr;
    fpu_control_t x87_control;
    std::uint16_t x87_status;

    bool operator==(const FloatingPointState&) const = default;
};

void PrintTo(const FloatingPointState& s, std::ostream* out) {
    *out << std::hex << "rounding " << s.rounding << ", traps " << s.enabled_traps << ", flags "
         << s.raised_flags << ", mxcsr " << s.mxcsr << ", x87 control " << s.x87_control
         << ", x87 status " << s.x87_status << std::dec;
}

FloatingPointState current_state() {
    fpu_control_t x87_control;
    _FPU_GETCW(x87_control);
    std::uint16_t x87_status;
    asm volatile("fnstsw %0" : "=m"(x87_status));
    return FloatingPointState{std::fegetround(), fegetexcept(), std::fetestexcept(FE_ALL_EXCEPT),
                              _mm_getcsr(), x87_control, x87_status};
}

// A host's environment, set for one scope. Flags are raised before traps are enabled, and
// never a flag whose trap is enabled: that flag would trap the host itself. A host may
// also change the x87 control word alone (x87_control not 0), leaving SSE as it was:
// rounding and traps then say what fegetround and fegetexcept read from that word.
struct HostSetup {
    const char* name;
    int rounding;
    int traps;
    int flags;
    bool flush_to_zero;         // FTZ and DAZ, as a host built with fast math has them
    fpu_control_t x87_control;  // 0x037f as a process starts
};

constexpr int all_flags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_INEXACT;

const HostSetup hosts[] = {
    {"default", FE_TONEAREST, 0, 0, false, 0},
    {"console_traps", FE_TONEAREST, FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW, 0, false, 0},
    // feraiseexcept raises overflow and inexact on the x87 unit, invalid and divide by zero
    // on SSE: the x87 flags must neither be taken for the model's nor be lowered.
    {"flags_on_both_units", FE_TONEAREST, 0, all_flags, false, 0},
    {"upward_with_flags", FE_UPWARD, 0, all_flags, false, 0},
    {"downward_flush_to_zero", FE_DOWNWARD, FE_OVERFLOW, FE_UNDERFLOW | FE_INEXACT, true, 0},
    {"toward_zero_traps_and_flags", FE_TOWARDZERO, FE_INVALID | FE_DIVBYZERO, FE_OVERFLOW, false,
     0},
    {"x87_traps_alone", FE_TONEAREST, FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW, 0, false, 0x0372},
    {"x87_upward_alone_with_flags", FE_UPWARD, 0, all_flags, false, 0x0b7f},
};

class HostEnvironment {
public:
    explicit HostEnvironment(const HostSetup& setup) {
        std::fegetenv(&saved_);
        if (setup.x87_control == 0) std::fesetround(setup.rounding);
        if (setup.flags != 0) std::feraiseexcept(setup.flags);
        if (setup.flush_to_zero) _mm_setcsr(_mm_getcsr() | 0x8040);
        if (setup.x87_control != 0) {
            fpu_control_t control = setup.x87_control;
            _FPU_SETCW(control);
        } else if (setup.traps != 0) {
            feenableexcept(setup.traps);
        }
    }
    ~HostEnvironment() { std::fesetenv(&saved_); }
    HostEnvironment(const HostEnvironment&) = delete;
    HostEnvironment& operator=(const HostEnvironment&) = delete;

private:
    std::fenv_t saved_;
};

// With the console's traps armed a trap would end this process with SIGFPE: that, too,
// fails the test.
TEST(HostEnvironment, IsUnchangedAndNeverTrapsAndNumbersDoNotDependOnIt) {
    std::vector<Outcome> reference;
    for (const Call& c : calls) reference.push_back(outcome_of(c));
    for (std::size_t i = 0; i < std::size(calls); ++i) {
        EXPECT_EQ(reference[i].error, calls[i].error) << calls[i].name;
    }

    for (const HostSetup& host : hosts) {
        for (std::size_t i = 0; i < std::size(calls); ++i) {
            FloatingPointState before{};
            FloatingPointState after{};
            Outcome outcome;
            {
                const HostEnvironment environment(host);
                before = current_state();
                outcome = outcome_of(calls[i]);
                after = current_state();
            }
            EXPECT_EQ(before.rounding, host.rounding) << host.name;  // the setup took
            EXPECT_EQ(before.enabled_traps, host.traps) << host.name;
            EXPECT_EQ(after, before) << host.name << " / " << calls[i].name;
            EXPECT_EQ(outcome, reference[i]) << host.name << " / " << calls[i].name;
        }
    }
}

std::atomic<int> process_handler_calls{0};
void count_process_handler_call(const MathFailure&) { ++process_handler_calls; }

// Several threads evaluate at once, each with its own failures, while the process-wide
// handler is one that would return (and so let a checked function give an infinity): it
// must never be called, and must still be installed afterwards.
TEST(Threads, EachEvaluationKeepsItsOwnOutcomeAndTheProcessHandlerIsNotUsed) {
    std::vector<Outcome> reference;
    for (const Call& c : calls) reference.push_back(outcome_of(c));

    const MathErrorHandler previous = set_math_error_handler(&count_process_handler_call);
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 300; ++round) {
                const std::size_t i = (static_cast<std::size_t>(t) + static_cast<std::size_t>(round)) % std::size(calls);
                if (!(outcome_of(calls[i]) == reference[i])) ++mismatches;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    const MathErrorHandler during = set_math_error_handler(previous);

    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(process_handler_calls.load(), 0);
    EXPECT_EQ(during, &count_process_handler_call);
}

}  // namespace
}  // namespace karventolumis
