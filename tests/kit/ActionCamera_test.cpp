// The kill view: idle until asked, looks at its object for Duration seconds of game time, then hands
// the view back; a destroyed object ends the view early.
#include "platform/kit/ActionCamera.h"

#include "creatures/CreatureWorld.h"
#include "math/Expect.h"

using namespace kx;

class ActionCameraTest : public CreatureWorld {};

TEST_F(ActionCameraTest, ViewsForDurationThenEnds) {
    auto* ac = Make("KillCam")->AddComponent<ActionCamera>();
    Camera* cam = ac->GetComponent<Camera>();
    ASSERT_NE(cam, nullptr);
    EXPECT_FALSE(cam->enabled());
    SceneObject* body = Make("Body", {10, 0, 10});
    Frames(1);
    ac->ObjectLookAt(body);
    EXPECT_TRUE(cam->enabled());
    Frames(1);
    EXPECT_NEAR(Vector3::Distance(ac->transform()->position(), Vector3(10, 1, 10)), 3, 1e-3f);
    Vector3 toBody = (body->transform().position() - ac->transform()->position()).normalized();
    EXPECT_TRUE(kx::test::Near(ac->transform()->forward(), toBody, 1e-3f));
    Frames(98);  // 1.98 s after the call
    EXPECT_TRUE(ac->viewing);
    Frames(1);
    EXPECT_FALSE(ac->viewing);
    EXPECT_FALSE(cam->enabled());
}

TEST_F(ActionCameraTest, DestroyedTargetEndsTheView) {
    auto* ac = Make("KillCam")->AddComponent<ActionCamera>();
    SceneObject* body = Make("Body");
    Frames(1);
    ac->ObjectLookAt(body);
    SceneObject::Destroy(body);
    Frames(2);
    EXPECT_FALSE(ac->viewing);
    EXPECT_EQ(ActionCamera::Find(), ac);
}
