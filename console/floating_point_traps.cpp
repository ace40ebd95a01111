// Floating-point traps. feenableexcept unmasks the exceptions on both the SSE unit, where
// x86-64 does its double and float arithmetic, and the x87 unit; the kernel then sends
// SIGFPE at the instruction that raised one.

#include "console/floating_point_traps.h"

#include <cfenv>
#include <csignal>

#include <fenv.h>  // feenableexcept (a GNU extension)

#if defined(__i386__)
#include <fpu_control.h>
#endif

#include "console/run_time_stop.h"
#include "model/math_errors.h"

namespace karventolumis {
namespace {

// A trap can come at any instruction of the program's own arithmetic, so the handler does
// the minimum: it picks a report of the model's catalogue, fixed in advance, and hands it
// to the stop, which uses only write(2) and _exit(2). It never returns, so the trapping
// instruction is not resumed.
// Anything the kernel does not name as a division by zero or an overflow (an integer
// division, a fault of the x87 register stack) is reported as an invalid operation.
extern "C" void on_floating_point_trap(int, siginfo_t* info, void*) {
    const MathError* report = &invalid_operation_error;
    if (info != nullptr) {
        if (info->si_code == FPE_FLTDIV) report = &division_by_zero_error;
        if (info->si_code == FPE_FLTOVF) report = &overflow_error;
    }
    stop_with_run_time_error(report->number, StatementKind::Math, {}, report->message);
}

}  // namespace

void set_floating_point_environment() {
#if defined(__i386__)
    // Only an x87 build computes doubles on the x87 unit, whose precision control must
    // then round to 53 bits. On x86-64 doubles live in SSE registers, which always round
    // to their own format, so the setting would change nothing there.
    fpu_control_t control;
    _FPU_GETCW(control);
    control = (control & ~_FPU_EXTENDED) | _FPU_DOUBLE;
    _FPU_SETCW(control);
#endif
    // Rounding stays at the system's initial round-to-nearest. Flags raised before the
    // dialogue (none are expected) must not decide a later trap's kind.
    std::feclearexcept(FE_ALL_EXCEPT);
    feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);

    struct sigaction action {};
    action.sa_sigaction = on_floating_point_trap;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGFPE, &action, nullptr);
    // A trap raised while SIGFPE is blocked kills the process without a word; a parent may
    // hand its blocked mask down, so take SIGFPE out of it.
    sigset_t trap_signal;
    sigemptyset(&trap_signal);
    sigaddset(&trap_signal, SIGFPE);
    sigprocmask(SIG_UNBLOCK, &trap_signal, nullptr);
}

}  // namespace karventolumis
