#pragma once
// Blocks of work done by several threads and handed back in the order they were given: a
// table's or a grid's rows computed on every core and written as one thread would write
// them. At most two blocks a thread are held at once, so that a table of any length takes
// bounded memory.

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace karventolumis::tables {

template <class Block>
class OrderedBlocks {
public:
    // `make_worker()` is called once on each of `threads` threads and returns what computes
    // a block there (`worker(Block&)`), with whatever that thread keeps between blocks.
    template <class MakeWorker>
    OrderedBlocks(unsigned threads, MakeWorker make_worker)
        : slots_(2 * static_cast<std::size_t>(threads)), done_(slots_.size(), false) {
        try {
            for (unsigned t = 0; t < threads; ++t) {
                threads_.emplace_back([this, make_worker] { work(make_worker()); });
            }
        } catch (...) {
            stop();
            throw;
        }
    }
    ~OrderedBlocks() { stop(); }
    OrderedBlocks(const OrderedBlocks&) = delete;
    OrderedBlocks& operator=(const OrderedBlocks&) = delete;

    // The block to fill next, empty or as `take` left it; when every block is held, the
    // oldest is handed to `take` first.
    template <class Take>
    Block& next_block(Take&& take) {
        if (given_ - taken_ == slots_.size()) take_oldest(take);
        return slots_[given_ % slots_.size()];
    }
    // The block of next_block() is filled: to be computed.
    void give() {
        {
            const std::lock_guard lock(mutex_);
            ++given_;
        }
        changed_.notify_all();
    }
    // Every block given handed to `take`, in order. Rethrows what a worker threw.
    template <class Take>
    void finish(Take&& take) {
        while (taken_ < given_) take_oldest(take);
    }

private:
    template <class Take>
    void take_oldest(Take& take) {
        const std::size_t slot = taken_ % slots_.size();
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return failure_ || done_[slot]; });
            if (failure_) std::rethrow_exception(failure_);
            done_[slot] = false;
        }
        take(slots_[slot]);
        const std::lock_guard lock(mutex_);
        ++taken_;
    }

    template <class Worker>
    void work(Worker worker) {
        for (;;) {
            std::size_t slot = 0;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return stop_ || computing_ < given_; });
                if (stop_) return;
                slot = computing_++ % slots_.size();
            }
            try {
                worker(slots_[slot]);
            } catch (...) {
                const std::lock_guard lock(mutex_);
                if (!failure_) failure_ = std::current_exception();
                stop_ = true;
                changed_.notify_all();
                return;
            }
            {
                const std::lock_guard lock(mutex_);
                done_[slot] = true;
            }
            changed_.notify_all();
        }
    }

    void stop() {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        for (std::thread& thread : threads_) thread.join();
        threads_.clear();
    }

    std::vector<Block> slots_;
    std::vector<bool> done_;  // by slot: computed, not yet taken
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t given_ = 0;      // blocks given, ever
    std::size_t computing_ = 0;  // blocks taken by a worker, ever
    std::size_t taken_ = 0;      // blocks handed back, ever
    bool stop_ = false;
    std::exception_ptr failure_;
    std::vector<std::thread> threads_;  // last: started once the rest is in place
};

}  // namespace karventolumis::tables
