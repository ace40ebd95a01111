#include "app/start_up.h"

#include <csignal>

#include "console/console_output.h"
#include "console/floating_point_traps.h"
#include "console/input_buffer.h"
#include "console/run_time_stop.h"

namespace karventolumis {

void stop_on_math_failure(const MathFailure& failure) {
    const MathError& error = math_error(failure);
    stop_with_run_time_error(error.number, StatementKind::Math, {}, error.message);
}

void start_up_program() {
    set_floating_point_environment();
    set_math_error_handler(&stop_on_math_failure);

    // A reader that went away must not kill the process without a word: the write then
    // fails with EPIPE, which the console ignores like any other lost output.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);

    console_output().interactive = is_character_device(0) && is_character_device(1);
    console_input().is_console = is_character_device(0);
}

}  // namespace karventolumis
