// Actions that other threads (SDK events, finished HTTP requests) hand to the main thread.
// The frame drains the queue in its timed-call phase, so game code never runs off the main thread.
#pragma once
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace kx {

class MainThreadQueue {
public:
    // Thread-safe: queues an action for the next drain on the main thread.
    void post(std::function<void()> action) {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(action));
        posted_.fetch_add(1, std::memory_order_relaxed);
    }
    // Main thread: runs every action queued before the call, in order. Actions queued while
    // draining wait for the next drain.
    size_t drain() {
        std::vector<std::function<void()>> run;
        {
            std::lock_guard lock(mutex_);
            run.swap(pending_);
        }
        for (auto& a : run) a();
        return run.size();
    }
    bool empty() const {
        std::lock_guard lock(mutex_);
        return pending_.empty();
    }
    // Total actions ever posted; lets the runner see whether anything arrived during a frame.
    uint64_t postedCount() const { return posted_.load(std::memory_order_relaxed); }

    // The process-wide queue drained by the engine's frame.
    static MainThreadQueue& main() {
        static MainThreadQueue q;
        return q;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
    std::atomic<uint64_t> posted_{0};
};

}  // namespace kx
