#include "web/compute_pool.h"

#include <algorithm>
#include <utility>

#include <sys/resource.h>
#include <unistd.h>

namespace karventolumis::web {

namespace {

// The pool whose bulk task this thread is running, if any.
thread_local ComputePool* bulk_task_of = nullptr;

}  // namespace

ComputePool::ComputePool(unsigned threads) {
    for (unsigned i = 0; i < std::max(threads, 1u); ++i) threads_.emplace_back([this] { work(); });
}

ComputePool::~ComputePool() {
    stop();
    for (std::thread& t : threads_) t.join();
}

void ComputePool::post_short(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        if (stopped_) return;
        short_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void ComputePool::post_bulk(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        if (stopped_) return;
        bulk_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void ComputePool::stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    wake_.notify_all();
}

bool ComputePool::take(std::function<void()>& task, bool short_only) {
    std::lock_guard lock(mutex_);
    if (stopped_) return false;
    if (!short_.empty()) {
        task = std::move(short_.front());
        short_.pop_front();
        return true;
    }
    if (short_only || bulk_.empty()) return false;
    task = std::move(bulk_.front());
    bulk_.pop_front();
    return true;
}

void ComputePool::work() {
    // Below the threads that read and write: a single point, answered where it was read,
    // gets the processor before a computation of thousands of points (Linux: per thread).
    constexpr int lower_priority = 10;
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), lower_priority);
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopped_ || !short_.empty() || !bulk_.empty(); });
            if (stopped_) return;
            const bool is_short = !short_.empty();
            auto& queue = is_short ? short_ : bulk_;
            task = std::move(queue.front());
            queue.pop_front();
            bulk_task_of = is_short ? nullptr : this;
        }
        task();
        bulk_task_of = nullptr;
    }
}

void ComputePool::let_short_tasks_run() {
    ComputePool* pool = bulk_task_of;
    if (!pool) return;
    // A short task run here is not a bulk task: it does not let others run in its turn.
    bulk_task_of = nullptr;
    std::function<void()> task;
    while (pool->take(task, true)) {
        task();
        task = nullptr;
    }
    bulk_task_of = pool;
}

}  // namespace karventolumis::web
