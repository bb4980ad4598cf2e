// The log's capture buffer and sinks.
#include <gtest/gtest.h>

#include "platform/core/Log.h"

TEST(Log, CapturesAndFansOutToSinks) {
    kx::Log::setStderr(false);
    kx::Log::clearCaptured();
    std::vector<std::string> seen;
    int id = kx::Log::addSink([&](const std::string& l) { seen.push_back(l); });
    kx::Log::line("Levels_1");
    kx::Log::removeSink(id);
    kx::Log::line("after");
    EXPECT_EQ(seen, std::vector<std::string>{"Levels_1"});
    EXPECT_EQ(kx::Log::captured(), (std::vector<std::string>{"Levels_1", "after"}));
}
