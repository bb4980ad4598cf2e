// The notice that progress is not being saved, as the player meets it: the main menu of the real
// game on a profile file that cannot be written shows the profile's coins and the notice, and so
// does the next screen.
#include <gmock/gmock.h>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/script/ScenarioRunner.h"
#include "platform/store/KeyValueStore.h"
#include "store/TempDir.h"
#include "support/FaultVfs.h"

using namespace kx;
using ::testing::HasSubstr;

TEST(SaveNotice, AReadOnlyProfileIsShownWithTheNoticeOnScreen) {
    test::TempDir dir;
    const std::string path = dir.File("profile.db");
    {
        auto s = KeyValueStore::Open(path);
        ASSERT_TRUE(s);
        s->SetInt("coins", 1234);
    }
    kxtest::FaultVfs vfs;
    vfs.SetReadOnly(true);
    Log::setStderr(false);
    ScenarioOptions opt;
    opt.storePath = path;
    opt.defaultAssets = KX_DEFAULT_ASSETS;
    const std::string notice = "Progress is not being saved: the profile file cannot be written.";
    ScenarioResult r = ScenarioRunner::Run(nlohmann::json::parse(R"({ "sdk": "manual", "steps": [
        { "load": "KX_MainMenu" }, { "frames": 3 },
        { "expect": { "text": "/MenuCanvas/Coins/Amount", "equals": "1234" } },
        { "expect": { "gui_label": ")" + notice + R"(" } },
        { "load": "KX_PlayerSelection" }, { "frames": 2 },
        { "expect": { "gui_label": ")" + notice + R"(" } } ] })"),
                                           opt);
    Log::setStderr(true);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_THAT(r.output, HasSubstr("3 passed, 0 failed"));
}
