// Physics world: bodies under simulation, rotations and bounds, ray and shape casts, heightfields,
// trigger enters and exits, handles.
#include "platform/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using kx::BodyDesc;
using kx::BodyId;
using kx::BodyKind;
using kx::BoxShape;
using kx::PhysicsWorld;
using kx::Quaternion;
using kx::Vector3;

// Step length in seconds for the simulated tests, and the source of their expected numbers: 300
// steps are 6 s, and a move of 0.05 in one step is a speed of 0.05 / 0.02 = 2.5.
constexpr float kDt = 0.02f;

// Angles are in degrees, and a positive turn takes +z towards +x, which the rotation test below
// pins down.
Quaternion AboutY(float degrees) {
    return Quaternion::Euler(0, degrees, 0);
}

// A macro rather than a function, so a failure is reported at the line of the test that used it.
// The copy in _v evaluates the argument once, and do/while (0) makes the whole a single statement.
#define EXPECT_VEC_NEAR(v, ex, ey, ez, tol) \
    do {                                    \
        const Vector3 _v = (v);             \
        EXPECT_NEAR(_v.x, (ex), (tol));     \
        EXPECT_NEAR(_v.y, (ey), (tol));     \
        EXPECT_NEAR(_v.z, (ez), (tol));     \
    } while (0)

// Sizes are half extents: {5, 0.5f, 5} is a box 10 x 1 x 10. Boxes are static unless told
// otherwise, while Sphere below defaults to dynamic.
BodyDesc Box(Vector3 position, Vector3 halfExtents, BodyKind kind = BodyKind::Static,
             std::uint64_t userData = 0) {
    BodyDesc d;
    d.shape = BoxShape{halfExtents};
    d.position = position;
    d.kind = kind;
    d.userData = userData;
    return d;
}

// Dynamic by default and subject to gravity, so tests that need exact velocities clear useGravity,
// and query tests pass BodyKind::Static to keep the sphere in place.
BodyDesc Sphere(Vector3 position, float radius, BodyKind kind = BodyKind::Dynamic) {
    BodyDesc d;
    d.shape = kx::SphereShape{radius};
    d.position = position;
    d.kind = kind;
    return d;
}

TEST(PhysicsWorldBodies, FallingSphereComesToRestOnBox) {
    PhysicsWorld world;
    world.AddBody(Box({0, 0, 0}, {5, 0.5f, 5}));  // top face at y = 0.5
    BodyId ball = world.AddBody(Sphere({0, 5, 0}, 0.5f));
    // Starts above the drop height of 5, so the first step already replaces it.
    float lowest = 10;
    // The 4 m fall takes about 0.9 s, or 45 steps; the rest of the 6 s lets the ball settle. The
    // lowest point is tracked on every step because a deep landing that later recovers would not
    // show in the final position.
    for (int i = 0; i < 300; ++i) {
        world.Step(kDt);
        lowest = std::min(lowest, world.GetTransform(ball).position.y);
    }
    // Resting height is the top face at 0.5 plus the radius of 0.5.
    EXPECT_VEC_NEAR(world.GetTransform(ball).position, 0, 1.0f, 0, 0.02f);
    EXPECT_GT(lowest, 0.9f) << "sank into the box on landing";
    EXPECT_VEC_NEAR(world.GetVelocity(ball), 0, 0, 0, 0.01f);
}

TEST(PhysicsWorldBodies, VelocitySetByCodeIsReadBackAfterAStep) {
    PhysicsWorld world;
    BodyDesc d = Sphere({0, 0, 0}, 0.5f);
    // Without gravity a step must leave the velocity alone, so position is simply v * dt: 3 * 0.02
    // = 0.06 on z. The tight tolerance would also expose damping applied by default.
    d.useGravity = false;
    BodyId flyer = world.AddBody(d);
    world.SetVelocity(flyer, {1, 2, 3});
    world.Step(kDt);
    EXPECT_VEC_NEAR(world.GetVelocity(flyer), 1, 2, 3, 1e-5f);
    EXPECT_VEC_NEAR(world.GetTransform(flyer).position, 0.02f, 0.04f, 0.06f, 1e-5f);

    // With gravity the step adds g * dt.
    BodyId faller = world.AddBody(Sphere({10, 0, 0}, 0.5f));
    world.SetVelocity(faller, {0, 1, 0});
    world.Step(kDt);
    // 9.81 * 0.02 = 0.1962, so the upward speed drops from 1 to 0.8038 in one step.
    EXPECT_VEC_NEAR(world.GetVelocity(faller), 0, 1 - 9.81f * kDt, 0, 1e-4f);
}

TEST(PhysicsWorldBodies, ImpulseChangesVelocityByImpulseOverMass) {
    PhysicsWorld world;
    BodyDesc d = Sphere({0, 0, 0}, 0.5f);
    d.mass = 2;
    d.useGravity = false;
    BodyId b = world.AddBody(d);
    world.AddImpulse(b, {4, 0, -1});
    // Read before any step: an impulse changes the velocity at once, 4 / 2 = 2 and -1 / 2 = -0.5.
    // The same check after the step shows that it is not applied a second time.
    EXPECT_VEC_NEAR(world.GetVelocity(b), 2, 0, -0.5f, 1e-5f);
    world.Step(kDt);
    EXPECT_VEC_NEAR(world.GetVelocity(b), 2, 0, -0.5f, 1e-5f);

    // Off the centre it also spins the body: r x J = (0,1,0) x (1,0,0) = (0,0,-1).
    BodyId c = world.AddBody(d);
    world.AddImpulse(c, {1, 0, 0}, Vector3{0, 1, 0});
    EXPECT_NEAR(world.GetVelocity(c).x, 0.5f, 1e-5f);
    // Only the direction and a loose minimum are checked, since the exact spin depends on the
    // inertia. A solid sphere has 0.4 * 2 * 0.5^2 = 0.2, which would give about -5. No step
    // follows, so contact with the overlapping body b cannot alter the result.
    EXPECT_LT(world.GetAngularVelocity(c).z, -0.1f);
}

TEST(PhysicsWorldBodies, ForceActsForOneStepOnly) {
    PhysicsWorld world;
    BodyDesc d = Sphere({0, 0, 0}, 0.5f);
    d.mass = 2;
    d.useGravity = false;
    BodyId b = world.AddBody(d);
    // Unlike an impulse, a force is turned into velocity by the next step, here 10 / 2 * 0.02 =
    // 0.1.
    world.AddForce(b, {10, 0, 0});
    world.Step(kDt);
    EXPECT_NEAR(world.GetVelocity(b).x, 10.0f / 2 * kDt, 1e-5f);
    world.Step(kDt);
    // Still 0.1: the force was dropped after the first step. Had it persisted, the speed would now
    // be 0.2.
    EXPECT_NEAR(world.GetVelocity(b).x, 10.0f / 2 * kDt, 1e-5f);
}

TEST(PhysicsWorldBodies, KinematicBodyMovesOnlyByTransformAndPushesDynamicOnes) {
    PhysicsWorld world;
    BodyId paddle = world.AddBody(Box({0, 0, 0}, {0.5f, 0.5f, 0.5f}, BodyKind::Kinematic));
    // A velocity set on a kinematic body must not carry it along; at 5 m/s one step would
    // otherwise move it by 0.1.
    world.SetVelocity(paddle, {5, 0, 0});
    world.Step(kDt);
    EXPECT_VEC_NEAR(world.GetTransform(paddle).position, 0, 0, 0, 1e-6f);

    // The ball's near side is at 1.3 - 0.5 = 0.8 and the paddle's face at 0.5, so contact comes
    // only after about six moves of 0.05, leaving the rest of the loop to push.
    BodyDesc ballDesc = Sphere({1.3f, 0, 0}, 0.5f);
    ballDesc.useGravity = false;
    BodyId ball = world.AddBody(ballDesc);
    for (int i = 1; i <= 10; ++i) {
        world.SetTransform(paddle, {0.05f * i, 0, 0}, Quaternion{0, 0, 0, 1});
        world.Step(kDt);
    }
    // The speed reported is derived from the transforms, 0.05 / 0.02 = 2.5, and replaces the 5 set
    // earlier. The push on the ball depends on this, as a body that merely jumps from place to
    // place has no speed to pass on.
    EXPECT_NEAR(world.GetVelocity(paddle).x, 0.05f / kDt, 1e-3f);
    EXPECT_GT(world.GetVelocity(ball).x, 0.5f) << "the moving kinematic box should push the ball";
}

TEST(PhysicsWorldBodies, RotationRoundTripsAndKeepsItsMeaning) {
    PhysicsWorld world;
    // An arbitrary unit rotation comes back as itself (or its negation, the same rotation).
    const Quaternion q = Quaternion::Euler(-40, 125, 70);
    BodyDesc d = Box({1, 2, 3}, {1, 1, 1}, BodyKind::Dynamic);
    d.rotation = q;
    d.useGravity = false;
    // With the shape off centre, the position read back must still be the body's origin and not
    // the centre of the shape.
    d.center = {0.5f, 0, 0};
    BodyId b = world.AddBody(d);
    const kx::BodyTransform t = world.GetTransform(b);
    // q and -q are the same rotation, so the signs are aligned through w before comparing
    // component by component.
    const float sign = (t.rotation.w * q.w < 0) ? -1.0f : 1.0f;
    EXPECT_NEAR(sign * t.rotation.x, q.x, 1e-5f);
    EXPECT_NEAR(sign * t.rotation.y, q.y, 1e-5f);
    EXPECT_NEAR(sign * t.rotation.z, q.z, 1e-5f);
    EXPECT_NEAR(sign * t.rotation.w, q.w, 1e-5f);
    EXPECT_VEC_NEAR(t.position, 1, 2, 3, 1e-5f);

    // +90 degrees about y turns local forward (+z) to world right (+x): a shape offset 5 along
    // local z ends up 5 along world x, and the box's x and z extents trade places.
    BodyDesc e = Box({0, 0, 0}, {1, 2, 3});
    e.rotation = AboutY(90);
    e.center = {0, 0, 5};
    const kx::Aabb bounds = world.GetBounds(world.AddBody(e));
    // The centre lands at x = 5 and the half extent along x is now 3, giving 2 to 8; along z it is
    // now 1, giving -1 to 1.
    EXPECT_VEC_NEAR(bounds.min, 5 - 3, -2, -1, 1e-4f);
    EXPECT_VEC_NEAR(bounds.max, 5 + 3, 2, 1, 1e-4f);

    // Any engine rotation places an offset shape where the engine's own q * v says.
    const Quaternion r = Quaternion::Euler(30, 60, 10);
    // A sphere's bounds do not change with rotation, so any difference here comes from where the
    // offset centre was placed.
    BodyDesc f = Sphere({1, 2, 3}, 0.5f, BodyKind::Static);
    f.rotation = r;
    f.center = {0.5f, -1, 2};
    const kx::Aabb fb = world.GetBounds(world.AddBody(f));
    const Vector3 expected = r * f.center;
    EXPECT_VEC_NEAR(fb.min, 1 + expected.x - 0.5f, 2 + expected.y - 0.5f, 3 + expected.z - 0.5f, 1e-4f);
}

TEST(PhysicsWorldBodies, BoundsFollowShapeRotationAndSize) {
    PhysicsWorld world;
    BodyDesc d = Box({0, 1, 0}, {1, 1, 1});
    d.rotation = AboutY(45);
    BodyId b = world.AddBody(d);
    // Turned by 45 degrees, the box reaches half its diagonal, sqrt(1 + 1), along x and z. Its
    // height is unaffected: 1 - 1 = 0 to 1 + 1 = 2.
    const float r2 = std::sqrt(2.0f);
    kx::Aabb bounds = world.GetBounds(b);
    EXPECT_VEC_NEAR(bounds.min, -r2, 0, -r2, 1e-4f);
    EXPECT_VEC_NEAR(bounds.max, r2, 2, r2, 1e-4f);

    // Swapping the shape keeps the body's handle and position. Bounds and rays must see the new
    // shape without a step in between: the ray from z = -10 meets the sphere at z = -2, a distance
    // of 8.
    ASSERT_TRUE(world.SetShape(b, kx::SphereShape{2}, {0, 0, 0}));
    bounds = world.GetBounds(b);
    EXPECT_VEC_NEAR(bounds.min, -2, -1, -2, 1e-4f);
    EXPECT_VEC_NEAR(bounds.max, 2, 3, 2, 1e-4f);
    EXPECT_VEC_NEAR(world.GetTransform(b).position, 0, 1, 0, 1e-5f);
    ASSERT_TRUE(world.Raycast({0, 1, -10}, {0, 0, 1}, 100));
    EXPECT_NEAR(world.Raycast({0, 1, -10}, {0, 0, 1}, 100)->distance, 8, 1e-3f);

    // A capsule's height includes its caps, along the chosen axis.
    BodyDesc c;
    // Radius 0.5, full height 3, axis 2 for z: the caps end at z = -1.5 and 1.5, not at 1.5 plus
    // the radius.
    c.shape = kx::CapsuleShape{0.5f, 3, 2};
    const kx::Aabb cb = world.GetBounds(world.AddBody(c));
    EXPECT_VEC_NEAR(cb.min, -0.5f, -0.5f, -1.5f, 1e-4f);
    EXPECT_VEC_NEAR(cb.max, 0.5f, 0.5f, 1.5f, 1e-4f);
}

TEST(PhysicsWorldBodies, HandlesOfRemovedBodiesStayInvalid) {
    PhysicsWorld world;
    BodyId a = world.AddBody(Box({0, 0, 0}, {1, 1, 1}, BodyKind::Static, 1));
    world.RemoveBody(a);
    EXPECT_FALSE(world.IsValid(a));
    BodyId b = world.AddBody(Box({0, 0, 5}, {1, 1, 1}, BodyKind::Static, 2));
    // The index alone cannot tell the two bodies apart, so the ids must differ in something else
    // for the old one to be recognised as stale.
    EXPECT_EQ(a.index, b.index) << "the slot is reused";
    EXPECT_NE(a, b);
    // Calls through the stale handle must do nothing. If only the index were looked up, these two
    // would move and then remove b.
    world.SetTransform(a, {100, 0, 0}, Quaternion{});
    world.RemoveBody(a);
    EXPECT_TRUE(world.IsValid(b));
    EXPECT_VEC_NEAR(world.GetTransform(b).position, 0, 0, 5, 1e-6f);
    EXPECT_EQ(world.GetUserData(b), 2u);
    // A stale handle reads as user data 0, the same value as a body that was given none.
    EXPECT_EQ(world.GetUserData(a), 0u);
}

TEST(PhysicsWorldBodies, RejectsShapesThatCannotBeBuilt) {
    PhysicsWorld world;
    BodyDesc d;
    d.shape = kx::HeightfieldShape{3, 3, 1, {0, 0, 0, 0, 0}, {}};  // 5 samples for a 3 x 3 grid
    EXPECT_FALSE(world.AddBody(d).valid());
    // The sample count is right here, but a width of 1 leaves no cell between samples, so there is
    // no surface.
    d.shape = kx::HeightfieldShape{1, 3, 1, {0, 0, 0}, {}};
    EXPECT_FALSE(world.AddBody(d).valid());
    // NaN compares false with everything, so a plain "radius <= 0" test would let it through.
    d.shape = kx::SphereShape{NAN};
    EXPECT_FALSE(world.AddBody(d).valid());
}

// ---- Queries

struct TwoBoxes : ::testing::Test {
    PhysicsWorld world;
    BodyId nearBox, farBox;
    void SetUp() override {
        nearBox = world.AddBody(Box({0, 0, 5}, {1, 1, 1}, BodyKind::Static, 11));
        BodyDesc far = Box({0, 0, 10}, {1, 1, 1}, BodyKind::Static, 22);
        far.layer = 3;
        farBox = world.AddBody(far);
    }
};

TEST_F(TwoBoxes, RayHitsTheClosestWithPointNormalDistanceAndUserData) {
    // The direction has length 2 on purpose: distance must come back in world units, 4, and not as
    // a multiple of the direction, which would be 2.
    auto hit = world.Raycast({0.5f, 0.25f, 0}, {0, 0, 2}, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->body, nearBox);
    EXPECT_FALSE(hit->character.valid());
    EXPECT_EQ(hit->userData, 11u);
    EXPECT_VEC_NEAR(hit->point, 0.5f, 0.25f, 4, 1e-4f);
    EXPECT_VEC_NEAR(hit->normal, 0, 0, -1, 1e-4f);
    EXPECT_NEAR(hit->distance, 4, 1e-4f);

    // From the far side, and from above.
    hit = world.Raycast({0, 0, 20}, {0, 0, -1}, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->body, farBox);
    EXPECT_VEC_NEAR(hit->normal, 0, 0, 1, 1e-4f);
    EXPECT_NEAR(hit->distance, 9, 1e-4f);
    hit = world.Raycast({0, 5, 5}, {0, -1, 0}, 100);
    ASSERT_TRUE(hit);
    EXPECT_VEC_NEAR(hit->normal, 0, 1, 0, 1e-4f);
    EXPECT_VEC_NEAR(hit->point, 0, 1, 5, 1e-4f);
}

TEST_F(TwoBoxes, RayStopsAtMaxDistance) {
    // The near face is at z = 4, so the two limits straddle it by 0.01.
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}, 3.99f));
    EXPECT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, 4.01f));
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}, 0));
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 0}, 100)) << "a zero direction hits nothing";
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, -1}, 100));
    // An infinite length cannot just be multiplied into the direction: 0 * INFINITY is NaN on the
    // x and y axes.
    EXPECT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, INFINITY)) << "an endless ray still works";
}

TEST_F(TwoBoxes, LayerMaskTriggersAndDisabledBodiesFilterHits) {
    // Layer 0 masked out: the far box on layer 3 is hit.
    auto hit = world.Raycast({0, 0, 0}, {0, 0, 1}, 100, ~1u);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->body, farBox);
    // Neither box is on layer 5, so the mask leaves nothing to hit.
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100, 1u << 5));

    // Disabling hides the body from queries but keeps its handle usable, so it can be switched
    // back on.
    world.SetEnabled(nearBox, false);
    hit = world.Raycast({0, 0, 0}, {0, 0, 1}, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->body, farBox);
    world.SetEnabled(nearBox, true);

    // Triggers are skipped by default. The last argument asks for them, and kAllLayers is spelled
    // out only to reach it.
    world.SetTrigger(nearBox, true);
    EXPECT_EQ(world.Raycast({0, 0, 0}, {0, 0, 1}, 100)->body, farBox);
    EXPECT_EQ(world.Raycast({0, 0, 0}, {0, 0, 1}, 100, kx::kAllLayers, true)->body, nearBox);
}

TEST_F(TwoBoxes, RayStartingInsideAColliderDoesNotHitIt) {
    // Starts at the near box's centre. Neither that box nor its exit face at z = 6 is reported;
    // the hit is the far face, 9 - 5 = 4 away.
    auto hit = world.Raycast({0, 0, 5}, {0, 0, 1}, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->body, farBox);
    EXPECT_NEAR(hit->distance, 4, 1e-4f);
    // Same for spheres and capsules.
    BodyId s = world.AddBody(Sphere({20, 0, 0}, 1, BodyKind::Static));
    EXPECT_FALSE(world.Raycast({20, 0, 0}, {1, 0, 0}, 100));
    EXPECT_EQ(world.Raycast({17, 0, 0}, {1, 0, 0}, 100)->body, s);
    BodyDesc c;
    // With no axis given the capsule stands along y, from -1 to 1. The start at y = 0.7 is within
    // the upper cap, above the straight part that ends at 0.5, so the caps count as inside too.
    c.shape = kx::CapsuleShape{0.5f, 2};
    c.position = {-20, 0, 0};
    BodyId cap = world.AddBody(c);
    EXPECT_FALSE(world.Raycast({-20, 0.7f, 0}, {0, -1, 0}, 100));
    EXPECT_EQ(world.Raycast({-20, 3, 0}, {0, -1, 0}, 100)->body, cap);
}

TEST_F(TwoBoxes, RaycastAllReturnsEachColliderOnceNearestFirst) {
    // The ray enters and leaves both boxes, yet each yields one hit, at its entry: 4 + 5 = 9 and 9
    // + 5 = 14. A limit of 10 therefore keeps only the first.
    const auto hits = world.RaycastAll({0, 0, -5}, {0, 0, 1}, 100);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].body, nearBox);
    EXPECT_NEAR(hits[0].distance, 9, 1e-4f);
    EXPECT_EQ(hits[1].body, farBox);
    EXPECT_NEAR(hits[1].distance, 14, 1e-4f);
    EXPECT_EQ(world.RaycastAll({0, 0, -5}, {0, 0, 1}, 10).size(), 1u);
}

TEST_F(TwoBoxes, SphereAndCapsuleCastsFindTheFirstContact) {
    auto hit = world.SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->body, nearBox);
    // Distance is how far the centre travels, 4 - 0.5 = 3.5, whereas the point lies on the touched
    // surface at z = 4.
    EXPECT_NEAR(hit->distance, 3.5f, 1e-3f);
    EXPECT_NEAR(hit->point.z, 4, 1e-3f);
    EXPECT_VEC_NEAR(hit->normal, 0, 0, -1, 1e-3f);
    // A sphere grazing past the edge: the ray alone would miss.
    EXPECT_FALSE(world.Raycast({1.3f, 0, 0}, {0, 0, 1}, 100));
    // The sphere's side reaches x = 1.3 - 0.5 = 0.8, inside the box's edge at 1.
    EXPECT_TRUE(world.SphereCast({1.3f, 0, 0}, 0.5f, {0, 0, 1}, 100));
    EXPECT_FALSE(world.SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 3.4f));
    // Starting inside the near box: it is skipped, the far one is found.
    hit = world.SphereCast({0, 0, 5}, 0.5f, {0, 0, 1}, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->body, farBox);

    // A horizontal capsule lying along x, 4 m wide: reaches past a box a ray would miss.
    hit = world.CapsuleCast({-2.5f, 0, 0}, {1.5f, 0, 0}, 0.25f, {0, 0, 1}, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->body, nearBox);
    // The two points are the centres of the end spheres, so the radius is added around them:
    // contact comes at 4 - 0.25 = 3.75. Both ends, at x = -2.5 and 1.5, lie beyond the box, and
    // only the middle part touches it.
    EXPECT_NEAR(hit->distance, 3.75f, 1e-3f);
    EXPECT_FALSE(world.CapsuleCast({-4, 0, 0}, {-3, 0, 0}, 0.25f, {0, 0, 1}, 100));
}

// ---- Heightfields

BodyDesc Field(int width, int depth, float cell, std::vector<float> heights, Vector3 origin = {},
               Vector3 position = {}) {
    BodyDesc d;
    // origin places the first sample within the shape, while position moves the whole body. A
    // rotation therefore turns the grid about the body's position and not about its corner.
    d.shape = kx::HeightfieldShape{width, depth, cell, std::move(heights), origin};
    d.position = position;
    return d;
}

TEST(PhysicsWorldHeightfield, RayHitsTheSampledSlope) {
    PhysicsWorld world;
    // 11 x 11 samples, 2 m apart, rising 0.5 per sample along x, placed with its corner at (-10, 1, -10).
    const int n = 11;
    std::vector<float> h(n * n);
    // Samples are stored row by row: i runs along x, j along z, and the index is j * width + i.
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) h[j * n + i] = 0.5f * i;
    BodyId terrain = world.AddBody(Field(n, n, 2.0f, h, {-10, 0, -10}, {0, 1, 0}));
    ASSERT_TRUE(terrain.valid());
    struct Probe {
        float x, z;
    };
    for (Probe p :
         {Probe{-10, -10}, Probe{0, 0}, Probe{3.3f, -7.1f}, Probe{9.9f, 9.9f}, Probe{-6.5f, 4.25f}}) {
        auto hit = world.Raycast({p.x, 50, p.z}, {0, -1, 0}, 100);
        ASSERT_TRUE(hit) << p.x << "," << p.z;
        // Half a unit of height per 2 m cell, on top of the body's y of 1. At x = 3.3 that is 1 +
        // 0.5 * 13.3 / 2 = 4.325.
        const float expected = 1 + 0.5f * (p.x + 10) / 2.0f;
        EXPECT_NEAR(hit->point.y, expected, 1e-3f) << p.x << "," << p.z;
        EXPECT_NEAR(hit->distance, 50 - expected, 1e-3f);
        EXPECT_EQ(hit->body, terrain);
        // A slope of 0.25 along x has the normal (-0.25, 1, 0), scaled here to unit length.
        const float len = std::sqrt(0.25f * 0.25f + 1);
        EXPECT_VEC_NEAR(hit->normal, -0.25f / len, 1 / len, 0, 1e-3f);
    }
    EXPECT_FALSE(world.Raycast({10.5f, 50, 0}, {0, -1, 0}, 100)) << "outside the grid";
}

TEST(PhysicsWorldHeightfield, CellsSplitAlongTheirMainDiagonal) {
    PhysicsWorld world;
    // One cell; only the sample at (1, 1) is raised.
    world.AddBody(Field(2, 2, 1.0f, {0, 0, 0, 1}));
    struct Case {
        float x, z, height;
    };
    // With the split running from (0, 0) to (1, 1), the height is the smaller of x and z. The
    // other diagonal would give 0 at (0.75, 0.25) and 0.5 at (0.75, 0.75), and smooth
    // interpolation 0.1875 and 0.5625, so these probes tell the schemes apart.
    for (Case c : {Case{0.75f, 0.25f, 0.25f}, Case{0.25f, 0.75f, 0.25f}, Case{0.75f, 0.75f, 0.75f},
                   Case{0.5f, 0.1f, 0.1f}}) {
        auto hit = world.Raycast({c.x, 5, c.z}, {0, -1, 0}, 10);
        ASSERT_TRUE(hit);
        EXPECT_NEAR(hit->point.y, c.height, 1e-4f) << c.x << "," << c.z;
    }
}

TEST(PhysicsWorldHeightfield, SlantedRaysAndShapeCastsAgreeWithTheSurface) {
    PhysicsWorld world;
    // The plane y = 1 + 0.25 (x + 10) over x, z in [-10, 10], as 11 x 11 samples 2 m apart.
    const int n = 11;
    std::vector<float> h(n * n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) h[j * n + i] = 0.5f * i;
    world.AddBody(Field(n, n, 2.0f, h, {-10, 0, -10}, {0, 1, 0}));
    auto surface = [](float x) { return 1 + 0.25f * (x + 10); };

    // A long slanted ray and a short one: y = 6 - 0.5 (x + 12) = -0.5 x meets the plane at x = -14 / 3.
    for (float length : {100.0f, 12.0f}) {
        // The start at x = -12 is outside the grid, so the ray has to enter over its edge. The
        // direction has length 1.118 and the meeting point is about 8.2 away, within reach of the
        // shorter length too.
        auto hit = world.Raycast({-12, 6, 3}, {1, -0.5f, 0}, length);
        ASSERT_TRUE(hit) << length;
        EXPECT_NEAR(hit->point.x, -14.0f / 3, 1e-3f) << length;
        EXPECT_NEAR(hit->point.y, surface(-14.0f / 3), 1e-3f) << length;
    }

    // A sphere dropped straight down touches a plane of normal n when its centre is r / n.y above it.
    const float ny = 1 / std::sqrt(1 + 0.25f * 0.25f);
    for (float x : {-5.0f, 0.0f, 4.5f}) {
        auto hit = world.SphereCast({x, 20, 1}, 0.5f, {0, -1, 0}, 50);
        ASSERT_TRUE(hit) << x;
        // At x = 0 the surface is at 3.5 and 0.5 / ny is about 0.515, so the centre stops near
        // 4.015. It stays above surface + radius because the sphere touches the slope on its side.
        EXPECT_NEAR(20 - hit->distance, surface(x) + 0.5f / ny, 1e-3f) << x;
        EXPECT_NEAR(hit->normal.y, ny, 1e-3f);
        // An upright capsule lands the same way on its lower sphere.
        auto cap = world.CapsuleCast({x, 20, 1}, {x, 21, 1}, 0.5f, {0, -1, 0}, 50);
        ASSERT_TRUE(cap) << x;
        EXPECT_NEAR(cap->distance, hit->distance, 1e-3f) << x;
    }
}

TEST(PhysicsWorldHeightfield, TurnedTerrainMatchesBulletsOwnAnswer) {
    PhysicsWorld world;
    const int n = 9;
    std::vector<float> h(n * n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) h[j * n + i] = std::sin(i * 0.8f) + 0.3f * j;
    BodyDesc d = Field(n, n, 1.5f, h, {-6, 0, -6}, {2, 0, 1});
    // 9 samples 1.5 m apart span 12 m, and an origin of -6 centres them, so the grid turns about
    // its middle at (2, 0, 1).
    d.rotation = AboutY(30);
    world.AddBody(d);
    // Short vertical rays take our own path, the long slanted one Bullet's; both must see one surface.
    for (float x : {-3.0f, 0.5f, 2.7f}) {
        auto down = world.Raycast({x, 10, 0.5f}, {0, -1, 0}, 30);
        ASSERT_TRUE(down) << x;
        const Vector3 target = down->point;
        // Steep enough to clear the gentle ridges in front of the target.
        const Vector3 from{target.x - 1.5f, target.y + 6, target.z + 0.5f};
        // Aimed at the point the vertical ray found, so both rays should end at the same spot. The
        // difference is passed without normalising it.
        auto slanted = world.Raycast(from, {target.x - from.x, target.y - from.y, target.z - from.z}, 100);
        ASSERT_TRUE(slanted) << x;
        EXPECT_VEC_NEAR(slanted->point, target.x, target.y, target.z, 2e-3f);
        // The normals can agree only if both rays end on the same triangle, so any x added to the
        // list should not put its target on a triangle's edge.
        EXPECT_NEAR(slanted->normal.x, down->normal.x, 1e-3f);
        EXPECT_NEAR(slanted->normal.y, down->normal.y, 1e-3f);
        EXPECT_NEAR(slanted->normal.z, down->normal.z, 1e-3f);
    }
}

// ---- Triggers

TEST(PhysicsWorldTriggers, EnterFiresOncePerEntryForEachKindOfBody) {
    PhysicsWorld world;
    BodyDesc zone = Box({0, 0, 0}, {2, 2, 2}, BodyKind::Static, 100);
    zone.isTrigger = true;
    BodyId trigger = world.AddBody(zone);
    BodyId mover = world.AddBody(Box({10, 0, 0}, {0.5f, 0.5f, 0.5f}, BodyKind::Kinematic, 7));

    // Takes the enters after every step and adds them up, so an event repeated on later steps
    // would raise the count. Exits are left for the test to take itself.
    auto stepAndTake = [&](int steps) {
        std::vector<kx::TriggerEvent> all;
        for (int i = 0; i < steps; ++i) {
            world.Step(kDt);
            for (auto& e : world.TakeTriggerEnters()) all.push_back(e);
        }
        return all;
    };
    EXPECT_TRUE(stepAndTake(3).empty());

    // The mover now spans x = 0.5 to 1.5, well within the zone's reach of 2.
    world.SetTransform(mover, {1, 0, 0}, Quaternion{});
    auto enters = stepAndTake(10);
    ASSERT_EQ(enters.size(), 1u) << "once, however long it stays";
    EXPECT_EQ(enters[0].trigger, trigger);
    EXPECT_EQ(enters[0].triggerUserData, 100u);
    EXPECT_EQ(enters[0].otherBody, mover);
    EXPECT_EQ(enters[0].otherUserData, 7u);

    world.SetTransform(mover, {1.2f, 0.5f, 0}, Quaternion{});  // moving around inside
    EXPECT_TRUE(stepAndTake(3).empty());

    world.SetTransform(mover, {10, 0, 0}, Quaternion{});
    world.Step(kDt);
    auto exits = world.TakeTriggerExits();
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0].otherBody, mover);
    EXPECT_TRUE(stepAndTake(3).empty());

    world.SetTransform(mover, {0, 0, 0}, Quaternion{});
    EXPECT_EQ(stepAndTake(5).size(), 1u) << "again after leaving and coming back";

    // A dynamic body falling through, and a static one placed inside.
    BodyId ball = world.AddBody(Sphere({0, 5, 1}, 0.3f));
    // Neither this box nor the zone ever moves, so the overlap has to be found without motion on
    // either side.
    BodyId rock = world.AddBody(Box({-1, -1, -1}, {0.2f, 0.2f, 0.2f}));
    // Two seconds of falling is about 19.6 m, taking the ball from y = 5 right through the zone.
    // At z = 1 with radius 0.3 it clears both the mover and the rock, so nothing solid stops it.
    enters = stepAndTake(100);
    int ballEnters = 0, rockEnters = 0;
    // Counted per body, since the order of events within the list is not part of what is being
    // tested.
    for (auto& e : enters) {
        ballEnters += e.otherBody == ball;
        rockEnters += e.otherBody == rock;
    }
    EXPECT_EQ(ballEnters, 1);
    EXPECT_EQ(rockEnters, 1);
    EXPECT_LT(world.GetTransform(ball).position.y, -5) << "triggers do not stop bodies";
}

TEST(PhysicsWorldTriggers, OverlapIsExactNotJustBoxes) {
    PhysicsWorld world;
    BodyDesc zone = Sphere({0, 0, 0}, 1, BodyKind::Static);
    zone.isTrigger = true;
    world.AddBody(zone);
    // In the sphere's bounding box corner but outside the sphere.
    BodyId corner = world.AddBody(Box({0.9f, 0.9f, 0.9f}, {0.1f, 0.1f, 0.1f}, BodyKind::Kinematic));
    // The box's nearest corner is (0.8, 0.8, 0.8), at 1.39 from the centre and so outside the
    // radius of 1, though the bounding boxes overlap. After the move to 0.5 that corner is at 0.4
    // on each axis, a distance of 0.69.
    world.Step(kDt);
    EXPECT_TRUE(world.TakeTriggerEnters().empty());
    world.SetTransform(corner, {0.5f, 0.5f, 0.5f}, Quaternion{});
    world.Step(kDt);
    EXPECT_EQ(world.TakeTriggerEnters().size(), 1u);
}

TEST(PhysicsWorldTriggers, MovingTriggerAndRemovedBodies) {
    PhysicsWorld world;
    BodyDesc zone = Box({0, 0, 0}, {1, 1, 1}, BodyKind::Kinematic);
    zone.isTrigger = true;
    BodyId trigger = world.AddBody(zone);
    BodyId a = world.AddBody(Box({5, 0, 0}, {0.5f, 0.5f, 0.5f}));
    world.Step(kDt);
    EXPECT_TRUE(world.TakeTriggerEnters().empty());
    // Here the trigger moves onto a body that stands still, the reverse of the earlier test; the
    // enter must come either way.
    world.SetTransform(trigger, {5, 0, 0}, Quaternion{});
    world.Step(kDt);
    auto enters = world.TakeTriggerEnters();
    ASSERT_EQ(enters.size(), 1u);
    EXPECT_EQ(enters[0].otherBody, a);

    // Removing the other side ends the overlap without an exit; a new body in the same slot
    // is a new overlap.
    world.RemoveBody(a);
    world.Step(kDt);
    EXPECT_TRUE(world.TakeTriggerExits().empty());
    // Placed exactly where a was, so a fresh enter shows that the old overlap was forgotten with a
    // and not carried over to its successor.
    BodyId b = world.AddBody(Box({5, 0, 0}, {0.5f, 0.5f, 0.5f}));
    world.Step(kDt);
    enters = world.TakeTriggerEnters();
    ASSERT_EQ(enters.size(), 1u);
    EXPECT_EQ(enters[0].otherBody, b);

    // A disabled trigger sees nothing; re-enabled it reports the overlap again.
    world.SetEnabled(trigger, false);
    world.Step(kDt);
    EXPECT_TRUE(world.TakeTriggerEnters().empty());
    world.SetEnabled(trigger, true);
    world.Step(kDt);
    // Nothing has moved since b entered, so this second enter comes from switching the trigger
    // back on alone.
    EXPECT_EQ(world.TakeTriggerEnters().size(), 1u);
}

}  // namespace
