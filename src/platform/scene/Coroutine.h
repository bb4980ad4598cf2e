// Timed sequences as C++20 coroutines. A behaviour starts one with StartCoroutine; it awaits scaled
// seconds, the next frame, a condition, an asynchronous operation or another sequence, and is ended
// (its frame destroyed, never resumed) when its owner is deactivated or destroyed.
#pragma once
#include <coroutine>
#include <functional>
#include <memory>

#include "platform/scene/Ref.h"

namespace kx {

// Anything that finishes later (a scene load, an HTTP request): sequences wait on isDone.
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    bool isDone = false;
    float progress = 0;
    bool allowSceneActivation = true;
};

struct CoroutineState;

class Co {
public:
    struct promise_type {
        std::shared_ptr<CoroutineState> state;
        Co get_return_object() { return Co(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept;
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Co() = default;
    explicit Co(Handle h) : handle_(h) {}
    Co(Co&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Co& operator=(Co&& o) noexcept;
    Co(const Co&) = delete;
    ~Co();
    Handle release() {
        auto h = handle_;
        handle_ = {};
        return h;
    }
    // Awaiting a sequence from another runs it as a child with the same owner.
    struct ChildAwaiter {
        Handle child;
        bool await_ready() const noexcept { return false; }
        void await_suspend(Handle parent);
        void await_resume() const noexcept {}
    };
    ChildAwaiter operator co_await() &&;

private:
    Handle handle_;
};

// What a suspended sequence waits for.
enum class WaitKind { None, Seconds, NextFrame, Condition, Async, Child };

struct CoroutineState {
    Co::Handle handle;
    std::shared_ptr<Anchor> owner;  // the behaviour that started it
    WaitKind wait = WaitKind::None;
    double until = 0;        // Seconds: game time at which it resumes
    uint64_t frame = 0;      // NextFrame: frame number at suspension
    std::function<bool()> condition;
    std::shared_ptr<AsyncOperation> async;
    std::shared_ptr<CoroutineState> child;
    bool finished = false;
    bool cancelled = false;
    bool running = false;
};

// A started sequence, for StopCoroutine.
struct CoroutineHandle {
    std::weak_ptr<CoroutineState> state;
    bool running() const {
        auto s = state.lock();
        return s && !s->finished && !s->cancelled;
    }
};

struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Co::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitNextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Co::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return condition(); }
    void await_suspend(Co::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitAsync {
    std::shared_ptr<AsyncOperation> op;
    bool await_ready() const noexcept { return !op || op->isDone; }
    void await_suspend(Co::Handle h) const;
    void await_resume() const noexcept {}
};

inline WaitSeconds wait_seconds(float s) { return {s}; }
inline WaitNextFrame next_frame() { return {}; }
inline WaitUntil wait_until(std::function<bool()> c) { return {std::move(c)}; }
inline WaitAsync wait_for(std::shared_ptr<AsyncOperation> op) { return {std::move(op)}; }

}  // namespace kx
