// The event loop a simulated SDK raises its events on: one real thread with a FIFO queue and
// wall-clock timers, as a real SDK's callback thread.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kx {

class SdkThread {
public:
    using Clock = std::chrono::steady_clock;

    explicit SdkThread(std::string name);
    ~SdkThread();
    SdkThread(const SdkThread&) = delete;
    SdkThread& operator=(const SdkThread&) = delete;

    // Queues a task; tasks run in the order posted.
    void Post(std::function<void()> task);
    // Queues a task to run once the delay has passed.
    void PostAfter(Clock::duration delay, std::function<void()> task);
    // Runs the task on the loop and returns when it has finished, rethrowing what it threw.
    // On the loop itself the task runs at once (a handler calling back into the SDK must not
    // wait for itself).
    void RunSync(const std::function<void()>& task);
    // Drops every queued and timed task and waits for a running one to finish.
    void CancelPending();
    // True on the loop's own thread.
    bool IsCurrent() const { return std::this_thread::get_id() == threadId_; }
    const std::string& name() const { return name_; }

private:
    struct Timed {
        Clock::time_point due;
        uint64_t seq;
        std::function<void()> task;
    };
    void Run();
    friend struct SdkThreadPump;  // the web page's loop (SdkThread.web.cpp)

    std::string name_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> ready_;
    std::vector<Timed> timed_;  // kept sorted by (due, seq)
    uint64_t nextSeq_ = 0;
    bool stop_ = false;
    std::thread::id threadId_;
    std::thread thread_;
};

}  // namespace kx
