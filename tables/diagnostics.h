#pragma once
// Everything the batch program writes to standard error: its messages and, when standard
// error is a terminal and a run lasts more than a second, a progress line that each new
// count overwrites. A message first clears the progress line, so the two never mix.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace karventolumis::tables {

// The progress line's count: "1200 rows", or with the rows expected "1200 of 5000 rows (24%)"
// and, once some rows are done, the time left at the speed so far: ", about 1 min 20 s left".
std::string progress_text(std::uint64_t rows_so_far, std::uint64_t total_rows,
                          std::chrono::duration<double> elapsed);

// A time left in words, whole seconds rounded up, and whole minutes past an hour: "8 s",
// "1 min 20 s", "2 h 5 min".
std::string time_left_text(std::chrono::duration<double> left);

class Diagnostics {
public:
    // `prefix` begins every message: the program's name (and the file's, where several
    // programs share the messages).
    explicit Diagnostics(int fd, std::string prefix = "karventolumis-batch: ");

    // "<prefix><message>" on a line of its own.
    void message(std::string_view text);

    // The rows expected in all (0 when unknown, as for a CSV table).
    void expect_rows(std::uint64_t total) { total_rows_ = total; }

    // Called after every row: looks at the clock only every 1024 rows.
    void row_done(std::uint64_t rows_so_far) {
        if (show_progress_ && (rows_so_far & 1023) == 0) update_progress(rows_so_far);
    }

    // Clears the progress line, if one is shown.
    void finish();

private:
    void update_progress(std::uint64_t rows_so_far);
    void clear_progress();

    int fd_;
    std::string prefix_;
    bool show_progress_;
    bool progress_shown_ = false;
    std::uint64_t total_rows_ = 0;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point last_shown_;
};

}  // namespace karventolumis::tables
