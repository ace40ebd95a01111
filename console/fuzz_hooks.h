#pragma once
// Seams for the fuzz targets in fuzz/, compiled in only when KARVENTOLUMIS_FUZZ_HOOKS is
// defined (the CMake option KARVENTOLUMIS_FUZZ). There a target runs the dialogue many
// times in one process: it hands over standard input in reads of sizes of its choosing,
// the pause runs nothing (a reply must never reach a command interpreter), and a stop
// returns to the target instead of ending the process. The shipped program has none of
// this: read(2), posix_spawn and _exit(2) are called directly.

#include <cstddef>

#include <sys/types.h>
#include <unistd.h>

namespace karventolumis {

#if defined(KARVENTOLUMIS_FUZZ_HOOKS)
struct FuzzHooks {
    // Takes the place of read(2) on standard input.
    ssize_t (*read_input)(int descriptor, void* buffer, std::size_t size) = nullptr;
    // Given the command line that the pause would run; nothing is ever started.
    void (*pause_command)(const char* line) = nullptr;
    // Given the exit status of a stop; must not return (a target jumps back with
    // siglongjmp). Called from the trap handler too, so it must be async-signal-safe.
    void (*end_run)(int status) = nullptr;
};

FuzzHooks& fuzz_hooks();
#endif

inline ssize_t read_standard_input(int descriptor, void* buffer, std::size_t size) {
#if defined(KARVENTOLUMIS_FUZZ_HOOKS)
    if (fuzz_hooks().read_input != nullptr) return fuzz_hooks().read_input(descriptor, buffer, size);
#endif
    return ::read(descriptor, buffer, size);
}

}  // namespace karventolumis
