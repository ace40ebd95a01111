#pragma once
// The invariants of the fuzz targets are checked in every build, NDEBUG or not.

#include <cstdio>
#include <cstdlib>

namespace karventolumis::fuzzing {

// A broken invariant: the message on standard error, then abort(), which libFuzzer records
// as a finding with the input that caused it.
[[noreturn]] inline void invariant_broken(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

#define KARVENTOLUMIS_FUZZ_CHECK(condition)                                      \
    do {                                                                          \
        if (!(condition)) ::karventolumis::fuzzing::invariant_broken(#condition); \
    } while (false)

}  // namespace karventolumis::fuzzing
