// The compute pool: a short task runs while every bulk thread is busy, and each kind runs
// at its own priority.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>

#include <sys/resource.h>
#include <unistd.h>

#include "web/compute_pool.h"

namespace karventolumis::web {
namespace {

// The nice value of the calling thread (Linux: per thread).
int thread_niceness() {
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    EXPECT_EQ(errno, 0);
    return nice;
}

// Bulk tasks that hold their threads until released.
class HeldBulk {
public:
    void hold(ComputePool& pool, unsigned tasks) {
        for (unsigned i = 0; i < tasks; ++i) {
            pool.post_bulk([this] {
                std::unique_lock lock(mutex_);
                ++holding_;
                changed_.notify_all();
                changed_.wait(lock, [this] { return released_; });
            });
        }
        std::unique_lock lock(mutex_);
        ASSERT_TRUE(changed_.wait_for(lock, std::chrono::seconds(30), [&] { return holding_ == tasks; }))
            << "the bulk tasks did not all start";
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    unsigned holding_ = 0;
    bool released_ = false;
};

TEST(ComputePool, ShortTaskRunsWhileEveryBulkThreadIsBusy) {
    constexpr unsigned threads = 2;
    ComputePool pool(threads);
    HeldBulk bulk;
    bulk.hold(pool, threads);
    std::promise<void> ran;
    pool.post_short([&ran] { ran.set_value(); });
    // Generous: the task is either run at once on its own thread or not before release.
    const bool in_time = ran.get_future().wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    bulk.release();
    EXPECT_TRUE(in_time) << "the short task waited for the bulk tasks";
}

TEST(ComputePool, BulkTasksRunBelowTheServersPriority) {
    const int own = thread_niceness();
    const struct {
        const char* name;
        void (ComputePool::*post)(std::function<void()>);
        int expected;
    } cases[] = {
        {"short", &ComputePool::post_short, own},
        // The nice value tops out at 19.
        {"bulk", &ComputePool::post_bulk, std::min(own + ComputePool::bulk_niceness, 19)},
    };
    ComputePool pool(1);
    for (const auto& c : cases) {
        std::promise<int> seen;
        (pool.*c.post)([&seen] { seen.set_value(thread_niceness()); });
        auto niceness = seen.get_future();
        ASSERT_EQ(niceness.wait_for(std::chrono::seconds(30)), std::future_status::ready) << c.name;
        EXPECT_EQ(niceness.get(), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace karventolumis::web
