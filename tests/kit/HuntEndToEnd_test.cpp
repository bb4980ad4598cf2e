// A whole kill through the real pieces: the kit's weapon fires, its bullet strikes a Hit_Body zone
// collider, the creature dies the frame after, the kill is counted on the mission and scored.
#include "creatures/CreatureWorld.h"
#include "creatures/DamageManager.h"
#include "creatures/Enemy.h"
#include "creatures/Hit_Body.h"
#include "creatures/ScoreManager.h"
#include "gameplay/OnTrigerCall.h"
#include "platform/kit/Kit.h"
#include "platform/physics/Physics.h"

using namespace kx;

class HuntEndToEnd : public CreatureWorld {};

TEST_F(HuntEndToEnd, ShotInTheHeadKillsCountsAndScores) {
    auto* mission = Make("Mission")->AddComponent<OnTrigerCall>();
    mission->LevelCompleteMission = 5;
    auto* score = Make("Score")->AddComponent<ScoreManager>();
    SceneObject* ground = Make("Ground", {0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->size = Vector3(400, 1, 400);

    SceneObject* player = Make("Player", {0, 1, 0});
    SceneObject* view = Make("View", {0, 1, 0}, player);
    view->SetTag("MainCamera");
    view->AddComponent<Camera>();
    Weapon* gun = view->AddComponent<Weapon>();
    gun->Damage = 30;

    SceneObject* deer = Make("Deer", {0, 0, 40.9f});
    auto* cc = deer->AddComponent<CharacterController>();
    cc->radius = 0.3f;
    cc->height = 1.2f;
    cc->center = Vector3(0, 0.6f, 0);
    Enemy* wander = deer->AddComponent<Enemy>();
    wander->PatolDistance = 0;  // its patrol point is the origin: it can only come a little closer
    auto* dm = deer->AddComponent<DamageManager>();
    dm->hp = 50;
    // The dead body: its head part carries a rigid body that takes the shot's push.
    auto dead = std::make_shared<Template>();
    dead->name = "templates/DeadDeer";
    dead->root = json::parse(R"({ "name": "DeadDeer", "children": [ { "name": "Head", "components": [
        { "type": "Rigidbody", "fields": { "useGravity": false, "mass": 4 } } ] } ] })");
    dm->deadbody = {dead};
    SceneObject* head = Make("Head", {0, 1, 40.9f}, deer);
    head->AddComponent<BoxCollider>()->size = Vector3(0.8f, 0.8f, 0.8f);
    auto* zone = head->AddComponent<Hit_Body>();
    zone->Suffix = 4;
    zone->DamageMult = 1.7f;  // 1.7 x 30 = 51 (truncated), enough for 50 hp

    Frames(1);
    EXPECT_EQ(zone->damageManage.get(), dm);  // found under the zone's root
    Input::SetMousePosition(Vector3(640, 360, 0));
    Input::SetMouseButton(0, true);
    Frames(1);
    Input::SetMouseButton(0, false);
    int frames = 0;
    while (deer->activeSelf() && frames < 20) {
        Frames(1);
        ++frames;
    }
    EXPECT_FALSE(deer->activeSelf());
    EXPECT_EQ(dm->hp, -1);
    EXPECT_EQ(dm->deadsuffix, 4);
    EXPECT_EQ(dm->hitobject.get(), head);
    EXPECT_NEAR(dm->distancedamage, 40.4f, 0.2f);  // the zone's face at 40.5, nearer by its few steps
    EXPECT_NEAR(dm->hitvelocity.z, 200, 0.1f);
    EXPECT_EQ(mission->EnemyCount, 1);
    EXPECT_EQ(score->hitType.value_or(""), "Brain shot");
    EXPECT_EQ(score->scorePlus, 10 * 1 * 5);  // t = trunc(40.x x 0.1) = 4
    EXPECT_TRUE(score->showdistance);
    // The shot alarmed the creature before it died, and the zone carries the impact mark.
    EXPECT_EQ(wander->state, 2);
    SceneObject* deadHead = SceneObject::Find("/DeadDeer/Head");
    ASSERT_NE(deadHead, nullptr);
    EXPECT_NEAR(deadHead->GetComponent<Rigidbody>()->velocity().z, 200.f / 4, 0.5f);
    // The zone's impact mark goes over to the dead body's head.
    EXPECT_EQ(head->transform().Find("FX"), nullptr);
    EXPECT_NE(deadHead->transform().Find("FX"), nullptr);
}
