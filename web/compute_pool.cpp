/*
 * Runs posted tasks on two sets of threads, each bound to its own queue for life. One mutex guards
 * both queues and the stop flag, while each queue has its own condition variable, so a post wakes
 * only a thread that can take the task.
 */
#include "web/compute_pool.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include <sys/resource.h>
#include <unistd.h>

namespace karventolumis::web {

ComputePool::ComputePool(unsigned threads) {
    const unsigned each = std::max(threads, 1u);
    for (unsigned i = 0; i < each; ++i) threads_.emplace_back([this] { work(short_); });
    for (unsigned i = 0; i < each; ++i) {
        threads_.emplace_back([this] {
            // Linux: per thread. Raised once, never lowered again (which would need a privilege).
            const auto thread = static_cast<id_t>(gettid());
            // getpriority may return -1 as a real nice value, so only errno, cleared beforehand,
            // tells a failure.
            errno = 0;
            const int nice = getpriority(PRIO_PROCESS, thread);
            if (errno == 0) setpriority(PRIO_PROCESS, thread, nice + bulk_niceness);
            work(bulk_);
        });
    }
}

ComputePool::~ComputePool() {
    stop();
    for (std::thread& t : threads_) t.join();
}

void ComputePool::post_short(std::function<void()> task) { post(short_, std::move(task)); }

void ComputePool::post_bulk(std::function<void()> task) { post(bulk_, std::move(task)); }

void ComputePool::post(Queue& queue, std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        if (stopped_) return;
        queue.tasks.push_back(std::move(task));
    }
    queue.wake.notify_one();
}

void ComputePool::stop() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so that a worker between testing its condition and falling asleep
        // cannot miss the wake-up.
        stopped_ = true;
    }
    short_.wake.notify_all();
    bulk_.wake.notify_all();
}

void ComputePool::work(Queue& queue) {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            queue.wake.wait(lock, [&] { return stopped_ || !queue.tasks.empty(); });
            if (stopped_) return;
            task = std::move(queue.tasks.front());
            queue.tasks.pop_front();
        }
        // Run unlocked, so that other threads can post and take tasks meanwhile.
        task();
    }
}

}  // namespace karventolumis::web
