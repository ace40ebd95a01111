/*
 * Ignoring and collecting both walk one signal list, so the two stay in step.
 */
#include "console/output_signals.h"

namespace karventolumis {
namespace {

constexpr int output_signals[] = {SIGPIPE, SIGXFSZ};

}  // namespace

void ignore_output_signals() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (const int signal : output_signals) sigaction(signal, &ignore, nullptr);
}

// Only adds members: the caller must have initialized the set, as with sigemptyset.
void add_output_signals(sigset_t& signals) {
    for (const int signal : output_signals) sigaddset(&signals, signal);
}

}  // namespace karventolumis
