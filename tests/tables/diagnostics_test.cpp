// Messages on standard error: one that meets a full non-blocking standard error waits for
// room instead of being lost. The progress line's count and time left.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

#include "tables/diagnostics.h"

namespace karventolumis {
namespace {

TEST(Diagnostics, MessageWaitsForAFullNonBlockingStandardError) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
    const std::string filler(4096, '.');
    std::size_t filled = 0;
    for (;;) {
        const ssize_t n = ::write(ends[1], filler.data(), filler.size());
        if (n < 0) break;
        filled += static_cast<std::size_t>(n);
    }
    ASSERT_EQ(errno, EAGAIN);

    std::string received;
    std::thread reader([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(ends[0], buffer, sizeof buffer)) > 0) {
            received.append(buffer, static_cast<std::size_t>(n));
        }
    });
    tables::Diagnostics(ends[1]).message("the message");
    ::close(ends[1]);
    reader.join();
    ::close(ends[0]);
    EXPECT_EQ(received.size(), filled + 33);
    EXPECT_TRUE(received.ends_with("karventolumis-batch: the message\n"));
}

struct ProgressCase {
    const char* name;
    std::uint64_t rows;
    std::uint64_t total;
    double seconds;
    const char* text;
};

// The time left is the time so far scaled by the rows left, whole seconds rounded up.
const ProgressCase progress_cases[] = {
    {"table_without_total", 4096, 0, 3.0, "4096 rows"},
    {"quarter_done", 25, 100, 10.0, "25 of 100 rows (25%), about 30 s left"},
    {"a_fraction_of_a_second_left", 999, 1000, 1.0, "999 of 1000 rows (99%), about 1 s left"},
    {"minutes_and_seconds", 1000, 4000, 26.7, "1000 of 4000 rows (25%), about 1 min 21 s left"},
    {"hours_and_minutes", 1, 1000, 10.0, "1 of 1000 rows (0%), about 2 h 47 min left"},
    {"all_done", 100, 100, 5.0, "100 of 100 rows (100%)"},
    {"none_done", 0, 100, 5.0, "0 of 100 rows (0%)"},
};

TEST(Diagnostics, ProgressCountAndTimeLeft) {
    for (const ProgressCase& c : progress_cases) {
        EXPECT_EQ(tables::progress_text(c.rows, c.total, std::chrono::duration<double>(c.seconds)),
                  c.text)
            << c.name;
    }
}

}  // namespace
}  // namespace karventolumis
