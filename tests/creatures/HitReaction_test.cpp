// HitReaction: a wound that does not kill jolts the creature off its heading and leaves it limping
// (its stride, not its fall, slowed); a kill does neither.
#include "creatures/HitReaction.h"

#include "creatures/CreatureWorld.h"
#include "creatures/DamageManager.h"
#include "creatures/Enemy.h"
#include "math/Expect.h"
#include "platform/physics/Physics.h"

using namespace kx;

class HitReactionTest : public CreatureWorld {
protected:
    SceneObject* deer = nullptr;
    DamageManager* health = nullptr;
    HitReaction* reaction = nullptr;
    Enemy* walker = nullptr;
    void SetUp() override {
        CreatureWorld::SetUp();
        Make("Ground", {0, -0.5f, 0})->AddComponent<BoxCollider>()->size = Vector3(2000, 1, 2000);
        deer = Make("Deer", {0, 0.01f, 0});
        auto* cc = deer->AddComponent<CharacterController>();
        cc->radius = 0.4f;
        cc->height = 1.6f;
        cc->center = Vector3(0, 0.8f, 0);
        health = deer->AddComponent<DamageManager>();
        walker = deer->AddComponent<Enemy>();
        reaction = deer->AddComponent<HitReaction>();
        Frames(2);
    }
};

TEST_F(HitReactionTest, AWoundFlinchesAndLimpsAKillDoesNot) {
    const Quaternion before = deer->transform().rotation();
    EXPECT_FALSE(health->ApplyDamage(30, {0, 0, 1}, deer, 20.f, 0));
    EXPECT_EQ(reaction->wounds, 0);  // the message comes before the damage: judged next frame
    Frames(1);
    EXPECT_EQ(reaction->wounds, 1);
    EXPECT_FLOAT_EQ(walker->SpeedFactor, reaction->LimpFactor);
    // The jolt is most of the flinch; the creature's own steering has taken a little of it back.
    EXPECT_GT(Quaternion::Angle(before, deer->transform().rotation()), reaction->FlinchDegrees * 0.6f);

    // Limping: the stride is slower than a sound creature's, the fall is not.
    walker->state = 0;
    walker->timethink = 100;
    walker->targetPosition = Vector3(0, 0, 100);
    walker->moveDirection = Vector3(0, 0, 1);
    const Vector3 p0 = deer->transform().position();
    Frames(50);
    const float limped = Vector3::Distance(p0, deer->transform().position());
    EXPECT_LT(limped, walker->Speed * 1.0f * 0.7f);
    EXPECT_GT(limped, walker->Speed * 1.0f * 0.4f);

    // A second wound does not make it slower still; a kill is not a wound.
    health->ApplyDamage(30, {0, 0, 1}, deer, 20.f, 0);
    Frames(1);
    EXPECT_EQ(reaction->wounds, 2);
    EXPECT_FLOAT_EQ(walker->SpeedFactor, reaction->LimpFactor);
    health->ApplyDamage(100, {0, 0, 1}, deer, 20.f, 0);
    Frames(1);
    EXPECT_EQ(reaction->wounds, 2);
}
