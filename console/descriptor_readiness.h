#pragma once
// Standard input and output may come in non-blocking mode from a parent that set O_NONBLOCK
// on its end of a pipe. A read or write that would block is then no failure of the device:
// the console waits until the descriptor is ready and tries again. Async-signal-safe, so
// that the run-time stop can wait too.

namespace karventolumis {

// True for the errno of a read or write that would have had to wait.
bool would_block(int error);

// Waits until the descriptor can be read (`for_writing` false) or written. True when it is
// ready, or in a state that the next read or write reports itself (hang-up, error); false
// when the wait itself fails, which leaves the caller's failure as it was.
bool wait_until_ready(int descriptor, bool for_writing);

}  // namespace karventolumis
