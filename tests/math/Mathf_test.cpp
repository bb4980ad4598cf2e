// Scalar helpers: clamps, interpolation, angles, damping and rounding.
#include <gtest/gtest.h>

#include <limits>

#include "platform/math/Mathf.h"

using kx::Mathf;

// Checks the scalar maths helpers by calling them directly and comparing the results with literal
// values or bounds. The tests share no fixture or state, so they can run in any order. Where many
// inputs exercise the same rule, a local table pairs them with their results and the failure
// message names the case. The damping tests differ in that the caller owns the velocity: it goes
// in by reference, is updated by the step and must be handed to the next one.
TEST(Mathf, ClampsAndLerps) {
    EXPECT_EQ(Mathf::Clamp(5.0f, 0.0f, 1.0f), 1.0f);
    EXPECT_EQ(Mathf::Clamp(-5.0f, 0.0f, 1.0f), 0.0f);
    EXPECT_EQ(Mathf::Clamp(0.5f, 0.0f, 1.0f), 0.5f);
    EXPECT_EQ(Mathf::Clamp(7, 0, 5), 5);
    EXPECT_EQ(Mathf::Clamp(-7, 0, 5), 0);
    EXPECT_EQ(Mathf::Clamp(5, 0.0f, 0.5f), 0.5f);  // mixed arguments clamp in float
    EXPECT_EQ(Mathf::Clamp01(1.5f), 1.0f);
    EXPECT_EQ(Mathf::Clamp01(-0.5f), 0.0f);
    EXPECT_EQ(Mathf::Lerp(0, 10, 0.25f), 2.5f);
    // Lerp holds t to 0..1, so 1.5 stops at 10, while LerpUnclamped carries on to 15.
    EXPECT_EQ(Mathf::Lerp(0, 10, 1.5f), 10.0f);
    EXPECT_EQ(Mathf::Lerp(0, 10, -1), 0.0f);
    EXPECT_EQ(Mathf::LerpUnclamped(0, 10, 1.5f), 15.0f);
    EXPECT_EQ(Mathf::InverseLerp(10, 20, 15), 0.5f);
    EXPECT_EQ(Mathf::InverseLerp(10, 20, 25), 1.0f);
    // A reversed range still measures from its first argument: (12 - 20) / (10 - 20) = 0.8.
    EXPECT_EQ(Mathf::InverseLerp(20, 10, 12), 0.8f);
    EXPECT_EQ(Mathf::InverseLerp(5, 5, 7), 0.0f);  // empty range: 0, not NaN
    EXPECT_EQ(Mathf::SmoothStep(0, 10, 0.5f), 5.0f);
    EXPECT_EQ(Mathf::SmoothStep(0, 10, 2), 10.0f);
    EXPECT_EQ(Mathf::Min(2, 3.5f), 2.0f);
    EXPECT_EQ(Mathf::Max(2, 3), 3);
}

TEST(Mathf, MoveTowardsNeverPassesTheTarget) {
    struct Case {
        float current, target, maxDelta, expected;
    };
    // The step is cut short at the target in both directions. A negative step moves away from it:
    // 0 toward 10 by -2 gives -2.
    const Case cases[] = {
        {0, 10, 3, 3}, {0, 10, 20, 10}, {10, 0, 3, 7}, {10, 0, 30, 0}, {5, 5, 1, 5}, {0, 10, -2, -2},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Mathf::MoveTowards(c.current, c.target, c.maxDelta), c.expected)
            << c.current << " -> " << c.target << " by " << c.maxDelta;
}

TEST(Mathf, RepeatPingPongAndAngles) {
    struct Case {
        float got, expected;
        const char* what;
    };
    // Angle differences take the short way round, and an exact half turn comes out as +180.
    // LerpAngle adds that difference to its start without wrapping, so 350 to 10 at one half is
    // 350 + 20 x 0.5 = 360, not 0. MoveTowardsAngle returns the target as given once it is within
    // reach: 10, not 370.
    const Case cases[] = {
        {Mathf::Repeat(7, 3), 1, "Repeat(7,3)"},
        {Mathf::Repeat(-1, 3), 2, "Repeat(-1,3)"},
        {Mathf::Repeat(3, 3), 0, "Repeat(3,3)"},
        {Mathf::PingPong(1, 3), 1, "PingPong(1,3)"},
        {Mathf::PingPong(4, 3), 2, "PingPong(4,3)"},
        {Mathf::PingPong(6, 3), 0, "PingPong(6,3)"},
        {Mathf::DeltaAngle(350, 10), 20, "DeltaAngle(350,10)"},
        {Mathf::DeltaAngle(10, 350), -20, "DeltaAngle(10,350)"},
        {Mathf::DeltaAngle(0, 180), 180, "DeltaAngle(0,180)"},
        {Mathf::DeltaAngle(0, 540), 180, "DeltaAngle(0,540)"},
        {Mathf::DeltaAngle(-720, 45), 45, "DeltaAngle(-720,45)"},
        {Mathf::LerpAngle(350, 10, 0.5f), 360, "LerpAngle(350,10,.5)"},
        {Mathf::LerpAngle(10, 350, 0.5f), 0, "LerpAngle(10,350,.5)"},
        {Mathf::LerpAngle(0, 90, 2), 90, "LerpAngle clamps t"},
        {Mathf::MoveTowardsAngle(350, 10, 5), 355, "MoveTowardsAngle(350,10,5)"},
        {Mathf::MoveTowardsAngle(350, 10, 30), 10, "MoveTowardsAngle(350,10,30)"},
        {Mathf::MoveTowardsAngle(10, 350, 5), 5, "MoveTowardsAngle(10,350,5)"},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.got, c.expected, 1e-4f) << c.what;
}

TEST(Mathf, SignRoundingAndIntConversions) {
    // Zero counts as positive, so the result is never 0 here.
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(3.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.1f), -1.0f);
    struct Case {
        float in;
        int round, floor, ceil;
    };
    // Exact halves round to the even neighbour: 2.5 gives 2 but 3.5 gives 4. Negative inputs tell
    // floor from truncation, as -2.5 floors to -3.
    const Case cases[] = {
        {2.5f, 2, 2, 3},    {3.5f, 4, 3, 4},     {-2.5f, -2, -3, -2}, {-3.5f, -4, -4, -3},
        {2.4f, 2, 2, 3},    {2.6f, 3, 2, 3},     {-0.5f, 0, -1, 0},   {0.5f, 0, 0, 1},
        {1.5f, 2, 1, 2},    {7.0f, 7, 7, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Mathf::RoundToInt(c.in), c.round) << c.in;
        EXPECT_EQ(Mathf::FloorToInt(c.in), c.floor) << c.in;
        EXPECT_EQ(Mathf::CeilToInt(c.in), c.ceil) << c.in;
    }
    EXPECT_EQ(Mathf::Round(2.5f), 2.0f);
    EXPECT_EQ(Mathf::Round(-1.5f), -2.0f);
    // Out-of-range conversions saturate instead of being undefined.
    EXPECT_EQ(Mathf::FloorToInt(1e20f), std::numeric_limits<int>::max());
    EXPECT_EQ(Mathf::CeilToInt(-1e20f), std::numeric_limits<int>::min());
    EXPECT_EQ(Mathf::RoundToInt(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(Mathf::RoundToInt(Mathf::Infinity), std::numeric_limits<int>::max());
}

TEST(Mathf, Approximately) {
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    // The tolerance grows with the values: a gap of about 0.0001 passes at 1000, while 0.00001
    // fails at 1.
    EXPECT_TRUE(Mathf::Approximately(1000.0f, 1000.0001f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.00001f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-30f));
    EXPECT_GT(Mathf::Epsilon, 0.0f);
    EXPECT_EQ(Mathf::Deg2Rad * 180.0f, Mathf::PI);
    EXPECT_NEAR(Mathf::Rad2Deg * Mathf::PI, 180.0f, 1e-4f);
}

TEST(Mathf, SmoothDampStepMatchesTheCriticallyDampedFormula) {
    // Worked by hand: omega = 2, x = 0.2, decay = 1 / 1.22108, temp = -2.
    float vel = 0;
    // Continuing by hand: out = 10 + (-10 - 2) x decay = 0.17264, and vel = (0 - 2 x -2) x decay =
    // 3.27579.
    float out = Mathf::SmoothDamp(0, 10, vel, 1.0f, 0.1f);
    EXPECT_NEAR(out, 0.17264f, 1e-4f);
    EXPECT_NEAR(vel, 3.27579f, 1e-4f);
}

TEST(Mathf, SmoothDampConvergesRespectsMaxSpeedAndToleratesNoTime) {
    float pos = 0, vel = 0;
    // 600 steps are ten seconds, over thirty times the smoothing time, so the value has long
    // settled.
    for (int i = 0; i < 600; ++i) {
        pos = Mathf::SmoothDamp(pos, 10, vel, 0.3f, 1.0f / 60.0f);
        ASSERT_LE(pos, 10.0f) << "overshot at step " << i;
    }
    EXPECT_NEAR(pos, 10, 1e-3f);
    // Both are cleared because leftover velocity would carry into the next run.
    pos = 0;
    vel = 0;
    for (int i = 0; i < 60; ++i) pos = Mathf::SmoothDamp(pos, 100, vel, 0.1f, 1.0f / 60.0f, 2.0f);
    EXPECT_LE(pos, 2.0f + 1e-3f);  // one second at most 2 units per second
    EXPECT_GT(pos, 1.0f);
    // A paused frame: nothing moves and the velocity stays a number.
    vel = 0;
    // Starting on the target with no time passing is where distance over time would be 0 / 0.
    EXPECT_EQ(Mathf::SmoothDamp(5, 5, vel, 0.3f, 0.0f), 5.0f);
    EXPECT_EQ(vel, 0.0f);
    vel = 1.5f;
    // Away from the target, a nonzero velocity must survive the pause so that motion can resume
    // with it.
    EXPECT_EQ(Mathf::SmoothDamp(3, 5, vel, 0.3f, 0.0f), 3.0f);
    EXPECT_EQ(vel, 1.5f);
}
