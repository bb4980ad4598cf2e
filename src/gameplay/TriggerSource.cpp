// Kept apart so the trigger behaviours depend on the collider type in one place only.
#include "gameplay/TriggerSource.h"

#if __has_include("platform/physics/Physics.h")
#include "platform/physics/Physics.h"
kx::SceneObject* TriggerSource::ObjectOf(kx::Collider& other) {
    return other.gameObject();
}
#else
// Until the collider components are built no Collider exists, so no trigger call can arrive.
kx::SceneObject* TriggerSource::ObjectOf(kx::Collider&) {
    return nullptr;
}
#endif
