// The profile singleton: stored properties on fixed store keys, balance notifications, and the
// script statics "KX_SaveData.Instance.<name>".
#include "profile/KX_SaveData.h"

#include <functional>
#include <limits>

#include "ads/adsManager.h"
#include "platform/scene/Scene.h"
#include "platform/store/KeyValueStore.h"

using kx::KeyValueStore;

// Passes the profile's stored integers straight through Read and Write to the current key-value
// store, while the object itself holds only the in-memory fields. The coin and gem setters raise
// their notification after the write, and the Add methods go through those setters. Static
// initialization also registers script accessors, which look the singleton up again on each call.
KX_SaveData* KX_SaveData::instance = nullptr;
kx::Notification<> KX_SaveData::allCashUpdate;
kx::Notification<> KX_SaveData::allGemsUpdate;

KX_SaveData& KX_SaveData::Instance() {
    // The plain pointer lets ResetForTests delete the object and have the next call build a new
    // one.
    if (!instance) instance = new KX_SaveData();  // lives for the whole process
    return *instance;
}

// References taken from Instance() earlier dangle after this. Stored keys stay, and so do the
// static notifications with their subscribers; only the in-memory fields go back to their
// defaults.
void KX_SaveData::ResetForTests() {
    delete instance;
    instance = nullptr;
}

namespace {
// The store is looked up on each call, so no reference to a particular store is kept here.
int Read(const char* key, int def) {
    return KeyValueStore::Current().GetInt(key, def);
}
void Write(const char* key, int v) {
    KeyValueStore::Current().SetInt(key, v);
}
}  // namespace

int KX_SaveData::Coins() const {
    return Read("coins", 0);
}
// The write has to come before the raise: KX_CashUpdate::updateCash calls Coins() from the
// notification and would otherwise show the old balance.
void KX_SaveData::SetCoins(int v) {
    Write("coins", v);
    allCashUpdate.Raise();  // listeners read the balance again
}
int KX_SaveData::Gems() const {
    return Read("gems", 0);
}
void KX_SaveData::SetGems(int v) {
    Write("gems", v);
    allGemsUpdate.Raise();
}
int KX_SaveData::SaturatingAdd(int a, int b) {
    // Widened to 64 bits so the sum itself cannot overflow: 2147483000 + 1000 gives 2147484000,
    // which is above 2147483647 and returns that maximum.
    long long sum = static_cast<long long>(a) + b;
    if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(sum);
}
// An amount of 0 or less still goes through SetCoins, so the unchanged balance is written again
// and listeners are notified.
void KX_SaveData::AddCoins(int amount) {
    SetCoins(SaturatingAdd(Coins(), amount > 0 ? amount : 0));
}
void KX_SaveData::AddGems(int amount) {
    SetGems(SaturatingAdd(Gems(), amount > 0 ? amount : 0));
}
// The key differs from the method name. Changing the key would make existing profiles fall back to
// 0.
int KX_SaveData::finalPlayer() const {
    return Read("selectedPlayer", 0);
}
void KX_SaveData::SetFinalPlayer(int v) {
    Write("selectedPlayer", v);
}
int KX_SaveData::Level() const {
    return Read("Level", 1);
}
// Changes only the stored level; the in-memory CurrentLevel is separate and keeps its value.
void KX_SaveData::SetLevel(int v) {
    Write("Level", v);
}
int KX_SaveData::levelSnow() const {
    return Read("levelSnow", 1);
}
void KX_SaveData::SetLevelSnow(int v) {
    Write("levelSnow", v);
}
int KX_SaveData::levelDesert() const {
    return Read("levelDesert", 1);
}
void KX_SaveData::SetLevelDesert(int v) {
    Write("levelDesert", v);
}
// The three mode properties share one key on purpose: mode selection writes whichever it has.
int KX_SaveData::ModeID() const {
    return Read("playMode", 1);
}
void KX_SaveData::SetModeID(int v) {
    Write("playMode", v);
}
// Reads the same key as ModeID, so after SetModeID(3) this returns 3 as well.
int KX_SaveData::ModeIDSnow() const {
    return Read("playMode", 1);
}
void KX_SaveData::SetModeIDSnow(int v) {
    Write("playMode", v);
}
int KX_SaveData::ModeIDDesert() const {
    return Read("playMode", 1);
}
void KX_SaveData::SetModeIDDesert(int v) {
    Write("playMode", v);
}

void KX_SaveData::showAd() {
    if (adsManager::instance) adsManager::instance->showAds();
}

// ---- script statics ----
namespace {

// Turns a getter and setter pair into one registry entry. The lambdas capture both by value,
// because they are called long after this function has returned.
void AddIntStatic(const std::string& name, std::function<int()> get, std::function<void(int)> set) {
    kx::Registry::Instance().AddStatic(kx::StaticMember{
        "KX_SaveData.Instance." + name, [get](const kx::WriteCtx&) { return kx::json(get()); },
        [set, name](const kx::json& j, kx::ReadCtx& r) {
            // Starts at 0, so set receives a defined number even if the conversion leaves v
            // untouched.
            int v = 0;
            kx::FromJson(v, j, r);
            set(v);
        }});
}

// The bool exists to run this lambda once during static initialization, before any script can look
// the names up.
const bool staticsRegistered = [] {
    // Resolving the singleton inside each accessor means registration does not create the profile,
    // and after ResetForTests scripts reach the new object.
    auto self = [] { return &KX_SaveData::Instance(); };
    // The current levels and ReturnToGrid are plain fields, so a script write to them reaches
    // neither the store nor a notification.
    AddIntStatic(
        "CurrentLevel", [self] { return self()->CurrentLevel; }, [self](int v) { self()->CurrentLevel = v; });
    AddIntStatic(
        "CurrentLevelSnow", [self] { return self()->CurrentLevelSnow; },
        [self](int v) { self()->CurrentLevelSnow = v; });
    AddIntStatic(
        "CurrentLevelDesert", [self] { return self()->CurrentLevelDesert; },
        [self](int v) { self()->CurrentLevelDesert = v; });
    AddIntStatic(
        "ReturnToGrid", [self] { return self()->ReturnToGrid; }, [self](int v) { self()->ReturnToGrid = v; });
    // Coins and Gems use the setters, so a script write is stored and refreshes the listening
    // labels just as a native one does.
    AddIntStatic(
        "Coins", [self] { return self()->Coins(); }, [self](int v) { self()->SetCoins(v); });
    AddIntStatic(
        "Gems", [self] { return self()->Gems(); }, [self](int v) { self()->SetGems(v); });
    AddIntStatic(
        "finalPlayer", [self] { return self()->finalPlayer(); },
        [self](int v) { self()->SetFinalPlayer(v); });
    AddIntStatic(
        "Level", [self] { return self()->Level(); }, [self](int v) { self()->SetLevel(v); });
    AddIntStatic(
        "levelSnow", [self] { return self()->levelSnow(); }, [self](int v) { self()->SetLevelSnow(v); });
    AddIntStatic(
        "levelDesert", [self] { return self()->levelDesert(); },
        [self](int v) { self()->SetLevelDesert(v); });
    AddIntStatic(
        "ModeID", [self] { return self()->ModeID(); }, [self](int v) { self()->SetModeID(v); });
    AddIntStatic(
        "ModeIDSnow", [self] { return self()->ModeIDSnow(); }, [self](int v) { self()->SetModeIDSnow(v); });
    AddIntStatic(
        "ModeIDDesert", [self] { return self()->ModeIDDesert(); },
        [self](int v) { self()->SetModeIDDesert(v); });
    return true;
}();

}  // namespace
