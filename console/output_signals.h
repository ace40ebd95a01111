#pragma once
// The signals that a failed write would raise: SIGPIPE (a reader that went away) and
// SIGXFSZ (a file-size limit). The console ignores them for its own writes, so that the
// write fails with EPIPE or EFBIG and the console decides (lost output ignored, F6422 for
// the limit); a command started from the pause gets their default action back.

#include <csignal>

namespace karventolumis {

// Sets both signals to be ignored by this process.
void ignore_output_signals();

// Adds both signals to `signals` (for a child's default actions).
void add_output_signals(sigset_t& signals);

}  // namespace karventolumis
