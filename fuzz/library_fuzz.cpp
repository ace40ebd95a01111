// The model library with arbitrary doubles, in arbitrary host floating-point settings.
//
// Input (read by FuzzedDataProvider): the solution's kind and the entry point, T_K and P_bar
// as raw doubles, the salt as raw doubles (a float for a salinity), then the host's SSE
// control and status register (rounding, trap masks, flags, flush-to-zero,
// denormals-are-zero) and its x87 control word (trap masks, precision, rounding).
//
// Invariants:
// - the host's environment is exactly as it was after the call: MXCSR, the x87 control word
//   and the x87 exception flags;
// - no trap reaches the host, whatever it armed (a SIGFPE would end the fuzzer: a finding);
// - the outcome (refusal and the limit it met, math stop, molality) is bit for bit the
//   outcome in the default environment;
// - the array entry point gives, for the same point, what the single call gives;
// - the process-wide math-error handler is never called.

#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <xmmintrin.h>

#include "fuzz/invariant.h"
#include "model/checked_math.h"
#include "model/co2_solubility.h"

namespace {

using namespace karventolumis;

constexpr unsigned default_mxcsr = 0x1f80;
constexpr std::uint16_t default_x87_control = 0x037f;
// The x87 control word's fields: trap masks (0-5), precision (8-9), rounding (10-11).
constexpr std::uint16_t x87_control_fields = 0x0f3f;

std::uint16_t x87_control() {
    std::uint16_t control;
    asm volatile("fnstcw %0" : "=m"(control));
    return control;
}
void set_x87_control(std::uint16_t control) { asm volatile("fldcw %0" : : "m"(control)); }
// The x87 exception flags, stack fault and summary bits of the status word (its condition
// codes and stack top are no part of the environment).
std::uint16_t x87_flags() {
    std::uint16_t status;
    asm volatile("fnstsw %0" : "=m"(status));
    return status & 0x00ff;
}

struct Outcome {
    int stop = 0;
    int refusal = 0;
    int quantity = 0;
    int side = 0;
    std::uint64_t limit_bits = 0;
    std::uint64_t value_bits = 0;
    std::uint64_t molality_bits = 0;

    bool operator==(const Outcome&) const = default;
};

Outcome outcome_of(const Co2Refusal& refusal, double molality) {
    return Outcome{0,
                   static_cast<int>(refusal.kind),
                   static_cast<int>(refusal.quantity),
                   static_cast<int>(refusal.side),
                   std::bit_cast<std::uint64_t>(refusal.limit),
                   std::bit_cast<std::uint64_t>(refusal.value),
                   std::bit_cast<std::uint64_t>(molality)};
}

enum class Entry { Checks, Evaluation, Array };

// One call; no arithmetic of its own, so that nothing here can trap in the host's setting.
Outcome call(Entry entry, const Co2Conditions& point) {
    try {
        switch (entry) {
            case Entry::Checks:
                return outcome_of(check_co2_inputs(point), 0.0);
            case Entry::Evaluation: {
                const Co2Evaluation e = evaluate_co2_molality(point);
                return outcome_of(e.refusal, e.molality);
            }
            case Entry::Array: {
                Co2Outcome o;
                evaluate_co2_molalities({&point, 1}, {&o, 1});
                if (o.status == Co2Status::MathStop) return Outcome{.stop = o.stop_number};
                // An array outcome holds NaN where the single call has 0: compare as the
                // single call's form.
                return outcome_of(o.refusal, o.status == Co2Status::Ok ? o.molality : 0.0);
            }
        }
    } catch (const ModelError& error) {
        return Outcome{.stop = error.number()};
    }
    std::abort();
}

void math_handler_called(const MathFailure&) {
    fuzzing::invariant_broken("the library called the process-wide math-error handler");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    set_math_error_handler(&math_handler_called);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const auto kind = input.ConsumeIntegralInRange<int>(0, 2);
    const auto entry = static_cast<Entry>(input.ConsumeIntegralInRange<int>(0, 2));
    Co2Conditions point;
    point.T_K = std::bit_cast<double>(input.ConsumeIntegral<std::uint64_t>());
    point.P_bar = std::bit_cast<double>(input.ConsumeIntegral<std::uint64_t>());
    auto raw_double = [&] { return std::bit_cast<double>(input.ConsumeIntegral<std::uint64_t>()); };
    switch (kind) {
        case 0:
            point.solution = NaClSolution{raw_double()};
            break;
        case 1:
            point.solution = Seawater{std::bit_cast<float>(input.ConsumeIntegral<std::uint32_t>())};
            break;
        default: {
            Brine brine;
            brine.na = raw_double();
            brine.k = raw_double();
            brine.mg = raw_double();
            brine.ca = raw_double();
            brine.cl = raw_double();
            brine.so4 = raw_double();
            point.solution = brine;
            break;
        }
    }
    // Bits 16-31 of MXCSR are reserved (writing them faults).
    const unsigned host_mxcsr = input.ConsumeIntegral<std::uint16_t>();
    const auto host_x87 = static_cast<std::uint16_t>(
        (input.ConsumeIntegral<std::uint16_t>() & x87_control_fields) | 0x0040);

    _mm_setcsr(default_mxcsr);
    set_x87_control(default_x87_control);
    asm volatile("fnclex");
    const Outcome reference = call(entry, point);
    if (entry != Entry::Checks) {
        const Outcome other = call(entry == Entry::Array ? Entry::Evaluation : Entry::Array, point);
        KARVENTOLUMIS_FUZZ_CHECK(other == reference);
    }

    set_x87_control(host_x87);
    _mm_setcsr(host_mxcsr);
    const std::uint16_t status_before = x87_flags();
    const Outcome hosted = call(entry, point);
    const unsigned mxcsr_after = _mm_getcsr();
    const std::uint16_t control_after = x87_control();
    const std::uint16_t status_after = x87_flags();
    _mm_setcsr(default_mxcsr);
    set_x87_control(default_x87_control);
    asm volatile("fnclex");

    KARVENTOLUMIS_FUZZ_CHECK(mxcsr_after == host_mxcsr);
    KARVENTOLUMIS_FUZZ_CHECK(control_after == host_x87);
    KARVENTOLUMIS_FUZZ_CHECK(status_after == status_before);
    KARVENTOLUMIS_FUZZ_CHECK(hosted == reference);
    return 0;
}
