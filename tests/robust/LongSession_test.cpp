// What a long session keeps in memory: the log's capture buffer and the SDKs' call records stay
// bounded, keeping the latest entries in order; the game itself captures nothing.
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/sdk/Sdk.h"

namespace {
// Keeps one test's log lines off stderr and out of its neighbours' capture buffer. The log's state
// is static, so the destructor also turns capture back on, which one test below switches off.
struct QuietLog {
    QuietLog() {
        kx::Log::setStderr(false);
        kx::Log::clearCaptured();
    }
    ~QuietLog() {
        kx::Log::setCapture(true);
        kx::Log::clearCaptured();
        kx::Log::setStderr(true);
    }
};
}  // namespace

TEST(LongSession, TheLogCaptureKeepsTheLatestLinesOnly) {
    QuietLog quiet;
    // Three times the limit forces old lines out repeatedly, and the extra 17 ends the run away
    // from an exact multiple.
    const size_t total = kx::Log::kMaxCaptured * 3 + 17;
    for (size_t i = 0; i < total; ++i) kx::Log::line("line " + std::to_string(i));
    const auto& lines = kx::Log::captured();
    ASSERT_LE(lines.size(), kx::Log::kMaxCaptured);
    ASSERT_GE(lines.size(), kx::Log::kMaxCaptured * 9 / 10);
    // The newest lines, in order, without a gap.
    EXPECT_EQ(lines.back(), "line " + std::to_string(total - 1));
    size_t first = total - lines.size();
    for (size_t i = 0; i < lines.size(); i += 997) EXPECT_EQ(lines[i], "line " + std::to_string(first + i));
}

TEST(LongSession, WithCaptureOffLinesStillReachTheSinks) {
    QuietLog quiet;
    std::vector<std::string> seen;
    // The sink holds a reference to the local vector, so it is removed before the vector goes out
    // of scope.
    int id = kx::Log::addSink([&](const std::string& l) { seen.push_back(l); });
    kx::Log::setCapture(false);
    kx::Log::line("store: moved aside");
    kx::Log::setCapture(true);
    kx::Log::line("after");
    kx::Log::removeSink(id);
    EXPECT_EQ(seen, (std::vector<std::string>{"store: moved aside", "after"}));
    EXPECT_EQ(kx::Log::captured(), std::vector<std::string>{"after"});
}

TEST(LongSession, SdkCallRecordsKeepTheLatestCallsOnly) {
    kx::Sdk::Reset();
    const size_t total = kx::Sdk::kMaxRecordedCalls * 2 + 5;
    for (size_t i = 0; i < total; ++i) kx::Sdk::Record("ads1.load banner" + std::to_string(i));
    std::vector<std::string> calls = kx::Sdk::Calls();
    ASSERT_LE(calls.size(), kx::Sdk::kMaxRecordedCalls);
    ASSERT_GE(calls.size(), kx::Sdk::kMaxRecordedCalls * 9 / 10);
    EXPECT_EQ(calls.back(), "ads1.load banner" + std::to_string(total - 1));
    // A record lost from the middle would shrink the size and so raise the number expected here,
    // which the real front entry would not match.
    EXPECT_EQ(calls.front(), "ads1.load banner" + std::to_string(total - calls.size()));
    kx::Sdk::Reset();
    EXPECT_TRUE(kx::Sdk::Calls().empty());
}
