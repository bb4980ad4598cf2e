// Quaternion rotations in the left-handed world, Euler order z-x-y, interpolation.
#include <gtest/gtest.h>

#include "math/Expect.h"
#include "platform/math/Math.h"

using namespace kx;
using kx::test::Near;
using kx::test::SameRotation;

TEST(Quaternion, EulerSingleAxesAndOrder) {
    struct Case {
        Vector3 euler, v, expected;
    };
    // In {30, 0, 0} forward becomes (0, -sin 30, cos 30) = (0, -0.5, 0.866). Each order case uses
    // quarter turns, so a wrong order lands on a different axis instead of a slightly different
    // value.
    const Case cases[] = {
        // Single axes: +x pitches forward down, +y turns forward to the right, +z rolls right to up.
        {{90, 0, 0}, Vector3::forward(), Vector3::down()},
        {{90, 0, 0}, Vector3::up(), Vector3::forward()},
        {{0, 90, 0}, Vector3::forward(), Vector3::right()},
        {{0, 90, 0}, Vector3::right(), Vector3::back()},
        {{0, 0, 90}, Vector3::right(), Vector3::up()},
        {{0, 0, 90}, Vector3::up(), Vector3::left()},
        {{30, 0, 0}, Vector3::forward(), {0, -0.5f, 0.8660254f}},
        {{0, -90, 0}, Vector3::forward(), Vector3::left()},
        // Order: z first, then x, then y (the other orders give the values in the comments).
        {{90, 90, 0}, Vector3::forward(), Vector3::down()},    // y first: right
        {{0, 90, 90}, Vector3::right(), Vector3::up()},        // y first: back
        {{90, 0, 90}, Vector3::right(), Vector3::forward()},   // x first: up
        {{90, 90, 90}, Vector3::right(), Vector3::right()},    // z: up, x: forward, y: right
        {{0, 180, 0}, Vector3::forward(), Vector3::back()},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Near(Quaternion::Euler(c.euler) * c.v, c.expected))
            << "Euler" << FormatVector3(c.euler) << " * " << FormatVector3(c.v);
        // The overload taking three floats must agree with the one taking a vector.
        EXPECT_TRUE(Near(Quaternion::Euler(c.euler.x, c.euler.y, c.euler.z) * c.v, c.expected));
    }
    // The composition itself: Euler(x, y, z) == qy * qx * qz.
    Quaternion composed = Quaternion::AngleAxis(40, Vector3::up()) * Quaternion::AngleAxis(20, Vector3::right()) *
                          Quaternion::AngleAxis(-70, Vector3::forward());
    // The rightmost factor acts first, so the -70 roll about z comes before the pitch of 20 and
    // the yaw of 40.
    EXPECT_TRUE(SameRotation(Quaternion::Euler(20, 40, -70), composed));
}

TEST(Quaternion, EulerAnglesReadBackInZeroTo360) {
    struct Case {
        Vector3 in, out;
    };
    // Inputs outside 0..360 wrap, so -10 reads 350 and 370 reads 10. With x at 90, yaw and roll
    // turn about the same line and just their difference survives: 30 - 20 = 10. With x at -90 it
    // is their sum: 30 + 20 = 50, and x itself reads 270.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{30, 45, 60}, {30, 45, 60}},
        {{-10, 0, 0}, {350, 0, 0}},
        {{0, -90, 0}, {0, 270, 0}},
        {{10, -20, -30}, {10, 340, 330}},
        {{0, 370, 0}, {0, 10, 0}},
        {{0, 0, 180}, {0, 0, 180}},
        {{-45, 135, 10}, {315, 135, 10}},
        {{89, 10, 20}, {89, 10, 20}},
        {{0, 359.5f, 0}, {0, 359.5f, 0}},
        // Straight up or down: the turn about the vertical goes into y, z reads 0.
        {{90, 30, 0}, {90, 30, 0}},
        {{90, 30, 20}, {90, 10, 0}},
        {{-90, 30, 20}, {270, 50, 0}},
    };
    for (const Case& c : cases) {
        Vector3 e = Quaternion::Euler(c.in).eulerAngles();
        EXPECT_TRUE(Near(e, c.out, 0.01f)) << "Euler" << FormatVector3(c.in) << " read back " << FormatVector3(e);
        // The numbers may differ from the input, as in the straight up and down cases, but feeding
        // them back must give the same rotation.
        EXPECT_TRUE(SameRotation(Quaternion::Euler(e), Quaternion::Euler(c.in)));
    }
}

// The grid has 25 * 17 * 13 = 5525 rotations, including x = 90 and x = -90, where yaw and roll
// merge. Whole-number steps keep the float counters exact, so the end values are reached.
TEST(Quaternion, EulerAnglesRoundTripOverAGrid) {
    for (float x = -180; x <= 180; x += 15)
        for (float y = -360; y <= 360; y += 45)
            for (float z = -180; z <= 180; z += 30) {
                // One rotation can have several Euler forms: (120, 0, 0) is also (60, 180, 180).
                // The check below therefore compares rotations and not the three numbers.
                Quaternion q = Quaternion::Euler(x, y, z);
                Vector3 e = q.eulerAngles();
                for (int i = 0; i < 3; ++i) {
                    ASSERT_GE(e[i], 0.0f);
                    // The upper bound is strict because a tiny negative angle plus 360 can round
                    // to exactly 360 in float, which should read as 0.
                    ASSERT_LT(e[i], 360.0f);
                }
                ASSERT_TRUE(SameRotation(Quaternion::Euler(e), q, 0.02f))
                    << "Euler(" << x << ", " << y << ", " << z << ") read back " << FormatVector3(e);
            }
}

TEST(Quaternion, LookRotation) {
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::forward()), Quaternion::identity()));
    // Facing right is a yaw of +90, in line with Euler, where +y turns forward to the right.
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::right()), Quaternion::Euler(0, 90, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::back()), Quaternion::Euler(0, 180, 0)));
    // The input need not have unit length: (0, -1, 1) points halfway between forward and down,
    // which is a pitch of +45.
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation({0, -1, 1}), Quaternion::Euler(45, 0, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation({1, 0, 1}), Quaternion::Euler(0, 45, 0)));
    // Up rolls the rotation: an up of +x is a roll of -90 about forward.
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::forward(), Vector3::right()),
                             Quaternion::Euler(0, 0, -90)));
    // Zero forward: identity. Forward along up: still faces forward.
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity()));
    // With the direction along up there is no level right to choose, so only the facing is checked
    // and the roll is left open.
    EXPECT_TRUE(Near(Quaternion::LookRotation(Vector3::down()) * Vector3::forward(), Vector3::down()));
    EXPECT_TRUE(Near(Quaternion::LookRotation(Vector3::up()) * Vector3::forward(), Vector3::up()));
    // General directions: faces the direction and keeps right level (no roll).
    const Vector3 dirs[] = {{1, 2, 3}, {-4, 0.5f, -1}, {0.1f, -3, 0.2f}, {-1, 0, 0}};
    for (Vector3 d : dirs) {
        Quaternion q = Quaternion::LookRotation(d);
        EXPECT_TRUE(Near(q * Vector3::forward(), d.normalized())) << FormatVector3(d);
        // A level right vector has no vertical part, so its dot product with up is zero.
        EXPECT_NEAR(Vector3::Dot(q * Vector3::right(), Vector3::up()), 0, 1e-5f) << FormatVector3(d);
        // An upside-down camera also has a level right vector; a positive vertical part of its up
        // vector rules that out.
        EXPECT_GT(Vector3::Dot(q * Vector3::up(), Vector3::up()), 0) << FormatVector3(d);
    }
}

TEST(Quaternion, AngleAxisFromToAndInverse) {
    EXPECT_TRUE(SameRotation(Quaternion::AngleAxis(90, Vector3::up()), Quaternion::Euler(0, 90, 0)));
    // The axis length must not matter: (0, 5, 0) turns by the same 90 degrees as a unit axis.
    EXPECT_TRUE(SameRotation(Quaternion::AngleAxis(90, {0, 5, 0}), Quaternion::Euler(0, 90, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::AngleAxis(-30, Vector3::right()), Quaternion::Euler(-30, 0, 0)));
    // A zero axis gives no direction to turn about, so the result is identity whatever the angle.
    EXPECT_TRUE(SameRotation(Quaternion::AngleAxis(45, Vector3::zero()), Quaternion::identity()));

    struct Case {
        Vector3 from, to;
    };
    // Opposite directions have no single shortest arc: a half turn about any perpendicular axis
    // will do. The checks look at the effect of the rotation, so they do not depend on the axis
    // picked. The last pair differs in length alone and needs no turn.
    const Case cases[] = {
        {Vector3::forward(), Vector3::right()}, {Vector3::up(), {1, 1, 0}},  {{1, 2, 3}, {-3, 0.5f, 2}},
        {Vector3::forward(), Vector3::back()},  {Vector3::up(), Vector3::down()}, {Vector3::right(), Vector3::left()},
        {{2, 0, 0}, {7, 0, 0}},
    };
    for (const Case& c : cases) {
        Quaternion q = Quaternion::FromToRotation(c.from, c.to);
        EXPECT_TRUE(Near(q * c.from.normalized(), c.to.normalized()))
            << FormatVector3(c.from) << " -> " << FormatVector3(c.to);
        // A rotation could carry from onto to and still add a spin about to. Its total angle would
        // then exceed the angle between the vectors, so this check demands the shortest arc.
        EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), q), Vector3::Angle(c.from, c.to), 0.01f);
    }
    EXPECT_TRUE(SameRotation(Quaternion::FromToRotation(Vector3::zero(), Vector3::up()), Quaternion::identity()));

    Quaternion q = Quaternion::Euler(12, -80, 33);
    EXPECT_TRUE(SameRotation(q * Quaternion::Inverse(q), Quaternion::identity()));
    // The inverse must undo q on a vector too, not just cancel in the quaternion product.
    EXPECT_TRUE(Near(Quaternion::Inverse(q) * (q * Vector3(1, 2, 3)), {1, 2, 3}));
    // Composition applies the right-hand side first.
    Quaternion a = Quaternion::Euler(0, 90, 0), b = Quaternion::Euler(90, 0, 0);
    EXPECT_TRUE(Near((a * b) * Vector3::forward(), a * (b * Vector3::forward())));
    // b pitches forward to down, and the yaw a leaves down where it is.
    EXPECT_TRUE(Near((a * b) * Vector3::forward(), Vector3::down()));
    // In the other order the yaw turns forward to right, which lies on the pitch axis and so stays
    // put.
    EXPECT_TRUE(Near((b * a) * Vector3::forward(), Vector3::right()));

    float deg;
    Vector3 axis;
    Quaternion::Euler(0, 90, 0).ToAngleAxis(deg, axis);
    EXPECT_NEAR(deg, 90, 1e-3f);
    EXPECT_TRUE(Near(axis, Vector3::up()));
    Quaternion::identity().ToAngleAxis(deg, axis);
    // A zero turn has no axis of its own, so the axis is not checked here.
    EXPECT_EQ(deg, 0.0f);
}

TEST(Quaternion, AngleAndEquality) {
    struct Case {
        Quaternion a, b;
        float degrees;
    };
    // For 0.01 degrees the cosine of the half angle is about 1 - 4e-9, which a float rounds to 1,
    // so an arccosine of the dot product would give 0. The pair 350 and 10 must give 20, not 340.
    // In the last case the extra 5 degree turn is the whole difference, whatever the starting
    // rotation.
    const Case cases[] = {
        {Quaternion::identity(), Quaternion::Euler(0, 90, 0), 90},
        {Quaternion::Euler(0, 350, 0), Quaternion::Euler(0, 10, 0), 20},
        {Quaternion::Euler(0, 0, 0), Quaternion::Euler(0, 180, 0), 180},
        {Quaternion::Euler(30, 0, 0), Quaternion::Euler(30, 0, 0), 0},
        {Quaternion::identity(), Quaternion::Euler(0.01f, 0, 0), 0.01f},  // small angles stay exact
        {Quaternion::Euler(10, 20, 30), Quaternion::Euler(10, 20, 30) * Quaternion::Euler(0, 0, 5), 5},
    };
    for (const Case& c : cases) EXPECT_NEAR(Quaternion::Angle(c.a, c.b), c.degrees, 1e-3f);

    Quaternion q = Quaternion::Euler(10, 20, 30);
    // Negating all four components leaves the rotation unchanged, so == must accept both signs.
    EXPECT_TRUE(q == Quaternion(-q.x, -q.y, -q.z, -q.w));  // the same rotation
    EXPECT_TRUE(q != Quaternion::Euler(10, 20, 31));
    // Zero length cannot be divided out; identity stands in so that the result is still a valid
    // rotation.
    EXPECT_TRUE(Quaternion::Normalize({0, 0, 0, 0}) == Quaternion::identity());
    // The length is 2 * sqrt(2), so this becomes (0, 0.7071, 0, 0.7071), a yaw of 90.
    Quaternion n = Quaternion(0, 2, 0, 2).normalized();
    EXPECT_NEAR(Quaternion::Dot(n, n), 1.0f, 1e-6f);
}

TEST(Quaternion, LerpAndSlerp) {
    const Quaternion a = Quaternion::identity(), b = Quaternion::Euler(0, 90, 0);
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0)));
    // Slerp turns at a constant rate; normalised lerp does not (21.6 degrees at a quarter, by hand).
    EXPECT_NEAR(Quaternion::Angle(a, Quaternion::Slerp(a, b, 0.25f)), 22.5f, 1e-3f);
    // 0.75 * a + 0.25 * b = (0, 0.17678, 0, 0.92678), and 2 * atan(0.17678 / 0.92678) is about
    // 21.6. The halfway point cannot tell the two methods apart, as both give 45 there.
    EXPECT_NEAR(Quaternion::Angle(a, Quaternion::Lerp(a, b, 0.25f)), 21.598f, 1e-2f);
    // Clamped and unclamped.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 2), b));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, -1), a));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, 2), b));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, -1), a));
    // Without the clamp, t = 2 carries the 90 degree turn on to 180, and t = -0.5 runs it
    // backwards to -45.
    EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(a, b, 2), Quaternion::Euler(0, 180, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(a, b, -0.5f), Quaternion::Euler(0, -45, 0)));
    // By hand: -0.5 * a + 1.5 * b = (0, 1.06066, 0, 0.56066), 2 * atan(1.06066 / 0.56066) = 124.28.
    EXPECT_NEAR(Quaternion::Angle(a, Quaternion::LerpUnclamped(a, b, 1.5f)), 124.28f, 1e-2f);
    // The shorter arc: 350 -> 10 passes through 0, not 180; a negated end point changes nothing.
    const Quaternion from = Quaternion::Euler(0, 350, 0), to = Quaternion::Euler(0, 10, 0);
    // Half angles of 175 and 5 degrees give a dot product of cos 170 = -0.985. A negative value
    // means the blend must flip the sign of one end, or it would go the long way round through
    // 180.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(from, to, 0.5f), Quaternion::identity()));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(from, to, 0.5f), Quaternion::identity()));
    const Quaternion negB(-b.x, -b.y, -b.z, -b.w);
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, negB, 0.5f), Quaternion::Euler(0, 45, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, negB, 0.5f), Quaternion::Euler(0, 45, 0)));
    // Nearly equal ends do not blow up.
    const Quaternion c = Quaternion::Euler(0, 0.001f, 0);
    // Slerp's weights divide by the sine of the angle between the ends, which is close to zero
    // here.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, c, 0.5f), Quaternion::Euler(0, 0.0005f, 0), 1e-3f));
    // With identical ends that sine is exactly zero, and an unguarded division would turn 0 / 0
    // into NaN.
    Quaternion s = Quaternion::Slerp(a, a, 0.5f);
    EXPECT_FALSE(std::isnan(s.w));
}

TEST(Quaternion, RotateTowardsStepsByAtMostMaxDegrees) {
    const Quaternion a = Quaternion::identity(), b = Quaternion::Euler(0, 90, 0);
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(a, b, 30), Quaternion::Euler(0, 30, 0)));
    // The limit of 200 is larger than the 90 degrees left, so the step must stop at b.
    Quaternion reached = Quaternion::RotateTowards(a, b, 200);
    EXPECT_EQ(reached.y, b.y);  // exactly the target once within reach
    EXPECT_EQ(reached.w, b.w);
    // Starting on the target leaves no angle to divide the step by, and the result must still be
    // the target.
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(b, b, 5), b));
    // Stepping repeatedly arrives and never overshoots.
    Quaternion q = Quaternion::Euler(0, 350, 0);
    const Quaternion target = Quaternion::Euler(40, 30, 0);
    // The gap is a yaw of 40 combined with a pitch of 40: 2 * acos(cos 20 * cos 20) is about 55.98
    // degrees. That takes seven full steps of 7 and an eighth of about 6.98.
    float start = Quaternion::Angle(q, target);
    int steps = 0;
    // The cap of 100 steps ends the loop even if the target is never reached; the step count below
    // then fails.
    while (q != target && steps < 100) {
        Quaternion next = Quaternion::RotateTowards(q, target, 7);
        // Each step covers the full 7 degrees, or just what remains on the last one.
        ASSERT_NEAR(Quaternion::Angle(q, next), std::min(7.0f, Quaternion::Angle(q, target)), 1e-2f);
        q = next;
        ++steps;
    }
    EXPECT_EQ(steps, static_cast<int>(std::ceil(start / 7)));
}
