// ScoreManager: the scoring table, zone texts, banner timing in game time and the fixed labels.
#include "creatures/ScoreManager.h"
#include "platform/store/KeyValueStore.h"

#include "creatures/CreatureWorld.h"

using namespace kx;

class ScoreManagerTest : public CreatureWorld {
protected:
    ScoreManager* sm = nullptr;
    void SetUp() override {
        CreatureWorld::SetUp();
        // The record distance is stored: every case starts without one, whatever ran before it.
        KeyValueStore::Current().DeleteKey("bestShot");
        sm = Make("Score")->AddComponent<ScoreManager>();
        Frames(1);
    }
};

TEST_F(ScoreManagerTest, ScoringTableMultipliersAreStrict) {
    struct Case {
        float distance;
        int expected;
    } cases[] = {
        {25, 30},    // 10 * 1 * 3
        {9.9f, 10},  // t = 0
        {0, 10},
        {500, 10 * 1 * 51},
        {500.5f, 10 * 2 * 51},
        {600, 1220},
        {1000, 10 * 2 * 101},
        {1000.5f, 10 * 5 * 101},
        {1500, 10 * 5 * 151},
        {1500.5f, 10 * 10 * 151},
        {1600, 16100},
    };
    for (auto& c : cases) {
        sm->AddScore(10, c.distance, 0);
        EXPECT_EQ(sm->scorePlus, c.expected) << "distance " << c.distance;
        EXPECT_FLOAT_EQ(sm->lastestDistance, c.distance);
    }
}

TEST_F(ScoreManagerTest, ZoneTextsAndUnknownCodeKeepsPreviousText) {
    sm->AddScore(10, 25, 7);
    EXPECT_FALSE(sm->hitType.has_value());  // none before the first known zone
    EXPECT_EQ(sm->scorePlus, 30);           // still scored
    const char* texts[] = {"Body shot", "Head shot", "Heart shot", "lungs shot", "Brain shot"};
    for (int z = 0; z < 5; ++z) {
        sm->AddScore(10, 25, z);
        EXPECT_EQ(sm->hitType.value_or(""), texts[z]);
    }
    sm->AddScore(10, 25, -1);
    EXPECT_EQ(sm->hitType.value_or(""), "Brain shot");
}

TEST_F(ScoreManagerTest, HugeDistanceDoesNotOverflowIntoUndefinedBehaviour) {
    // t saturates and the int32 products wrap (the sanitizer build catches undefined arithmetic here).
    sm->AddScore(10, 3.0e38f, 0);
    EXPECT_TRUE(sm->showdistance);
    EXPECT_FLOAT_EQ(sm->lastestDistance, 3.0e38f);
    sm->AddScore(10, std::nanf(""), 0);
    EXPECT_EQ(sm->scorePlus, 10);
}

TEST_F(ScoreManagerTest, LabelsAndBannerInTheGuiPass) {
    Frames(1);
    const GuiLabel* score = FindLabel("SCORE 0");
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(score->rect, Rect(20, 20, 300, 40));
    EXPECT_EQ(score->style.fontSize, 35);
    EXPECT_EQ(score->style.alignment, TextAnchor::LowerLeft);
    // White (the renderer rims light labels): black vanished against the dark forest and the banner.
    EXPECT_EQ(score->style.normal.textColor, Color::white());
    const GuiLabel* best = FindLabel("BEST 0 M.");
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(best->rect, Rect(20, 60, 300, 40));
    EXPECT_EQ(best->style.fontSize, 20);
    EXPECT_EQ(GUI::Labels().size(), 2u);  // no banner yet

    sm->AddScore(10, 25.7f, 1);
    Frames(1);
    EXPECT_NE(FindLabel("SCORE 30"), nullptr);
    EXPECT_NE(FindLabel("BEST 25 M."), nullptr);
    EXPECT_NE(FindLabel("10 pts  x1 range  x3 distance"), nullptr);
    const GuiLabel* banner = FindLabel("Head shot 25 M.\n+30");
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->rect, Rect(1280 * 0.5f - 150, 720 * 0.5f - 50, 300, 100));
    EXPECT_EQ(banner->style.fontSize, 35);
    EXPECT_EQ(banner->style.alignment, TextAnchor::LowerCenter);
    // The style stays changed on the skin after the pass.
    EXPECT_EQ(GUI::skin().label.alignment, TextAnchor::LowerCenter);
}

TEST_F(ScoreManagerTest, HuntTotalsAndTheStoredRecordDistance) {
    KeyValueStore::Current().SetFloat("bestShot", 300);
    World::Reset();
    World::Current().hooks.beginGui = [] { GUI::BeginPass(); };
    auto* s = Make("Score")->AddComponent<ScoreManager>();
    Frames(1);
    EXPECT_FLOAT_EQ(s->bestShot, 300);
    s->AddScore(10, 25, 0);    // 30
    s->AddScore(10, 600, 2);   // 1220: a longer shot this hunt, not a record
    EXPECT_EQ(s->kills, 2);
    EXPECT_EQ(s->totalScore, 1250);
    EXPECT_FLOAT_EQ(s->longestShot, 600);
    EXPECT_FLOAT_EQ(s->bestShot, 600);
    EXPECT_FLOAT_EQ(KeyValueStore::Current().GetFloat("bestShot", 0), 600);
    EXPECT_EQ(s->lastRangeBonus, 2);
    EXPECT_EQ(s->lastDistanceFactor, 61);
    s->AddScore(10, 100, 0);
    EXPECT_FLOAT_EQ(s->bestShot, 600);  // a shorter kill leaves the record
    // An absurd distance saturates the total instead of wrapping it negative.
    s->AddScore(10, 3.0e38f, 0);
    EXPECT_GE(s->totalScore, 0);
    EXPECT_FLOAT_EQ(s->bestShot, 3.0e38f);
    KeyValueStore::Current().DeleteKey("bestShot");
}

TEST_F(ScoreManagerTest, BannerExpiresAfterThreeSecondsOfGameTimeOnly) {
    sm->AddScore(10, 25, 0);
    float t0 = sm->timeTemp;
    EXPECT_FLOAT_EQ(t0, Time::time());
    Frames(100);  // 2 s
    EXPECT_TRUE(sm->showdistance);
    Time::SetTimeScale(0);
    Frames(500);  // paused: game time stands still
    EXPECT_TRUE(sm->showdistance);
    Time::SetTimeScale(1);
    Frames(49);  // 2.98 s
    EXPECT_TRUE(sm->showdistance);
    Frames(1);  // 3.0 s
    EXPECT_FALSE(sm->showdistance);
    Frames(1);
    EXPECT_EQ(FindLabel("Body shot 25 M.\n+30"), nullptr);
}

TEST_F(ScoreManagerTest, NewKillRestartsTheBanner) {
    sm->AddScore(10, 25, 0);
    Frames(100);
    sm->AddScore(10, 600, 2);
    Frames(100);  // 2 s after the second kill, 4 s after the first
    EXPECT_TRUE(sm->showdistance);
    EXPECT_NE(FindLabel("Heart shot 600 M.\n+1220"), nullptr);
}

TEST_F(ScoreManagerTest, SceneSkinBecomesCurrentAndFirstFrameResetsTimeScale) {
    World::Reset();
    Time::SetTimeScale(0.25f);
    auto* o = Make("Score");
    auto* s = o->AddComponent<ScoreManager>();
    s->skin = ScoreSkin{12, Color::red(), TextAnchor::UpperRight, true};
    World::Current().hooks.beginGui = [] { GUI::BeginPass(); };
    Frames(1);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    const GuiLabel* score = FindLabel("SCORE 0");
    ASSERT_NE(score, nullptr);
    EXPECT_TRUE(score->style.bold);  // from the skin
    EXPECT_EQ(score->style.fontSize, 35);
}
