// The analytics simulator: the Start events the runner counts and the JSON-lines event file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "sdk/SdkFixture.h"

namespace kx::test {
namespace {

using AnalyticsSim = SdkFixture;
using Status = Analytics::ProgressionStatus;

TEST_F(AnalyticsSim, StartEventsListsOnlyStartsInOrder) {
    Analytics::Initialize();
    Analytics::ProgressionEvent(Status::Start, "MainMenu");
    Analytics::ProgressionEvent(Status::Complete, "MainMenu");
    Analytics::ProgressionEvent(Status::Fail, "GamePlay");
    Analytics::ProgressionEvent(Status::Start, "GamePlay");
    Analytics::ProgressionEvent(Status::Start, "MainMenu");
    // The second "MainMenu" is kept: starts are listed in call order, with repeats.
    EXPECT_EQ(Analytics::StartEvents(), (std::vector<std::string>{"MainMenu", "GamePlay", "MainMenu"}));
    // All five events are recorded; the Complete and the Fail are left out of StartEvents only.
    EXPECT_EQ(Analytics::Events().size(), 5u);
    EXPECT_EQ(Sdk::Calls().front(), "analytics.initialize");
}

TEST_F(AnalyticsSim, EventsAreAppendedAsJsonLines) {
    // The process id keeps test processes that run at the same time from sharing one file.
    auto path = std::filesystem::temp_directory_path() / ("kx_analytics_" + std::to_string(::getpid()) + ".jsonl");
    std::filesystem::remove(path);
    {
        std::ofstream pre(path);
        pre << "{\"earlier\":true}\n";  // a file from an earlier run is kept
    }
    Analytics::SetEventFile(path);
    Analytics::ProgressionEvent(Status::Start, "LevelSeletion");
    Analytics::ProgressionEvent(Status::Fail, "odd \"name\"\nwith newline");
    // Ends the writing to the file, so the event that follows must not add a line.
    Analytics::SetEventFile({});
    Analytics::ProgressionEvent(Status::Start, "not written");

    std::ifstream in(path);
    std::vector<nlohmann::json> lines;
    // A raw newline in a name would split its record over two lines and make parse throw, so this
    // loop also checks that newlines are escaped.
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    std::filesystem::remove(path);
    // One earlier line plus two events.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1]["status"], "Start");
    EXPECT_EQ(lines[1]["name"], "LevelSeletion");
    EXPECT_EQ(lines[2]["status"], "Fail");
    EXPECT_EQ(lines[2]["name"], "odd \"name\"\nwith newline");
}

TEST_F(AnalyticsSim, UnwritableFileDoesNotLoseTheEvent) {
    Analytics::SetEventFile("/nonexistent-dir/kx/analytics.jsonl");
    Analytics::ProgressionEvent(Status::Start, "GamePlay");
    Analytics::SetEventFile({});
    // The event stays in memory even though its file cannot be opened.
    EXPECT_EQ(Analytics::StartEvents(), std::vector<std::string>{"GamePlay"});
}

}  // namespace
}  // namespace kx::test
