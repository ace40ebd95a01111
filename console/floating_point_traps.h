#pragma once
// The floating-point environment of a run: round to nearest, invalid operation, division
// by zero and overflow trap and stop the run as math errors; underflow, denormal operands
// and inexact results pass silently.

#include <cfenv>

namespace karventolumis {

// Clears pending exception flags, arms the three traps and installs the SIGFPE handler
// that turns a trap into the run-time stop (M6101 invalid, M6103 divide by zero,
// M6104 overflow).
void set_floating_point_environment();

// Holds every trap off while a library call that may raise flags runs, and on leaving
// restores the environment as it was, flags included: nothing raised inside survives.
// A stale flag would matter: the kernel names a trap after every unmasked flag that is
// set, so a left-over invalid flag would turn a later division by zero into "invalid".
class HeldFloatingPointTraps {
public:
    HeldFloatingPointTraps() { std::feholdexcept(&saved_); }
    ~HeldFloatingPointTraps() { std::fesetenv(&saved_); }  // never feupdateenv: it re-raises
    HeldFloatingPointTraps(const HeldFloatingPointTraps&) = delete;
    HeldFloatingPointTraps& operator=(const HeldFloatingPointTraps&) = delete;

private:
    std::fenv_t saved_;
};

}  // namespace karventolumis
