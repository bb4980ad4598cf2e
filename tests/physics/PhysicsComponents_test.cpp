// Collider components, Rigidbody, CharacterController and the Physics queries on a live World:
// simulation written back to transforms, trigger enters on both objects, activation and
// destruction, terrain agreement, and a clean physics world after World::Reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "math/Expect.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Terrain.h"

// Counts the trigger enters its object hears, and from whom.
class PhysicsTestTriggerCounter : public kx::Behaviour {
public:
    // Grows together with others, one name per enter in the order heard, so a test checks the
    // count before it indexes the names.
    int enters = 0;
    std::vector<std::string> others;
    void OnTriggerEnter(kx::Collider& other) override {
        ++enters;
        others.push_back(other.gameObject()->name());
    }
};
KX_REGISTER(PhysicsTestTriggerCounter, kx::Behaviour)

// Deactivates a named object when its own object hears a trigger enter.
class PhysicsTestDeactivateOnEnter : public kx::Behaviour {
public:
    // Set by the test after the component is added; while it is empty, an enter does nothing.
    kx::Ref<kx::SceneObject> victim;
    void OnTriggerEnter(kx::Collider&) override {
        if (victim) victim->SetActive(false);
    }
};
KX_REGISTER(PhysicsTestDeactivateOnEnter, kx::Behaviour)

namespace {

using namespace kx;
using kx::test::Near;

// The tests take one Frame(kDt) as one physics step, so Frames(50) stands for one second.
constexpr float kDt = 0.02f;

// Gives each test an empty world and known global physics settings, plus helpers to build boxes
// and run frames. Objects belong to the world, so tests keep plain pointers that are good only
// until the object is destroyed or the world is reset.
class PhysicsComponents : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset comes first because it brings back default gravity. The two static flags are
        // set by hand, so a test that changes one and ends early cannot affect the next.
        World::Reset();
        Physics::SetGravity({0, -9.81f, 0});
        Physics::autoSyncTransforms = true;
        Physics::queriesHitTriggers = true;
    }
    void TearDown() override { World::Reset(); }

    static void Frames(int n) {
        for (int i = 0; i < n; ++i) World::Current().Frame(kDt);
    }
    // The position is set in world space after parenting, so a child box is given where it stands
    // in the world, not relative to its parent. The size is the full edge length. Without a
    // Rigidbody on it or above it, the box is static.
    static SceneObject* Box(const std::string& name, Vector3 position, Vector3 size,
                            SceneObject* parent = nullptr) {
        SceneObject* o = SceneObject::Create(name, parent);
        o->transform().SetPosition(position);
        o->AddComponent<BoxCollider>()->size = size;
        return o;
    }
    // Its centre is half its height below zero, so the top face is y = 0 and a resting object's
    // height above ground is simply its y.
    static SceneObject* Ground() { return Box("Ground", {0, -0.5f, 0}, {40, 1, 40}); }
};

TEST_F(PhysicsComponents, FallingBoxComesToRestOnAStaticBox) {
    Ground();
    SceneObject* box = Box("Crate", {0.3f, 4, -0.2f}, {1, 1, 1});
    Rigidbody* rb = box->AddComponent<Rigidbody>();
    rb->mass = 5;
    // After 0.2 s of free fall the speed is about 1.96 m/s and the drop about 0.2 m, enough to see
    // motion well before the landing.
    Frames(10);
    EXPECT_LT(box->transform().position().y, 4.0f) << "the crate falls";
    EXPECT_LT(rb->velocity().y, -1.0f);
    // Three seconds in total, while the 3.5 m drop takes about 0.85 s; the rest is time to settle
    // with the centre half an edge above the ground.
    Frames(140);
    EXPECT_NEAR(box->transform().position().y, 0.5f, 0.03f);
    EXPECT_NEAR(box->transform().position().x, 0.3f, 0.01f);
    EXPECT_NEAR(rb->velocity().magnitude(), 0.0f, 0.05f);
    EXPECT_TRUE(kx::test::SameRotation(box->transform().rotation(), Quaternion::identity(), 1.0f));
}

TEST_F(PhysicsComponents, RigidbodyAddedAfterItsColliderStillSimulates) {
    Ground();
    SceneObject* o = SceneObject::Create("Late");
    o->transform().SetPosition({0, 3, 0});
    o->AddComponent<SphereCollider>()->radius = 0.5f;
    Frames(2);  // built as a static collider first
    EXPECT_NEAR(o->transform().position().y, 3.0f, 1e-5f);
    // From here the existing static collider must become part of a dynamic body. The sphere then
    // falls 2.5 m and rests with its centre one radius up.
    o->AddComponent<Rigidbody>();
    Frames(100);
    EXPECT_NEAR(o->transform().position().y, 0.5f, 0.03f);
}

TEST_F(PhysicsComponents, VelocitySetByScriptReadsBackAndMovesTheObject) {
    SceneObject* o = Box("Puck", {0, 10, 0}, {1, 1, 1});
    Rigidbody* rb = o->AddComponent<Rigidbody>();
    rb->useGravity = false;
    rb->SetVelocity({3, 0, -1});
    // Read back before any frame has run, so a script sees its own write at once.
    EXPECT_TRUE(Near(rb->velocity(), {3, 0, -1}));
    Frames(50);  // one second
    EXPECT_TRUE(Near(rb->velocity(), {3, 0, -1}, 1e-3f));
    // One second at (3, 0, -1) from (0, 10, 0). The tight tolerance also means that no damping
    // slows the body by default.
    EXPECT_TRUE(Near(o->transform().position(), {3, 10, -1}, 1e-3f));
    // With gravity the vertical speed grows by g per second.
    rb->useGravity = true;
    Frames(50);
    EXPECT_NEAR(rb->velocity().y, -9.81f, 0.05f);
}

TEST_F(PhysicsComponents, ForceModesChangeVelocityByTheirOwnRules) {
    struct Case {
        ForceMode mode;
        Vector3 push;
        float expectedSpeed;  // after one step, mass 2
    };
    // The expected speeds are 2, 4, 1 and 2 m/s. Force gives 100 / 2 * 0.02 = 1, while
    // Acceleration ignores the mass and gives 100 * 0.02 = 2.
    const Case cases[] = {
        {ForceMode::Impulse, {4, 0, 0}, 2.0f},              // 4 N*s / 2 kg
        {ForceMode::VelocityChange, {4, 0, 0}, 4.0f},       // mass ignored
        {ForceMode::Force, {100, 0, 0}, 100 / 2.0f * kDt},  // one step of 50 m/s^2
        {ForceMode::Acceleration, {100, 0, 0}, 100 * kDt},  // one step of 100 m/s^2
    };
    for (const Case& c : cases) {
        // A fresh world for each case, so a body pushed by the case before cannot be in the way.
        World::Reset();
        SceneObject* o = Box("Pushed", {0, 5, 0}, {1, 1, 1});
        Rigidbody* rb = o->AddComponent<Rigidbody>();
        rb->mass = 2;
        rb->useGravity = false;
        rb->AddForce(c.push, c.mode);
        Frames(1);
        EXPECT_NEAR(rb->velocity().x, c.expectedSpeed, 1e-3f) << int(c.mode);
        Frames(1);  // a force lasts one step; the others were one-off too
        EXPECT_NEAR(rb->velocity().x, c.expectedSpeed, 1e-3f) << int(c.mode);
    }
}

TEST_F(PhysicsComponents, RigidbodyWithoutCollidersFallsOnItsOwn) {
    SceneObject* o = SceneObject::Create("Bare");
    o->transform().SetPosition({0, 10, 0});
    Rigidbody* rb = o->AddComponent<Rigidbody>();
    Frames(50);
    EXPECT_NEAR(rb->velocity().y, -9.81f, 1e-3f);
    // Exact free fall over one second is 4.905 m. Stepping can differ from it by about half a step
    // of speed, 9.81 * 0.02 / 2 or roughly 0.1 m, which the tolerance covers.
    EXPECT_NEAR(o->transform().position().y, 10 - 0.5f * 9.81f, 0.15f);
}

TEST_F(PhysicsComponents, TriggerEnterReachesBothObjectsOncePerEnteringCollider) {
    Ground();
    // The zone spans -2 to 2 in x and z and 0 to 2 in y. The rock starts inside it, while the ball
    // and the walker start outside and enter later by different routes: one simulated, one moved
    // by script.
    SceneObject* zone = Box("Zone", {0, 1, 0}, {4, 2, 4});
    zone->GetComponent<BoxCollider>()->isTrigger = true;
    auto* zoneCounter = zone->AddComponent<PhysicsTestTriggerCounter>();
    // A static collider inside the zone from the start: neither moves, so neither hears anything.
    SceneObject* rock = Box("Rock", {1, 0.5f, 1}, {0.5f, 0.5f, 0.5f});
    auto* rockCounter = rock->AddComponent<PhysicsTestTriggerCounter>();

    SceneObject* ball = SceneObject::Create("Ball");
    ball->transform().SetPosition({-1, 6, 0});
    ball->AddComponent<SphereCollider>()->radius = 0.25f;
    ball->AddComponent<Rigidbody>();
    auto* ballCounter = ball->AddComponent<PhysicsTestTriggerCounter>();

    SceneObject* walker = SceneObject::Create("Walker");
    walker->transform().SetPosition({-6, 0, 0});
    auto* cc = walker->AddComponent<CharacterController>();
    // The capsule's centre is raised so that the object's origin is at its feet and it stands on
    // the ground at y = 0.
    cc->center = {0, 1, 0};
    auto* walkerCounter = walker->AddComponent<PhysicsTestTriggerCounter>();

    Frames(150);  // the ball falls in and comes to rest inside the zone
    EXPECT_EQ(ballCounter->enters, 1);
    // Asserted, not just expected, because the next lines index the list of names.
    ASSERT_EQ(zoneCounter->enters, 1);
    EXPECT_EQ(zoneCounter->others[0], "Ball");
    EXPECT_EQ(ballCounter->others[0], "Zone");
    EXPECT_EQ(rockCounter->enters, 0);

    // The walker goes from x = -6 to -2, which leaves its centre on the zone's face and the front
    // half of the capsule inside.
    for (int i = 0; i < 40; ++i) {  // walk in: 4 m
        cc->Move({0.1f, -0.05f, 0});
        Frames(1);
    }
    EXPECT_EQ(walkerCounter->enters, 1);
    EXPECT_EQ(zoneCounter->enters, 2);
    EXPECT_EQ(zoneCounter->others[1], "Walker");

    // Leaving and coming back is a new enter.
    for (int i = 0; i < 60; ++i) {
        cc->Move({-0.1f, -0.05f, 0});
        Frames(1);
    }
    for (int i = 0; i < 60; ++i) {
        cc->Move({0.1f, -0.05f, 0});
        Frames(1);
    }
    EXPECT_EQ(walkerCounter->enters, 2);
    EXPECT_EQ(zoneCounter->enters, 3);
    // The ball has rested in the zone the whole time: staying inside is not a new enter.
    EXPECT_EQ(ballCounter->enters, 1);
}

TEST_F(PhysicsComponents, TriggerOnAChildReportsToTheRigidbodysObjectToo) {
    SceneObject* zone = Box("Zone", {0, 0, 0}, {2, 2, 2});
    zone->GetComponent<BoxCollider>()->isTrigger = true;
    auto* zoneCounter = zone->AddComponent<PhysicsTestTriggerCounter>();

    SceneObject* deer = SceneObject::Create("Deer");
    deer->transform().SetPosition({0, 5, 0});
    auto* rb = deer->AddComponent<Rigidbody>();
    rb->useGravity = false;
    auto* deerCounter = deer->AddComponent<PhysicsTestTriggerCounter>();
    // The box is at the deer's own position and belongs to the deer's Rigidbody, so one entering
    // collider has two objects to tell: its own and the body's.
    SceneObject* body = Box("Body", {0, 5, 0}, {1, 1, 1}, deer);
    auto* bodyCounter = body->AddComponent<PhysicsTestTriggerCounter>();
    rb->SetVelocity({0, -5, 0});
    // One second at 5 m/s brings the body from y = 5 to the zone's centre, with no exit and so no
    // second enter.
    Frames(50);
    EXPECT_EQ(zoneCounter->enters, 1);
    EXPECT_EQ(bodyCounter->enters, 1);
    EXPECT_EQ(deerCounter->enters, 1);
    ASSERT_EQ(zoneCounter->others.size(), 1u);
    // The zone hears the collider that entered, not the Rigidbody's object, and only once although
    // two objects hear on the other side.
    EXPECT_EQ(zoneCounter->others[0], "Body");
}

TEST_F(PhysicsComponents, TriggerPairWhoseColliderIsDeactivatedMidDeliveryIsSkipped) {
    SceneObject* zone = Box("Zone", {0, 0, 0}, {2, 2, 2});
    zone->GetComponent<BoxCollider>()->isTrigger = true;
    SceneObject* ball = SceneObject::Create("Ball");
    ball->transform().SetPosition({0, 3, 0});
    ball->AddComponent<SphereCollider>();
    auto* rb = ball->AddComponent<Rigidbody>();
    rb->useGravity = false;
    auto* ballCounter = ball->AddComponent<PhysicsTestTriggerCounter>();
    // The zone's own behaviour deactivates the ball when it hears it: the ball hears nothing.
    zone->AddComponent<PhysicsTestDeactivateOnEnter>()->victim = ball;
    rb->SetVelocity({0, -5, 0});
    // 0.6 s at 5 m/s would carry the ball the full 3 m to the zone's centre, so the enter is
    // certain to fall within these frames.
    Frames(30);
    EXPECT_FALSE(ball->activeSelf());
    EXPECT_EQ(ballCounter->enters, 0);
}

TEST_F(PhysicsComponents, CharacterWalkingIntoAWallStops) {
    Ground();
    Box("Wall", {0, 1.5f, 3}, {10, 3, 1});  // near face at z = 2.5
    SceneObject* player = SceneObject::Create("Player");
    auto* cc = player->AddComponent<CharacterController>();
    cc->center = {0, 1, 0};
    CollisionFlags flags = CollisionFlags::None;
    // Ten metres are asked for with less than 2.5 available, so most of these moves press against
    // the wall.
    for (int i = 0; i < 100; ++i) {
        flags = cc->Move({0, -0.1f, 0.1f});
        Frames(1);
    }
    const float z = player->transform().position().z;
    // The stop must lie between touching the wall and one skin width away from it, with 0.05 to
    // spare on the far side.
    EXPECT_LT(z, 2.5f - cc->radius + 1e-3f);
    EXPECT_GT(z, 2.5f - cc->radius - cc->skinWidth - 0.05f);
    EXPECT_TRUE(HasFlag(flags, CollisionFlags::Sides));
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_NEAR(player->transform().position().y, 0, cc->skinWidth + 0.01f);
    // Pressing into the wall gives no speed into it.
    cc->Move({0, -0.1f, 0.1f});
    // Read straight after the move, without a frame: velocity reports the motion that was
    // achieved, not the motion asked for.
    EXPECT_NEAR(cc->velocity().z, 0, 1e-3f);
}

TEST_F(PhysicsComponents, CharacterTeleportedByItsTransformMovesFromThere) {
    Ground();
    SceneObject* player = SceneObject::Create("Player");
    auto* cc = player->AddComponent<CharacterController>();
    cc->center = {0, 1, 0};
    // Puts the controller to use at the origin first. If it then kept its own position instead of
    // reading the transform, the later move would end near x = 0.5, not 10.5.
    cc->Move({0, -0.1f, 0});
    player->transform().SetPosition({10, 0, 10});
    cc->Move({0.5f, -0.1f, 0});
    EXPECT_TRUE(Near(player->transform().position(), {10.5f, 0, 10}, cc->skinWidth + 0.01f));
    RaycastHit hit;
    // The ray shows that the collider moved along with the transform, and that a controller is
    // reported as the collider hit.
    ASSERT_TRUE(Physics::Raycast({10.5f, 1, 5}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider, cc);
    EXPECT_EQ(hit.transform, &player->transform());
}

// Adds a terrain whose two cell sizes differ, so that swapping x and z in an index or a scale
// changes the result.
class TerrainPhysics : public PhysicsComponents {
protected:
    // A non-square terrain with cells longer along z than along x.
    SceneObject* MakeTerrain() {
        SceneObject* o = SceneObject::Create("Land");
        // The position is the terrain's low corner: it covers x from -20 to 20 and z from -30 to
        // 30, and heights are counted from y = 1.
        o->transform().SetPosition({-20, 1, -30});
        Terrain* t = o->AddComponent<Terrain>();
        t->size = {40, 6, 60};
        // 33 samples per side make 32 cells, 40 / 32 = 1.25 m along x and 60 / 32 = 1.875 m along
        // z.
        t->resolution = 33;
        t->seed = 7;
        t->Rebuild();
        o->AddComponent<TerrainCollider>();
        return o;
    }
};

TEST_F(TerrainPhysics, SampleHeightIsTheColliderSurface) {
    SceneObject* land = MakeTerrain();
    Terrain* t = land->GetComponent<Terrain>();
    // A fixed seed, so the same 300 points are tried on every run. They stay 0.1 m inside the
    // border so that each ray has ground below it.
    Random::InitState(3);
    int checked = 0;
    for (int i = 0; i < 300; ++i) {
        const Vector3 p{Random::Range(-19.9f, 19.9f), 0, Random::Range(-29.9f, 29.9f)};
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({p.x, 50, p.z}, {0, -1, 0}, hit)) << p.x << " " << p.z;
        EXPECT_EQ(hit.collider, land->GetComponent<TerrainCollider>());
        // SampleHeight is relative to the terrain's origin, hence the added 1. Agreement within 2
        // mm at points inside the cells needs both sides to interpolate a cell in the same way.
        EXPECT_NEAR(hit.point.y, 1 + t->SampleHeight(p), 2e-3f) << p.x << " " << p.z;
        ++checked;
    }
    EXPECT_EQ(checked, 300);
    // The sample points themselves.
    const float cellX = t->cellSize(), cellZ = t->cellSizeZ();
    EXPECT_NEAR(cellX, 40.0f / 32, 1e-6f);
    EXPECT_NEAR(cellZ, 60.0f / 32, 1e-6f);
    // Heights are stored row by row with x running fastest, so sample (5, 7) is at 7 * 33 + 5. Its
    // world position is x = -13.75, z = -16.875.
    EXPECT_NEAR(t->SampleHeight({-20 + 5 * cellX, 0, -30 + 7 * cellZ}), t->heights()[7 * 33 + 5], 1e-4f);
}

TEST_F(TerrainPhysics, CharacterWalkingAcrossTerrainStaysGrounded) {
    SceneObject* land = MakeTerrain();
    Terrain* t = land->GetComponent<Terrain>();
    SceneObject* hunter = SceneObject::Create("Hunter");
    // Starts half a metre above the surface, because the terrain's height there depends on the
    // noise.
    hunter->transform().SetPosition({-15, 1 + t->SampleHeight({-15, 0, -25}) + 0.5f, -25});
    auto* cc = hunter->AddComponent<CharacterController>();
    cc->center = {0, 1, 0};
    cc->slopeLimit = 60;
    int airborne = 0;
    for (int i = 0; i < 250; ++i) {
        // Each move goes about 0.19 m sideways and 0.3 m down, so the walker keeps contact on
        // descents of up to about 57 degrees.
        cc->Move(Vector3{0.1f, 0, 0.16f} + Vector3{0, -0.3f, 0});
        Frames(1);
        // The first 21 moves are left out to give the initial drop time to end.
        if (i > 20 && !cc->isGrounded()) ++airborne;
    }
    EXPECT_EQ(airborne, 0);
    const Vector3 p = hunter->transform().position();
    EXPECT_GT(p.z, 10.0f) << "it walked";
    EXPECT_NEAR(p.y, 1 + t->SampleHeight(p), 0.25f);
}

TEST_F(PhysicsComponents, RaycastReportsColliderTransformAndRigidbody) {
    SceneObject* target = Box("Target", {0, 1, 10}, {2, 2, 2});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, hit, 100));
    EXPECT_EQ(hit.collider, target->GetComponent<BoxCollider>());
    EXPECT_EQ(hit.transform, &target->transform());
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_NEAR(hit.distance, 9, 1e-3f);
    EXPECT_TRUE(Near(hit.point, {0, 1, 9}, 1e-3f));
    EXPECT_TRUE(Near(hit.normal, {0, 0, -1}, 1e-3f));
    // The near face is at z = 9, so a limit of 8.9 must stop just short of it.
    EXPECT_FALSE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, 8.9f));
    EXPECT_FALSE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, hit, 100, ~(1 << 0))) << "layer 0 masked out";

    // A collider on a child of a Rigidbody: the transform is the Rigidbody's.
    SceneObject* deer = SceneObject::Create("Deer");
    deer->transform().SetPosition({0, 1, 5});
    Rigidbody* rb = deer->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    SceneObject* head = Box("Head", {0, 1, 5}, {0.5f, 0.5f, 0.5f}, deer);
    // The head's face at z = 4.75 is in front of the target. The hit names the head's collider but
    // the deer's transform, unlike the body-less target above, which reports its own.
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider, head->GetComponent<BoxCollider>());
    EXPECT_EQ(hit.rigidbody, rb);
    EXPECT_EQ(hit.transform, &deer->transform());

    const auto all = Physics::RaycastAll({0, 1, 0}, {0, 0, 1}, 100);
    // The checks below need the hits in order of distance: the head at 4.75, then the target at 9.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].collider, head->GetComponent<BoxCollider>());
    EXPECT_EQ(all[1].collider, target->GetComponent<BoxCollider>());
}

TEST_F(PhysicsComponents, RaysHitTriggersUnlessToldNotTo) {
    SceneObject* zone = Box("Zone", {0, 0, 5}, {2, 2, 2});
    zone->GetComponent<BoxCollider>()->isTrigger = true;
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider, zone->GetComponent<BoxCollider>());
    // The argument of a call wins over the global flag in both directions: Ignore misses while the
    // flag is true, and Collide hits while it is false.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, ~0, QueryTriggerInteraction::Ignore));
    Physics::queriesHitTriggers = false;
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, ~0, QueryTriggerInteraction::Collide));
    Physics::queriesHitTriggers = true;
}

TEST_F(PhysicsComponents, DeactivatedOrDisabledCollidersAreMissedByRays) {
    SceneObject* target = Box("Target", {0, 0, 5}, {1, 1, 1});
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    // No frame runs between these changes and the rays, so each query must take in a switched
    // state by itself.
    target->SetActive(false);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    // An inactive collider reports bounds of zero size, not its last ones.
    EXPECT_EQ(target->GetComponent<BoxCollider>()->bounds().size, Vector3::zero());
    target->SetActive(true);
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    target->GetComponent<BoxCollider>()->SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    target->GetComponent<BoxCollider>()->SetEnabled(true);
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));

    // A parent's deactivation takes the child's collider out too.
    SceneObject* parent = SceneObject::Create("Parent");
    // The child stands at z = 3, in front of the target at 5, so the name that is hit tells which
    // of the two the ray can see.
    Box("Child", {0, 0, 3}, {1, 1, 1}, parent);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->gameObject()->name(), "Child");
    parent->SetActive(false);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->gameObject()->name(), "Target");
}

TEST_F(PhysicsComponents, DestroyedColliderLeavesRaysAtTheEndOfTheFrame) {
    SceneObject* target = Box("Target", {0, 0, 5}, {1, 1, 1});
    SceneObject::Destroy(target);
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1})) << "still there until the frame ends";
    Frames(1);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));

    SceneObject* other = Box("Other", {0, 0, 5}, {1, 1, 1});
    // Destroys only the component. The object lives on, yet the system must hold no collider for
    // it.
    SceneObject::Destroy(other->GetComponent<BoxCollider>());
    Frames(1);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    EXPECT_EQ(PhysicsSystem::Instance().colliderCount(), 0u);
}

TEST_F(PhysicsComponents, MovedStaticColliderIsHitWhereItNowIs) {
    SceneObject* door = Box("Door", {0, 0, 5}, {1, 1, 1});
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    // Moved without a frame; with autoSyncTransforms on, the next query takes in the new pose.
    door->transform().SetPosition({3, 0, 5});
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    EXPECT_TRUE(Physics::Raycast({3, 0, 0}, {0, 0, 1}));
    // Edits of the shape's fields take effect too.
    door->GetComponent<BoxCollider>()->size = {8, 1, 1};
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    door->GetComponent<BoxCollider>()->center = {0, 5, 0};
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
}

TEST_F(PhysicsComponents, BoundsFollowScaleRotationAndCentre) {
    SceneObject* parent = SceneObject::Create("Parent");
    parent->transform().SetLocalScale({2, 2, 2});
    SceneObject* o = SceneObject::Create("Scaled", parent);
    // The parent's scale applies to the offset too, so the object is at world x = 2, which is the
    // x of the bounds' centre below.
    o->transform().SetLocalPosition({1, 0, 0});
    o->transform().SetLocalScale({1, 3, 1});
    o->transform().SetRotation(Quaternion::Euler(0, 90, 0));
    auto* box = o->AddComponent<BoxCollider>();
    box->size = {1, 1, 2};
    box->center = {0, 0.5f, 0};
    const Bounds b = box->bounds();
    // World scale (2, 6, 2); size (2, 6, 4), turned 90 degrees about y: (4, 6, 2); centre up by 0.5 * 6.
    EXPECT_TRUE(Near(b.size, {4, 6, 2}, 2e-3f));
    EXPECT_TRUE(Near(b.center, {2, 3, 0}, 2e-3f));
    EXPECT_TRUE(b.Contains({3.9f, 5.9f, 0.9f}));
    EXPECT_FALSE(b.Contains({4.1f, 3, 0}));
    // The bounds end at x = 4 and this one starts there: touching counts as intersecting. The next
    // one starts at 4.1 and does not.
    EXPECT_TRUE(b.Intersects(Bounds({6, 3, 0}, {4, 1, 1})));
    EXPECT_FALSE(b.Intersects(Bounds({6.1f, 3, 0}, {4, 1, 1})));

    auto* sphere = SceneObject::Create("Ball")->AddComponent<SphereCollider>();
    sphere->transform()->SetLocalScale({1, 4, 2});
    sphere->radius = 0.5f;
    // The scale of 4 makes the radius 2 and the diameter 4 on each axis, so the shape stays a
    // sphere.
    EXPECT_TRUE(Near(sphere->bounds().size, {4, 4, 4}, 2e-3f)) << "the largest axis scales a sphere";
}

TEST_F(PhysicsComponents, CompoundRigidbodyLandsOnItsChildCollidersAndTheyFollow) {
    Ground();
    SceneObject* cart = SceneObject::Create("Cart");
    cart->transform().SetPosition({0, 5, 0});
    // The cart has no collider of its own. Frozen rotation keeps the mast upright, so its final
    // place can be worked out.
    cart->AddComponent<Rigidbody>()->freezeRotation = true;
    Box("Bed", {0, 5, 0}, {2, 0.5f, 1}, cart);
    SceneObject* mast = Box("Mast", {0, 6, 0}, {0.2f, 1.5f, 0.2f}, cart);
    Frames(150);
    // The bed rests on the ground: its centre at 0.25, the cart's origin with it.
    EXPECT_NEAR(cart->transform().position().y, 0.25f, 0.03f);
    RaycastHit hit;
    // The mast was placed 1 m above the cart's origin, so with the cart at 0.25 its centre is at
    // 1.25. It is 0.2 wide, so the ray meets it at x = -0.1.
    ASSERT_TRUE(Physics::Raycast({-3, 1.25f, 0}, {1, 0, 0}, hit));
    EXPECT_EQ(hit.collider, mast->GetComponent<BoxCollider>());
    EXPECT_NEAR(hit.point.x, -0.1f, 1e-3f);
}

TEST_F(PhysicsComponents, RuntimeCollidersAreHitAtOnceAndResetLeavesNothing) {
    SceneObject* o = Box("Spawned", {0, 0, 5}, {1, 1, 1});
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    // The copy is placed nearer than the original, so a hit on its transform proves that a new
    // collider is found without a frame in between.
    SceneObject* copy = SceneObject::Instantiate(o, Vector3{0, 0, 3}, Quaternion::identity());
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.transform, &copy->transform());
    // Changed only so that the reset has something to undo.
    Physics::SetGravity({0, -3, 0});
    World::Reset();
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    EXPECT_TRUE(Near(Physics::gravity(), {0, -9.81f, 0})) << "a new world has the default gravity";
    EXPECT_EQ(PhysicsSystem::Instance().colliderCount(), 0u);
    // The fixed-step hook is in place in the new world.
    SceneObject* ball = SceneObject::Create("Ball");
    ball->AddComponent<SphereCollider>();
    ball->AddComponent<Rigidbody>();
    Frames(5);
    EXPECT_LT(ball->transform().position().y, 0);
}

TEST_F(PhysicsComponents, OverlapSphereAndSphereCastFindColliders) {
    Ground();
    SceneObject* a = Box("A", {2, 0.5f, 0}, {1, 1, 1});
    SceneObject* b = Box("B", {6, 0.5f, 0}, {1, 1, 1});
    // The sphere's centre is 0.5 from the edge of A at x = 1.5, within the 0.7 radius, but 1 m
    // above the ground. At y = 0.2 the ground is in reach as well.
    auto near = Physics::OverlapSphere({1, 1, 0}, 0.7f, ~0);
    std::vector<std::string> names;
    for (Collider* c : near) names.push_back(c->gameObject()->name());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"A"}));
    EXPECT_EQ(Physics::OverlapSphere({1, 0.2f, 0}, 0.7f).size(), 2u) << "the ground too";
    EXPECT_FALSE(Physics::CheckSphere({4, 2, 0}, 0.5f));
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast({4, 0.5f, 0}, 0.25f, {1, 0, 0}, hit, 10));
    EXPECT_EQ(hit.collider, b->GetComponent<BoxCollider>());
    // The distance is how far the sphere's centre travels: B's face at 5.5, less the start at 4
    // and the radius of 0.25.
    EXPECT_NEAR(hit.distance, 1.25f, 2e-3f);
    (void)a;
}

TEST_F(PhysicsComponents, KinematicBodyMovedByItsTransformPushesDynamicOnes) {
    Ground();
    SceneObject* crate = Box("Crate", {0, 0.5f, 0}, {1, 1, 1});
    crate->AddComponent<Rigidbody>();
    SceneObject* pusher = Box("Pusher", {-2, 0.5f, 0}, {1, 1, 1});
    pusher->AddComponent<Rigidbody>()->isKinematic = true;
    // Lets the crate settle first, so that what follows is due to the push alone.
    Frames(10);
    for (int i = 0; i < 50; ++i) {  // 2 m/s for a second
        pusher->transform().Translate({0.04f, 0, 0}, Space::World);
        Frames(1);
    }
    // From x = -2, 50 shifts of 0.04 end at 0. The leading face is then at 0.5 and the crate's
    // centre must be near 1; the check at 0.9 leaves some slack.
    EXPECT_NEAR(pusher->transform().position().x, 0, 1e-4f) << "a kinematic body goes where it is put";
    EXPECT_NEAR(pusher->transform().position().y, 0.5f, 1e-4f);
    EXPECT_GT(crate->transform().position().x, 0.9f) << "the crate was pushed ahead of it";
}

TEST_F(PhysicsComponents, RemovingTheRigidbodyLeavesAStaticCollider) {
    SceneObject* o = Box("Crate", {0, 5, 0}, {1, 1, 1});
    Rigidbody* rb = o->AddComponent<Rigidbody>();
    Frames(10);
    EXPECT_LT(o->transform().position().y, 5.0f);
    SceneObject::Destroy(rb);
    Frames(1);  // still falling in this frame's step; gone at its end
    // Taken after the frame in which the body goes away. From here on, the height may no longer
    // change.
    const float y = o->transform().position().y;
    Frames(20);
    EXPECT_NEAR(o->transform().position().y, y, 1e-5f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, y, -5}, {0, 0, 1}, hit));
    // The same box is still hit, but now as a static collider.
    EXPECT_EQ(hit.rigidbody, nullptr);
}

TEST_F(PhysicsComponents, WithoutAutoSyncQueriesSeeTheLastStepsPoses) {
    SceneObject* door = Box("Door", {0, 0, 5}, {1, 1, 1});
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    Physics::autoSyncTransforms = false;
    door->transform().SetPosition({3, 0, 5});
    // With syncing off, the query still finds the door at its old place although its transform has
    // moved. An explicit sync or a step brings the two together.
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1})) << "not pushed yet";
    Physics::SyncTransforms();
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    door->transform().SetPosition({0, 0, 5});
    Frames(1);  // the step pushes it
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    // New colliders are there at once either way.
    Box("New", {6, 0, 5}, {1, 1, 1});
    EXPECT_TRUE(Physics::Raycast({6, 0, 0}, {0, 0, 1}));
    Physics::autoSyncTransforms = true;
}

TEST_F(PhysicsComponents, BodyCreatedInsideATriggerEntersOnce) {
    SceneObject* zone = Box("Zone", {0, 0, 0}, {4, 4, 4});
    zone->GetComponent<BoxCollider>()->isTrigger = true;
    auto* zoneCounter = zone->AddComponent<PhysicsTestTriggerCounter>();
    Frames(3);
    // It appears inside the zone without crossing its border, so the overlap alone must count as
    // an enter, and only once over 20 frames.
    SceneObject* spawned = Box("Spawned", {0, 0, 0}, {1, 1, 1});
    spawned->AddComponent<Rigidbody>()->useGravity = false;
    auto* spawnedCounter = spawned->AddComponent<PhysicsTestTriggerCounter>();
    Frames(20);
    EXPECT_EQ(zoneCounter->enters, 1);
    EXPECT_EQ(spawnedCounter->enters, 1);
    // Deactivated and back: a new enter, as it left the world in between.
    spawned->SetActive(false);
    Frames(2);
    spawned->SetActive(true);
    Frames(2);
    EXPECT_EQ(zoneCounter->enters, 2);
    EXPECT_EQ(spawnedCounter->enters, 2);
}

TEST_F(PhysicsComponents, CharacterControllerIsACollider) {
    SceneObject* player = SceneObject::Create("Player");
    player->transform().SetPosition({1, 0, 2});
    auto* cc = player->AddComponent<CharacterController>();
    cc->center = {0, 1, 0};
    cc->radius = 0.4f;
    cc->height = 1.8f;
    // The controller is found when asking for the base Collider type, so code that handles
    // colliders in general meets it too.
    EXPECT_EQ(player->GetComponent<Collider>(), cc);
    const Bounds b = cc->bounds();
    EXPECT_TRUE(Near(b.center, {1, 1, 2}, 1e-4f));
    EXPECT_TRUE(Near(b.size, {0.8f, 1.8f, 0.8f}, 1e-4f));
    // Resized by a script: rays see the new capsule.
    EXPECT_FALSE(Physics::Raycast({1, 1, -5}, {1, 0, 0}));
    // The ray passes 0.3 from the capsule's axis at z = 2: within a radius of 0.4, outside one of
    // 0.2.
    EXPECT_TRUE(Physics::Raycast({-5, 1, 2.3f}, {1, 0, 0}));
    cc->radius = 0.2f;
    EXPECT_FALSE(Physics::Raycast({-5, 1, 2.3f}, {1, 0, 0}));
    EXPECT_NEAR(player->GetComponent<Collider>()->bounds().size.x, 0.4f, 1e-5f);
}

TEST_F(PhysicsComponents, ColliderReparentedUnderARigidbodyJoinsIt) {
    Ground();
    SceneObject* cart = SceneObject::Create("Cart");
    cart->transform().SetPosition({0, 5, 0});
    Rigidbody* rb = cart->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    SceneObject* load = Box("Load", {0, 5, 0}, {1, 1, 1});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 5, -5}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.rigidbody, nullptr);
    // The load keeps its world position here, since the same ray still hits it. Only its owner
    // changes, and the query sees that without a frame.
    load->transform().SetParent(&cart->transform());
    ASSERT_TRUE(Physics::Raycast({0, 5, -5}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.rigidbody, rb);
    // Until now the cart was kinematic and stayed at y = 5. Once dynamic, it falls 4.5 m, about a
    // second, and rests on the load's lower face.
    rb->isKinematic = false;
    Frames(100);
    EXPECT_NEAR(cart->transform().position().y, 0.5f, 0.03f) << "the cart falls on its new collider";
    // Taken out again, the box stays where it came to rest and goes back to being static.
    load->transform().SetParent(nullptr);
    ASSERT_TRUE(Physics::Raycast({0, 0.5f, -5}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.rigidbody, nullptr);
}

TEST_F(PhysicsComponents, TwoTriggersReportEachOtherOnceWhenOneMovesByItself) {
    SceneObject* zone = Box("Zone", {0, 0, 0}, {2, 2, 2});
    zone->GetComponent<BoxCollider>()->isTrigger = true;
    auto* zoneCounter = zone->AddComponent<PhysicsTestTriggerCounter>();
    SceneObject* sensor = Box("Sensor", {0, 5, 0}, {1, 1, 1});
    sensor->GetComponent<BoxCollider>()->isTrigger = true;
    auto* sensorCounter = sensor->AddComponent<PhysicsTestTriggerCounter>();
    // A static trigger beside the zone from the start: neither moves, nothing is heard.
    SceneObject* still = Box("Still", {1.8f, 0, 0}, {2, 2, 2});
    still->GetComponent<BoxCollider>()->isTrigger = true;
    auto* stillCounter = still->AddComponent<PhysicsTestTriggerCounter>();
    Rigidbody* rb = sensor->AddComponent<Rigidbody>();
    rb->useGravity = false;
    rb->SetVelocity({0, -5, 0});
    // 1.6 s at 5 m/s takes the sensor from y = 5 to -3, below the zone's bottom at -1.
    Frames(80);  // passes through the zone and out below
    EXPECT_LT(sensor->transform().position().y, -2.0f);
    EXPECT_EQ(zoneCounter->enters, 1);
    EXPECT_EQ(sensorCounter->enters, 1);
    EXPECT_EQ(stillCounter->enters, 0);
    EXPECT_EQ(zoneCounter->others, (std::vector<std::string>{"Sensor"}));
}

TEST_F(TerrainPhysics, TerrainEditsReachTheCollider) {
    SceneObject* land = MakeTerrain();
    Terrain* t = land->GetComponent<Terrain>();
    RaycastHit hit;
    const Vector3 probe{3.3f, 50, 7.9f};
    // New noise, rebuilt by the terrain: the collider follows its revision.
    t->seed = 99;
    t->Rebuild();
    ASSERT_TRUE(Physics::Raycast(probe, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 1 + t->SampleHeight(probe), 2e-3f);
    // A new resolution without a rebuild: the collider makes the heights it needs.
    t->resolution = 9;
    ASSERT_TRUE(Physics::Raycast(probe, {0, -1, 0}, hit));
    // 9 * 9 heights exist although Rebuild was not called: the query just before caused them to be
    // made, so it has to come first.
    EXPECT_EQ(t->heights().size(), 81u);
    EXPECT_NEAR(hit.point.y, 1 + t->SampleHeight(probe), 2e-3f);
    // The terrain moved: so is its surface.
    land->transform().SetPosition({-20, 3, -30});
    ASSERT_TRUE(Physics::Raycast(probe, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 3 + t->SampleHeight(probe), 2e-3f);
}

TEST_F(PhysicsComponents, SimpleMoveWalksAndFallsUnderGravity) {
    Ground();
    SceneObject* player = SceneObject::Create("Player");
    player->transform().SetPosition({0, 3, 0});
    auto* cc = player->AddComponent<CharacterController>();
    cc->center = {0, 1, 0};
    // Falling from 3 m takes under a second; then it walks at 2 m/s along x (a frame's time each call).
    bool landed = false;
    float landedX = 0;
    Frames(1);
    for (int i = 0; i < 100; ++i) {
        const bool grounded = cc->SimpleMove({2, 0, 0});
        Frames(1);
        // Only the first landing is recorded. The 3 m fall takes about 40 of the 100 moves, which
        // leaves time to walk about 2 m, well over the 0.5 asked for.
        if (grounded && !landed) {
            landed = true;
            landedX = player->transform().position().x;
        }
    }
    ASSERT_TRUE(landed);
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_NEAR(player->transform().position().y, 0, cc->skinWidth + 0.01f);
    EXPECT_GT(player->transform().position().x, landedX + 0.5f);
    // The speed is in metres per second, as passed to SimpleMove, not a distance per frame.
    EXPECT_NEAR(cc->velocity().x, 2, 0.05f);
}

}  // namespace

// Queries look again only at what was written since the last one, whichever way it was written;
// an edited setting still reaches the next query.
TEST_F(PhysicsComponents, QueriesLookOnlyAtWhatMovedSinceTheLastOne) {
    SceneObject* rig = SceneObject::Create("Rig");
    SceneObject* door = Box("Door", {0, 0, 5}, {1, 1, 1}, rig);
    // The posts stand behind the ray and never move. They are there for the count: a query that
    // looked at everything would report 51 colliders, not 0 or 1.
    for (int i = 0; i < 50; ++i) Box("Post", {float(i) * 3 - 75, 0, -20}, {1, 1, 1});
    // The first query takes in the new objects, so the second one has nothing left to look at.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    EXPECT_EQ(PhysicsSystem::Instance().lookedAtLastSync(), 0u) << "nothing moved";

    struct Case {
        const char* what;
        void (*write)(SceneObject* rig, SceneObject* door);
        bool hit;  // the ray along +z from the origin after the write
    };
    // The cases build on each other: each starts from the state the one before left, so their
    // order matters. "Moved back" and "turned back" work only straight after their opposites.
    const Case cases[] = {
        {"parent moved away",
         [](SceneObject* r, SceneObject*) {
             r->transform().SetLocalPosition({4, 0, 0});
         },
         false},
        {"parent moved back",
         [](SceneObject* r, SceneObject*) {
             r->transform().Translate({-4, 0, 0});
         },
         true},
        {"parent turned",
         [](SceneObject* r, SceneObject*) {
             // A quarter turn swings the door from the z axis onto the x axis, out of the ray's
             // way.
             r->transform().Rotate({0, 90, 0});
         },
         false},
        {"parent turned back",
         [](SceneObject* r, SceneObject*) {
             r->transform().Rotate({0, -90, 0});
         },
         true},
        {"parent scaled",
         [](SceneObject* r, SceneObject*) {
             // Halving the z scale brings the door to z = 2.5, still on the ray. Here the count,
             // not the hit, shows that the change was noticed.
             r->transform().SetLocalScale({1, 1, 0.5f});
         },
         true},
        {"door moved on its own",
         [](SceneObject*, SceneObject* d) {
             d->transform().SetLocalPosition({3, 0, 5});
         },
         false},
        {"door under a moved new parent",
         [](SceneObject*, SceneObject* d) {
             SceneObject* cart = SceneObject::Create("Cart");
             // False keeps the local values, which the next line then sets. The door ends up at y
             // = 30 with its new parent, even though parent, local position and the parent's
             // position were all written.
             d->transform().SetParent(&cart->transform(), false);
             d->transform().SetLocalPosition({0, 0, 5});
             cart->transform().SetPosition({0, 30, 0});
         },
         false},
        {"the new parent moved back",
         [](SceneObject*, SceneObject* d) { d->transform().parent()->SetPosition({}); }, true},
    };
    for (const Case& c : cases) {
        c.write(rig, door);
        EXPECT_EQ(Physics::Raycast({0, 0, 0}, {0, 0, 1}), c.hit) << c.what;
        // Read after the ray, because the query does the sync. Several writes to the same door
        // still count as one look.
        EXPECT_EQ(PhysicsSystem::Instance().lookedAtLastSync(), 1u) << c.what;
    }
    // The parent it left is no longer watched: moving it costs nothing.
    rig->transform().SetPosition({1, 0, 0});
    Physics::Raycast({0, 0, 0}, {0, 0, 1});
    EXPECT_EQ(PhysicsSystem::Instance().lookedAtLastSync(), 0u);
    // A setting edited by hand reaches the next query (every collider is looked at once).
    door->GetComponent<BoxCollider>()->center = {0, 5, 0};
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    door->GetComponent<BoxCollider>()->center = {0, 0, 0};
    // The centre is back at zero and the layer changed before the next ray. Mask 1 lets only layer
    // 0 through, so the door is missed; 1 << 3 finds it.
    door->layer = 3;
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, Mathf::Infinity, 1));
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, Mathf::Infinity, 1 << 3));
    // Rewriting the value a field already holds is no edit.
    door->layer = 3;
    Physics::Raycast({0, 0, 0}, {0, 0, 1});
    EXPECT_EQ(PhysicsSystem::Instance().lookedAtLastSync(), 0u);
}

// A parent destroyed after its collider child left it, with the move not yet synced: the next
// query neither touches the dead parent nor misses the child.
TEST_F(PhysicsComponents, ParentDestroyedBeforeTheSyncIsForgotten) {
    SceneObject* holder = SceneObject::Create("Holder");
    SceneObject* door = Box("Door", {0, 0, 5}, {1, 1, 1}, holder);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    // Leaves a move pending that concerns the door as well, before the door leaves and its old
    // parent is destroyed.
    holder->transform().SetPosition({0, 1, 0});
    door->transform().SetParent(nullptr);
    SceneObject::Destroy(holder);
    Frames(1);
    // A new move after the parent is gone: the door must still be followed on its own, missed at x
    // = 0 and hit at x = 2.
    door->transform().SetPosition({2, 0, 5});
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    EXPECT_TRUE(Physics::Raycast({2, 0, 0}, {0, 0, 1}));
    // And a collider destroyed with its moved parent leaves nothing behind for the next query.
    SceneObject* rig = SceneObject::Create("Rig");
    Box("Gate", {6, 0, 5}, {1, 1, 1}, rig);
    ASSERT_TRUE(Physics::Raycast({6, 0, 0}, {0, 0, 1}));
    rig->transform().SetPosition({0, 2, 0});
    SceneObject::Destroy(rig);
    Frames(1);
    // The ray is at y = 2, where the rig's last move would have put the gate, so a leftover
    // collider would be hit here.
    EXPECT_FALSE(Physics::Raycast({6, 2, 0}, {0, 0, 1}));
}
