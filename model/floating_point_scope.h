#pragma once
// The floating-point environment in which the library evaluates: round to nearest, every
// exception masked, no flush to zero, no flag raised at the start; the host's environment
// comes back, exactly, when the scope ends.
//
// On x86-64 the doubles and libm's log, exp and pow run in SSE, whose whole state is one
// register, MXCSR: rounding, exception masks, flags, flush-to-zero and denormals-are-zero.
// Reading it costs a cycle or two; writing a value that differs from the one it holds costs
// far more (35 to 120 ns measured on the development machine), and the full fenv path (x87
// and SSE: feholdexcept, fesetenv) some 200 ns. So the scope writes MXCSR only where it
// must: at the start when the host's controls differ from the console's or one of the
// three flags that the model tests is already raised, and at the end when the evaluation
// left a flag the host did not have (a host that has done any inexact arithmetic has the
// inexact flag, the one an evaluation always raises). Flags are read from MXCSR alone: the
// x87 status word may hold flags of the host's own (feraiseexcept raises overflow there),
// which are none of the model's, and are left as they are. The x87 unit is not used by the
// model; still, where the host has changed its control word (traps, rounding, precision),
// the scope takes the full path and restores both units, in case some library call used it.
// Other architectures always take the full path and read flags with fetestexcept.

#include <cfenv>
#include <cstdint>

#if defined(__x86_64__)
#include <xmmintrin.h>
#define KARVENTOLUMIS_SSE_ENVIRONMENT 1
#else
#define KARVENTOLUMIS_SSE_ENVIRONMENT 0
#endif

namespace karventolumis {

// The exceptions at which the console traps, and so the library stops.
inline constexpr int console_trapped_exceptions = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

#if KARVENTOLUMIS_SSE_ENVIRONMENT
// MXCSR keeps its flags in the bits that <cfenv> gives these exceptions.
static_assert(FE_INVALID == 0x01 && FE_DIVBYZERO == 0x04 && FE_OVERFLOW == 0x08);

// Every exception masked (bits 7-12), round to nearest, no flush to zero, no flag.
inline constexpr unsigned console_mxcsr = 0x1f80;
inline constexpr unsigned mxcsr_flags = 0x003f;

// The x87 control word as a process starts: every exception masked, round to nearest,
// 64-bit precision (bit 6 is reserved and read as set, hence left out of the comparison).
inline constexpr std::uint16_t x87_control_bits = 0x0f3f;
inline constexpr std::uint16_t x87_initial_control = 0x033f;

inline std::uint16_t x87_control_word() noexcept {
    std::uint16_t control;
    asm volatile("fnstcw %0" : "=m"(control));
    return control;
}
#endif

// Whether arithmetic rounds to nearest now, as it does inside the scope; a host may have
// chosen another rounding, and code outside the scope that depends on it asks here.
inline bool rounds_to_nearest() noexcept {
#if KARVENTOLUMIS_SSE_ENVIRONMENT
    return (_mm_getcsr() & 0x6000U) == 0;  // MXCSR's rounding control, bits 13-14
#else
    return std::fegetround() == FE_TONEAREST;
#endif
}

// The console's trapped exceptions raised in the scope since its start or the last clear.
inline int raised_exceptions() noexcept {
#if KARVENTOLUMIS_SSE_ENVIRONMENT
    return static_cast<int>(_mm_getcsr()) & console_trapped_exceptions;
#else
    return std::fetestexcept(console_trapped_exceptions);
#endif
}

class FloatingPointScope {
public:
    FloatingPointScope() noexcept {
#if KARVENTOLUMIS_SSE_ENVIRONMENT
        full_path_ = (x87_control_word() & x87_control_bits) != x87_initial_control;
        if (!full_path_) {
            host_mxcsr_ = _mm_getcsr();
            const bool console_controls = (host_mxcsr_ & ~mxcsr_flags) == console_mxcsr;
            const bool tested_flag_raised = (host_mxcsr_ & console_trapped_exceptions) != 0;
            if (!console_controls || tested_flag_raised) _mm_setcsr(console_mxcsr);
            return;
        }
#endif
        std::feholdexcept(&host_environment_);
        std::fesetenv(FE_DFL_ENV);  // on x86-64 MXCSR becomes console_mxcsr
    }

    ~FloatingPointScope() {
#if KARVENTOLUMIS_SSE_ENVIRONMENT
        if (!full_path_) {
            const unsigned now = final_reading_valid_ ? final_reading_ : _mm_getcsr();
            if (now != host_mxcsr_) _mm_setcsr(host_mxcsr_);
            return;
        }
#endif
        std::fesetenv(&host_environment_);  // never feupdateenv: it would re-raise our flags
    }

    FloatingPointScope(const FloatingPointScope&) = delete;
    FloatingPointScope& operator=(const FloatingPointScope&) = delete;

    // The console's trapped exceptions raised so far, like raised_exceptions(), from a
    // reading of the register that the end of the scope takes as its own. Reading MXCSR
    // waits for every floating-point operation before it, so a second reading at the end,
    // right after this one, would cost the caller as much again. The end uses the latest such
    // reading: after it, the scope may do no floating-point operation (a comparison of a
    // NaN or a denormal raises a flag too) unless another such reading or clear_raised
    // follows.
    int raised_exceptions_final() noexcept {
#if KARVENTOLUMIS_SSE_ENVIRONMENT
        final_reading_ = _mm_getcsr();
        final_reading_valid_ = true;
        return static_cast<int>(final_reading_) & console_trapped_exceptions;
#else
        return raised_exceptions();
#endif
    }

    // Lowers the tested flags raised so far, so that the next point starts with none.
    void clear_raised() noexcept {
#if KARVENTOLUMIS_SSE_ENVIRONMENT
        final_reading_valid_ = false;
        _mm_setcsr(_mm_getcsr() & ~static_cast<unsigned>(console_trapped_exceptions));
#else
        std::feclearexcept(FE_ALL_EXCEPT);
#endif
    }

private:
#if KARVENTOLUMIS_SSE_ENVIRONMENT
    bool full_path_ = false;
    bool final_reading_valid_ = false;
    unsigned host_mxcsr_ = 0;
    unsigned final_reading_ = 0;
#endif
    std::fenv_t host_environment_;
};

}  // namespace karventolumis
