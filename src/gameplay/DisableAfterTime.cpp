// Deactivating the object earlier ends the pending wait (sequences end with their object), so the
// next enable starts a fresh full wait.
#include "gameplay/DisableAfterTime.h"

using namespace kx;

void DisableAfterTime::OnEnable() {
    StartCoroutine(DisableLater());
}

Co DisableAfterTime::DisableLater() {
    co_await wait_seconds(time);
    gameObject()->SetActive(false);
}

void DisableAfterTime::Reflect(TypeBuilder<DisableAfterTime>& t) {
    t.field("time", &DisableAfterTime::time);
}
KX_REGISTER(DisableAfterTime, kx::Behaviour)
