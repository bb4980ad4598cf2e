// Rewarded-video promises: granted once, replaced by a newer request, safe against a grant that
// asks again or completes again while it runs.
#include "ads/RewardPromises.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct RewardPromisesTest : ::testing::Test {
    void SetUp() override { RewardPromises::ResetForTests(); }
    void TearDown() override { RewardPromises::ResetForTests(); }
};

TEST_F(RewardPromisesTest, GrantsOnceAndOnlyWhatWasPromised) {
    auto& p = RewardPromises::Instance();
    int mode4 = 0, doubled = 0;
    p.Promise("Mode4", [&] { ++mode4; });
    p.Promise("2xReward", [&] { ++doubled; });
    EXPECT_FALSE(p.Fulfil("Mode3"));
    EXPECT_TRUE(p.Fulfil("Mode4"));
    EXPECT_FALSE(p.Fulfil("Mode4"));  // a second completion of the same video
    EXPECT_EQ(mode4, 1);
    EXPECT_EQ(doubled, 0);
    EXPECT_EQ(p.Pending(), std::vector<std::string>{"2xReward"});
    p.Withdraw("2xReward");
    EXPECT_FALSE(p.Fulfil("2xReward"));
    EXPECT_EQ(doubled, 0);
}

TEST_F(RewardPromisesTest, ANewerRequestReplacesTheUnpaidPromise) {
    auto& p = RewardPromises::Instance();
    std::string paid;
    p.Promise("2xReward", [&] { paid += "first"; });
    p.Promise("2xReward", [&] { paid += "second"; });
    p.Promise("2xReward", nullptr);  // nothing to grant keeps the promise there is
    EXPECT_TRUE(p.Fulfil("2xReward"));
    EXPECT_EQ(paid, "second");
}

TEST_F(RewardPromisesTest, AGrantThatCompletesOrPromisesAgainPaysOnce) {
    auto& p = RewardPromises::Instance();
    int paid = 0, next = 0;
    p.Promise("Mode3", [&] {
        ++paid;
        EXPECT_FALSE(p.Fulfil("Mode3"));      // the same video reported again while granting
        p.Promise("Mode3", [&] { ++next; });  // and a new request made from the grant
    });
    EXPECT_TRUE(p.Fulfil("Mode3"));
    EXPECT_EQ(paid, 1);
    EXPECT_TRUE(p.IsPending("Mode3"));
    EXPECT_TRUE(p.Fulfil("Mode3"));
    EXPECT_EQ(next, 1);
    EXPECT_EQ(paid, 1);
}

}  // namespace
