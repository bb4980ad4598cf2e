// The profile store: stored properties on their keys and defaults, the shared mode key, the balance
// notifications (order, timing, subscribe/unsubscribe), the in-memory current levels and the
// script statics.
#include "profile/KX_SaveData.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/scene/Scene.h"
#include "platform/store/KeyValueStore.h"

namespace {

using kx::KeyValueStore;

// Runs KX_SaveData against an empty in-memory store that the fixture installs as the current one,
// so no test sees values left by another. The tests go both ways: they write through a property
// and read the raw key, or write the raw key and read the property. Listener objects subscribed to
// the two static notification lists append to a journal that the test owns, which shows who was
// called and in what order. The last test reaches the same members by their dotted names through
// the registry.
class SaveDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        KeyValueStore::SetCurrent(KeyValueStore::OpenInMemory());
        KX_SaveData::ResetForTests();
        KX_SaveData::allCashUpdate.Clear();
        KX_SaveData::allGemsUpdate.Clear();
    }
    // The notification lists are static and outlive the test body, while their entries point at
    // listeners and captured variables on its stack. Clearing them here keeps a later write from
    // calling into a frame that is gone.
    void TearDown() override {
        KX_SaveData::allCashUpdate.Clear();
        KX_SaveData::allGemsUpdate.Clear();
        KX_SaveData::ResetForTests();
        KeyValueStore::SetCurrent(nullptr);
    }
    KeyValueStore& store() { return KeyValueStore::Current(); }
    KX_SaveData& save() { return KX_SaveData::Instance(); }
};

// A label-like subscriber that records what it saw, into a shared journal.
struct Listener {
    std::string name;
    std::vector<std::string>* journal;
    // The tests that use listeners never store -1, so any other value here proves that the
    // callback ran.
    int coinsSeen = -1;
    // The callback gets no amount and reads the balance back itself. That makes coinsSeen a check
    // on order: it holds the new value only if SetCoins stores before it notifies.
    void updateCash() {
        coinsSeen = KX_SaveData::Instance().Coins();
        journal->push_back(name);
    }
    void updateGems() { journal->push_back(name + ":gems"); }
};

// One row of the table-driven tests. The name labels failures, key is the raw store key, def is
// what get returns while the key is absent, and get and set go through the public accessors.
struct Property {
    const char* name;
    const char* key;
    int def;
    std::function<int()> get;
    std::function<void(int)> set;
};

// The three mode rows share one key, so a caller must finish checking one row before it writes the
// next.
std::vector<Property> Properties() {
    // This lambda captures nothing and is copied into the others, so they stay valid after the
    // function returns, and they look the instance up at each call.
    auto s = [] { return &KX_SaveData::Instance(); };
    return {
        {"Coins", "coins", 0, [s] { return s()->Coins(); }, [s](int v) { s()->SetCoins(v); }},
        {"Gems", "gems", 0, [s] { return s()->Gems(); }, [s](int v) { s()->SetGems(v); }},
        {"finalPlayer", "selectedPlayer", 0, [s] { return s()->finalPlayer(); },
         [s](int v) { s()->SetFinalPlayer(v); }},
        {"Level", "Level", 1, [s] { return s()->Level(); }, [s](int v) { s()->SetLevel(v); }},
        {"levelSnow", "levelSnow", 1, [s] { return s()->levelSnow(); }, [s](int v) { s()->SetLevelSnow(v); }},
        {"levelDesert", "levelDesert", 1, [s] { return s()->levelDesert(); },
         [s](int v) { s()->SetLevelDesert(v); }},
        {"ModeID", "playMode", 1, [s] { return s()->ModeID(); }, [s](int v) { s()->SetModeID(v); }},
        {"ModeIDSnow", "playMode", 1, [s] { return s()->ModeIDSnow(); },
         [s](int v) { s()->SetModeIDSnow(v); }},
        {"ModeIDDesert", "playMode", 1, [s] { return s()->ModeIDDesert(); },
         [s](int v) { s()->SetModeIDDesert(v); }},
    };
}

TEST_F(SaveDataTest, FreshInstallReadsDefaultsAndCurrentLevelsStartAtOne) {
    for (auto& p : Properties()) EXPECT_EQ(p.get(), p.def) << p.name;
    EXPECT_EQ(save().CurrentLevel, 1);
    EXPECT_EQ(save().CurrentLevelSnow, 1);
    EXPECT_EQ(save().CurrentLevelDesert, 1);
    // The check comes after the reads above, so it would catch a getter that stores its default.
    EXPECT_TRUE(store().Keys().empty()) << "reading must not create entries";
}

TEST_F(SaveDataTest, EachPropertyWritesItsKeyUncheckedAndReadsItBack) {
    // Rows get -7, -4, -1 and so on up to 17. Distinct values matter for the rows that share
    // playMode: ModeIDSnow finds 111 left by ModeID and must replace it with 14 to pass.
    int value = -7;  // nothing is validated: negative values are stored as they are
    for (auto& p : Properties()) {
        p.set(value);
        // The fallback 12345 is never written by this loop, so a setter that used another key
        // would show up here as 12345.
        EXPECT_EQ(store().GetInt(p.key, 12345), value) << p.name;
        EXPECT_EQ(p.get(), value) << p.name;
        store().SetInt(p.key, value + 100);  // a read asks the store every time: no cache
        EXPECT_EQ(p.get(), value + 100) << p.name;
        value += 3;
    }
}

TEST_F(SaveDataTest, TheThreeModePropertiesShareOneKey) {
    save().SetModeIDSnow(3);
    EXPECT_EQ(save().ModeID(), 3);
    EXPECT_EQ(save().ModeIDDesert(), 3);
    save().SetModeIDDesert(4);
    EXPECT_EQ(save().ModeIDSnow(), 4);
    EXPECT_EQ(store().GetInt("playMode", 0), 4);
}

TEST_F(SaveDataTest, CoinWritesCallEverySubscriberInOrderAfterTheValueIsStored) {
    save().SetCoins(5);  // no subscriber: stored, nothing called
    EXPECT_EQ(store().GetInt("coins", 0), 5);

    // The journal is declared before the listeners because they hold a pointer to it.
    std::vector<std::string> journal;
    Listener a{"a", &journal}, b{"b", &journal};
    KX_SaveData::allCashUpdate.Subscribe(&a, &Listener::updateCash);
    KX_SaveData::allCashUpdate.Subscribe(&b, &Listener::updateCash);
    save().SetCoins(40);
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(a.coinsSeen, 40);
    EXPECT_EQ(b.coinsSeen, 40);

    save().SetCoins(40);  // the same value still raises
    // Two writes with two listeners make four entries; skipping an unchanged value would leave
    // two.
    EXPECT_EQ(journal.size(), 4u);

    save().SetGems(2);  // gems have their own list
    EXPECT_EQ(journal.size(), 4u);
}

TEST_F(SaveDataTest, GemWritesRaiseOnlyTheGemNotification) {
    std::vector<std::string> journal;
    Listener a{"a", &journal};
    KX_SaveData::allGemsUpdate.Subscribe(&a, &Listener::updateGems);
    save().SetGems(9);
    save().SetCoins(9);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:gems"}));
    EXPECT_EQ(store().GetInt("gems", 0), 9);
}

TEST_F(SaveDataTest, UnsubscribeRemovesTheMostRecentEqualEntryOnly) {
    std::vector<std::string> journal;
    Listener a{"a", &journal}, b{"b", &journal};
    // A label that subscribes twice and unsubscribes once still gets one call per write.
    KX_SaveData::allCashUpdate.Subscribe(&a, &Listener::updateCash);
    KX_SaveData::allCashUpdate.Subscribe(&b, &Listener::updateCash);
    KX_SaveData::allCashUpdate.Subscribe(&a, &Listener::updateCash);
    KX_SaveData::allCashUpdate.Unsubscribe(&a, &Listener::updateCash);
    save().SetCoins(1);
    // The entries were a, b, a. Removing the last match leaves a, b, while removing the first
    // would leave b, a, so the order in the journal tells the two apart.
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "b"})) << "the later 'a' entry is the one removed";

    journal.clear();
    Listener stranger{"s", &journal};
    KX_SaveData::allCashUpdate.Unsubscribe(&stranger, &Listener::updateCash);  // not there: no change
    // An entry matches only when both object and method are equal: b is subscribed, but with
    // updateCash, so it stays.
    KX_SaveData::allCashUpdate.Unsubscribe(&b, &Listener::updateGems);         // other operation: no change
    save().SetCoins(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "b"}));

    journal.clear();
    // One call per listener is enough now, because the duplicate entry for a is already gone.
    KX_SaveData::allCashUpdate.Unsubscribe(&a, &Listener::updateCash);
    KX_SaveData::allCashUpdate.Unsubscribe(&b, &Listener::updateCash);
    save().SetCoins(3);
    EXPECT_TRUE(journal.empty());
}

TEST_F(SaveDataTest, CurrentLevelsAreMemoryOnlyAndRestartWithANewRun) {
    // Zero is accepted as it is, just as the stored properties take negative values.
    save().CurrentLevel = 0;
    save().CurrentLevelSnow = 4;
    EXPECT_TRUE(store().Keys().empty());
    // The store stays installed across this reset and is known to be empty, so the ones read below
    // are the starting values and not something loaded.
    KX_SaveData::ResetForTests();  // a new run
    EXPECT_EQ(save().CurrentLevel, 1);
    EXPECT_EQ(save().CurrentLevelSnow, 1);
}

// The fixture sets up no scheduler. The call has to return normally and leave the store without
// entries.
TEST_F(SaveDataTest, ShowAdWithoutTheSchedulerDoesNothing) {
    save().showAd();
    EXPECT_TRUE(store().Keys().empty());
}

TEST_F(SaveDataTest, ScriptStaticsReachCurrentLevelsAndStoredProperties) {
    auto& reg = kx::Registry::Instance();
    std::string rest;
    const kx::StaticMember* cur = reg.FindStatic("KX_SaveData.Instance.CurrentLevelDesert", rest);
    ASSERT_NE(cur, nullptr);
    EXPECT_TRUE(rest.empty());
    kx::ReadCtx r;
    // The setter takes JSON, as script data would supply it, and must change the same field that
    // C++ code reads directly.
    cur->set(kx::json(3), r);
    EXPECT_EQ(save().CurrentLevelDesert, 3);
    EXPECT_EQ(cur->get(kx::WriteCtx{}), kx::json(3));

    const kx::StaticMember* coins = reg.FindStatic("KX_SaveData.Instance.Coins", rest);
    ASSERT_NE(coins, nullptr);
    int calls = 0;
    // This form of Subscribe takes a plain callable. It captures calls by reference, so the entry
    // must not outlive the test; TearDown clears it.
    KX_SaveData::allCashUpdate.Subscribe([&calls] { ++calls; });
    coins->set(kx::json(77), r);  // goes through the property: stored and announced
    EXPECT_EQ(store().GetInt("coins", 0), 77);
    EXPECT_EQ(calls, 1);
    // These names are only checked for being registered; their getters and setters are not called
    // here.
    for (const char* name : {"Gems", "finalPlayer", "Level", "levelSnow", "levelDesert", "ModeID",
                             "ModeIDSnow", "ModeIDDesert", "CurrentLevel", "CurrentLevelSnow"})
        EXPECT_NE(reg.FindStatic(std::string("KX_SaveData.Instance.") + name, rest), nullptr) << name;
}

}  // namespace
