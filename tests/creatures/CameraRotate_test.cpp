// CameraRotate: initialisation (one "Cam Target", unsigned start angles), zoom limits, pitch clamp and
// wrap, and easing without input.
#include "creatures/CameraRotate.h"

#include "creatures/CreatureWorld.h"
#include "math/Expect.h"

using namespace kx;

// Runs the orbit camera in a small world, stepping it with Frames and feeding it through Input.
// Rig places a camera and attaches the component, whose enable step already sets the start angles
// and the target. Input or fields are then changed and a frame is run, since angles, distance and
// position are updated per frame. The expected numbers use a frame step of 0.02 s.
class CameraRotateTest : public CreatureWorld {
protected:
    CameraRotate* Rig(Vector3 euler = {0, 0, 0}, Vector3 pos = {0, 0, 0}) {
        SceneObject* cam = Make("Camera", pos);
        cam->transform().SetEulerAngles(euler);
        return cam->AddComponent<CameraRotate>();
    }
    static int CamTargets() {
        int n = 0;
        for (auto& r : World::Current().roots())
            if (r->name() == "Cam Target") ++n;
        return n;
    }
};

TEST_F(CameraRotateTest, InitCreatesOneTargetAcrossEnableAndFirstFrame) {
    CameraRotate* cr = Rig({0, 0, 0}, {1, 2, 3});
    EXPECT_EQ(CamTargets(), 1);  // the enable step
    Frames(1);                   // the first-frame step finds it set
    EXPECT_EQ(CamTargets(), 1);
    ASSERT_TRUE(cr->targetObject);
    // The target is put 5 units ahead of the camera along its view: z 3 + 5 = 8.
    EXPECT_TRUE(kx::test::Near(cr->targetObject->position(), Vector3(1, 2, 8), 1e-4f));
    EXPECT_FLOAT_EQ(cr->currentDistance, 5);
    EXPECT_FLOAT_EQ(cr->desiredDistance, 5);
    cr->gameObject()->SetActive(false);
    cr->gameObject()->SetActive(true);  // re-enable reinitialises, still one target
    EXPECT_EQ(CamTargets(), 1);
}

TEST_F(CameraRotateTest, StartAnglesAreUnsigned) {
    struct Case {
        Vector3 euler;
        float x, y;
    } cases[] = {{{0, -30, 0}, 30, 0}, {{0, 30, 0}, 30, 0}, {{-20, 0, 0}, 0, 20}, {{20, 0, 0}, 0, 20}};
    for (auto& c : cases) {
        CameraRotate* cr = Rig(c.euler);
        EXPECT_NEAR(cr->xDeg, c.x, 1e-3f);
        EXPECT_NEAR(cr->yDeg, c.y, 1e-3f);
    }
}

TEST_F(CameraRotateTest, YawedLeftSwingsToPositiveYaw) {
    CameraRotate* cr = Rig({0, -30, 0});
    // The start yaw is stored as +30 while the camera faces -30, so with no input at all it eases
    // through 60 degrees. The 200 frames let that settle within the tolerance.
    Frames(200);
    Vector3 e = cr->transform()->eulerAngles();
    EXPECT_NEAR(e.y, 30, 0.05f);
    // Orbits the target at the eased distance.
    EXPECT_NEAR(Vector3::Distance(cr->transform()->position(), cr->targetObject->position()), 5, 1e-3f);
}

TEST_F(CameraRotateTest, EasesATenthPerFrameAndFollowsAMovingTarget) {
    CameraRotate* cr = Rig();
    Frames(1);
    cr->desiredDistance = 10;
    float before = cr->currentDistance;
    Frames(1);
    // From 5 towards 10, one frame covers a tenth of the gap and gives 5.5.
    EXPECT_NEAR(cr->currentDistance, before + (10 - before) * 0.1f, 1e-4f);
    cr->targetObject->SetPosition(Vector3(0, 0, 50));
    Frames(1);
    // The position is rebuilt from the target each frame, so a jump of the target is followed at
    // once; only the distance and rotation are eased.
    Vector3 expected = Vector3(0, 0, 50) - cr->rotation * Vector3::forward() * cr->currentDistance;
    EXPECT_TRUE(kx::test::Near(cr->transform()->position(), expected, 1e-4f));
}

TEST_F(CameraRotateTest, WheelZoomIsExponentialAndHeldWithinLimits) {
    CameraRotate* cr = Rig();
    Frames(1);
    Input::SetAxis("Mouse ScrollWheel", 0.5f);
    Frames(1);
    EXPECT_NEAR(cr->desiredDistance, 5 - 0.5f * 0.02f * 40 * 5, 1e-4f);  // 3
    for (int i = 0; i < 50; ++i) {
        // The axis is set again before each frame because its value does not carry over to the
        // next one.
        Input::SetAxis("Mouse ScrollWheel", 1);
        Frames(1);
    }
    // One full notch removes 0.02 x 40 = 0.8 of the distance, leaving a fifth: 3 becomes 0.6, and
    // the next steps are held there.
    EXPECT_FLOAT_EQ(cr->desiredDistance, 0.6f);
    for (int i = 0; i < 50; ++i) {
        Input::SetAxis("Mouse ScrollWheel", -1);
        Frames(1);
    }
    // Outwards each notch multiplies by 1.8, so six steps from 0.6 already pass 20 and the rest
    // test the upper limit.
    EXPECT_FLOAT_EQ(cr->desiredDistance, 20);
}

TEST_F(CameraRotateTest, DragZoomNeedsButtonTwoAltAndControl) {
    CameraRotate* cr = Rig();
    Frames(1);
    Input::SetMouseButton(2, true);
    Input::SetKey("LeftAlt", true);
    Input::SetAxis("Mouse Y", 1);
    Frames(1);
    EXPECT_FLOAT_EQ(cr->desiredDistance, 5);  // no control key: only the pitch moved
    Input::SetKey("LeftControl", true);
    Input::SetAxis("Mouse Y", 1);
    Frames(1);
    // The drag factor is 0.02 x 40 x 0.125 = 0.1, so the distance drops from 5 to 4.5.
    EXPECT_NEAR(cr->desiredDistance, 5 + 5 * (-0.02f * 40 * 0.125f), 1e-4f);
}

TEST_F(CameraRotateTest, PitchClampAndWrapYawUnbounded) {
    CameraRotate* cr = Rig();
    Frames(1);
    Input::SetAxis("Mouse Y", -50);  // yDeg += 200 -> clamped to 80
    Frames(1);
    EXPECT_FLOAT_EQ(cr->yDeg, 80);
    // Beyond one turn the pitch wraps before the clamp: 370 -> 10.
    cr->yMinLimit = -400;
    cr->yMaxLimit = 400;
    cr->yDeg = 370;
    Frames(1);
    EXPECT_FLOAT_EQ(cr->yDeg, 10);
    cr->yDeg = -370;
    Frames(1);
    EXPECT_FLOAT_EQ(cr->yDeg, -10);
    cr->yDeg = 300;  // inside a turn: only clamped
    Frames(1);
    EXPECT_FLOAT_EQ(cr->yDeg, 300);
    for (int i = 0; i < 10; ++i) {
        Input::SetAxis("Mouse X", 1);
        Frames(1);
    }
    // Each frame adds 1 x 200 x 0.02 = 4 degrees.
    EXPECT_NEAR(cr->xDeg, 10 * 200 * 0.02f, 1e-3f);  // 40, never wrapped
    for (int i = 0; i < 100; ++i) {
        Input::SetAxis("Mouse X", 1);
        Frames(1);
    }
    // 110 frames of 4 degrees make 440; a wrapped yaw would read 80.
    EXPECT_NEAR(cr->xDeg, 440, 1e-2f);
}
