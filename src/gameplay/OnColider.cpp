// Failing trigger. Every "Enemy" entry starts its own 5 s wait; the controller keeps only the
// first outcome of a play, so a second failure is logged and ignored there.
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
    if (Objective) Objective->SetActive(true);
    StartCoroutine(FailLater());
}

Co OnColider::FailLater() {
    co_await wait_seconds(5);
    if (Objective) Objective->SetActive(false);
    if (KX_GameController::instance)
        KX_GameController::instance->failedLevel();
    else
        Log::line("OnColider: no level controller, nothing to fail");
}

void OnColider::Reflect(TypeBuilder<OnColider>& t) {
    t.field("Objective", &OnColider::Objective).method("TriggerEntered", &OnColider::TriggerEntered);
}
KX_REGISTER(OnColider, kx::Behaviour)
