#pragma once
// The duties of a run before the dialogue starts.

#include "model/checked_math.h"

namespace karventolumis {

// In this order: the floating-point environment and its trap handler; the model's math
// failures wired to the run-time stop; SIGPIPE and SIGXFSZ ignored; whether standard input
// and standard output are both character devices, fixed for the rest of the run.
// Nothing is registered for the end of the run: every stop settles the console's open
// line itself before it exits.
void start_up_program();

// The checked-math handler of the console program: a failure that stops the computation
// ends the run with its class number, kind MATH and "<function>: <CLASS> error".
[[noreturn]] void stop_on_math_failure(const MathFailure& failure);

}  // namespace karventolumis
