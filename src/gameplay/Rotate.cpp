// Turning prop: starts from the object's own Euler angles and drives them every frame.
#include "gameplay/Rotate.h"

using namespace kx;

void Rotate::Start() {
    angle = transform()->eulerAngles();
}

void Rotate::Update() {
    angle.y += Time::deltaTime() * 100;
    transform()->SetEulerAngles(angle);
}

void Rotate::Reflect(TypeBuilder<Rotate>& t) {
    t.field("angle", &Rotate::angle);
}
KX_REGISTER(Rotate, kx::Behaviour)
