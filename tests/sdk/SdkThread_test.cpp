// The SDK event loop: order of tasks and timers, synchronous runs, cancellation.
#include "platform/sdk/SdkThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>

namespace kx::test {
namespace {

TEST(SdkThread, RunsPostedTasksInOrderAndTimersByDueTime) {
    SdkThread loop("test");
    std::mutex m;
    std::vector<int> order;
    auto add = [&](int v) {
        return [&, v] {
            std::lock_guard lock(m);
            order.push_back(v);
        };
    };
    loop.PostAfter(std::chrono::milliseconds(30), add(4));
    loop.PostAfter(std::chrono::milliseconds(10), add(3));
    loop.Post(add(1));
    loop.Post(add(2));
    // Wait until the later timer has fired; RunSync then flushes.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        {
            std::lock_guard lock(m);
            if (order.size() == 4) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::lock_guard lock(m);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST(SdkThread, RunSyncRunsOnTheLoopAndRethrows) {
    SdkThread loop("test");
    std::thread::id ran;
    loop.RunSync([&] { ran = std::this_thread::get_id(); });
    EXPECT_NE(ran, std::this_thread::get_id());
    EXPECT_THROW(loop.RunSync([] { throw std::runtime_error("x"); }), std::runtime_error);
    // The loop survives a throwing task, posted or synchronous.
    loop.Post([] { throw std::runtime_error("posted"); });
    bool nested = false;
    loop.RunSync([&] { loop.RunSync([&] { nested = true; }); });  // on the loop: runs inline
    EXPECT_TRUE(nested);
}

TEST(SdkThread, CancelPendingDropsQueuedAndTimedTasks) {
    SdkThread loop("test");
    std::atomic<int> ran{0};
    std::atomic<bool> release{false}, started{false};
    loop.Post([&] {
        started = true;
        while (!release) std::this_thread::yield();
    });
    while (!started) std::this_thread::yield();
    loop.Post([&] { ++ran; });
    loop.PostAfter(std::chrono::milliseconds(1), [&] { ++ran; });
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        release = true;
    });
    loop.CancelPending();  // returns only after the blocking task has finished
    EXPECT_TRUE(release);
    releaser.join();
    loop.RunSync([] {});
    EXPECT_EQ(ran, 0);
}

}  // namespace
}  // namespace kx::test
