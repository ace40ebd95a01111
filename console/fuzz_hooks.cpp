/*
 * Holds the one process-wide hook table, constant-initialized with every hook null.
 */
#include "console/fuzz_hooks.h"

namespace karventolumis {
namespace {

constinit FuzzHooks the_fuzz_hooks{};

}  // namespace

FuzzHooks& fuzz_hooks() { return the_fuzz_hooks; }

}  // namespace karventolumis
