// A turning prop: 100 degrees per second of scaled time about the vertical axis.
#pragma once
#include "platform/scene/Scene.h"

class Rotate : public kx::Behaviour {
public:
    kx::Vector3 angle{0, 0, 0};  // the Euler angles this behaviour drives; y is never wrapped

    void Start() override;
    void Update() override;
    static void Reflect(kx::TypeBuilder<Rotate>& t);
};
