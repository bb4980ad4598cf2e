// Shared fixture of the SDK simulator tests: a clean simulator in a chosen mode, and polling
// with a deadline for the auto mode's wall-clock delays.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "platform/core/MainThreadQueue.h"
#include "platform/sdk/Sdk.h"
#include "platform/sdk/SdkThread.h"

namespace kx::test {

class SdkFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Sdk::SetMode(SdkMode::Manual);
        Sdk::SetFrontEnd(false);
        Sdk::SetAutoDelay(std::chrono::milliseconds(10));
        Sdk::SetRewardedCountdown(5.0f);
        Sdk::Reset();
        MainThreadQueue::main().drain();
        Analytics::SetEventFile({});
    }
    void TearDown() override {
        Sdk::Reset();
        MainThreadQueue::main().drain();
        Sdk::SetMode(SdkMode::Auto);
        Sdk::SetFrontEnd(false);
        Sdk::SetAutoDelay(std::chrono::milliseconds(200));
    }

    // Polls (draining the main queue, as the engine's frames would) until pred holds or 5 s pass.
    static bool WaitFor(const std::function<bool()>& pred) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            MainThreadQueue::main().drain();
            if (pred()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        MainThreadQueue::main().drain();
        return pred();
    }

    static std::thread::id ThreadOf(SdkThread& t) {
        std::thread::id id;
        t.RunSync([&] { id = std::this_thread::get_id(); });
        return id;
    }
};

}  // namespace kx::test
