// Vector2/3/4 and Color helpers checked against values worked out by hand.
#include <gtest/gtest.h>

#include <stdexcept>

#include "math/Expect.h"
#include "platform/math/Math.h"

using namespace kx;
using kx::test::Near;

TEST(Vector3, CrossFollowsTheLeftHandedWorld) {
    // The usual component formula applies: (0, 1, 0) x (0, 0, 1) = (1, 0, 0). The other two lines
    // follow by cycling the axes, and swapping the operands would flip the sign.
    EXPECT_TRUE(Near(Vector3::Cross(Vector3::up(), Vector3::forward()), Vector3::right()));
    EXPECT_TRUE(Near(Vector3::Cross(Vector3::right(), Vector3::up()), Vector3::forward()));
    EXPECT_TRUE(Near(Vector3::Cross(Vector3::forward(), Vector3::right()), Vector3::up()));
}

TEST(Vector3, AngleTable) {
    struct Case {
        Vector3 from, to;
        float degrees;
    };
    // The product of the two short lengths is 1e-6, so the cut-off for a zero vector must lie
    // below that. The square of 1e-20 drops below the normal float range, so that vector counts as
    // zero.
    const Case cases[] = {
        {Vector3::right(), Vector3::up(), 90},
        {Vector3::right(), Vector3::left(), 180},
        {Vector3::right(), {1, 1, 0}, 45},
        {{2, 0, 0}, {5, 0, 0}, 0},
        {{0, 0, 3}, {0, 3, 3}, 45},
        {{1e-3f, 0, 0}, {0, 1e-3f, 0}, 90},  // short vectors still have a direction
        {Vector3::zero(), Vector3::up(), 0},  // zero vector: 0 rather than NaN
        {{1e-20f, 0, 0}, Vector3::up(), 0},   // near zero
        {Vector3::up(), Vector3::zero(), 0},
    };
    for (const Case& c : cases) {
        float a = Vector3::Angle(c.from, c.to);
        EXPECT_FALSE(std::isnan(a));
        // Near 0 and 180 an arccosine magnifies rounding: a cosine one float step below 1 already
        // reads as about 0.02 degrees, hence the wide tolerance.
        EXPECT_NEAR(a, c.degrees, 0.02f) << FormatVector3(c.from) << " -> " << FormatVector3(c.to);
    }
}

TEST(Vector3, SignedAngleTakesTheSignOfTheAxis) {
    struct Case {
        Vector3 from, to, axis;
        float degrees;
    };
    // Turning forward towards right about up is positive, as a positive yaw is.
    const Case cases[] = {
        {Vector3::forward(), Vector3::right(), Vector3::up(), 90},
        {Vector3::forward(), Vector3::left(), Vector3::up(), -90},
        {Vector3::forward(), Vector3::right(), Vector3::down(), -90},
        {Vector3::forward(), {1, 0, 1}, Vector3::up(), 45},
        {Vector3::forward(), Vector3::down(), Vector3::right(), 90},
        {Vector3::forward(), Vector3::forward(), Vector3::up(), 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Vector3::SignedAngle(c.from, c.to, c.axis), c.degrees, 0.02f)
            << FormatVector3(c.from) << " -> " << FormatVector3(c.to) << " about " << FormatVector3(c.axis);
}

TEST(Vector3, ProjectionsAndClamps) {
    // The axis length cancels out: the dot product is 3, divided by the squared length 9 and times
    // (3, 0, 0), giving (1, 0, 0).
    EXPECT_TRUE(Near(Vector3::Project({1, 1, 0}, {3, 0, 0}), {1, 0, 0}));
    // A zero axis has a squared length of 0; the result is zero instead of a division by it.
    EXPECT_TRUE(Near(Vector3::Project({1, 2, 3}, Vector3::zero()), Vector3::zero()));
    // What remains is the vector minus its part along the normal: (1, 1, 0) - (0, 1, 0).
    EXPECT_TRUE(Near(Vector3::ProjectOnPlane({1, 1, 0}, {0, 2, 0}), {1, 0, 0}));
    // The length is 5, so all components are halved and the direction is kept. The shorter vector
    // on the next line passes through unchanged.
    EXPECT_TRUE(Near(Vector3::ClampMagnitude({3, 4, 0}, 2.5f), {1.5f, 2, 0}));
    EXPECT_TRUE(Near(Vector3::ClampMagnitude({1, 0, 0}, 5), {1, 0, 0}));
    // v - 2 * Dot(v, n) * n with a dot product of -1 adds 2 to y.
    EXPECT_TRUE(Near(Vector3::Reflect({1, -1, 0}, Vector3::up()), {1, 1, 0}));
    EXPECT_TRUE(Near(Vector3::Scale({1, 2, 3}, {2, 3, 4}), {2, 6, 12}));
    EXPECT_TRUE(Near(Vector3::Min({1, 5, -2}, {3, 0, -1}), {1, 0, -2}));
    EXPECT_TRUE(Near(Vector3::Max({1, 5, -2}, {3, 0, -1}), {3, 5, -1}));
}

TEST(Vector3, LengthsAndNormalising) {
    Vector3 v(3, 4, 0);
    EXPECT_FLOAT_EQ(v.magnitude(), 5);
    EXPECT_FLOAT_EQ(v.sqrMagnitude(), 25);
    EXPECT_TRUE(Near(v.normalized(), {0.6f, 0.8f, 0}));
    EXPECT_TRUE(Near(Vector3::Normalize({0, 0, -7}), Vector3::back()));
    // A vector this short is treated as having no direction, so it gives zero and not a unit
    // vector made of rounding noise.
    EXPECT_EQ(Vector3(1e-7f, 0, 0).normalized(), Vector3::zero());
    // The difference is (0, 3, 4), a 3-4-5 triangle.
    EXPECT_FLOAT_EQ(Vector3::Distance({1, 1, 1}, {1, 4, 5}), 5);
    EXPECT_FLOAT_EQ(Vector3::Dot({1, 2, 3}, {4, -5, 6}), 12);
}

TEST(Vector3, InterpolationAndMoveTowards) {
    const Vector3 a(0, 0, 0), b(10, -10, 20);
    EXPECT_TRUE(Near(Vector3::Lerp(a, b, 0.25f), {2.5f, -2.5f, 5}));
    // Lerp holds t within 0..1, so 1.5 gives the end and -1 the start; LerpUnclamped below extends
    // the line past both ends.
    EXPECT_TRUE(Near(Vector3::Lerp(a, b, 1.5f), b));
    EXPECT_TRUE(Near(Vector3::Lerp(a, b, -1), a));
    EXPECT_TRUE(Near(Vector3::LerpUnclamped(a, b, 1.5f), {15, -15, 30}));
    EXPECT_TRUE(Near(Vector3::LerpUnclamped(a, b, -0.5f), {-5, 5, -10}));
    EXPECT_TRUE(Near(Vector3::MoveTowards({0, 0, 0}, {10, 0, 0}, 3), {3, 0, 0}));
    // Never past the target, and exactly the target when within reach.
    Vector3 t(1.1f, 2.2f, 3.3f);
    Vector3 reached = Vector3::MoveTowards({1, 2, 3}, t, 100);
    // Components are compared one by one because == on vectors forgives small differences and
    // would hide a result that is merely close.
    EXPECT_EQ(reached.x, t.x);
    EXPECT_EQ(reached.y, t.y);
    EXPECT_EQ(reached.z, t.z);
}

TEST(Vector3, OperatorsAndApproximateEquality) {
    Vector3 v(1, 2, 3);
    EXPECT_TRUE(Near(v + Vector3(1, 1, 1), {2, 3, 4}));
    EXPECT_TRUE(Near(v - Vector3(1, 1, 1), {0, 1, 2}));
    EXPECT_TRUE(Near(v * 2, {2, 4, 6}));
    EXPECT_TRUE(Near(2 * v, {2, 4, 6}));
    EXPECT_TRUE(Near(v / 2, {0.5f, 1, 1.5f}));
    EXPECT_TRUE(Near(-v, {-1, -2, -3}));
    Vector3 w = v;
    w += Vector3(1, 0, 0);
    w -= Vector3(0, 2, 0);
    EXPECT_TRUE(Near(w, {2, 0, 3}));
    // Equality has a tolerance: a gap of 1e-6 counts as equal and one of 1e-4 does not.
    EXPECT_TRUE(Vector3(1, 0, 0) == Vector3(1 + 1e-6f, 0, 0));
    EXPECT_TRUE(Vector3(1, 0, 0) != Vector3(1 + 1e-4f, 0, 0));
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[2], 3);
    // Indexing returns a reference, so writing through v[1] changes y.
    v[1] = 9;
    EXPECT_EQ(v.y, 9);
    EXPECT_THROW(v[3], std::out_of_range);
    EXPECT_THROW(v[-1], std::out_of_range);
    // The conversion from Vector2 is implicit and sets z to 0.
    Vector3 widened = Vector2(4, 5);
    EXPECT_TRUE(Near(widened, {4, 5, 0}));
}

TEST(Vector3, SmoothDampArrivesWithoutOvershoot) {
    // vel carries the motion from one call to the next: SmoothDamp both reads and updates it, so
    // each moving value needs its own, kept between frames.
    Vector3 pos(0, 0, 0), vel;
    const Vector3 target(3, 0, 4);
    // 600 frames of 1/60 s make 10 seconds, twenty times the smoothing time of 0.5.
    for (int i = 0; i < 600; ++i) {
        pos = Vector3::SmoothDamp(pos, target, vel, 0.5f, 1.0f / 60.0f);
        // The motion starts at the origin, so target is also the direction of travel. The dot
        // product turns positive once pos is beyond the target along that line.
        ASSERT_LE(Vector3::Dot(pos - target, target), 1e-4f) << "overshot at step " << i;
    }
    EXPECT_TRUE(Near(pos, target, 1e-3f));
    // The speed limit is on the whole vector.
    pos = Vector3::zero();
    vel = Vector3::zero();
    // One second at a top speed of 2 allows 2 units in total. A limit on each axis would let the
    // diagonal reach 2 * sqrt(2) = 2.83 and fail the check below.
    for (int i = 0; i < 60; ++i) pos = Vector3::SmoothDamp(pos, {100, 100, 0}, vel, 0.1f, 1.0f / 60.0f, 2.0f);
    EXPECT_LE(pos.magnitude(), 2.0f + 1e-3f);
    // No time passing changes nothing and yields no NaN.
    Vector3 before = vel;
    // vel still holds the speed from the run above, so this also shows that a zero time step
    // neither divides by the time nor disturbs a velocity in use.
    EXPECT_TRUE(Near(Vector3::SmoothDamp(target, target, vel, 0.5f, 0.0f), target));
    EXPECT_TRUE(Near(vel, before));
}

TEST(Vector2, BasicsAndAngles) {
    Vector2 v(3, 4);
    EXPECT_FLOAT_EQ(v.magnitude(), 5);
    // EXPECT_EQ uses the vector's own ==, which has a tolerance, so rounding in 0.6 and 0.8 does
    // no harm.
    EXPECT_EQ(v.normalized(), Vector2(0.6f, 0.8f));
    EXPECT_EQ(Vector2(1e-7f, 0).normalized(), Vector2::zero());
    EXPECT_EQ(v + Vector2::one(), Vector2(4, 5));
    EXPECT_EQ(v - Vector2::one(), Vector2(2, 3));
    EXPECT_EQ(v * 2, Vector2(6, 8));
    EXPECT_EQ(v / 2, Vector2(1.5f, 2));
    EXPECT_EQ(-v, Vector2(-3, -4));
    EXPECT_FLOAT_EQ(Vector2::Distance({0, 0}, v), 5);
    EXPECT_FLOAT_EQ(Vector2::Dot({1, 2}, {3, 4}), 11);
    EXPECT_EQ(Vector2::Lerp({0, 0}, {10, 10}, 2), Vector2(10, 10));
    EXPECT_EQ(Vector2::MoveTowards({0, 0}, {10, 0}, 4), Vector2(4, 0));
    EXPECT_EQ(Vector2::MoveTowards({0, 0}, {10, 0}, 40), Vector2(10, 0));
    EXPECT_NEAR(Vector2::Angle({1, 0}, {0, 1}), 90, 1e-3);
    // As in three dimensions, a zero vector gives an angle of 0 instead of NaN.
    EXPECT_NEAR(Vector2::Angle({0, 0}, {0, 1}), 0, 1e-3);
    // Turning from +x towards +y counts as positive.
    EXPECT_NEAR(Vector2::SignedAngle({1, 0}, {0, 1}), 90, 1e-3);
    EXPECT_NEAR(Vector2::SignedAngle({1, 0}, {0, -1}), -90, 1e-3);
    EXPECT_TRUE(Vector2(1, 0) == Vector2(1 + 1e-6f, 0));
    EXPECT_TRUE(Vector2(1, 0) != Vector2(1 + 1e-4f, 0));
    // The valid indices are 0 and 1.
    EXPECT_THROW(v[2], std::out_of_range);
}

TEST(Vector4, BasicsAndConversions) {
    Vector4 v(Vector3(1, 2, 3), 4);
    EXPECT_EQ(v, Vector4(1, 2, 3, 4));
    EXPECT_TRUE(Near(v.xyz(), {1, 2, 3}));
    // Dotting with all ones adds up the components: 1 + 2 + 3 + 4 = 10.
    EXPECT_FLOAT_EQ(Vector4::Dot(v, Vector4::one()), 10);
    EXPECT_FLOAT_EQ(Vector4(1, 1, 1, 1).magnitude(), 2);
    EXPECT_EQ(v + v, v * 2);
    EXPECT_EQ(v - v, Vector4::zero());
    EXPECT_EQ(Vector4::Lerp(Vector4::zero(), v, 0.5f), v / 2);
    EXPECT_EQ(Vector4::zero().normalized(), Vector4::zero());
}

TEST(Color, ConstructionLerpAndExactEquality) {
    EXPECT_EQ(Color(0.1f, 0.2f, 0.3f).a, 1.0f);
    // A default colour is opaque; transparency has to be asked for, as clear does.
    EXPECT_EQ(Color().a, 1.0f);
    EXPECT_EQ(Color::clear().a, 0.0f);
    EXPECT_EQ(Color::white(), Color(1, 1, 1, 1));
    EXPECT_EQ(Color::black(), Color(0, 0, 0));
    EXPECT_EQ(Color::red(), Color(1, 0, 0));
    EXPECT_EQ(Color::gray(), Color(0.5f, 0.5f, 0.5f));
    // Colour equality is exact, so the blends use weights such as 0.5 and 0.25 that a float holds
    // without rounding.
    EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 0.5f), Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 3.0f), Color::white());
    // Alpha is blended like the other channels: a quarter of the way from 0 to 1 is 0.25.
    EXPECT_EQ(Color::Lerp(Color::clear(), Color::red(), 0.25f), Color(0.25f, 0, 0, 0.25f));
    // Scaling a colour also scales alpha, so half of white is half transparent; WithAlpha changes
    // alpha alone.
    EXPECT_EQ(Color::white() * 0.5f, Color(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(Color::red().WithAlpha(0.25f), Color(1, 0, 0, 0.25f));
    // Exact: the smallest difference in one channel counts.
    EXPECT_NE(Color(0.5f, 0, 0), Color(std::nextafter(0.5f, 1.0f), 0, 0));
    EXPECT_NE(Color(0, 0, 0, 1), Color(0, 0, 0, 0.999f));
}
