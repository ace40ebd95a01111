// Messages on standard error: one that meets a full non-blocking standard error waits for
// room instead of being lost.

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
    batch::Diagnostics(ends[1]).message("the message");
    ::close(ends[1]);
    reader.join();
    ::close(ends[0]);
    EXPECT_EQ(received.size(), filled + 33);
    EXPECT_TRUE(received.ends_with("karventolumis-batch: the message\n"));
}

}  // namespace
}  // namespace karventolumis
