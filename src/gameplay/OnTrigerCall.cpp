// Kill-count mission: fires once, at the first frame after the kill that makes the count equal to
// the mission; later kills push the count past it and fire nothing.
#include "gameplay/OnTrigerCall.h"

#include "gameplay/KX_GameController.h"
#include "platform/core/Log.h"
#include "profile/KX_SoundManager.h"

using namespace kx;

Ref<OnTrigerCall> OnTrigerCall::instance;

void OnTrigerCall::Awake() {
    instance = this;
}

void OnTrigerCall::Update() {
    if (EnemyCount == LevelCompleteMission && win) {
        win = false;
        // The hunt is won now, not when the banner shows: the countdown and escapes are over.
        if (KX_GameController::instance) KX_GameController::instance->objectiveMet();
        if (Player) Player->SetActive(false);
        StartCoroutine(MissionComplete());
    }
}

Co OnTrigerCall::MissionComplete() {
    co_await wait_seconds(3);
    if (KX_SoundManager::instance) {
        // The menu music plays over the result.
        if (KX_SoundManager::instance->mainMenuSound)
            KX_SoundManager::instance->mainMenuSound->SetActive(true);
        if (KX_SoundManager::instance->gamePlaySound)
            KX_SoundManager::instance->gamePlaySound->SetActive(false);
    } else {
        Log::line("OnTrigerCall: no sound manager, the music stays as it is");
    }
    if (KX_GameController::instance)
        KX_GameController::instance->levelCompleted();
    else
        Log::line("OnTrigerCall: no level controller, the mission completes nothing");
}

void OnTrigerCall::Reflect(TypeBuilder<OnTrigerCall>& t) {
    t.field("Player", &OnTrigerCall::Player)
        .field("EnemyCount", &OnTrigerCall::EnemyCount)
        .field("win", &OnTrigerCall::win)
        .field("LevelCompleteMission", &OnTrigerCall::LevelCompleteMission)
        .staticField("instance", &OnTrigerCall::instance);
}
KX_REGISTER(OnTrigerCall, kx::Behaviour)
