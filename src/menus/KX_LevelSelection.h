// KX_LevelSelection: the mode panel (four modes, 3 and 4 locked until unlocked by a rewarded video)
// and the three level grids (normal, snow, desert) whose buttons open as levels are completed.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"
#include "profile/Scenes.h"

class KX_LevelSelection : public kx::Behaviour {
public:
    static kx::Ref<KX_LevelSelection> instance;

    Scenes PreviousScene = Scenes::KX_PlayerSelection;
    Scenes NextScene = Scenes::KX_Gameplay;
    bool Locked = true;  // true: buttons open by the progress counters; false: up to the limits
    int PlayableLevels = 10, PlayableLevelsSnow = 10, PlayableLevelsDesert = 10;
    kx::Ref<kx::SceneObject> LoadingScreen;
    kx::Ref<kx::SceneObject> LevelsPanel, LevelsPanelSnow, LevelsPanelDesert;
    kx::Ref<kx::SceneObject> ModeSelection;
    kx::Ref<kx::SceneObject> LevelSelection, LevelSelectionSnow, LevelSelectionDesert;
    kx::Ref<kx::SceneObject> mode3Locked, mode4locked;
    std::vector<kx::Ref<kx::Button>> LevelButtons, LevelButtons1, LevelButtons2;  // level order after set-up
    std::shared_ptr<kx::SceneLoadOperation> async;
    kx::Ref<kx::SceneObject> Button1, Button2;
    // The loading screen of the way back (it names no hunt); LoadingScreen when unset.
    kx::Ref<kx::SceneObject> BackLoadingScreen;

    void Awake() override;
    void Start() override;

    void playMode(int modeID);
    void PlayLevel(int level);
    void PlayLevel1(int levelSnow);
    void PlayLevel2(int levelDesert);
    void BackBtn();
    void BackBtn1();
    void BackBtn2();
    void unlockMode(int modeNumber);
    void checkMode();
    void OpenReturnGrid();
    void BannerShow();
    void hidebanner();
    void CacheButtons();
    void CacheButtons1();
    void CacheButtons2();
    void LevelsInit();
    void LevelsInit1();
    void LevelsInit2();

    // What a completed "Mode3" / "Mode4" video grants, whichever screen is up by then.
    static void GrantMode(int modeNumber);

    static void Reflect(kx::TypeBuilder<KX_LevelSelection>& t);

private:
    enum class Grid { Normal, Snow, Desert };
    void Cache(const kx::Ref<kx::SceneObject>& panel, std::vector<kx::Ref<kx::Button>>& list, Grid grid);
    void Gate(std::vector<kx::Ref<kx::Button>>& list, int (*counter)(), int limit,
              const kx::Ref<kx::SceneObject>& gridPanel);
    void playBtnSound();
};
