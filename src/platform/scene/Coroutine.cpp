// Timed sequences: awaiters record what the sequence waits for; the world resumes it.
#include "platform/scene/Coroutine.h"

#include <exception>

#include "platform/core/Log.h"
#include "platform/scene/World.h"

namespace kx {

// Defines what happens when a sequence waits, nests, fails or ends. Each awaiter writes its wait
// kind and details into the promise's shared state, and control returns to the world, which
// resumes the sequence later. Suspending at the end keeps the finished frame alive until its
// handle is destroyed.
std::suspend_always Co::promise_type::final_suspend() noexcept {
    if (state) state->finished = true;
    return {};
}

void Co::promise_type::unhandled_exception() {
    // Failures are not raised to callers: a sequence that throws ends with a log line.
    try {
        // Rethrowing inside a try is how the exception's type, and so its message, is recovered.
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) {
        Log::line(std::string("sequence ended by an exception: ") + e.what());
    } catch (...) {
        Log::line("sequence ended by an exception");
    }
}

Co& Co::operator=(Co&& o) noexcept {
    if (this != &o) {
        if (handle_) handle_.destroy();
        handle_ = o.handle_;
        // Clearing the source leaves one owner, so the frame is not destroyed twice.
        o.handle_ = {};
    }
    return *this;
}

Co::~Co() {
    if (handle_) handle_.destroy();
}

Co::ChildAwaiter Co::operator co_await() && { return ChildAwaiter{release()}; }

void Co::ChildAwaiter::await_suspend(Handle parent) {
    auto& ps = parent.promise().state;
    auto cs = World::Current().AdoptChild(child, ps ? ps->owner : nullptr);
    if (ps) {
        // The parent's wait is recorded before the child is resumed below, since the child may run
        // to its end within that call.
        ps->wait = WaitKind::Child;
        ps->child = cs;
    }
    World::Current().Resume(cs);
}

void WaitSeconds::await_suspend(Co::Handle h) const {
    auto& s = h.promise().state;
    s->wait = WaitKind::Seconds;
    // Stores an absolute deadline: waiting 0.5 at world time 10 gives 10.5.
    s->until = World::Current().time() + seconds;
}

void WaitNextFrame::await_suspend(Co::Handle h) const {
    auto& s = h.promise().state;
    s->wait = WaitKind::NextFrame;
    // Keeps the frame in which the wait began, for comparison with later frame counts.
    s->frame = World::Current().frameCount();
}

void WaitUntil::await_suspend(Co::Handle h) const {
    auto& s = h.promise().state;
    s->wait = WaitKind::Condition;
    s->condition = condition;
}

void WaitAsync::await_suspend(Co::Handle h) const {
    auto& s = h.promise().state;
    s->wait = WaitKind::Async;
    s->async = op;
}

}  // namespace kx
