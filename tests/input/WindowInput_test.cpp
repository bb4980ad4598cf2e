// Window events into the input layer: edges that begin and end inside one frame, the axes'
// scaling, the controller's mapping, and a pointer held back while a full-screen ad is up.
#include "platform/input/WindowInput.h"

#include <gtest/gtest.h>

#include "platform/input/Input.h"

namespace kx {
namespace {

class WindowInputTest : public ::testing::Test {
protected:
    void SetUp() override { Input::Reset(); }
    void TearDown() override { Input::Reset(); }
    // One frame as the game sees it: apply, sample, (read), end.
    void Frame(const InputEvents& e, float dt = 0.02f, bool pointer = true) {
        Input::EndFrame();
        bridge.Apply(e, dt, pointer);
        Input::Sample();
    }
    WindowInput bridge;
};

TEST_F(WindowInputTest, AClickInsideOneFrameShowsBothEdges) {
    InputEvents e;
    e.mouseX = 100;
    e.mouseY = 200;
    e.mouseDown[0] = 1;
    e.mouseUp[0] = 1;
    Frame(e);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FLOAT_EQ(Input::mousePosition().x, 100);
    EXPECT_FLOAT_EQ(Input::mousePosition().y, 200);

    // Held across frames: one down edge, then held without edges, then the release.
    InputEvents press;
    press.mouseDown[1] = 1;
    press.mouseHeld[1] = true;
    Frame(press);
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    InputEvents hold;
    hold.mouseHeld[1] = true;
    Frame(hold);
    EXPECT_TRUE(Input::GetMouseButton(1));
    EXPECT_FALSE(Input::GetMouseButtonDown(1));
    InputEvents release;
    release.mouseUp[1] = 1;
    Frame(release);
    EXPECT_TRUE(Input::GetMouseButtonUp(1));
    EXPECT_FALSE(Input::GetMouseButton(1));
}

TEST_F(WindowInputTest, KeysByNameWithEdgesAndMovementAxes) {
    InputEvents e;
    e.keysDown = {"W", "Space"};
    e.keysUp = {"Space"};  // tapped within the frame
    e.keysHeld = {"W", "D"};
    Frame(e);
    EXPECT_TRUE(Input::GetKeyDown("W"));
    EXPECT_TRUE(Input::GetKey("W"));
    EXPECT_TRUE(Input::GetKeyDown("Space"));
    EXPECT_TRUE(Input::GetKeyUp("Space"));
    EXPECT_FALSE(Input::GetKey("Space"));
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 1);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1);

    InputEvents back;
    back.keysDown = {"Escape"};
    back.keysHeld = {"Escape"};
    Frame(back);
    EXPECT_TRUE(Input::GetKeyDown("Escape"));
    EXPECT_FALSE(Input::GetKey("W"));  // no longer held
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0);
}

TEST_F(WindowInputTest, MouseMotionAndWheelScaleAsTheUsualEnginesDo) {
    InputEvents e;
    e.mouseDeltaX = 25;
    e.mouseDeltaY = -10;
    e.wheelY = 2;
    Frame(e);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 2.5f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -1.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.2f);
    Frame(InputEvents{});  // deltas last one frame
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0);
}

TEST_F(WindowInputTest, ControllerSticksLookAndMoveAndFire) {
    InputEvents e;
    e.controller.connected = true;
    e.controller.rightX = 1;
    e.controller.rightY = -0.5f;
    e.controller.leftX = -0.6f;
    e.controller.leftY = 0.1f;  // inside the dead zone
    Frame(e, 0.1f);
    EXPECT_NEAR(Input::GetAxis("Mouse X"), WindowInput::kStickLookPerSecond * 0.1f, 1e-4f);
    EXPECT_NEAR(Input::GetAxis("Mouse Y"), -0.5f * WindowInput::kStickLookPerSecond * 0.1f, 1e-4f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), -0.6f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0);
    EXPECT_FALSE(Input::GetMouseButton(0));

    // The right trigger fires: mouse button 0 goes down once and Fire1 follows the trigger.
    e.controller.rightTrigger = 0.8f;
    Frame(e);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_FLOAT_EQ(Input::GetAxis("Fire1"), 0.8f);
    Frame(e);
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    e.controller.rightTrigger = 0;
    e.controller.fire = true;  // the A button
    Frame(e);
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FLOAT_EQ(Input::GetAxis("Fire1"), 1);
    e.controller.fire = false;
    Frame(e);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FLOAT_EQ(Input::GetAxis("Fire1"), 0);

    // Back is the back key.
    e.controller.buttonsHeld = {"Back"};
    Frame(e);
    EXPECT_TRUE(Input::GetKeyDown("Escape"));
    e.controller.buttonsHeld.clear();
    Frame(e);
    EXPECT_TRUE(Input::GetKeyUp("Escape"));
}

TEST_F(WindowInputTest, APointerHeldBackReachesNoButton) {
    InputEvents e;
    e.mouseDown[0] = 1;
    e.mouseHeld[0] = true;
    Frame(e, 0.02f, false);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
}

}  // namespace
}  // namespace kx
