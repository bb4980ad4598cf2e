// KX_PlayerSelection: the showroom: browse the four players, buy or unlock a locked one, open the
// customization shop, and go on with the shown player (stored as its position in Players).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"
#include "profile/Scenes.h"

// One showroom player (scene data).
struct PlayerAttributes {
    int playerID = 0;  // in the stored key "UnlockedPlayer" + playerID
    kx::Ref<kx::SceneObject> PlayerObject;
    int Speed = 0, Health = 0, Acceleration = 0;  // stat bars, 0..100
    // Recomputed from the store for every position but 0, whose value is the scene's.
    bool Locked = false;
    bool UnlockThroughGems = false;
    bool UnlockThroughWatchVideo = false;
    bool UnlockThroughCoins = false;
    int CoinsPrice = 0;
    std::string playerStats;

    static auto Fields() {
        return kx::fields(kx::field("playerID", &PlayerAttributes::playerID),
                          kx::field("PlayerObject", &PlayerAttributes::PlayerObject),
                          kx::field("Speed", &PlayerAttributes::Speed),
                          kx::field("Health", &PlayerAttributes::Health),
                          kx::field("Acceleration", &PlayerAttributes::Acceleration),
                          kx::field("Locked", &PlayerAttributes::Locked),
                          kx::field("UnlockThroughGems", &PlayerAttributes::UnlockThroughGems),
                          kx::field("UnlockThroughWatchVideo", &PlayerAttributes::UnlockThroughWatchVideo),
                          kx::field("UnlockThroughCoins", &PlayerAttributes::UnlockThroughCoins),
                          kx::field("CoinsPrice", &PlayerAttributes::CoinsPrice),
                          kx::field("playerStats", &PlayerAttributes::playerStats));
    }
};

// The showroom's user-interface references (scene data).
struct Selection_Elements {
    kx::Ref<kx::SceneObject> LoadingScreen;
    kx::Ref<kx::Image> Speed_Bar, Handling_Bar, Acceleration_Bar;  // Handling_Bar shows Health
    kx::Ref<kx::Button> PlayBtn;
    kx::Ref<kx::SceneObject> NextBtn, PrevBtn;
    kx::Ref<kx::Button> BuyButton;
    kx::Ref<kx::Text> playerPrice;
    kx::Ref<kx::SceneObject> priceObject;

    static auto Fields() {
        return kx::fields(kx::field("LoadingScreen", &Selection_Elements::LoadingScreen),
                          kx::field("Speed_Bar", &Selection_Elements::Speed_Bar),
                          kx::field("Handling_Bar", &Selection_Elements::Handling_Bar),
                          kx::field("Acceleration_Bar", &Selection_Elements::Acceleration_Bar),
                          kx::field("PlayBtn", &Selection_Elements::PlayBtn),
                          kx::field("NextBtn", &Selection_Elements::NextBtn),
                          kx::field("PrevBtn", &Selection_Elements::PrevBtn),
                          kx::field("BuyButton", &Selection_Elements::BuyButton),
                          kx::field("playerPrice", &Selection_Elements::playerPrice),
                          kx::field("priceObject", &Selection_Elements::priceObject));
    }
};

class KX_PlayerSelection : public kx::Behaviour {
public:
    static kx::Ref<KX_PlayerSelection> instance;  // read by the customization shop

    Scenes PreviousScene = Scenes::KX_MainMenu;
    Scenes NextScene = Scenes::KX_LevelSelection;
    Selection_Elements Selection_UI;
    std::vector<PlayerAttributes> Players;  // showroom order; browsing wraps at position 3
    std::shared_ptr<kx::SceneLoadOperation> async;
    int current = 0;
    kx::Ref<kx::SceneObject> mainCamera;
    kx::Ref<kx::Transform> cameraDefaultPosition;
    bool defaultPosition = false;  // set by the shop when it closes: ease the camera home
    bool ifCustomization = false;
    kx::EventList onCustomization;
    kx::EventList backtoPlayerSelection;
    // How a locked player is had: the video button is shown only for one unlocked by a video, and
    // unlockHint says what unlocks the shown player. notEnoughCoins shows with notEnoughText
    // telling how many coins are missing; saveFailed when a purchase could not be stored.
    kx::Ref<kx::SceneObject> videoButton;
    kx::Ref<kx::Text> unlockHint;
    kx::Ref<kx::SceneObject> notEnoughCoins;
    kx::Ref<kx::Text> notEnoughText;
    kx::Ref<kx::SceneObject> saveFailed;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;

    void Next();
    void Previous();
    void buyPlayer();
    void buyWithWatchVideo();
    void PlayLevel();
    void BackBtn();
    void cutmizationActive();
    void callingAds();
    void SetVolium(float vol);
    void GetPlayerInfo();
    void checkPlayerPurchasing();
    void playBtnSound();
    kx::Co LevelStart();

    static std::string UnlockKey(int playerID);
    // The reward string of the video that unlocks a player, and what its completion grants: the
    // unlock is stored whichever screen is up; a showroom still open shows it at once.
    static std::string VideoReward(int playerID);
    static void GrantPlayer(int playerID);

    static void Reflect(kx::TypeBuilder<KX_PlayerSelection>& t);

private:
    PlayerAttributes* Shown();
    int LastBrowsePosition() const;
    void HideMessages();
};
