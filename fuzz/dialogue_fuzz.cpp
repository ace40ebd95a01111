// The console dialogue fed from bytes, its reads cut at random.
//
// Input: four bytes that seed the cutting of standard input into reads, then the text typed
// into the dialogue. Each input runs the dialogue twice in this process, through the fuzz
// build's seams (console/fuzz_hooks.h): once with every read as long as asked, as from a
// file, once with reads cut at sizes drawn from the seed, as from a pipe whose writer
// flushes at random. The pause starts nothing: the command it would run is recorded. A stop
// jumps back here with its exit status.
//
// Invariants:
// - every run ends in exactly one stop report on standard error, with exit status 1;
// - the bytes on standard output and standard error, and the commands the pause would
//   run, do not depend on how the reads were cut (unless a read ended in Ctrl+Z CR LF or
//   the like: a Ctrl+Z third from the end of one read ends the input by definition, and
//   where reads end is exactly what the cutting changes);
// - a command the pause would run has 2 to 128 characters, no trailing blank or tab.

#include <csetjmp>
#include <csignal>
#include <cfenv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app/start_up.h"
#include "console/fuzz_hooks.h"
#include "console/input_buffer.h"
#include "console/output_state.h"
#include "dialogue/run_dialogue.h"
#include "fuzz/invariant.h"
#include "fuzz/memory_file.h"

namespace {

using namespace karventolumis;
using fuzzing::MemoryFile;

constexpr char ctrl_z = 26;

// What one run leaves behind.
struct Run {
    std::string out;
    std::string err;
    int status = -1;
    std::vector<std::string> commands;
    bool ctrl_z_ends_a_read = false;
};

// The state of the run in progress, shared with the hooks. The jump target and everything
// changed between sigsetjmp and the jump live here, outside the frame that sigsetjmp saves.
struct Feed {
    std::string_view text;
    std::size_t position = 0;
    bool cut = false;
    std::uint32_t random = 0;
    Run* run = nullptr;
    sigjmp_buf landing;
};
Feed feed;

std::uint32_t next_random() {
    // xorshift32: cheap, and the same seed gives the same cuts.
    std::uint32_t x = feed.random;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return feed.random = x;
}

ssize_t read_input(int, void* buffer, std::size_t size) {
    std::size_t n = std::min(size, feed.text.size() - feed.position);
    if (feed.cut && n > 1) n = 1 + next_random() % n;
    std::memcpy(buffer, feed.text.data() + feed.position, n);
    feed.position += n;
    if (n > 2 && static_cast<const char*>(buffer)[n - 3] == ctrl_z) {
        feed.run->ctrl_z_ends_a_read = true;
    }
    return static_cast<ssize_t>(n);
}

void record_command(const char* line) { feed.run->commands.emplace_back(line); }

void end_run(int status) {
    feed.run->status = status;
    siglongjmp(feed.landing, 1);
}

MemoryFile& standard_output() {
    static MemoryFile file("dialogue-stdout");
    return file;
}
MemoryFile& standard_error() {
    static MemoryFile file("dialogue-stderr");
    return file;
}

Run run_once(std::string_view text, bool cut, std::uint32_t seed) {
    Run run;
    feed.text = text;
    feed.position = 0;
    feed.cut = cut;
    feed.random = seed == 0 ? 1 : seed;  // xorshift never leaves 0
    feed.run = &run;
    standard_output().clear();
    standard_error().clear();

    // The process's own floating-point environment and SIGFPE action (libFuzzer's) come
    // back after the run: the dialogue arms traps and installs its handler.
    fenv_t host_environment;
    std::fegetenv(&host_environment);
    struct sigaction host_fpe_action {};
    sigaction(SIGFPE, nullptr, &host_fpe_action);

    FuzzHooks& hooks = fuzz_hooks();
    hooks = FuzzHooks{&read_input, &record_command, &end_run};
    if (sigsetjmp(feed.landing, 1) == 0) {
        start_up_program();
        // A file or pipe on both sides, whatever the fuzzer's own descriptors are.
        console_input() = ConsoleInput{};
        console_input().descriptor = -1;  // only the hook reads
        console_output() = ConsoleOutput{};
        console_output().descriptor = standard_output().descriptor();
        console_output().error_descriptor = standard_error().descriptor();
        run_dialogue();
    }
    hooks = FuzzHooks{};
    std::fesetenv(&host_environment);
    sigaction(SIGFPE, &host_fpe_action, nullptr);

    run.out = standard_output().contents();
    run.err = standard_error().contents();
    return run;
}

void check_alone(const Run& run) {
    KARVENTOLUMIS_FUZZ_CHECK(run.status == 1);
    constexpr std::string_view report_start = "\r\nrun-time error ";
    KARVENTOLUMIS_FUZZ_CHECK(run.err.starts_with(report_start));
    KARVENTOLUMIS_FUZZ_CHECK(run.err.find(report_start, 1) == std::string::npos);
    KARVENTOLUMIS_FUZZ_CHECK(run.err.ends_with("\r\n"));
    for (const std::string& command : run.commands) {
        KARVENTOLUMIS_FUZZ_CHECK(command.size() >= 2 && command.size() <= 128);
        KARVENTOLUMIS_FUZZ_CHECK(command.back() != ' ' && command.back() != '\t');
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    std::uint32_t seed = 0;
    std::memcpy(&seed, data, 4);
    const std::string_view text(reinterpret_cast<const char*>(data) + 4, size - 4);

    const Run whole = run_once(text, /*cut=*/false, seed);
    check_alone(whole);
    const Run cut = run_once(text, /*cut=*/true, seed);
    check_alone(cut);
    if (!whole.ctrl_z_ends_a_read && !cut.ctrl_z_ends_a_read) {
        KARVENTOLUMIS_FUZZ_CHECK(cut.out == whole.out);
        KARVENTOLUMIS_FUZZ_CHECK(cut.err == whole.err);
        KARVENTOLUMIS_FUZZ_CHECK(cut.commands == whole.commands);
    }
    return 0;
}
