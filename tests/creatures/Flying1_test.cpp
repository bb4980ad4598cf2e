// Flying1 in the physics step: start with and without delay, strict timers, animation changes,
// altitude steering and clamp, banking limits, bounded turning, homing, landing and parking.
#include "creatures/Flying1.h"

#include "creatures/CreatureWorld.h"
#include "math/Expect.h"
#include "platform/physics/Physics.h"

using namespace kx;

class Flying1Test : public CreatureWorld {
protected:
    SceneObject* centre = nullptr;
    SceneObject* home = nullptr;
    void SetUp() override {
        CreatureWorld::SetUp();
        centre = Make("Centre", {0, 50, 0});
        home = Make("Home", {0, 0, 0});
    }
    Flying1* Bird(Vector3 pos, float delay = 0) {
        SceneObject* o = Make("Bird", pos);
        o->AddComponent<Animator>();
        auto* rb = o->AddComponent<Rigidbody>();
        rb->useGravity = false;
        auto* f = o->AddComponent<Flying1>();
        f->idleSpeed = 5;
        f->turnSpeed = 90;
        f->switchSeconds = 1;
        f->idleRatio = 0;
        f->animSpeedMinMax = {1, 3};
        f->moveSpeedMinMax = {10, 30};
        f->changeAnimEveryFromTo = {2, 4};
        f->changeTargetEveryFromTo = {1, 2};
        f->homeTarget = &home->transform();
        f->flyingTarget = &centre->transform();
        f->radiusMinMax = {20, 40};
        f->yMinMax = {10, 100};
        f->delayStart = delay;
        return f;
    }
    // One frame of 0.02 s is one physics step.
    static void Steps(int n) { Frames(n, 0.02f); }
    static Animator* Anim(Flying1* f) { return f->GetComponent<Animator>(); }
    static Rigidbody* Body(Flying1* f) { return f->GetComponent<Rigidbody>(); }
};

TEST_F(Flying1Test, ZeroDelayFliesFromTheFirstStepNegativeGlidesAtOnce) {
    Flying1* a = Bird({30, 50, 0}, 0);
    Flying1* b = Bird({-30, 50, 0}, -1);
    b->transform()->SetEulerAngles({0, 90, 0});
    Steps(1);
    // b's first frame gave it the glide; a's did not, but its first step already ran.
    EXPECT_NEAR(a->timeSinceTarget, 0.02f, 1e-6f);
    EXPECT_NEAR(b->timeSinceTarget, 0.02f, 1e-6f);
    EXPECT_TRUE(kx::test::Near(b->direction, Vector3(1, 0, 0), 1e-3f));
}

TEST_F(Flying1Test, NegativeDelaySetsTheInitialGlideOnTheFirstFrame) {
    Flying1* b = Bird({-30, 50, 0}, -1);
    b->transform()->SetEulerAngles({0, 90, 0});
    b->Start();  // the first-frame step on its own
    EXPECT_TRUE(kx::test::Near(Body(b)->velocity(), Vector3(5, 0, 0), 1e-3f));
    Flying1* a = Bird({30, 50, 0}, 0);
    a->Start();
    EXPECT_TRUE(kx::test::Near(Body(a)->velocity(), Vector3::zero()));
}

TEST_F(Flying1Test, PositiveDelayOnlyCountsDown) {
    Flying1* f = Bird({30, 50, 0}, 0.05f);
    Steps(2);
    EXPECT_NEAR(f->delayStart, 0.01f, 1e-5f);
    EXPECT_FLOAT_EQ(f->timeSinceTarget, 0);
    Steps(1);
    EXPECT_LE(f->delayStart, 0);
    EXPECT_FLOAT_EQ(f->timeSinceTarget, 0);
    Steps(1);
    EXPECT_NEAR(f->timeSinceTarget, 0.02f, 1e-6f);
}

TEST_F(Flying1Test, TimersAreStrictAndFireOnTheSecondStep) {
    Flying1* f = Bird({30, 50, 0});
    Steps(1);
    EXPECT_FLOAT_EQ(f->currentAnim, 0);
    EXPECT_TRUE(f->rotateTarget == Vector3::zero());
    EXPECT_NEAR(f->changeAnim, -0.02f, 1e-6f);
    EXPECT_NEAR(f->changeTarget, -0.02f, 1e-6f);
    Steps(1);
    EXPECT_GE(f->currentAnim, 1);
    EXPECT_LE(f->currentAnim, 3);
    EXPECT_GE(f->changeAnim, 2 - 0.02f - 1e-5f);
    EXPECT_NEAR(f->timeSinceAnim, 0.02f, 1e-6f);
    EXPECT_NEAR(f->rotateTarget.magnitude(), 1, 1e-4f);
    EXPECT_FLOAT_EQ(Anim(f)->GetFloat("flySpeed"), f->currentAnim);
    EXPECT_FLOAT_EQ(Anim(f)->speed, f->currentAnim);
    // speed follows the animation value across the speed range.
    float t = (f->currentAnim - 1) / 2;
    EXPECT_NEAR(f->speed, 10 + 20 * t, 1e-3f);
    EXPECT_FLOAT_EQ(f->prevSpeed, 0);
}

TEST_F(Flying1Test, AnimationChangeRules) {
    Flying1* f = Bird({30, 50, 0});
    Anim(f)->SetFloat("flySpeed", 7);
    Anim(f)->speed = 7;
    f->idleRatio = 1;  // always 0, equal to the current value: nothing is touched
    Steps(2);
    EXPECT_FLOAT_EQ(f->currentAnim, 0);
    EXPECT_FLOAT_EQ(Anim(f)->GetFloat("flySpeed"), 7);
    EXPECT_FLOAT_EQ(Anim(f)->speed, 7);
    EXPECT_FLOAT_EQ(f->speed, 5);  // the value 0 always flies at idleSpeed
    // A change to 2, then back to 0: playback speed 1.
    f->idleRatio = 0;
    f->animSpeedMinMax = {2, 2};
    f->changeAnim = -1;
    Steps(1);
    EXPECT_FLOAT_EQ(Anim(f)->GetFloat("flySpeed"), 2);
    EXPECT_FLOAT_EQ(Anim(f)->speed, 2);
    EXPECT_FLOAT_EQ(f->speed, 10);  // an empty animation range maps to the low speed
    EXPECT_FLOAT_EQ(f->prevSpeed, 5);
    f->idleRatio = 1;
    f->changeAnim = -1;
    Steps(1);
    EXPECT_FLOAT_EQ(Anim(f)->GetFloat("flySpeed"), 0);
    EXPECT_FLOAT_EQ(Anim(f)->speed, 1);
    EXPECT_FLOAT_EQ(f->speed, 5);
}

TEST_F(Flying1Test, SpeedBlendsOverSwitchSeconds) {
    Flying1* f = Bird({30, 50, 0});
    f->changeAnim = 100;
    f->changeTarget = 100;
    f->rotateTarget = Vector3(0, 0, 1);
    f->prevSpeed = 10;
    f->speed = 20;
    f->switchSeconds = 1;
    f->timeSinceAnim = 0.48f;
    Steps(1);  // t = 0.5 after the timers advance
    EXPECT_NEAR(Body(f)->velocity().magnitude(), 15, 1e-2f);
    f->switchSeconds = 0;  // switches at once
    Steps(1);
    EXPECT_NEAR(Body(f)->velocity().magnitude(), 20, 1e-2f);
}

TEST_F(Flying1Test, AltitudeMarginSteersSteeplyAndTheClampHoldsTheBand) {
    Flying1* low = Bird({30, 15, 0});   // below yMin + 10
    Flying1* high = Bird({30, 95, 0});  // above yMax - 10
    Flying1* under = Bird({30, 5, 0});  // outside the band
    for (Flying1* f : {low, high, under}) {
        f->changeTarget = 100;
        f->rotateTarget = Vector3(1, 0, 0);
    }
    Steps(1);
    EXPECT_TRUE(kx::test::Near(low->rotateTarget, Vector3(1, 1, 0)));
    EXPECT_TRUE(kx::test::Near(high->rotateTarget, Vector3(1, -1, 0)));
    EXPECT_NEAR(under->transform()->position().y, 10, 0.5f);
    EXPECT_NEAR(under->position.y, 10, 1e-4f);
}

TEST_F(Flying1Test, BankTargetAndBankAngleStayWithin45) {
    Flying1* f = Bird({30, 50, 0});
    f->changeTarget = 100;
    f->turnSpeed = 10000;                     // bank at once
    f->rotateTarget = Vector3(-1, 0, 0.01f);  // nearly behind: 180 degrees off
    Steps(1);
    EXPECT_FLOAT_EQ(std::fabs(f->zturn), 45);
    EXPECT_LE(std::fabs(f->prevz), 45);
    EXPECT_FLOAT_EQ(std::fabs(f->prevz), 45);
    for (int i = 0; i < 20; ++i) {
        Steps(1);
        EXPECT_LE(std::fabs(f->zturn), 45);
        EXPECT_LE(std::fabs(f->prevz), 45);
    }
}

TEST_F(Flying1Test, HeadingTurnsAtMostTurnSpeedPerStepAndKeepsRotationWithoutTarget) {
    Flying1* f = Bird({30, 50, 0});
    f->changeTarget = 100;
    Quaternion r0 = f->transform()->rotation();
    Steps(1);  // rotateTarget still zero: nothing to turn toward
    EXPECT_TRUE(kx::test::SameRotation(f->transform()->rotation(), r0));
    f->rotateTarget = Vector3(1, 0, 0);
    Quaternion before = f->transform()->rotation();
    Steps(1);
    float turned = Quaternion::Angle(before, f->transform()->rotation());
    // Heading at most 90 x 0.02 = 1.8 degrees, plus the bank about z, also at most 1.8.
    EXPECT_GT(turned, 1.0f);
    EXPECT_LE(turned, 1.8f * 2 + 0.01f);
    float yaw = f->transform()->eulerAngles().y;
    EXPECT_NEAR(yaw, 1.8f, 0.05f);
}

TEST_F(Flying1Test, RingKeepsTheBirdBetweenTheRadii) {
    Flying1* out = Bird({60, 50, 0});  // beyond 40: back toward the centre
    Flying1* in = Bird({5, 50, 0});    // inside 20: away from it
    Steps(2);
    EXPECT_TRUE(kx::test::Near(out->rotateTarget, Vector3(-1, 0, 0)));
    EXPECT_TRUE(kx::test::Near(in->rotateTarget, Vector3(1, 0, 0)));
}

TEST_F(Flying1Test, HomingRenewsTowardTheJitteredBaseEveryFifthOfASecond) {
    Flying1* f = Bird({0, 60, 100});
    f->returnToBase = true;
    Steps(2);
    EXPECT_NEAR(f->changeTarget, 0.2f - 0.02f, 1e-5f);
    EXPECT_NEAR(f->randomizedBase.x, 0, 1e-5f);
    EXPECT_NEAR(f->randomizedBase.z, 0, 1e-5f);
    EXPECT_LE(std::fabs(f->randomizedBase.y), 5);
    Vector3 toBase = (f->randomizedBase - Vector3(0, 60, 100)).normalized();
    EXPECT_TRUE(kx::test::Near(f->rotateTarget, toBase, 1e-2f));
}

TEST_F(Flying1Test, LandingRaisesTurnSpeedThenParks) {
    Flying1* f = Bird({0, 12, 6});
    f->returnToBase = true;
    f->randomBaseOffset = 0;
    f->randomizedBase = Vector3(0, 12, 0);  // 6 away: inside the landing zone
    Body(f)->SetVelocity(Vector3(0, 0, -1));
    Steps(1);
    EXPECT_FLOAT_EQ(f->turnSpeed, 300);
    EXPECT_FLOAT_EQ(f->turnSpeedBackup, 90);
    // Closer than idleSpeed: slows to the remaining distance.
    EXPECT_LE(Body(f)->velocity().magnitude(), 5 + 1e-3f);
    // Within 2 of the base: parked, turn speed restored, every later step the same.
    f->transform()->SetPosition(f->randomizedBase + Vector3(0, 0, 1.5f));
    Steps(1);
    EXPECT_TRUE(kx::test::Near(Body(f)->velocity(), Vector3::zero()));
    EXPECT_FLOAT_EQ(f->turnSpeed, 90);
    float sinceTarget = f->timeSinceTarget;
    Steps(5);
    EXPECT_FLOAT_EQ(f->timeSinceTarget, sinceTarget);
    EXPECT_FLOAT_EQ(f->turnSpeed, 90);
}
