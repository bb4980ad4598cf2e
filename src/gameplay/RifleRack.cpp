// RifleRack: picks the chosen rifle when the rig is created, so its numbers and paint are in place
// before any first frame (the level controller's ActivePlayer then paints the gunMesh this sets).
#include "gameplay/RifleRack.h"

#include <string>

#include "gameplay/KX_GameController.h"
#include "menus/PlayerCustomization.h"
#include "platform/core/Log.h"
#include "platform/store/KeyValueStore.h"
#include "profile/KX_SaveData.h"

using namespace kx;

namespace {
constexpr int kFactoryScope = 1;  // the hunting 4x, which every rifle comes with
}

void RifleRack::Awake() {
    if (rifles.empty()) return;
    int stored = KX_SaveData::Instance().finalPlayer();
    chosen = stored >= 0 && stored < static_cast<int>(rifles.size()) ? stored : 0;
    if (chosen != stored)
        Log::line("RifleRack: no rifle " + std::to_string(stored) + ", the hunt uses rifle 0");
    // Shown now, the model's PlayerCustomization puts the stored paint on its material before the
    // level controller's first frame copies that material (snow and desert).
    for (size_t i = 0; i < rifles.size(); ++i)
        if (rifles[i].Model) rifles[i].Model->SetActive(static_cast<int>(i) == chosen);

    const RifleStats& r = rifles[chosen];
    // The scope bought and fitted in the shop; with none fitted the rifle keeps its factory scope.
    scope = KeyValueStore::Current().GetInt(PlayerCustomization::AppliedKey("PlayerSpoilers", r.playerID),
                                            kFactoryScope);
    if (weapon) {
        weapon->Damage = r.Damage;
        weapon->FireRate = r.FireRate;
        weapon->ClipSize = r.ClipSize;
        weapon->Ammo = r.ClipSize;
        weapon->ReloadTime = r.ReloadTime;
        weapon->SwayAmount = r.Sway;
        if (r.Muzzle) {
            weapon->FirePoint = r.Muzzle;
            // The flash belongs at this rifle's muzzle, wherever the scene first put it.
            if (weapon->MuzzleFlash) weapon->MuzzleFlash->transform().SetParent(r.Muzzle.get(), false);
        }
        if (scope >= 0 && scope < static_cast<int>(r.ScopeFOV.size())) weapon->ZoomFOV = r.ScopeFOV[scope];
    }
    if (controller && r.Body) controller->gunMesh = r.Body;
}

const RifleStats* RifleRack::current() const {
    if (chosen < 0 || chosen >= static_cast<int>(rifles.size())) return nullptr;
    return &rifles[chosen];
}

void RifleRack::Reflect(TypeBuilder<RifleRack>& t) {
    t.field("rifles", &RifleRack::rifles)
        .field("weapon", &RifleRack::weapon)
        .field("controller", &RifleRack::controller)
        .field("chosen", &RifleRack::chosen)
        .field("scope", &RifleRack::scope);
}
KX_REGISTER(RifleRack, kx::Behaviour)
