// A puff of dust or snow where a shot lands: it swells and drifts up over its lifetime, then goes.
#pragma once
#include "platform/scene/Scene.h"

namespace kx {

class Puff : public Behaviour {
public:
    float LifeTime = 0.8f;  // seconds of game time
    float Growth = 3;       // final scale over the starting one
    float Rise = 0.6f;      // metres it drifts up
    float age = 0;

    void Start() override;
    void Update() override;

    static void Reflect(TypeBuilder<Puff>& t);

private:
    Vector3 startScale_{1, 1, 1};
    Vector3 startPos_{0, 0, 0};
};

}  // namespace kx
