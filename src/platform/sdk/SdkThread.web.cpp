// The simulated SDKs' event loop in a web page, which has one thread: tasks and timers run from
// the browser's own event loop between frames, in the same order as on the desktop's thread
// (FIFO, due timers behind the tasks posted before them).
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <set>

#include "platform/core/MainThreadQueue.h"
#include "platform/sdk/SdkThread.h"

namespace kx {

namespace {
// Loops alive now: a wake-up scheduled for a loop that is gone does nothing.
std::set<SdkThread*>& Live() {
    static std::set<SdkThread*> live;
    return live;
}
int& Running() {  // depth of tasks running right now
    static int depth = 0;
    return depth;
}
}  // namespace

// The loop's body, reached from the browser's event loop.
struct SdkThreadPump {
    static void Wake(void* arg) {
        auto* loop = static_cast<SdkThread*>(arg);
        if (Live().count(loop)) RunDue(*loop);
    }
    static void RunDue(SdkThread& t) {
        for (;;) {
            auto now = SdkThread::Clock::now();
            while (!t.timed_.empty() && t.timed_.front().due <= now) {
                t.ready_.push_back(std::move(t.timed_.front().task));
                t.timed_.erase(t.timed_.begin());
            }
            if (t.ready_.empty() || t.stop_) break;
            auto task = std::move(t.ready_.front());
            t.ready_.pop_front();
            ++Running();
            try {
                task();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s: an event handler threw: %s\n", t.name_.c_str(), e.what());
            } catch (...) {
                std::fprintf(stderr, "%s: an event handler threw\n", t.name_.c_str());
            }
            --Running();
            if (!Live().count(&t)) return;  // a handler ended the loop
        }
        if (!t.timed_.empty()) {
            auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(t.timed_.front().due -
                                                                              SdkThread::Clock::now());
            emscripten_async_call(&SdkThreadPump::Wake, &t, static_cast<int>(std::max<long long>(0, wait.count())));
        }
    }
};

SdkThread::SdkThread(std::string name) : name_(std::move(name)) {
    MainThreadQueue::main();
    Live().insert(this);
}

SdkThread::~SdkThread() {
    stop_ = true;
    Live().erase(this);
}

void SdkThread::Post(std::function<void()> task) {
    ready_.push_back(std::move(task));
    emscripten_async_call(&SdkThreadPump::Wake, this, 0);
}

void SdkThread::PostAfter(Clock::duration delay, std::function<void()> task) {
    Timed t{Clock::now() + delay, nextSeq_++, std::move(task)};
    auto at = std::upper_bound(timed_.begin(), timed_.end(), t, [](const Timed& a, const Timed& b) {
        return a.due < b.due || (a.due == b.due && a.seq < b.seq);
    });
    timed_.insert(at, std::move(t));
    auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(delay);
    emscripten_async_call(&SdkThreadPump::Wake, this, static_cast<int>(std::max<long long>(0, wait.count())));
}

void SdkThread::RunSync(const std::function<void()>& task) {
    // From a handler it runs at once; otherwise what was posted before it runs first.
    if (Running() == 0) SdkThreadPump::RunDue(*this);
    ++Running();
    struct Done {
        ~Done() { --Running(); }
    } done;
    task();
}

void SdkThread::CancelPending() {
    ready_.clear();
    timed_.clear();
}

void SdkThread::Run() { SdkThreadPump::RunDue(*this); }

}  // namespace kx
