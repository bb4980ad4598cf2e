// Purchases in the showroom and the shop must land whole: a process killed right after the coin
// write (inside the balance notification) may neither have taken the coins nor given the item.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "menus/KX_Customization.h"
#include "menus/KX_PlayerSelection.h"
#include "menus/PlayerCustomization.h"
#include "platform/store/KeyValueStore.h"
#include "profile/KX_SaveData.h"
#include "store/TempDir.h"

namespace {

using kx::KeyValueStore;

// One purchase described as data, so the crash test and the uninterrupted test run exactly the
// same operations.
struct PurchaseCase {
    const char* name;
    int coins;                                                // balance before the purchase
    std::function<void()> buy;                                // runs in the child, with the store set up
    int coinsAfter;                                           // balance once the purchase has landed
    std::vector<std::pair<std::string, std::string>> landed;  // key, value once landed ("2" for ints)
};

// This player ID appears inside the expected keys: "colorPurchased53" is player 5 followed by
// colour 3.
constexpr int kPid = 5;

void BuyPlayer() {
    KX_PlayerSelection ps;
    PlayerAttributes locked;
    locked.playerID = 7;
    locked.Locked = true;
    locked.UnlockThroughCoins = true;
    locked.CoinsPrice = 500;
    ps.Players = {PlayerAttributes{}, locked};
    // The index into Players (1) differs from the playerID (7), so the expected key
    // "UnlockedPlayer7" also shows that the key is built from the ID.
    ps.current = 1;
    ps.buyPlayer();
}

// Sets up a shop around a temporary player model, lets choose pick the item on either object, then
// calls the given buy method.
void BuyInShop(const std::function<void(KX_Customization&, PlayerCustomization&)>& choose,
               void (KX_Customization::*buy)()) {
    PlayerCustomization pc;
    pc.playerID = kPid;
    // The shared pointer refers to a local object, so it is cleared again before this function
    // returns.
    PlayerCustomization::instance = &pc;
    KX_Customization shop;
    shop.allColors = {kx::Color::white(), kx::Color::red(), kx::Color::green(), kx::Color::blue()};
    choose(shop, pc);
    (shop.*buy)();
    PlayerCustomization::instance = nullptr;
}

// Each balance covers the price. The spoiler case starts at 150 and ends at 50, which shows that
// the price is subtracted rather than the balance set to zero.
std::vector<PurchaseCase> Cases() {
    return {
        {"player", 500, BuyPlayer, 0, {{"UnlockedPlayer7", "Purchased"}}},
        {"colour",
         100,
         [] {
             BuyInShop([](KX_Customization& s, PlayerCustomization&) { s.activeColorID = 3; },
                       &KX_Customization::buyColor);
         },
         0,
         {{"colorPurchased53", "2"}, {"PlayerColor5playerStats", "3"}}},
        {"tyres",
         100,
         [] {
             BuyInShop([](KX_Customization&, PlayerCustomization& p) { p.activeTyresID = 2; },
                       &KX_Customization::buyTyres);
         },
         0,
         {{"tyrePurchased52", "2"}, {"PlayerTyres5", "2"}}},
        {"spoiler",
         150,
         [] {
             BuyInShop([](KX_Customization&, PlayerCustomization& p) { p.activeSpoilerID = 1; },
                       &KX_Customization::buySpoiler);
         },
         50,
         {{"spoilerPurchased51", "2"}, {"PlayerSpoilers5", "1"}}},
        {"decal",
         100,
         [] {
             BuyInShop([](KX_Customization&, PlayerCustomization& p) { p.activeDecalsID = 2; },
                       &KX_Customization::buyDecals);
         },
         0,
         {{"decalsPurchased52", "2"}, {"PlayerDecals5", "2"}}},
    };
}

// Runs the purchase in a child process on the store at path; with crash set, the child dies
// inside the coin write's notification, as a kill at the worst moment would.
int RunChild(const std::string& path, const PurchaseCase& c, bool crash) {
    // The purchase runs in a child because the simulated kill ends the whole process. The parent
    // opens the store only after waitpid, so the two never have it open together.
    pid_t pid = fork();
    if (pid < 0) std::abort();
    if (pid == 0) {
        auto store = KeyValueStore::Open(path);
        // Exit codes tell the outcomes apart: 3 means the store did not open, 9 the simulated
        // kill, and 0 a purchase that returned.
        if (!store) _exit(3);
        KeyValueStore::SetCurrent(std::move(store));
        // The balance is seeded before the subscription below, so seeding it cannot set off the
        // exit with code 9.
        KeyValueStore::Current().SetInt("coins", c.coins);
        if (crash) KX_SaveData::allCashUpdate.Subscribe(std::function<void()>([] { _exit(9); }));
        c.buy();
        // _exit skips destructors and exit handlers, so a purchase counts as landed only if it was
        // written by the time buy returned. It also keeps the child from running the parent's test
        // framework cleanup.
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code and gives -1, which matches neither expected
    // result.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Turns int and string values into text so that one table can hold both. A missing key reads as
// "<absent>", which no case expects.
std::string ReadAsText(KeyValueStore& s, const std::string& key) {
    switch (s.TypeOf(key)) {
        case KeyValueStore::Type::Int:
            return std::to_string(s.GetInt(key));
        case KeyValueStore::Type::String:
            return s.GetString(key);
        default:
            return "<absent>";
    }
}

TEST(PurchaseCrash, KilledAtTheCoinWriteNothingLands) {
    for (const auto& c : Cases()) {
        SCOPED_TRACE(c.name);
        kx::test::TempDir dir;
        std::string path = dir.File("profile.db");
        // Without this check a purchase that was refused early would pass, since it also leaves
        // the coins and keys untouched.
        ASSERT_EQ(RunChild(path, c, true), 9) << "the purchase never wrote the coins";
        auto s = KeyValueStore::Open(path);
        ASSERT_TRUE(s);
        // The default of -1 tells a lost coins key apart from a real balance of 0.
        EXPECT_EQ(s->GetInt("coins", -1), c.coins);
        for (auto& [key, value] : c.landed)
            EXPECT_FALSE(s->HasKey(key)) << key << " = " << ReadAsText(*s, key);
    }
}

TEST(PurchaseCrash, UninterruptedPurchaseLandsWhole) {
    for (const auto& c : Cases()) {
        SCOPED_TRACE(c.name);
        kx::test::TempDir dir;
        std::string path = dir.File("profile.db");
        ASSERT_EQ(RunChild(path, c, false), 0);
        // Reopening from the file shows what was actually persisted, not what the child held in
        // memory.
        auto s = KeyValueStore::Open(path);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->GetInt("coins", -1), c.coinsAfter);
        for (auto& [key, value] : c.landed) EXPECT_EQ(ReadAsText(*s, key), value) << key;
    }
}

}  // namespace
