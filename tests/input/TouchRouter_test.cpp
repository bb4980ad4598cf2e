// Several fingers at once: the look thumb turns the view without pressing, the other thumb
// presses the interface, and the pointer belongs to one interface finger at a time.
#include "platform/input/TouchRouter.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

// The interface covers the right half of a 1000-pixel-wide screen (a FIRE button there).
bool RightHalf(float x, float) { return x >= 500; }

TouchPoint Finger(long long id, float x, float y, bool began = false, bool ended = false, float dx = 0,
                  float dy = 0) {
    return TouchPoint{id, x, y, dx, dy, began, ended};
}

TEST(TouchRouterTest, LookWithOneThumbWhileTheOtherPressesFire) {
    TouchRouter router;
    InputEvents e;
    // The left thumb lands on the view: no press, no pointer.
    e.touches = {Finger(1, 200, 300, true)};
    router.Route(e, RightHalf);
    EXPECT_EQ(e.mouseDown[0], 0);
    EXPECT_FALSE(e.mouseHeld[0]);

    // It drags while the right thumb lands on FIRE: the drag looks, the landing presses there.
    e = InputEvents{};
    e.touches = {Finger(1, 230, 290, false, false, 30, -10), Finger(2, 800, 100, true)};
    router.Route(e, RightHalf);
    EXPECT_FLOAT_EQ(e.mouseDeltaX, 30);
    EXPECT_FLOAT_EQ(e.mouseDeltaY, -10);
    EXPECT_EQ(e.mouseDown[0], 1);
    EXPECT_TRUE(e.mouseHeld[0]);
    EXPECT_FLOAT_EQ(e.mouseX, 800);
    EXPECT_FLOAT_EQ(e.mouseY, 100);

    // Both move: only the look thumb turns the view; the pointer follows the FIRE thumb.
    e = InputEvents{};
    e.touches = {Finger(1, 240, 290, false, false, 10, 0), Finger(2, 806, 104, false, false, 6, 4)};
    router.Route(e, RightHalf);
    EXPECT_FLOAT_EQ(e.mouseDeltaX, 10);
    EXPECT_FLOAT_EQ(e.mouseDeltaY, 0);
    EXPECT_FLOAT_EQ(e.mouseX, 806);
    EXPECT_TRUE(e.mouseHeld[0]);

    // FIRE lifts: the release is the pointer's; the look thumb holds on.
    e = InputEvents{};
    e.touches = {Finger(1, 240, 290), Finger(2, 806, 104, false, true)};
    router.Route(e, RightHalf);
    EXPECT_EQ(e.mouseUp[0], 1);
    EXPECT_FALSE(e.mouseHeld[0]);
    EXPECT_EQ(router.fingerCount(), 1);
    EXPECT_FALSE(router.pointerHeld());
}

TEST(TouchRouterTest, ATapInsideOneFrameAndASecondInterfaceFinger) {
    TouchRouter router;
    InputEvents e;
    // Down and up between two frames: both edges, nothing left held.
    e.touches = {Finger(5, 700, 50, true, true)};
    router.Route(e, RightHalf);
    EXPECT_EQ(e.mouseDown[0], 1);
    EXPECT_EQ(e.mouseUp[0], 1);
    EXPECT_FALSE(e.mouseHeld[0]);
    EXPECT_EQ(router.fingerCount(), 0);

    // One interface finger holds the pointer; a second one waits and never moves it.
    e = InputEvents{};
    e.touches = {Finger(6, 600, 60, true)};
    router.Route(e, RightHalf);
    e = InputEvents{};
    e.touches = {Finger(6, 600, 60), Finger(7, 900, 300, true)};
    router.Route(e, RightHalf);
    EXPECT_EQ(e.mouseDown[0], 0);
    EXPECT_FLOAT_EQ(e.mouseX, 600);
    EXPECT_TRUE(e.mouseHeld[0]);
    e = InputEvents{};
    e.touches = {Finger(6, 600, 60, false, true), Finger(7, 900, 300, false, true)};
    router.Route(e, RightHalf);
    EXPECT_EQ(e.mouseUp[0], 1);
    EXPECT_EQ(router.fingerCount(), 0);

    // A finger on the interface never looks, even alone.
    e = InputEvents{};
    e.touches = {Finger(8, 700, 60, true)};
    router.Route(e, RightHalf);
    e = InputEvents{};
    e.touches = {Finger(8, 760, 80, false, false, 60, 20)};
    router.Route(e, RightHalf);
    EXPECT_FLOAT_EQ(e.mouseDeltaX, 0);
}

TEST(TouchRouterTest, WhenTheLookThumbLiftsTheNextViewFingerLooks) {
    TouchRouter router;
    InputEvents e;
    e.touches = {Finger(1, 100, 100, true), Finger(2, 300, 100, true)};
    router.Route(e, RightHalf);
    e = InputEvents{};
    e.touches = {Finger(1, 100, 100, false, true), Finger(2, 320, 100, false, false, 20, 0)};
    router.Route(e, RightHalf);
    EXPECT_FLOAT_EQ(e.mouseDeltaX, 0);  // finger 1 was still the looker this frame
    e = InputEvents{};
    e.touches = {Finger(2, 340, 100, false, false, 20, 0)};
    router.Route(e, RightHalf);
    EXPECT_FLOAT_EQ(e.mouseDeltaX, 20);
    EXPECT_EQ(e.mouseDown[0], 0);  // view fingers never press
    // Mouse input already in the record stays.
    e = InputEvents{};
    e.mouseDeltaX = 5;
    e.mouseDown[0] = 1;
    e.mouseHeld[0] = true;
    router.Route(e, RightHalf);
    EXPECT_FLOAT_EQ(e.mouseDeltaX, 5);
    EXPECT_EQ(e.mouseDown[0], 1);
}

}  // namespace
}  // namespace kx
