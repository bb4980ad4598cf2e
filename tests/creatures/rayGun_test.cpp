// rayGun: the beam while the pointer is held, hidden on release, ending at the depth-300 point under
// the pointer or at the first hit, and the push on a struck rigid body.
#include "creatures/rayGun.h"

#include "creatures/CreatureWorld.h"
#include "math/Expect.h"
#include "platform/physics/Physics.h"

using namespace kx;

class RayGunTest : public CreatureWorld {
protected:
    Camera* cam = nullptr;
    rayGun* gun = nullptr;
    void SetUp() override {
        CreatureWorld::SetUp();
        SceneObject* c = Make("Camera", {0, 1, 0});
        c->SetTag("MainCamera");
        cam = c->AddComponent<Camera>();
        SceneObject* g = Make("Gun", {0.2f, 0.8f, 0.5f});
        g->transform().SetLocalScale({1, 1, 2});
        gun = g->AddComponent<rayGun>();
        Frames(1);
        Input::SetMousePosition(Vector3(640, 360, 0));
    }
};

TEST_F(RayGunTest, FirstFrameMakesTheBeamAndFindsTheCamera) {
    ASSERT_TRUE(gun->beam);
    EXPECT_FLOAT_EQ(gun->beam->startWidth, 0.2f);
    EXPECT_FLOAT_EQ(gun->beam->endWidth, 0.2f);
    EXPECT_EQ(gun->cam.get(), cam);
}

TEST_F(RayGunTest, NothingHitEndsAtDepth300UnderThePointerAndReleaseHides) {
    Input::SetMouseButton(0, true);
    Frames(1);
    EXPECT_TRUE(gun->beam->enabled());
    EXPECT_TRUE(kx::test::Near(gun->origin, Vector3(0.2f, 0.8f, 0.5f + 0.5f * 2)));
    EXPECT_TRUE(kx::test::Near(gun->mousePos, Vector3(640, 360, 300)));
    EXPECT_TRUE(kx::test::Near(gun->endPoint, Vector3(0, 1, 300), 1e-2f));
    ASSERT_EQ(gun->beam->positionCount(), 2);
    EXPECT_TRUE(kx::test::Near(gun->beam->positions[1], gun->endPoint));
    Input::SetMouseButton(0, false);
    Frames(1);
    EXPECT_FALSE(gun->beam->enabled());
}

TEST_F(RayGunTest, HitEndsTheBeamAndPushesTheBody) {
    SceneObject* crate = Make("Crate", {0, 1, 20});
    crate->AddComponent<BoxCollider>()->size = Vector3(4, 4, 1);
    auto* rb = crate->AddComponent<Rigidbody>();
    rb->useGravity = false;
    rb->mass = 2;
    Input::SetMouseButton(0, true);
    Frames(1);
    EXPECT_NEAR(gun->endPoint.z, 19.5f, 1e-2f);
    Vector3 dir = (Vector3(0, 1, 300) - gun->origin).normalized();
    // One unit impulse along the beam per frame held.
    EXPECT_NEAR(rb->velocity().z, dir.z * 0.5f, 0.05f);
}
