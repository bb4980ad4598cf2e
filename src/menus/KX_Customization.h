// KX_Customization: the customization shop panel of the showroom: four categories (colour, tyres,
// spoiler, decal), previews on the shown player, purchases at 100 coins, and the camera poses.
#pragma once
#include <memory>
#include <vector>

#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"

// The materials of one showroom player that its colour is applied to (scene data).
struct playerStats {
    std::vector<std::shared_ptr<kx::Material>> playerMat;

    static auto Fields() { return kx::fields(kx::field("playerMat", &playerStats::playerMat)); }
};

class KX_Customization : public kx::Behaviour {
public:
    static constexpr int ItemPrice = 100;

    kx::Ref<kx::Image> defaultColor;
    std::vector<kx::Color> allColors;  // entry 0 becomes the shown player's default colour
    // Item buttons by item id; the first child of each carries its price label.
    std::vector<kx::Ref<kx::SceneObject>> UI_ColorsObj, UI_TyresObj, UI_SpoilersObj, UI_DecalsObj;
    std::vector<playerStats> Players;  // parallel to KX_PlayerSelection's Players
    kx::Ref<kx::SceneObject> insufficentCash;
    kx::Ref<kx::SceneObject> successfullyPurchased;
    kx::Ref<kx::SceneObject> buyColorsBtn, buyTyresBtn, buySpoilerBtn, buyDecalsBtn;
    kx::Ref<kx::SceneObject> colorBar, tyreBar;
    kx::Ref<kx::Transform> cameraColorPosition, cameraTyrePosition, cameraSpoilerPosition,
        cameraDecalsPosition;
    bool colorPosition = false, tyrePosition = false, spoilerPosition = false, decalsPosition = false;
    int activeColorID = 0;
    // The scope and decal item bars: the shop opens on the colours with every other bar hidden.
    kx::Ref<kx::SceneObject> spoilerBar, decalBar;
    // What insufficentCash says (how much is missing), and the line shown when a purchase could
    // not be stored.
    kx::Ref<kx::Text> insufficentText;
    kx::Ref<kx::SceneObject> saveFailed;
    // The premium item of each category (-1: none) costs premiumGems gems instead of coins.
    int premiumColorID = -1, premiumTyreID = -1, premiumSpoilerID = -1, premiumDecalID = -1;
    int premiumGems = 0;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void colors();
    void tyres();
    void Spoilers();
    void Decals();
    void engines();
    void updateColor(int colorID);
    void updateTyres(int tyresID);
    void updateSpoiler(int SpoilerID);
    void updateDecals(int DecalsID);
    void buyColor();
    void buyTyres();
    void buySpoiler();
    void buyDecals();
    void backBtn();
    void isColorPurchased();
    void isTyrePurchased();
    void isSpoilerPurchased();
    void isDecalPurchased();
    void updateCameraPosition(kx::Ref<kx::Transform> position);
    void onStart();
    void playBtnSound();

    static void Reflect(kx::TypeBuilder<KX_Customization>& t);

private:
    struct Category;
    Category CategoryOf(int which);
    void SwitchTo(bool color, bool tyre, bool spoiler, bool decal);
    void HideBuyButtons();
    void RefreshLabels(const char* ownedPrefix, std::vector<kx::Ref<kx::SceneObject>>& items, int premiumID);
    void ShowMessage(const kx::Ref<kx::SceneObject>& which);
    void Choose(int which, int id);
    void Buy(int which);
    void ApplyColor(int colorID);
};
