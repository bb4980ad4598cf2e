// HuntHud: which edge of the view a threat is placed at, seen from the hunter's eye.
#include "gameplay/HuntHud.h"

#include <gtest/gtest.h>

using namespace kx;

TEST(HuntHudSides, ThreatsAreAheadLeftRightOrBehind) {
    const Vector3 eye(0, 3, 0), north(0, 0, 1);
    struct Case {
        Vector3 at;
        const char* side;
    } cases[] = {
        {{0, 0, 50}, "ahead"},    {{20, 0, 50}, "ahead"},   {{-20, -3, 50}, "ahead"},  // within 35 degrees
        {{40, 0, 40}, "right"},   {{50, 0, -10}, "right"},  {{-40, 0, 40}, "left"},
        {{-50, 0, -10}, "left"},  {{10, 0, -50}, "behind"}, {{-10, 0, -50}, "behind"},
        {{0, 40, 0}, "ahead"},  // straight above: no bearing, treated as in view
    };
    for (const Case& c : cases) EXPECT_EQ(HuntHud::SideOf(eye, north, c.at), c.side) << c.at.x << "," << c.at.z;
    // The bearing follows where the hunter looks, not the world's axes; the view's pitch is ignored.
    const Vector3 eastDown = Vector3(1, -0.5f, 0).normalized();
    EXPECT_EQ(HuntHud::SideOf(eye, eastDown, {50, 0, 0}), "ahead");
    EXPECT_EQ(HuntHud::SideOf(eye, eastDown, {0, 0, 50}), "left");
}
