// RifleRack: the hunter's four rifles under the view camera. On creation it brings out the rifle
// the player chose in the showroom (its own model, wearing the bought paint, grip, scope and decal)
// and gives the rig's one weapon that rifle's numbers.
#pragma once
#include <vector>

#include "platform/kit/Weapon.h"
#include "platform/render/Components.h"
#include "platform/scene/Scene.h"

class KX_GameController;

// One rifle of the hunt (scene data, made from the same table as the showroom's stat bars).
struct RifleStats {
    kx::Ref<kx::SceneObject> Model;  // its own model; its PlayerCustomization puts the bought parts on
    kx::Ref<kx::Transform> Muzzle;   // where its bullets leave
    kx::Ref<kx::MeshRenderer> Body;  // the painted part: the level controller's gunMesh
    int playerID = 0;                // as in the customization keys
    int Damage = 50;
    float FireRate = 0.8f;  // seconds between shots
    int ClipSize = 5;
    float ReloadTime = 2;
    float Sway = 0;               // degrees the aim wanders while not steadied (the accuracy bar)
    std::vector<float> ScopeFOV;  // zoomed field of view by scope id (the shop's scope items)

    static auto Fields() {
        return kx::fields(
            kx::field("Model", &RifleStats::Model), kx::field("Muzzle", &RifleStats::Muzzle),
            kx::field("Body", &RifleStats::Body), kx::field("playerID", &RifleStats::playerID),
            kx::field("Damage", &RifleStats::Damage), kx::field("FireRate", &RifleStats::FireRate),
            kx::field("ClipSize", &RifleStats::ClipSize), kx::field("ReloadTime", &RifleStats::ReloadTime),
            kx::field("Sway", &RifleStats::Sway), kx::field("ScopeFOV", &RifleStats::ScopeFOV));
    }
};

class RifleRack : public kx::Behaviour {
public:
    std::vector<RifleStats> rifles;  // by player index, in the showroom's order
    kx::Ref<kx::Weapon> weapon;      // the rig's weapon, which takes the chosen rifle's numbers
    kx::Ref<KX_GameController> controller;
    int chosen = -1;  // the rifle in use
    int scope = 0;    // the scope id on it

    void Awake() override;

    // The rifle in use, or null before Awake or with no rifles.
    const RifleStats* current() const;

    static void Reflect(kx::TypeBuilder<RifleRack>& t);
};
