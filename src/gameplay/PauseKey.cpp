// PauseKey: the keyboard's way into and out of the pause panel.
#include "gameplay/PauseKey.h"

#include "gameplay/KX_GameController.h"
#include "platform/input/Input.h"
#include "platform/sdk/Sdk.h"

using namespace kx;

namespace {
bool Up(const Ref<SceneObject>& o) { return o && o->activeInHierarchy(); }
}  // namespace

void PauseKey::Update() {
    if (!Input::GetKeyDown(Key)) return;
    KX_GameController* game = KX_GameController::instance.get();
    if (!game || Sdk::CurrentOverlay().kind != SdkOverlay::Kind::None) return;
    const Game_Dialogues& d = game->Game_Elements;
    if (Up(d.PauseMenu)) {
        game->resume();
        return;
    }
    // The hunt is over once a result shows; its dialog has its own buttons.
    if (Up(d.LevelComplete) || Up(d.LevelFailed) || Up(d.levelCompleteText) || Up(d.levelFailedText)) return;
    if (Up(d.LoadingScreen) || Time::timeScale() <= 0) return;
    game->gamePause();
}

void PauseKey::Reflect(TypeBuilder<PauseKey>& t) {
    t.field("Key", &PauseKey::Key);
}
KX_REGISTER(PauseKey, kx::Behaviour)
