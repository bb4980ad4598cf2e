// AnimalsAttack: strict watch and attack distances, turning toward the target, the charge, the log line.
#include "creatures/AnimalsAttack.h"

#include "creatures/CreatureWorld.h"
#include "math/Expect.h"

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
