// The simulated SDKs' event loop: tasks and timers on one thread of its own.
#include "platform/sdk/SdkThread.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <future>

#include "platform/core/MainThreadQueue.h"

namespace kx {

SdkThread::SdkThread(std::string name) : name_(std::move(name)) {
    // Handlers post to the main queue; touching it first makes it outlive this loop at exit.
    MainThreadQueue::main();
    std::promise<void> started;
    auto ready = started.get_future();
    thread_ = std::thread([this, &started] {
        threadId_ = std::this_thread::get_id();
        started.set_value();
        Run();
    });
    ready.wait();
}

SdkThread::~SdkThread() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void SdkThread::Post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        ready_.push_back(std::move(task));
    }
    wake_.notify_all();
}

void SdkThread::PostAfter(Clock::duration delay, std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        Timed t{Clock::now() + delay, nextSeq_++, std::move(task)};
        auto at = std::upper_bound(timed_.begin(), timed_.end(), t, [](const Timed& a, const Timed& b) {
            return a.due < b.due || (a.due == b.due && a.seq < b.seq);
        });
        timed_.insert(at, std::move(t));
    }
    wake_.notify_all();
}

void SdkThread::RunSync(const std::function<void()>& task) {
    if (IsCurrent()) {
        task();
        return;
    }
    std::promise<void> done;
    auto finished = done.get_future();
    Post([&task, &done] {
        try {
            task();
            done.set_value();
        } catch (...) {
            done.set_exception(std::current_exception());
        }
    });
    finished.get();
}

void SdkThread::CancelPending() {
    {
        std::lock_guard lock(mutex_);
        ready_.clear();
        timed_.clear();
    }
    // A task already taken off the queue may still be running: wait until it is done.
    if (!IsCurrent()) RunSync([] {});
}

void SdkThread::Run() {
    std::unique_lock lock(mutex_);
    while (true) {
        if (stop_) return;
        auto now = Clock::now();
        // Timers that are due join the ready queue in due order, behind tasks posted earlier.
        while (!timed_.empty() && timed_.front().due <= now) {
            ready_.push_back(std::move(timed_.front().task));
            timed_.erase(timed_.begin());
        }
        if (!ready_.empty()) {
            auto task = std::move(ready_.front());
            ready_.pop_front();
            lock.unlock();
            try {
                task();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s: an event handler threw: %s\n", name_.c_str(), e.what());
            } catch (...) {
                std::fprintf(stderr, "%s: an event handler threw\n", name_.c_str());
            }
            lock.lock();
            continue;
        }
        if (timed_.empty()) {
            wake_.wait(lock);
        } else {
            // A copy: the timer list may reallocate while the lock is released.
            const Clock::time_point due = timed_.front().due;
            wake_.wait_until(lock, due);
        }
    }
}

}  // namespace kx
