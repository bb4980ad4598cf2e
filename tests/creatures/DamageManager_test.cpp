// DamageManager: damage and its truncation, death the frame after, the dead body's pose and marks,
// the kill count on OnTrigerCall, scoring and IsPlayer, and a death with no mission in the scene.
#include "creatures/DamageManager.h"

#include "creatures/CreatureWorld.h"
#include "creatures/ScoreManager.h"
#include "gameplay/OnTrigerCall.h"
#include "math/Expect.h"
#include "platform/input/Input.h"
#include "platform/kit/ActionCamera.h"
#include "platform/physics/Physics.h"

using namespace kx;

namespace {
// Records "OnHit" messages sent to its object.
class HitRecorder : public Behaviour {
public:
    int hits = 0;
    void OnHit() { ++hits; }
    static void Reflect(TypeBuilder<HitRecorder>& t) { t.method("OnHit", &HitRecorder::OnHit); }
};
}  // namespace
KX_REGISTER(HitRecorder, kx::Behaviour)

class DamageManagerTest : public CreatureWorld {
protected:
    SceneObject* deer = nullptr;
    SceneObject* head = nullptr;
    DamageManager* dm = nullptr;
    OnTrigerCall* mission = nullptr;
    ScoreManager* score = nullptr;

    void SetUp() override {
        CreatureWorld::SetUp();
        mission = Make("Mission")->AddComponent<OnTrigerCall>();
        mission->LevelCompleteMission = 99;
        score = Make("Score")->AddComponent<ScoreManager>();
        deer = Make("Deer", {3, 0, 4});
        deer->transform().SetEulerAngles({0, 90, 0});
        SceneObject* body = Make("Body", {3, 1, 4}, deer);
        head = Make("Head", {3, 2, 5}, body);
        dm = deer->AddComponent<DamageManager>();
        Frames(1);
    }
    // A dead-body template: the same part names, posed differently.
    std::shared_ptr<Template> DeadBodyTemplate() {
        auto t = std::make_shared<Template>();
        t->name = "templates/DeadDeer";
        t->root = json::parse(R"({ "name": "DeadDeer", "children": [
            { "name": "Body", "position": [0, 0.2, 0], "children": [
                { "name": "Head", "position": [0, 0.1, 0.3], "children": [ { "name": "Jaw" } ] } ] },
            { "name": "Tail" } ] })");
        return t;
    }
};

TEST_F(DamageManagerTest, DamageLowersHpAndReportsDeathAtZero) {
    auto* rec = deer->AddComponent<HitRecorder>();
    EXPECT_FALSE(dm->ApplyDamage(40, {0, 0, 1}, head, 25.f, 1));
    EXPECT_EQ(dm->hp, 60);
    EXPECT_EQ(dm->deadsuffix, 1);
    EXPECT_EQ(dm->hitobject.get(), head);
    EXPECT_FLOAT_EQ(dm->distancedamage, 25);
    EXPECT_EQ(rec->hits, 1);
    // The four-argument form leaves the zone code alone.
    EXPECT_FALSE(dm->ApplyDamage(10, {0, 0, 2}, deer, 30.f));
    EXPECT_EQ(dm->deadsuffix, 1);
    EXPECT_TRUE(kx::test::Near(dm->hitvelocity, Vector3(0, 0, 2)));
    // Exactly 0 counts as dead.
    EXPECT_TRUE(dm->ApplyDamage(50, {0, 0, 1}, head, 40.f, 2));
    EXPECT_EQ(dm->hp, 0);
    // No health left: nothing changes, the answer is true.
    EXPECT_TRUE(dm->ApplyDamage(50, {9, 9, 9}, deer, 99.f, 4));
    EXPECT_EQ(dm->hp, 0);
    EXPECT_EQ(dm->deadsuffix, 2);
    EXPECT_FLOAT_EQ(dm->distancedamage, 40);
    EXPECT_EQ(rec->hits, 3);
}

TEST_F(DamageManagerTest, DeathComesOnTheNextFrameCountedAndScored) {
    EXPECT_TRUE(dm->ApplyDamage(150, {0, 0, 1}, head, 25.f, 1));
    EXPECT_TRUE(deer->activeSelf());  // not inside ApplyDamage
    EXPECT_EQ(mission->EnemyCount, 0);
    Frames(1);
    EXPECT_FALSE(deer->activeSelf());
    EXPECT_EQ(mission->EnemyCount, 1);
    EXPECT_TRUE(mission->win);
    EXPECT_EQ(score->scorePlus, 30);
    EXPECT_EQ(score->hitType.value_or(""), "Head shot");
    EXPECT_TRUE(score->showdistance);
    // Removed one second later.
    Ref<SceneObject> ref(deer);
    Frames(49);
    EXPECT_TRUE(ref);
    Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(mission->EnemyCount, 1);  // counted once
}

TEST_F(DamageManagerTest, PlayerDeathIsCountedButNotScored) {
    dm->IsPlayer = true;
    dm->ApplyDamage(100, {0, 0, 0}, deer, 25.f, 0);
    Frames(1);
    EXPECT_EQ(mission->EnemyCount, 1);
    EXPECT_FALSE(score->showdistance);
    EXPECT_EQ(score->scorePlus, 0);
}

TEST_F(DamageManagerTest, DeathWithoutMissionOrScoreStillRemovesTheCreature) {
    SceneObject::Destroy(mission->gameObject());
    SceneObject::Destroy(score->gameObject());
    Frames(1);
    ASSERT_FALSE(OnTrigerCall::instance);
    dm->ApplyDamage(100, {0, 0, 0}, deer, 25.f, 0);
    Frames(1);
    EXPECT_FALSE(deer->activeSelf());
}

TEST_F(DamageManagerTest, DeadBodyTakesThePoseAndCarriesTheMarks) {
    dm->deadbody = {DeadBodyTemplate()};
    dm->DeadBodyLifeTime = 2;
    // Impact marks the hit handlers left on the living creature: on the root and on the body part.
    SceneObject* rootFx = Make("FX", {3, 0, 4}, deer);
    Make("Impact", {3.5f, 1, 4}, rootFx);
    SceneObject* bodyFx = Make("FX", {3, 1, 4}, head->parent());
    Make("Impact", {3, 1.5f, 4}, bodyFx);
    head->transform().SetLocalEulerAngles({10, 0, 0});
    auto* actionCam = Make("KillCam")->AddComponent<ActionCamera>();

    dm->ApplyDamage(100, {0, 0, 5}, head, 25.f, 1);
    Frames(1);
    SceneObject* dead = SceneObject::Find("/DeadDeer");
    ASSERT_NE(dead, nullptr);
    EXPECT_TRUE(kx::test::Near(dead->transform().position(), Vector3(3, 0, 4)));
    EXPECT_TRUE(kx::test::SameRotation(dead->transform().rotation(), Quaternion::Euler(0, 90, 0)));
    SceneObject* deadHead = SceneObject::Find("/DeadDeer/Body/Head");
    ASSERT_NE(deadHead, nullptr);
    EXPECT_TRUE(kx::test::Near(deadHead->transform().position(), head->transform().position()));
    EXPECT_TRUE(kx::test::SameRotation(deadHead->transform().rotation(), head->transform().rotation()));
    // The marks moved over with their world placement.
    SceneObject* movedRootFx = SceneObject::Find("/DeadDeer/FX");
    ASSERT_NE(movedRootFx, nullptr);
    EXPECT_TRUE(kx::test::Near(movedRootFx->children()[0]->transform().position(), Vector3(3.5f, 1, 4)));
    EXPECT_NE(SceneObject::Find("/DeadDeer/Body/FX"), nullptr);
    EXPECT_EQ(deer->transform().Find("FX"), nullptr);
    // The kill view looks at the struck part of the dead body.
    EXPECT_TRUE(actionCam->viewing);
    EXPECT_EQ(actionCam->target.get(), deadHead);
    // A head shot is vital: the view first replays the bullet's flight, the world in slow motion.
    EXPECT_TRUE(actionCam->replaying);
    EXPECT_FLOAT_EQ(Time::timeScale(), actionCam->SlowMotion);
    // The dead body goes after its lifetime (of game time, which the replay slowed).
    Ref<SceneObject> ref(dead);
    Frames(150);
    EXPECT_FALSE(actionCam->replaying);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    EXPECT_FALSE(ref);
}

TEST_F(DamageManagerTest, WrappedDeadBodyStillGetsTheKillViewThePushAndTheMarks) {
    // Templates lay the body down in a wrapper the living creature does not have, sometimes two deep.
    struct Case {
        const char* name;
        const char* json;
        const char* headPath;
    } cases[] = {
        {"one wrapper", R"({ "name": "DeadDeer", "children": [ { "name": "Fallen", "rotation": [0, 0, 90],
            "children": [ { "name": "Body", "children": [ { "name": "Head", "position": [0, 0.1, 0.3],
            "components": [ { "type": "Rigidbody", "fields": { "mass": 4 } } ] } ] } ] } ] })",
         "/DeadDeer/Fallen/Body/Head"},
        {"two wrappers", R"({ "name": "DeadDeer", "children": [ { "name": "Fallen", "rotation": [0, 0, 90],
            "children": [ { "name": "Model", "children": [ { "name": "Body", "children": [ { "name": "Head",
            "components": [ { "type": "Rigidbody", "fields": { "mass": 4 } } ] } ] } ] } ] } ] })",
         "/DeadDeer/Fallen/Model/Body/Head"},
    };
    for (const Case& c : cases) {
        World::Reset();
        SetUp();
        auto tmpl = std::make_shared<Template>();
        tmpl->name = "templates/DeadDeer";
        tmpl->root = json::parse(c.json);
        dm->deadbody = {tmpl};
        SceneObject* fx = Make("FX", {3, 2, 5}, head);
        Make("Impact", {3, 2.1f, 5}, fx);
        auto* actionCam = Make("KillCam")->AddComponent<ActionCamera>();
        head->transform().SetLocalEulerAngles({20, 0, 0});
        dm->ApplyDamage(100, {0, 0, 8}, head, 25.f, 0);  // a body-zone code, short: no replay
        Frames(1);
        SceneObject* deadHead = SceneObject::Find(c.headPath);
        ASSERT_NE(deadHead, nullptr) << c.name;
        EXPECT_TRUE(actionCam->viewing) << c.name;
        EXPECT_EQ(actionCam->target.get(), deadHead) << c.name;
        EXPECT_FALSE(actionCam->replaying) << c.name;
        EXPECT_NEAR(deadHead->GetComponent<Rigidbody>()->velocity().z, 2, 0.05f) << c.name;  // 8 / mass 4
        EXPECT_NE(deadHead->transform().Find("FX"), nullptr) << c.name;
        EXPECT_EQ(head->transform().Find("FX"), nullptr) << c.name;
        // Under the wrapper the head keeps its living pose relative to the body, and lies with the
        // wrapper: it does not stand back up.
        EXPECT_TRUE(kx::test::SameRotation(deadHead->transform().localRotation(), head->transform().localRotation()))
            << c.name;
        EXPECT_FALSE(kx::test::SameRotation(deadHead->transform().rotation(), head->transform().rotation())) << c.name;
    }
}

TEST_F(DamageManagerTest, LongOrVitalKillsReplayTheShotOthersOnlyCircle) {
    struct Case {
        int suffix;
        float distance;
        bool replay;
    } cases[] = {{0, 25, false}, {0, 79.9f, false}, {0, 80, true}, {2, 25, true}, {1, 10, true}};
    for (const Case& c : cases) {
        World::Reset();
        SetUp();
        dm->deadbody = {DeadBodyTemplate()};
        auto* actionCam = Make("KillCam")->AddComponent<ActionCamera>();
        dm->ApplyDamage(100, {0, 0, 5}, head, c.distance, c.suffix);
        Frames(1);
        EXPECT_TRUE(actionCam->viewing);
        EXPECT_EQ(actionCam->replaying, c.replay) << c.suffix << " at " << c.distance;
        EXPECT_FLOAT_EQ(Time::timeScale(), c.replay ? actionCam->SlowMotion : 1.f);
        // A key skips it: the rifle's view and normal time are back at once.
        Input::SetKey("Space", true);
        Frames(1);
        Input::SetKey("Space", false);
        EXPECT_FALSE(actionCam->viewing);
        EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    }
}

TEST_F(DamageManagerTest, EmptyDeadBodyListPlacesNothingAndStillCounts) {
    dm->deadbody.clear();
    size_t roots = World::Current().roots().size();
    dm->ApplyDamage(100, {0, 0, 0}, deer, 25.f, 0);
    Frames(1);
    EXPECT_EQ(World::Current().roots().size(), roots);
    EXPECT_EQ(mission->EnemyCount, 1);
}
