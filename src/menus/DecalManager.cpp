// DecalManager: the first-run seed of "Decal" (10), marked done by "FirstTime" = 1.
#include "menus/DecalManager.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/store/KeyValueStore.h"

using namespace kx;

// Start seeds the stored choice while the marker is not 1, then copies the stored value into the
// static selectedDecal, so the 10 given here only holds until a Start has run.
int DecalManager::selectedDecal = 10;

void DecalManager::Start() {
    auto& store = KeyValueStore::Current();
    // A missing marker reads as 0 and seeds; seeding overwrites a "Decal" that is already stored.
    if (store.GetInt("FirstTime", 0) != 1) {
        auto tx = store.Begin();  // the seed and its marker belong together
        store.SetInt("Decal", 10);
        store.SetInt("FirstTime", 1);
        tx.Commit();
    }
    // With the marker set but no "Decal" key, this gives 0, not 10.
    selectedDecal = store.GetInt("Decal", 0);
    Log::line("Value Of Decal : " + std::to_string(selectedDecal));
}

void DecalManager::Reflect(TypeBuilder<DecalManager>& t) {
    t.field("body", &DecalManager::body)
        .field("currentDecal", &DecalManager::currentDecal)
        .field("temp", &DecalManager::temp)
        .field("tmp", &DecalManager::tmp)
        .field("Handles", &DecalManager::Handles)
        .method("OnDecalSelection", &DecalManager::OnDecalSelection)
        .method("SelectDecal", &DecalManager::SelectDecal)
        .method("Apply", &DecalManager::Apply)
        .method("NotApply", &DecalManager::NotApply)
        .method("Back", &DecalManager::Back)
        .staticField("selectedDecal", &DecalManager::selectedDecal);
}
KX_REGISTER(DecalManager, kx::Behaviour)
