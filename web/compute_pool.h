#pragma once
// The threads that compute long answers, beside the threads that read and write. Two
// queues: a short task (a curve, a body of a few points) is taken before any bulk task (a
// body of thousands of points), and a bulk task running lets the short ones waiting run
// between its parts, so that a curve is not kept behind a few clients posting 10,000 points
// each, whichever came first.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace karventolumis::web {

class ComputePool {
public:
    explicit ComputePool(unsigned threads);
    // Ends the threads after the tasks they are running; tasks not started are dropped.
    ~ComputePool();
    ComputePool(const ComputePool&) = delete;
    ComputePool& operator=(const ComputePool&) = delete;

    void post_short(std::function<void()> task);
    void post_bulk(std::function<void()> task);

    // No task is started after this; safe from any thread.
    void stop();

    // Called by a bulk task between its parts: runs the short tasks waiting, on this
    // thread, before it goes on. Does nothing outside a bulk task of a pool.
    static void let_short_tasks_run();

private:
    void work();
    bool take(std::function<void()>& task, bool short_only);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> short_, bulk_;
    bool stopped_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace karventolumis::web
