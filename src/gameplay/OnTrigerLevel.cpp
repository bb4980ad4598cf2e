// Completing trigger. A "Head" entry wins the hunt at once and completes it 3 s later; the
// controller keeps only the first outcome of a play, so a second completion is logged and ignored.
#include "gameplay/OnTrigerLevel.h"

#include "gameplay/KX_GameController.h"
#include "gameplay/TriggerSource.h"
#include "platform/core/Log.h"

using namespace kx;

void OnTrigerLevel::OnTriggerEnter(Collider& other) {
    TriggerEntered(TriggerSource::ObjectOf(other));
}

void OnTrigerLevel::TriggerEntered(Ref<SceneObject> other) {
    if (!other || !other->CompareTag("Head")) return;
    // Reaching the goal wins the hunt at once; the completion follows.
    if (KX_GameController::instance) KX_GameController::instance->objectiveMet();
    StartCoroutine(CompleteLater());
}

Co OnTrigerLevel::CompleteLater() {
    co_await wait_seconds(3);
    if (KX_GameController::instance)
        KX_GameController::instance->levelCompleted();
    else
        Log::line("OnTrigerLevel: no level controller, nothing to complete");
}

void OnTrigerLevel::Reflect(TypeBuilder<OnTrigerLevel>& t) {
    t.method("TriggerEntered", &OnTrigerLevel::TriggerEntered);
}
KX_REGISTER(OnTrigerLevel, kx::Behaviour)
