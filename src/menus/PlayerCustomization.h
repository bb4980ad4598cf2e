// PlayerCustomization: on each showroom player model, shows its tyre, spoiler and decal models and
// re-applies the stored choices whenever the model is enabled.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Assets.h"
#include "platform/scene/Scene.h"

// One tyre position of a model: the alternative tyres there, indexed by tyre id.
struct TyresModel {
    std::string name;
    std::vector<kx::Ref<kx::SceneObject>> Models;

    static auto Fields() {
        return kx::fields(kx::field("name", &TyresModel::name), kx::field("Models", &TyresModel::Models));
    }
};

class PlayerCustomization : public kx::Behaviour {
public:
    static kx::Ref<PlayerCustomization> instance;  // the most recently enabled: the shown player's

    int playerID = 0;  // in the customization keys
    kx::Color defaultColor = kx::Color::white();
    std::vector<TyresModel> tyres;
    std::vector<kx::Ref<kx::SceneObject>> spoilers;
    std::vector<kx::Ref<kx::SceneObject>> decals;
    int activeTyresID = 0, activeSpoilerID = 0, activeDecalsID = 0;
    // The paint palette by colour id (entry 0 is the default colour) and the materials it goes on,
    // so the bought paint is on the model from the start, in the showroom and in the hunt.
    std::vector<kx::Color> paints;
    std::vector<std::shared_ptr<kx::Material>> paintMaterials;

    void OnEnable() override;

    void checkColor();

    void checkTyres();
    void checkSpoilers();
    void checkDecals();
    void updateTyres();
    void updateSpoilers();
    void updateDecals();
    void buyTyres();
    void buySpoilers();
    void buyDecals();

    // The stored keys, plain concatenations of the prefix and the numbers in decimal.
    static std::string OwnedKey(const std::string& prefix, int pid, int id);
    static std::string AppliedKey(const std::string& prefix, int pid);
    static std::string AppliedColorKey(int pid);

    static void Reflect(kx::TypeBuilder<PlayerCustomization>& t);

private:
    void ShowTyre(int id);
    static void ShowOnly(std::vector<kx::Ref<kx::SceneObject>>& items, int id);
};
