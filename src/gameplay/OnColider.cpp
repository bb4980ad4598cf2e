// Failing trigger. An "Enemy" entry while the hunt is still open warns for 5 s, then fails the hunt
// as an escape; the controller keeps only the first outcome of a play.
#include "gameplay/OnColider.h"

#include "gameplay/KX_GameController.h"
#include "gameplay/TriggerSource.h"
#include "platform/core/Log.h"

using namespace kx;

void OnColider::OnTriggerEnter(Collider& other) {
    TriggerEntered(TriggerSource::ObjectOf(other));
}

void OnColider::TriggerEntered(Ref<SceneObject> other) {
    if (!other || !other->CompareTag("Enemy")) return;
    // Once the hunt is won or lost, an animal leaving changes nothing and warns of nothing.
    if (KX_GameController::instance && KX_GameController::instance->outcomeDecided()) return;
    if (Objective) Objective->SetActive(true);
    StartCoroutine(FailLater());
}

Co OnColider::FailLater() {
    co_await wait_seconds(5);
    if (Objective) Objective->SetActive(false);
    if (KX_GameController::instance)
        KX_GameController::instance->failedLevel(KX_GameController::Escaped);
    else
        Log::line("OnColider: no level controller, nothing to fail");
}

void OnColider::Reflect(TypeBuilder<OnColider>& t) {
    t.field("Objective", &OnColider::Objective).method("TriggerEntered", &OnColider::TriggerEntered);
}
KX_REGISTER(OnColider, kx::Behaviour)
