// AnimalsAttack: strict watch and attack distances, turning toward the target, the charge, the log line.
#include "creatures/AnimalsAttack.h"

#include "creatures/CreatureWorld.h"
#include "math/Expect.h"
#include "platform/physics/Physics.h"

#include <algorithm>
#include <cmath>

using namespace kx;

class AnimalsAttackTest : public CreatureWorld {
protected:
    AnimalsAttack* aa = nullptr;
    Animator* anim = nullptr;
    SceneObject* hunter = nullptr;
    void SetUp() override {
        CreatureWorld::SetUp();
        hunter = Make("Hunter");
        SceneObject* bear = Make("Bear", {0, 0, 0});
        anim = bear->AddComponent<Animator>();
        aa = bear->AddComponent<AnimalsAttack>();
        aa->target = &hunter->transform();
        aa->AnimatorObject = anim;
    }
    int AttackLines() {
        int n = 0;
        for (auto& l : Log::captured())
            if (l == "Attack(Attack, True)") ++n;
        return n;
    }
};

TEST_F(AnimalsAttackTest, DistancesAreStrict) {
    struct Case {
        float distance;
        bool turns, attacks;
    } cases[] = {
        {25, false, false}, {20, false, false}, {19.9f, true, false}, {15, true, false}, {14.9f, true, true}};
    for (auto& c : cases) {
        aa->transform()->SetPosition({0, 0, 0});
        aa->transform()->SetRotation(Quaternion::identity());
        hunter->transform().SetPosition({c.distance, 0, 0});
        anim->SetBool("Attack", false);
        aa->isItAttacking = false;
        Log::clearCaptured();
        Frames(1);
        EXPECT_FLOAT_EQ(aa->distance, c.distance);
        bool turned = Quaternion::Angle(aa->transform()->rotation(), Quaternion::identity()) > 0.01f;
        EXPECT_EQ(turned, c.turns) << c.distance;
        EXPECT_EQ(anim->GetBool("Attack"), c.attacks) << c.distance;
        EXPECT_EQ(aa->isItAttacking, c.attacks) << c.distance;
        EXPECT_EQ(AttackLines(), c.attacks ? 1 : 0) << c.distance;
    }
}

TEST_F(AnimalsAttackTest, TurnsTowardTargetIncludingPitch) {
    hunter->transform().SetPosition({0, 12, 12});  // watched, not charged
    Frames(1);
    Quaternion look = Quaternion::LookRotation(Vector3(0, 12, 12));
    Quaternion expected = Quaternion::Slerp(Quaternion::identity(), look, 0.02f * 4);
    EXPECT_TRUE(kx::test::SameRotation(aa->transform()->rotation(), expected, 0.05f));
    Frames(300);
    EXPECT_TRUE(kx::test::SameRotation(aa->transform()->rotation(), look, 0.5f));
}

TEST_F(AnimalsAttackTest, ChargeIsAPlainForwardTranslationAndSetsTheParameters) {
    anim->SetBool("Walk", true);
    anim->SetBool("Run", true);
    hunter->transform().SetPosition({0, 0, 10});
    Frames(1);
    EXPECT_TRUE(kx::test::Near(aa->transform()->position(), Vector3(0, 0, 5 * 0.02f)));
    EXPECT_FALSE(anim->GetBool("Walk"));
    EXPECT_FALSE(anim->GetBool("Idle"));
    EXPECT_FALSE(anim->GetBool("Run"));
    EXPECT_TRUE(anim->GetBool("Attack"));
    // Once set, "Attack" stays set when the target is out of reach again.
    hunter->transform().SetPosition({0, 0, 100});
    Frames(1);
    EXPECT_TRUE(anim->GetBool("Attack"));
    EXPECT_TRUE(aa->isItAttacking);  // only a turning frame clears it
}

namespace {
// Counts the raises of OnReachTarget.
class ReachRecorder : public Behaviour {
public:
    int reached = 0;
    void Reached() { ++reached; }
    static void Reflect(TypeBuilder<ReachRecorder>& t) { t.method("Reached", &ReachRecorder::Reached); }
};
}  // namespace
KX_REGISTER(ReachRecorder, kx::Behaviour)

TEST_F(AnimalsAttackTest, AStalkerClosesInOverAHillAndReachingTheHunterRaisesItsEventOnce) {
    // A ramp between the two: the ground rises 5 m over the 40 m toward the hunter.
    SceneObject* ramp = Make("Ramp", {0, 2.5f, 20});
    ramp->transform().SetEulerAngles({-7.125f, 0, 0});
    ramp->AddComponent<BoxCollider>()->size = Vector3(20, 0.2f, 60);
    hunter->transform().SetPosition({0, 6, 40});
    aa->transform()->SetPosition({0, 0.1f, 0});
    aa->stalkDistance = 60;
    aa->stalkSpeed = 4;
    aa->moveSpeed = 8;
    aa->followGround = true;
    aa->reachDistance = 2;
    auto* rec = Make("Rec")->AddComponent<ReachRecorder>();
    aa->OnReachTarget.entries.push_back({Ref<SceneObject>(rec->gameObject()), "ReachRecorder", "Reached", nullptr});
    Frames(1);
    EXPECT_TRUE(aa->closingIn);  // 40 m: beyond the charge, within the stalk
    EXPECT_TRUE(anim->GetBool("Walk"));
    float lowest = 1e9f;
    for (int i = 0; i < 600 && rec->reached == 0; ++i) {
        Frames(1);
        const Vector3 p = aa->transform()->position();
        // Never below the slope it runs on (a plain translation would sink into it).
        const float ground = 0.1f + p.z * std::tan(7.125f * Mathf::Deg2Rad);
        lowest = std::min(lowest, p.y - ground);
    }
    EXPECT_EQ(rec->reached, 1);
    EXPECT_TRUE(aa->reached);
    EXPECT_GT(lowest, -0.25f);
    Frames(30);
    EXPECT_EQ(rec->reached, 1);  // once
}

TEST_F(AnimalsAttackTest, AnyShotAlertsAFarStalkerAHunterOutOfPlayIsLeftAlone) {
    hunter->transform().SetPosition({0, 0, 300});
    aa->stalkDistance = 100;
    aa->alertOnShot = true;
    aa->reachDistance = 2;
    Frames(5);
    EXPECT_FALSE(aa->closingIn);
    EXPECT_NEAR(aa->transform()->position().z, 0, 1e-4f);
    SceneObject* bullet = Make("Bullet");
    bullet->SetTag("Bullet");
    Frames(1);
    SceneObject::Destroy(bullet);
    Frames(10);
    EXPECT_TRUE(aa->alerted);
    EXPECT_GT(aa->transform()->position().z, 0.3f);
    // The hunter's rig put away (the opening, the hunt over): nobody comes, nobody is reached.
    hunter->SetActive(false);
    hunter->transform().SetPosition(aa->transform()->position() + Vector3(0, 0, 50));
    const Vector3 at = aa->transform()->position();
    Frames(10);
    EXPECT_FALSE(aa->closingIn);
    EXPECT_NEAR(aa->transform()->position().z, at.z, 1e-4f);
    hunter->transform().SetPosition(aa->transform()->position() + Vector3(0, 0, 1));
    Frames(10);
    EXPECT_FALSE(aa->reached);  // the charge of close range still runs, as it always did
}
