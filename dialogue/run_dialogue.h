#pragma once

namespace karventolumis {

// The console dialogue: banner and menu, the choice of a function, then for ever that
// function's inputs, checks, result table and pause. Ends only through a run-time stop
// (end of input, unreadable input or output, a math error) or an interrupt.
[[noreturn]] void run_dialogue();

}  // namespace karventolumis
