// PlayerCustomization: previews, purchases and stored choices of one player model's paint, tyres,
// spoiler and decal.
#include "menus/PlayerCustomization.h"

#include "platform/store/KeyValueStore.h"

using namespace kx;

// Shows and stores one player model's looks through a key-value store, where each choice sits
// under a key built from a prefix and the player's number. Enabling the model makes it the shared
// instance and runs the four check methods, which read the stored choices and put them on the
// model. The update methods only preview the current active ids, while the buy methods preview and
// then write to the store. A preview that was not bought is therefore replaced by the stored
// choice the next time the model is enabled.
Ref<PlayerCustomization> PlayerCustomization::instance;

namespace {
// The value the buy methods write under an item's owned key.
constexpr int kOwned = 2;
// Empty slots in the model lists are skipped, so a list may have gaps without shifting the ids of
// the items after them.
void SetActive(const Ref<SceneObject>& o, bool on) {
    if (o) o->SetActive(on);
}
}  // namespace

// For example, prefix "tyrePurchased", player 1 and item 3 give "tyrePurchased13". Saved data is
// found by this exact text, so a changed format would orphan existing entries.
std::string PlayerCustomization::OwnedKey(const std::string& prefix, int pid, int id) {
    return prefix + std::to_string(pid) + std::to_string(id);
}
std::string PlayerCustomization::AppliedKey(const std::string& prefix, int pid) {
    return prefix + std::to_string(pid);
}
// The player number sits in the middle here: player 1 gives "PlayerColor1playerStats".
std::string PlayerCustomization::AppliedColorKey(int pid) {
    return "PlayerColor" + std::to_string(pid) + "playerStats";
}

void PlayerCustomization::OnEnable() {
    instance = this;
    checkColor();
    checkTyres();
    checkSpoilers();
    checkDecals();
}

// The range is tested per position, as positions may hold different numbers of tyres. With lists
// of 4 and 2 models, id 3 shows one tyre at the first position and none at the second.
void PlayerCustomization::ShowTyre(int id) {
    for (auto& position : tyres)
        for (auto& m : position.Models) SetActive(m, false);
    // Showing starts only after everything is hidden, so an object listed at two positions is not
    // switched off again by the later one.
    for (auto& position : tyres)
        if (id >= 0 && id < static_cast<int>(position.Models.size())) SetActive(position.Models[id], true);
}

// An id outside the list, such as -1, leaves every item hidden; the check methods use that for
// "nothing chosen".
void PlayerCustomization::ShowOnly(std::vector<Ref<SceneObject>>& items, int id) {
    for (auto& i : items) SetActive(i, false);
    if (id >= 0 && id < static_cast<int>(items.size())) SetActive(items[id], true);
}

void PlayerCustomization::checkColor() {
    if (paintMaterials.empty()) return;
    int id = KeyValueStore::Current().GetInt(AppliedColorKey(playerID), 0);
    // Id 0 passes even with an empty palette, because it takes defaultColor and never indexes
    // paints. With 5 paints, ids 1 to 4 are accepted, while 5 or -1 leave the materials as they
    // are.
    if (id != 0 && (id < 0 || id >= static_cast<int>(paints.size()))) return;  // not a paint we have
    Color c = id == 0 ? defaultColor : paints[id];
    for (auto& m : paintMaterials)
        if (m) m->color = c;
}

void PlayerCustomization::checkTyres() {
    // Unlike spoilers and decals, a missing entry falls back to tyre 0, so the model is not left
    // without wheels.
    ShowTyre(KeyValueStore::Current().GetInt(AppliedKey("PlayerTyres", playerID), 0));
}

// No stored spoiler or decal means none is shown (item 0 is shown only once it was chosen).
void PlayerCustomization::checkSpoilers() {
    auto& store = KeyValueStore::Current();
    std::string key = AppliedKey("PlayerSpoilers", playerID);
    // HasKey tells a stored choice of item 0 apart from no choice at all, which a default of 0
    // would merge.
    ShowOnly(spoilers, store.HasKey(key) ? store.GetInt(key) : -1);
}

void PlayerCustomization::checkDecals() {
    auto& store = KeyValueStore::Current();
    std::string key = AppliedKey("PlayerDecals", playerID);
    ShowOnly(decals, store.HasKey(key) ? store.GetInt(key) : -1);
}

void PlayerCustomization::updateTyres() {
    ShowTyre(activeTyresID);
}
void PlayerCustomization::updateSpoilers() {
    ShowOnly(spoilers, activeSpoilerID);
}
void PlayerCustomization::updateDecals() {
    ShowOnly(decals, activeDecalsID);
}

// Player 1 buying tyre 3 stores 3 under "PlayerTyres1" and 2 under "tyrePurchased13". The first
// key holds the single fitted choice and is overwritten by the next purchase; the second belongs
// to the item and stays.
void PlayerCustomization::buyTyres() {
    updateTyres();
    auto& store = KeyValueStore::Current();
    store.SetInt(AppliedKey("PlayerTyres", playerID), activeTyresID);
    store.SetInt(OwnedKey("tyrePurchased", playerID, activeTyresID), kOwned);
}

void PlayerCustomization::buySpoilers() {
    updateSpoilers();
    auto& store = KeyValueStore::Current();
    store.SetInt(AppliedKey("PlayerSpoilers", playerID), activeSpoilerID);
    store.SetInt(OwnedKey("spoilerPurchased", playerID, activeSpoilerID), kOwned);
}

void PlayerCustomization::buyDecals() {
    updateDecals();
    auto& store = KeyValueStore::Current();
    store.SetInt(AppliedKey("PlayerDecals", playerID), activeDecalsID);
    store.SetInt(OwnedKey("decalsPurchased", playerID, activeDecalsID), kOwned);
}

void PlayerCustomization::Reflect(TypeBuilder<PlayerCustomization>& t) {
    t.field("playerID", &PlayerCustomization::playerID)
        .field("defaultColor", &PlayerCustomization::defaultColor)
        .field("tyres", &PlayerCustomization::tyres)
        .field("spoilers", &PlayerCustomization::spoilers)
        .field("decals", &PlayerCustomization::decals)
        .field("activeTyresID", &PlayerCustomization::activeTyresID)
        .field("activeSpoilerID", &PlayerCustomization::activeSpoilerID)
        .field("activeDecalsID", &PlayerCustomization::activeDecalsID)
        .field("paints", &PlayerCustomization::paints)
        .field("paintMaterials", &PlayerCustomization::paintMaterials)
        .method("checkColor", &PlayerCustomization::checkColor)
        .method("checkTyres", &PlayerCustomization::checkTyres)
        .method("checkSpoilers", &PlayerCustomization::checkSpoilers)
        .method("checkDecals", &PlayerCustomization::checkDecals)
        .method("updateTyres", &PlayerCustomization::updateTyres)
        .method("updateSpoilers", &PlayerCustomization::updateSpoilers)
        .method("updateDecals", &PlayerCustomization::updateDecals)
        .method("buyTyres", &PlayerCustomization::buyTyres)
        .method("buySpoilers", &PlayerCustomization::buySpoilers)
        .method("buyDecals", &PlayerCustomization::buyDecals)
        .staticField("instance", &PlayerCustomization::instance);
}
KX_REGISTER(PlayerCustomization, kx::Behaviour)
