// Enemy and Damege on a character controller: decisions, the "Bullet" alarm, facing and movement per
// state, the fall factor that is never reset, and the animation parameters of each.
#include "creatures/CreatureWorld.h"
#include "creatures/Damege.h"
#include "creatures/Enemy.h"
#include "math/Expect.h"
#include "platform/physics/Physics.h"

using namespace kx;

// Builds a floor, spawns creatures on it, steps frames of 0.02 s and then reads the creatures'
// public fields, transforms and animator flags. Creature() supplies the body that Enemy and Damege
// move with, and Anim() reads back the flags they set. Decisions are random, so the steering cases
// first run two frames to settle, then overwrite state, timethink and targetPosition to pin one
// behaviour. That order matters: values written before the first frame can be replaced by its
// decision.
class GroundCreatureTest : public CreatureWorld {
protected:
    void SetUp() override {
        CreatureWorld::SetUp();
        // A wide floor whose top is at y = 0.
        SceneObject* ground = Make("Ground", {0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->size = Vector3(2000, 1, 2000);
    }
    // The controller's bottom sits at the object's origin (0.8 - 1.6 / 2 = 0), so a pos.y of 0.01
    // spawns the creature just above the floor. startState is written before a frame has run, so
    // the first frame already sees it.
    template <class T>
    T* Creature(Vector3 pos, bool animator = true, int startState = 0) {
        SceneObject* o = Make("Deer", pos);
        if (animator) o->AddComponent<Animator>();
        auto* cc = o->AddComponent<CharacterController>();
        cc->radius = 0.4f;
        cc->height = 1.6f;
        cc->center = Vector3(0, 0.8f, 0);
        T* c = o->AddComponent<T>();
        c->state = startState;
        return c;
    }
    static Animator* Anim(GroundCreature* c) { return c->GetComponent<Animator>(); }
};

TEST_F(GroundCreatureTest, FirstFrameDecidesWalkOrIdleWithEqualOdds) {
    std::vector<Enemy*> herd;
    // A grid of 20 by 10, 3 units apart, leaves room between controllers of radius 0.4.
    for (int i = 0; i < 200; ++i)
        herd.push_back(Creature<Enemy>({float(i % 20) * 3, 0.01f, float(i / 20) * 3}));
    Frames(1);
    int walk = 0, idle = 0;
    for (Enemy* e : herd) {
        EXPECT_GE(e->timethink, e->AiDelayMin);
        EXPECT_LE(e->timethink, e->AiDelayMax);
        // The bound is on the raw coordinates, not on the offset from the creature, although the
        // herd stands as far out as x = 57.
        EXPECT_LE(std::fabs(e->targetPosition.x), e->PatolDistance);
        EXPECT_LE(std::fabs(e->targetPosition.z), e->PatolDistance);
        (e->state == 0 ? walk : idle)++;
        EXPECT_TRUE(e->state == 0 || e->state == 1);
    }
    // With even odds, 200 draws average 100 with a deviation of about 7, so a count of 60 or less
    // is over five deviations away and will hardly ever fail by chance.
    EXPECT_GT(walk, 60);
    EXPECT_GT(idle, 60);
    // Between decisions the timer counts down by the frame duration.
    float before = herd[0]->timethink;
    Frames(1);
    EXPECT_NEAR(herd[0]->timethink, before - 0.02f, 1e-5f);
}

TEST_F(GroundCreatureTest, OneBulletAnywhereMakesEveryoneRunForGood) {
    Enemy* e = Creature<Enemy>({0, 0.01f, 0});
    Damege* d = Creature<Damege>({10, 0.01f, 0});
    Frames(3);
    // Far from both creatures and high in the air, so only the tag can raise the alarm, not
    // nearness.
    SceneObject* bullet = Make("Shot", {500, 50, 500});
    bullet->SetTag("Bullet");
    Frames(1);
    EXPECT_EQ(e->state, 2);
    EXPECT_EQ(d->state, 2);
    EXPECT_FLOAT_EQ(e->Speed, 2.5f);
    EXPECT_FLOAT_EQ(d->Speed, 4);
    for (GroundCreature* c : {static_cast<GroundCreature*>(e), static_cast<GroundCreature*>(d)}) {
        EXPECT_TRUE(Anim(c)->GetBool("Run"));
        EXPECT_FALSE(Anim(c)->GetBool("Walk"));
        EXPECT_FALSE(Anim(c)->GetBool("Idle"));
    }
    SceneObject::Destroy(bullet);
    Frames(1);
    // Decisions later on renew the patrol point but never leave running.
    e->timethink = 0;
    Frames(2);
    EXPECT_EQ(e->state, 2);
    EXPECT_EQ(d->state, 2);
}

TEST_F(GroundCreatureTest, InactiveBulletRaisesNoAlarm) {
    Enemy* e = Creature<Enemy>({0, 0.01f, 0});
    SceneObject* bullet = Make("Shot");
    bullet->SetTag("Bullet");
    bullet->SetActive(false);
    Frames(2);
    // The first decision may give 0 or 1, so only running is ruled out.
    EXPECT_NE(e->state, 2);
}

TEST_F(GroundCreatureTest, IdleStandsStillButKeepsTurning) {
    Enemy* e = Creature<Enemy>({0, 0.01f, 0});
    Frames(2);  // settle on the floor
    e->state = 1;
    // At 0.02 s a frame, 100 s outlasts the test, so no new decision replaces the state or the
    // target set here.
    e->timethink = 100;
    e->targetPosition = Vector3(50, 0, 0);
    Vector3 before = e->transform()->position();
    Quaternion r0 = e->transform()->rotation();
    Frames(1);
    // Taking the fall factor out of y leaves the walking part, which has to be zero while idle.
    EXPECT_TRUE(kx::test::Near(e->moveDirection * 1.f - Vector3(0, e->fallvelocity, 0), Vector3::zero()));
    Vector3 after = e->transform()->position();
    EXPECT_NEAR(after.x, before.x, 1e-3f);
    EXPECT_NEAR(after.z, before.z, 1e-3f);
    // One frame turns 0.02 x 5 = 0.1 of the way from the old facing toward +x, the direction of
    // the target.
    Quaternion expected = Quaternion::Lerp(r0, Quaternion::LookRotation(Vector3(1, 0, 0)), 0.02f * 5);
    EXPECT_TRUE(kx::test::SameRotation(e->transform()->rotation(), expected, 0.05f));
    EXPECT_TRUE(Anim(e)->GetBool("Idle"));
    EXPECT_FALSE(Anim(e)->GetBool("Walk"));
}

TEST_F(GroundCreatureTest, WalkBlendsTowardThePatrolPointAndMoves) {
    Enemy* e = Creature<Enemy>({0, 0.01f, 0});
    Frames(2);
    e->state = 0;
    e->timethink = 100;
    // Blending starts from the previous direction, so clearing it makes the result exact: 0 + 0.2
    // x (1 - 0) = 0.2 on z.
    e->moveDirection = Vector3::zero();
    e->targetPosition = Vector3(0, 0, 50);
    Vector3 before = e->transform()->position();
    Frames(1);
    // k = dt x Slip = 0.2 of the way to the unit direction; y carries the fall factor.
    EXPECT_NEAR(e->moveDirection.x, 0, 1e-4f);
    EXPECT_NEAR(e->moveDirection.z, 0.2f, 1e-4f);
    EXPECT_FLOAT_EQ(e->moveDirection.y, e->fallvelocity);
    // The blended direction times the walking speed 2 times the frame gives 0.2 x 2 x 0.02 = 0.008
    // units.
    EXPECT_NEAR(e->transform()->position().z - before.z, 0.2f * 2 * 0.02f, 2e-3f);
    EXPECT_TRUE(Anim(e)->GetBool("Walk"));
    EXPECT_FALSE(Anim(e)->GetBool("Idle"));
}

TEST_F(GroundCreatureTest, ZeroDirectionFacesWorldForwardAndPullsMovementToZero) {
    Enemy* e = Creature<Enemy>({5, 0.01f, 5});
    Frames(2);
    e->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    e->state = 0;
    e->timethink = 100;
    e->moveDirection = Vector3(1, 0, 0);
    // A target at the creature's own position gives a zero direction, so x goes from 1 to 1 + 0.2
    // x (0 - 1) = 0.8 and the facing turns toward identity.
    e->targetPosition = e->transform()->position();
    Frames(1);
    EXPECT_NEAR(e->moveDirection.x, 0.8f, 1e-4f);
    Quaternion expected = Quaternion::Lerp(Quaternion::Euler(0, 90, 0), Quaternion::identity(), 0.1f);
    EXPECT_TRUE(kx::test::SameRotation(e->transform()->rotation(), expected, 0.5f));
}

TEST_F(GroundCreatureTest, FallFactorGrowsInTheAirAndIsNeverReset) {
    Enemy* e = Creature<Enemy>({0, 5, 0});
    e->state = 1;  // stand still; only the fall moves it
    Frames(1);
    EXPECT_FALSE(e->isGrounded);
    EXPECT_NEAR(e->fallvelocity, -90 * 0.02f, 1e-4f);
    // The cap of 200 frames, 4 s, makes a creature that never lands fail the assertion below
    // instead of looping forever.
    for (int i = 0; i < 200 && !e->isGrounded; ++i) Frames(1);
    ASSERT_TRUE(e->isGrounded);
    float landed = e->fallvelocity;
    EXPECT_LT(landed, -1.8f);
    Frames(20);
    EXPECT_FLOAT_EQ(e->fallvelocity, landed);  // kept for good
    EXPECT_FLOAT_EQ(e->moveDirection.y, landed);
    EXPECT_NEAR(e->transform()->position().y, 0, 0.1f);  // pressed onto the floor, not through it
}

TEST_F(GroundCreatureTest, GravityMultScalesTheFall) {
    Enemy* e = Creature<Enemy>({0, 50, 0});
    e->GravityMult = 0.5f;
    e->state = 1;
    Frames(2);
    // Two airborne frames at half gravity add -0.9 each, -1.8 in total; the start at y = 50 keeps
    // the floor out of reach.
    EXPECT_NEAR(e->fallvelocity, 2 * 0.5f * -90 * 0.02f, 1e-4f);
}

TEST_F(GroundCreatureTest, AnimationParametersOfEachCreature) {
    // A state outside 0..2 moves nothing and sets nothing, so the first-frame parameters show.
    Enemy* e = Creature<Enemy>({0, 0.01f, 0}, true, 7);
    Damege* d = Creature<Damege>({5, 0.01f, 0}, true, 7);
    Frames(1);
    EXPECT_TRUE(Anim(e)->GetBool("Idle"));
    EXPECT_FALSE(Anim(e)->GetBool("Walk"));
    EXPECT_TRUE(Anim(d)->GetBool("Walk"));
    EXPECT_FALSE(Anim(d)->GetBool("Idle"));
    EXPECT_EQ(e->state, 7);
    struct Case {
        int state;
        bool enemyWalk, enemyIdle, damegeWalk;
    } cases[] = {{0, true, false, false}, {1, false, true, false}};
    for (auto& c : cases) {
        // State and timer are rewritten for each row, so the second row does not depend on what
        // the first left behind.
        e->state = d->state = c.state;
        e->timethink = d->timethink = 100;
        Frames(1);
        EXPECT_EQ(Anim(e)->GetBool("Walk"), c.enemyWalk) << c.state;
        EXPECT_EQ(Anim(e)->GetBool("Idle"), c.enemyIdle) << c.state;
        EXPECT_EQ(Anim(d)->GetBool("Walk"), c.damegeWalk) << c.state;  // ends every walk/idle frame false
    }
}

TEST_F(GroundCreatureTest, WithoutAnimatorItStillMoves) {
    // Without an Animator there are no flags to set, and the movement must not depend on them.
    Damege* d = Creature<Damege>({0, 0.01f, 0}, false);
    Frames(2);
    d->state = 0;
    d->timethink = 100;
    d->targetPosition = Vector3(100, 0, 0);
    float x0 = d->transform()->position().x;
    Frames(10);
    EXPECT_GT(d->transform()->position().x, x0 + 0.1f);
}

TEST_F(GroundCreatureTest, GroundCheckNeedsACollider) {
    // Only 0.05 above the floor, so the failed ground check comes from the absent collider and not
    // from the height.
    SceneObject* bare = Make("Bare", {0, 0.05f, 0});
    Enemy* e = bare->AddComponent<Enemy>();
    e->state = 1;
    Frames(1);
    EXPECT_FALSE(e->GroundChecking());
    EXPECT_FALSE(e->isGrounded);
}
