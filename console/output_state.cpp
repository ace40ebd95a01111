/*
 * Holds the single output state, constant-initialized and so ready before any dynamic
 * initialization.
 */
#include "console/output_state.h"

namespace karventolumis {
namespace {

constinit ConsoleOutput the_console_output{};

}  // namespace

ConsoleOutput& console_output() { return the_console_output; }

}  // namespace karventolumis
