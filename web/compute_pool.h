#pragma once
// The threads that compute long answers, beside the threads that read and write. Short
// tasks (a curve, a body of a few hundred points) and bulk tasks (a body of thousands of
// points) have threads of their own: a curve never waits for a bulk body to be read,
// computed or written, however many clients post them. The bulk threads run at a lower
// priority than every other thread of the server, so that while they are busy the
// processor goes first to single points, short tasks and the reading and writing of
// answers; the short threads run at the server's own priority, so that a curve is not kept
// behind other programs on a busy machine.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace karventolumis::web {

class ComputePool {
public:
    // `threads` threads for short tasks and as many for bulk tasks (at least 1 each).
    explicit ComputePool(unsigned threads);
    // Ends the threads after the tasks they are running; tasks not started are dropped.
    ~ComputePool();
    ComputePool(const ComputePool&) = delete;
    ComputePool& operator=(const ComputePool&) = delete;

    void post_short(std::function<void()> task);
    void post_bulk(std::function<void()> task);

    // No task is started after this; safe from any thread.
    void stop();

    // How much lower the bulk threads' priority is (a nice value added to the process's).
    static constexpr int bulk_niceness = 10;

private:
    struct Queue {
        std::deque<std::function<void()>> tasks;
        std::condition_variable wake;
    };
    void post(Queue& queue, std::function<void()> task);
    void work(Queue& queue);

    std::mutex mutex_;
    Queue short_, bulk_;
    bool stopped_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace karventolumis::web
