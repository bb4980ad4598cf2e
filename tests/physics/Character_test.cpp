// Character movers: walking, sliding along walls, falling, blocking, steps, slopes, triggers, and
// the character as a collider that rays and bodies meet.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics/PhysicsWorld.h"

namespace {

using kx::BodyDesc;
using kx::BodyKind;
using kx::CharacterDesc;
using kx::CharacterId;
using kx::CollisionFlags;
using kx::HasFlag;
using kx::PhysicsWorld;
using kx::Vector3;

// One step in seconds. The falling loops use it twice: 9.81 * kDt grows the speed, and speed * kDt
// turns it into the displacement that Move takes.
constexpr float kDt = 0.02f;
// The gap a mover keeps from what it touches. Expected positions are written with it: feet rest at
// floor + kSkin, and a capsule stops at wall face - radius - kSkin.
constexpr float kSkin = 0.08f;

// Takes half extents, so a centre x of 1.5 with a half width of 0.5 puts the near face at x = 1.
// The body kind keeps its default, and the tests count on these boxes staying put.
kx::BodyId AddBox(PhysicsWorld& world, Vector3 center, Vector3 halfExtents, std::uint64_t userData = 0) {
    BodyDesc d;
    d.shape = kx::BoxShape{halfExtents};
    d.position = center;
    d.userData = userData;
    return world.AddBody(d);
}

// Flat floor whose top face is y = 0.
void AddFloor(PhysicsWorld& world) {
    AddBox(world, {0, -0.5f, 0}, {50, 0.5f, 50});
}

// The centre sits half the height above the position, so position.y is the capsule's lowest point
// and a settled walker has y = kSkin. Fields not set here, such as stepOffset and layer, keep
// their defaults unless a test changes them.
CharacterDesc Walker(Vector3 position) {
    CharacterDesc d;
    d.radius = 0.5f;
    d.height = 2.0f;
    d.center = {0, 1, 0};
    d.skinWidth = kSkin;
    d.position = position;
    d.userData = 77;
    return d;
}

// Returns the flags of the last move only, so an earlier contact is not reported, and zero frames
// give None. It does not call Step, so only the character advances.
CollisionFlags Walk(PhysicsWorld& world, CharacterId c, Vector3 motion, int frames) {
    CollisionFlags f = CollisionFlags::None;
    for (int i = 0; i < frames; ++i) f = world.Move(c, motion);
    return f;
}

TEST(Character, WalksOnFlatGroundAndIsGrounded) {
    PhysicsWorld world;
    AddFloor(world);
    // It starts 0.42 above its resting height and lands in the ninth move. The 50 moves add up to
    // x = 2.0 and z = 1.0, so the checks below also show that floor contact takes nothing from the
    // walk.
    CharacterId c = world.AddCharacter(Walker({0, 0.5f, 0}));
    // A walking step with a little gravity, as creature code moves.
    CollisionFlags f = Walk(world, c, {0.04f, -0.05f, 0.02f}, 50);
    EXPECT_EQ(f, CollisionFlags::Below);
    EXPECT_TRUE(world.IsGrounded(c));
    const Vector3 p = world.GetCharacterPosition(c);
    EXPECT_NEAR(p.x, 2.0f, 0.02f);
    EXPECT_NEAR(p.z, 1.0f, 0.02f);
    EXPECT_NEAR(p.y, kSkin, 0.005f) << "rests one skin width above the floor";

    // A purely horizontal move touches nothing: not grounded (game code keeps pressing down).
    f = world.Move(c, {0.04f, 0, 0});
    EXPECT_EQ(f, CollisionFlags::None);
    EXPECT_FALSE(world.IsGrounded(c));
    // A move shorter than minMoveDistance is skipped and keeps the last flags.
    world.Move(c, {0, -0.05f, 0});
    // The push just before left Below. Had this tiny move been carried out, it would have returned
    // None like the horizontal one above.
    EXPECT_EQ(world.Move(c, {0.0001f, 0, 0}), CollisionFlags::Below);
}

TEST(Character, NotGroundedInTheAir) {
    PhysicsWorld world;
    AddFloor(world);
    CharacterId c = world.AddCharacter(Walker({0, 5, 0}));
    EXPECT_EQ(world.Move(c, {0.04f, -0.1f, 0}), CollisionFlags::None);
    EXPECT_FALSE(world.IsGrounded(c));
    EXPECT_NEAR(world.GetCharacterPosition(c).y, 4.9f, 1e-4f);
}

TEST(Character, FallsOffALedgeAndLandsBelow) {
    PhysicsWorld world;
    AddBox(world, {-5, -0.5f, 0}, {5, 0.5f, 5});  // upper floor, x < 0, top at 0
    AddBox(world, {5, -3.5f, 0}, {10, 0.5f, 5});  // lower floor, top at -3
    // The edge at x = 0 is 1 m away, 20 moves at 0.05. The whole run asks for 10 m, which ends
    // near x = 9, still over the lower floor that reaches x = 15.
    CharacterId c = world.AddCharacter(Walker({-1, kSkin, 0}));
    float fall = 0;
    bool leftGround = false;
    float lowest = 10;
    for (int frame = 0; frame < 200; ++frame) {
        world.Move(c, {0.05f, fall * kDt, 0});
        if (world.IsGrounded(c)) {
            // A small downward speed is kept on the ground, 0.02 m per move, because a purely
            // horizontal move would find no floor and report not grounded.
            fall = -1;
        } else {
            leftGround = true;
            fall -= 9.81f * kDt;
        }
        // The final height cannot show a dip through the floor that a later move corrected, so the
        // lowest point of the whole run is kept.
        lowest = std::min(lowest, world.GetCharacterPosition(c).y);
    }
    EXPECT_TRUE(leftGround);
    EXPECT_TRUE(world.IsGrounded(c));
    const Vector3 p = world.GetCharacterPosition(c);
    EXPECT_GT(p.x, 3);
    EXPECT_NEAR(p.y, -3 + kSkin, 0.01f) << "on the lower floor";
    EXPECT_GT(lowest, -3.0f) << "never went through it";
}

TEST(Character, SlidesAlongAWallKeepingTheTangentialMotion) {
    PhysicsWorld world;
    AddFloor(world);
    AddBox(world, {1.5f, 2, 0}, {0.5f, 2, 50});  // wall face at x = 1
    CharacterId c = world.AddCharacter(Walker({0, kSkin, 0}));
    for (int frame = 0; frame < 50; ++frame) {
        const CollisionFlags f = world.Move(c, {0.1f, -0.05f, 0.1f});
        const Vector3 p = world.GetCharacterPosition(c);
        ASSERT_LE(p.x + 0.5f, 1.0f) << "penetrated the wall at frame " << frame;
        // The free 0.42 m along x is used up in the fifth move, so from frame 11 on each move must
        // touch both the wall and the floor.
        if (frame > 10) {
            EXPECT_TRUE(HasFlag(f, CollisionFlags::Sides)) << frame;
            EXPECT_TRUE(HasFlag(f, CollisionFlags::Below)) << frame;
        }
    }
    const Vector3 p = world.GetCharacterPosition(c);
    EXPECT_NEAR(p.x, 1 - 0.5f - kSkin, 0.01f);
    EXPECT_NEAR(p.z, 5.0f, 0.05f) << "the tangential part of the motion is kept";
}

TEST(Character, SlidesIntoACornerAndStops) {
    PhysicsWorld world;
    AddFloor(world);
    AddBox(world, {1.5f, 2, 0}, {0.5f, 2, 5});  // wall face at x = 1
    AddBox(world, {0, 2, 3.5f}, {5, 2, 0.5f});  // wall face at z = 3
    CharacterId c = world.AddCharacter(Walker({0, kSkin, 0}));
    // The wall at x = 1 is reached first, after 5 moves; the one at z = 3 follows after about 35
    // (2.42 m at 0.07). The remaining moves press into both at once.
    Walk(world, c, {0.1f, -0.05f, 0.07f}, 100);
    const Vector3 p = world.GetCharacterPosition(c);
    EXPECT_NEAR(p.x, 1 - 0.5f - kSkin, 0.01f);
    EXPECT_NEAR(p.z, 3 - 0.5f - kSkin, 0.01f);
}

TEST(Character, BlockedByABoxTooTallToStepOnto) {
    PhysicsWorld world;
    AddFloor(world);
    AddBox(world, {3, 0.5f, 0}, {1, 0.5f, 1});  // 1 m tall, near face at x = 2
    CharacterId c = world.AddCharacter(Walker({0, kSkin, 0}));
    const CollisionFlags f = Walk(world, c, {0.05f, -0.05f, 0}, 100);
    EXPECT_TRUE(HasFlag(f, CollisionFlags::Sides));
    const Vector3 p = world.GetCharacterPosition(c);
    EXPECT_NEAR(p.x, 2 - 0.5f - kSkin, 0.01f);
    EXPECT_NEAR(p.y, kSkin, 0.01f);
}

TEST(Character, StepsOntoLedgesUpToStepOffset) {
    struct Case {
        float ledge, stepOffset;
        bool climbs;
    };
    // The 0.25 ledge appears with offsets 0.3 and 0, which shows that the offset does the
    // climbing; 0.45 is over the offset. The ledges are lower than the 0.5 radius, so they meet
    // the capsule's rounded bottom, not its straight side.
    for (Case k : {Case{0.25f, 0.3f, true}, Case{0.1f, 0.3f, true}, Case{0.25f, 0.0f, false},
                   Case{0.45f, 0.3f, false}}) {
        PhysicsWorld world;
        AddFloor(world);
        AddBox(world, {4, k.ledge * 0.5f, 0}, {2, k.ledge * 0.5f, 2});  // near face at x = 2
        CharacterDesc d = Walker({0, kSkin, 0});
        d.stepOffset = k.stepOffset;
        CharacterId c = world.AddCharacter(d);
        // This asks for 4 m, so a climber ends near x = 4, the middle of a box that spans 2 to 6.
        Walk(world, c, {0.04f, -0.05f, 0}, 100);
        const Vector3 p = world.GetCharacterPosition(c);
        if (k.climbs) {
            EXPECT_GT(p.x, 3) << k.ledge << " / " << k.stepOffset;
            EXPECT_NEAR(p.y, k.ledge + kSkin, 0.01f) << k.ledge << " / " << k.stepOffset;
            EXPECT_TRUE(world.IsGrounded(c));
        } else {
            // The round bottom may ride up the rim a little, but never gets on top.
            EXPECT_LT(p.x, 2.0f) << k.ledge << " / " << k.stepOffset;
            EXPECT_LT(p.y, k.ledge) << k.ledge << " / " << k.stepOffset;
        }
    }
}

// A terrain rising along x from x = 0 at the given slope, flat before it.
void AddRamp(PhysicsWorld& world, float degrees) {
    // Samples are 0.5 m apart from x = -5, so sample 10 is at x = 0 and the last at x = 15. At 40
    // degrees the rise is about 0.84 per metre, which makes sample 12, 1 m up the ramp, about 0.84
    // high.
    const int n = 41;
    std::vector<float> h(n * n);
    const float rise = std::tan(degrees * 3.14159265f / 180.0f);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) h[j * n + i] = std::max(0.0f, (i - 10) * 0.5f * rise);
    BodyDesc d;
    d.shape = kx::HeightfieldShape{n, n, 0.5f, h, {-5, 0, -10}};
    world.AddBody(d);
}

TEST(Character, ClimbsWalkableSlopesButNotSteepOnes) {
    struct Case {
        float degrees;
        bool climbs;
    };
    for (Case k : {Case{20, true}, Case{40, true}, Case{60, false}}) {
        PhysicsWorld world;
        AddRamp(world, k.degrees);
        CharacterId c = world.AddCharacter(Walker({-2, kSkin, 0}));
        Walk(world, c, {0.05f, -0.1f, 0}, 100);  // 5 m of walking
        const Vector3 p = world.GetCharacterPosition(c);
        if (k.climbs) {
            EXPECT_GT(p.x, 1.5f) << k.degrees;
            // The bound grows with the distance climbed: at 40 degrees and x = 2 it asks for 0.9 *
            // 0.84 * 1.5, about 1.13, where the surface is at 1.68.
            EXPECT_GT(p.y, 0.9f * std::tan(k.degrees * 3.14159265f / 180.0f) * (p.x - 0.5f)) << k.degrees;
        } else {
            EXPECT_LT(p.x, 0.3f) << k.degrees;
            EXPECT_LT(p.y, 0.5f) << k.degrees;
        }
    }
}

TEST(Character, StaysOnBumpyTerrain) {
    PhysicsWorld world;
    const int n = 64;
    std::vector<float> h(n * n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) h[j * n + i] = 0.6f * std::sin(i * 0.35f) * std::cos(j * 0.27f);
    BodyDesc d;
    d.shape = kx::HeightfieldShape{n, n, 1.0f, h, {0, 0, 0}};
    world.AddBody(d);
    CharacterDesc walker = Walker({5, 3, 5});
    // A layer of its own lets the downward ray below leave the walker out; starting at y = 50, it
    // would otherwise meet the capsule before the terrain.
    walker.layer = 1;
    CharacterId c = world.AddCharacter(walker);
    float fall = 0;
    int grounded = 0;
    for (int frame = 0; frame < 1000; ++frame) {
        world.Move(c, {0.04f, fall * kDt, 0.03f});
        if (world.IsGrounded(c)) {
            ++grounded;
            // This presses down 0.04 m per move. The steepest grade is about 0.6 * 0.35 = 0.21, so
            // 0.05 m of walking drops the ground by only about 0.01 and contact is kept.
            fall = -2;
        } else {
            fall -= 9.81f * kDt;
        }
        const Vector3 p = world.GetCharacterPosition(c);
        // The capsule's bottom never goes below the terrain straight under it.
        auto below = world.Raycast({p.x, 50, p.z}, {0, -1, 0}, 100, ~(1u << 1));
        ASSERT_TRUE(below);
        ASSERT_GT(p.y, below->point.y - 0.01f) << "frame " << frame;
    }
    EXPECT_GT(grounded, 900);
    EXPECT_GT(world.GetCharacterPosition(c).x, 40);
}

TEST(Character, EntersATriggerOnce) {
    PhysicsWorld world;
    AddFloor(world);
    BodyDesc zone;
    zone.shape = kx::BoxShape{{1, 1, 1}};
    zone.position = {4, 1, 0};
    zone.isTrigger = true;
    zone.userData = 5;
    kx::BodyId trigger = world.AddBody(zone);
    CharacterId c = world.AddCharacter(Walker({0, kSkin, 0}));
    std::vector<kx::TriggerEvent> enters;
    for (int frame = 0; frame < 100; ++frame) {
        // The step comes before the move, so a move is seen by the next frame's step. The capsule
        // reaches the zone at a centre x near 2.5, after some 63 moves, and then stays in, so a
        // repeated enter would raise the count.
        world.Step(kDt);
        for (auto& e : world.TakeTriggerEnters()) enters.push_back(e);
        world.Move(c, {0.04f, -0.05f, 0});  // ends at x = 4, inside
    }
    ASSERT_EQ(enters.size(), 1u);
    EXPECT_EQ(enters[0].trigger, trigger);
    EXPECT_EQ(enters[0].otherCharacter, c);
    EXPECT_FALSE(enters[0].otherBody.valid());
    EXPECT_EQ(enters[0].otherUserData, 77u);
    EXPECT_NEAR(world.GetCharacterPosition(c).x, 4, 0.01f) << "triggers do not block characters";
}

TEST(Character, IsAColliderForRaysBodiesAndOtherCharacters) {
    PhysicsWorld world;
    AddFloor(world);
    CharacterId a = world.AddCharacter(Walker({0, kSkin, 0}));

    auto hit = world.Raycast({-5, 1, 0}, {1, 0, 0}, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->character, a);
    EXPECT_EQ(hit->userData, 77u);
    // From x = -5 to the capsule's side at -0.5: rays meet the real radius, without the skin.
    EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);

    // A ground probe from the middle of the character's own bounds does not hit the character.
    const kx::Aabb b = world.GetCharacterBounds(a);
    EXPECT_NEAR(b.min.y, kSkin, 1e-4f);
    EXPECT_NEAR(b.max.y, 2 + kSkin, 1e-4f);
    const Vector3 mid{(b.min.x + b.max.x) / 2, (b.min.y + b.max.y) / 2, (b.min.z + b.max.z) / 2};
    // The ray starts inside the capsule at y = 1.08. At length 0.2 it ends inside and hits
    // nothing; at length 2 it leaves through the bottom and hits the floor.
    EXPECT_FALSE(world.Raycast(mid, {0, -1, 0}, 0.2f));
    hit = world.Raycast(mid, {0, -1, 0}, 2);
    ASSERT_TRUE(hit);
    EXPECT_FALSE(hit->character.valid());
    EXPECT_NEAR(hit->point.y, 0, 1e-4f);

    // Another character walking into it stops at the capsules' touching distance.
    CharacterId other = world.AddCharacter(Walker({-3, kSkin, 0}));
    Walk(world, other, {0.05f, -0.05f, 0}, 100);
    // The two radii of 0.5 plus one skin width, not two, separate the centres.
    EXPECT_NEAR(world.GetCharacterPosition(other).x, -1 - kSkin, 0.01f);
    EXPECT_NEAR(world.GetCharacterPosition(a).x, 0, 1e-6f);

    // A dynamic ball dropped on its head comes to rest there.
    BodyDesc ball;
    ball.shape = kx::SphereShape{0.3f};
    ball.kind = BodyKind::Dynamic;
    ball.position = {0, 4, 0};
    kx::BodyId bid = world.AddBody(ball);
    for (int i = 0; i < 150; ++i) world.Step(kDt);
    EXPECT_NEAR(world.GetTransform(bid).position.y, 2 + kSkin + 0.3f, 0.05f);
}

TEST(Character, DisabledAndRemovedCharactersAreGone) {
    PhysicsWorld world;
    AddFloor(world);
    CharacterId a = world.AddCharacter(Walker({0, kSkin, 0}));
    // Disabling keeps the id and the position, but rays miss the character and Move does nothing
    // until it is enabled again.
    world.SetCharacterEnabled(a, false);
    EXPECT_FALSE(world.Raycast({-5, 1, 0}, {1, 0, 0}, 100));
    EXPECT_EQ(world.Move(a, {1, 0, 0}), CollisionFlags::None);
    EXPECT_NEAR(world.GetCharacterPosition(a).x, 0, 1e-6f);
    world.SetCharacterEnabled(a, true);
    EXPECT_TRUE(world.Raycast({-5, 1, 0}, {1, 0, 0}, 100));

    world.SetCharacterPosition(a, {10, kSkin, 0});
    EXPECT_NEAR(world.Raycast({5, 1, 0}, {1, 0, 0}, 100)->distance, 4.5f, 1e-3f);
    world.SetCharacterShape(a, 1.0f, 3.0f, {0, 1.5f, 0});
    // The new radius puts the side at x = 9, 4 m from the ray's start. The ray is at y = 2 to meet
    // the straight part of the capsule, which now runs from y = 1.08 to 2.08.
    EXPECT_NEAR(world.Raycast({5, 2, 0}, {1, 0, 0}, 100)->distance, 4.0f, 1e-3f);
    EXPECT_NEAR(world.GetCharacterBounds(a).max.y, kSkin + 3, 1e-4f);

    world.RemoveCharacter(a);
    EXPECT_FALSE(world.IsValid(a));
    EXPECT_FALSE(world.Raycast({5, 1, 0}, {1, 0, 0}, 100));
}

}  // namespace
