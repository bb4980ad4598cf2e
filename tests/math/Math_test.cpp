// Vector, scalar and colour helpers checked against values worked out by hand.
#include <gtest/gtest.h>

#include "platform/math/Math.h"

using namespace kx;

TEST(Vector3, AxesFollowTheLeftHandedWorld) {
    EXPECT_EQ(Vector3::Cross(Vector3::up(), Vector3::forward()), Vector3::right());
    EXPECT_EQ(Vector3::Cross(Vector3::right(), Vector3::up()), Vector3::forward());
}
