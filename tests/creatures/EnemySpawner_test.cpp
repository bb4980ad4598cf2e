// EnemySpawner: activation radius (strict), the area's offsets, the ground probe, pacing, MaxObject,
// PlayerEnter and an unset template.
#include "creatures/EnemySpawner.h"

#include "creatures/CreatureWorld.h"
#include "math/Expect.h"
#include "platform/physics/Physics.h"

using namespace kx;

// Steps a spawner frame by frame and checks its counters, its spawn list and where the spawns
// land. The fixture puts it 10 above a floor at y = 0 with the player straight below, so it is in
// range from the first frame unless a test moves or untags the player. Tests that change its
// fields do so before stepping, because the first active frame already spawns.
class EnemySpawnerTest : public CreatureWorld {
protected:
    EnemySpawner* sp = nullptr;
    SceneObject* player = nullptr;
    void SetUp() override {
        CreatureWorld::SetUp();
        SceneObject* ground = Make("Ground", {0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->size = Vector3(400, 1, 400);  // top at y = 0
        player = Make("Player", {0, 0, 0});
        player->SetTag("Player");
        SceneObject* s = Make("Spawner", {0, 10, 0});
        s->transform().SetLocalScale(Vector3(20, 1, 6));
        sp = s->AddComponent<EnemySpawner>();
        sp->Objectman = {Deer()};
        sp->TimeSpawn = 0.1f;
    }
    static std::shared_ptr<Template> Deer() {
        auto t = std::make_shared<Template>();
        t->name = "templates/Deer";
        t->root = json::parse(R"({ "name": "Deer" })");
        return t;
    }
};

TEST_F(EnemySpawnerTest, RadiusIsStrict) {
    // The spawner stands at (0, 10, 0), so the player is 20 away here and 19.9 away below.
    player->transform().SetPosition({20, 10, 0});  // exactly the radius
    Frames(3);
    EXPECT_FALSE(sp->OnActive);
    EXPECT_EQ(sp->ObjectsNumber, 0);
    player->transform().SetPosition({19.9f, 10, 0});
    Frames(1);
    EXPECT_TRUE(sp->OnActive);
    EXPECT_EQ(sp->ObjectsNumber, 1);  // the first spawn on the first active frame
}

TEST_F(EnemySpawnerTest, OffsetsGroundProbeIdentityRotationAndMaxObject) {
    sp->MaxObject = 60;
    sp->TimeSpawn = 0;
    sp->transform()->SetRotation(Quaternion::Euler(0, 45, 0));  // neither the area nor the spawns turn
    // 70 frames against a cap of 60: the spare frames show that MaxObject ends the spawning, not a
    // lack of time.
    Frames(70);
    ASSERT_EQ(sp->spawnList.size(), 60u);
    int minX = 100, maxX = -100, minZ = 100, maxZ = -100;
    for (auto& r : sp->spawnList) {
        ASSERT_TRUE(r);
        Vector3 p = r->transform().position();
        EXPECT_NEAR(p.y, 0, 1e-3f);  // dropped onto the floor below the spawner
        EXPECT_FLOAT_EQ(p.x, std::round(p.x));
        EXPECT_FLOAT_EQ(p.z, std::round(p.z));
        minX = std::min(minX, int(p.x)), maxX = std::max(maxX, int(p.x));
        minZ = std::min(minZ, int(p.z)), maxZ = std::max(maxZ, int(p.z));
        EXPECT_TRUE(kx::test::SameRotation(r->transform().rotation(), Quaternion::identity()));
    }
    EXPECT_GE(minX, -10);
    EXPECT_LE(maxX, 9);  // upper bound excluded
    EXPECT_GE(minZ, -3);
    EXPECT_LE(maxZ, 2);
    // The bounds above would also pass if every spawn landed at the centre, so these two demand a
    // real spread along x; the fixed random seed keeps the draws repeatable.
    EXPECT_LT(minX, -5);
    EXPECT_GT(maxX, 5);
    EXPECT_EQ(sp->ObjectsNumber, 60);
    EXPECT_FALSE(sp->Stop);  // finished for good
}

TEST_F(EnemySpawnerTest, PacedByTimeSpawnFromTheLastSpawn) {
    sp->TimeSpawn = 0.5f;
    Frames(1);
    EXPECT_EQ(sp->ObjectsNumber, 1);
    Frames(24);  // 0.48 s after the first
    EXPECT_EQ(sp->ObjectsNumber, 1);
    Frames(1);  // 0.5 s
    EXPECT_EQ(sp->ObjectsNumber, 2);
    // Leaving the radius pauses; coming back resumes.
    player->transform().SetPosition({100, 0, 0});
    // Two seconds away is four TimeSpawn intervals, yet the return gives a single spawn on its
    // first frame, not a backlog.
    Frames(100);
    EXPECT_EQ(sp->ObjectsNumber, 2);
    player->transform().SetPosition({0, 0, 0});
    Frames(1);
    EXPECT_EQ(sp->ObjectsNumber, 3);
}

TEST_F(EnemySpawnerTest, SmallAreaNoGroundAndAlwaysActive) {
    // The floor is root 0 because SetUp makes it first; an object made before it would be switched
    // off instead.
    World::Current().roots()[0]->SetActive(false);  // no floor
    player->SetTag("Untagged");                     // nobody near
    sp->PlayerEnter = false;
    // Half of 1.9 or 1.5 is less than one whole unit, so the offsets come out as 0 and spawns keep
    // the spawner's x and z.
    sp->transform()->SetLocalScale(Vector3(1.9f, 1, 1.5f));
    sp->MaxObject = 3;
    Frames(20);
    ASSERT_EQ(sp->spawnList.size(), 3u);
    for (auto& r : sp->spawnList) EXPECT_TRUE(kx::test::Near(r->transform().position(), Vector3(0, 10, 0)));
}

TEST_F(EnemySpawnerTest, NoPlayerTaggedMeansNeverActive) {
    player->SetTag("Untagged");
    Frames(10);
    EXPECT_FALSE(sp->OnActive);
    EXPECT_EQ(sp->ObjectsNumber, 0);
}

TEST_F(EnemySpawnerTest, UnsetTemplateLeavesTheSpawnerIdle) {
    sp->Objectman = {nullptr};
    Frames(5);
    EXPECT_TRUE(sp->OnActive);
    EXPECT_EQ(sp->ObjectsNumber, 0);
    EXPECT_TRUE(sp->spawnList.empty());
}

TEST_F(EnemySpawnerTest, DetectGroundFindsTheFirstSurfaceBelowWithin1000) {
    EXPECT_TRUE(kx::test::Near(sp->DetectGround({3, 50, 4}), Vector3(3, 0, 4)));
    // The floor is 1500 below this point, beyond the probe's 1000, so the point comes back
    // unchanged.
    EXPECT_TRUE(kx::test::Near(sp->DetectGround({3, 1500, 4}), Vector3(3, 1500, 4)));
}
