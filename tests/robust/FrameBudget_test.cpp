// `--autoplay --headless --frames N` is what the soak and the fault runs are built on: it must end
// for every N, whatever the autoplay was doing when the N-th frame ran, and say how far it got.
#include <gtest/gtest.h>

#include <memory>
#include <regex>

#include "support/ChildProcess.h"

using kxtest::ChildProcess;

namespace {

const ChildProcess::EnvChanges kHeadless = {
    {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_AUDIODRIVER", std::nullopt}};

struct BudgetRun {
    long frames;
    std::unique_ptr<ChildProcess> child;
};

// Frames at which the autoplay saw level 1 start, from a session long enough to get there.
long FirstLevelStart() {
    ChildProcess c;
    if (!c.Start({KX_BINARY, "--autoplay", "--headless", "--frames", "1500"}, kHeadless)) return -1;
    c.Wait(60);
    std::smatch m;
    static const std::regex kStart("autoplay: KX_Gameplay level 1 \\(frame ([0-9]+)\\)");
    for (const std::string& l : c.lines())
        if (std::regex_search(l, m, kStart)) return std::stol(m[1]);
    return -1;
}

}  // namespace

TEST(FrameBudget, EveryBudgetEndsTheSession) {
    long start = FirstLevelStart();
    ASSERT_GT(start, 0) << "level 1 never started within 1,500 frames";
    // Every frame of the first hunt's first four seconds (its opening sequence, the objective and
    // its OK button, the first look round: a budget spent on the OK press once left the autoplay
    // retrying it without a frame for ever), and a spread over the menus before and the hunt after.
    std::vector<long> budgets = {1, 2, 3, 7, 60, 151, start / 2, start - 40};
    for (long n = start - 3; n <= start + 200; ++n) budgets.push_back(n);
    for (long n : {start + 397, start + 1003}) budgets.push_back(n);

    const size_t kParallel = 8;
    for (size_t first = 0; first < budgets.size(); first += kParallel) {
        std::vector<BudgetRun> runs;
        for (size_t i = first; i < std::min(budgets.size(), first + kParallel); ++i) {
            BudgetRun r{budgets[i], std::make_unique<ChildProcess>()};
            ASSERT_TRUE(r.child->Start({KX_BINARY, "--autoplay", "--headless", "--frames", std::to_string(r.frames)},
                                       kHeadless));
            runs.push_back(std::move(r));
        }
        for (BudgetRun& r : runs) {
            SCOPED_TRACE("--frames " + std::to_string(r.frames));
            bool timedOut = false;
            int status = r.child->Wait(60, &timedOut);
            ASSERT_FALSE(timedOut) << "the session did not end";
            // 0 or 1 (no level completed in so few frames); never a crash or a usage error.
            EXPECT_TRUE(status == 0 || status == 1) << r.child->output();
            std::string summary = "autoplay endless: " + std::to_string(r.frames) + " frames,";
            EXPECT_NE(r.child->output().find(summary), std::string::npos) << r.child->output();
        }
    }
}
