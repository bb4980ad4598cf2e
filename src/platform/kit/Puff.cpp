// Puff: scale and height eased out over its life; removed at the end.
#include "platform/kit/Puff.h"

namespace kx {

void Puff::Start() {
    startScale_ = transform()->localScale();
    startPos_ = transform()->position();
}

void Puff::Update() {
    age += Time::deltaTime();
    const float t = LifeTime > 0 ? Mathf::Clamp01(age / LifeTime) : 1.f;
    const float ease = 1 - (1 - t) * (1 - t);
    // Swells fast, then thins away: the last quarter shrinks it back to nothing.
    float size = 1 + (Growth - 1) * ease;
    if (t > 0.75f) size *= (1 - t) / 0.25f;
    transform()->SetLocalScale(startScale_ * size);
    transform()->SetPosition(startPos_ + Vector3(0, Rise * ease, 0));
    if (t >= 1) {
        SceneObject::Destroy(gameObject());
        SetEnabled(false);
    }
}

void Puff::Reflect(TypeBuilder<Puff>& t) {
    t.field("LifeTime", &Puff::LifeTime).field("Growth", &Puff::Growth).field("Rise", &Puff::Rise).field("age", &Puff::age);
}

}  // namespace kx

KX_REGISTER(kx::Puff, kx::Behaviour)
