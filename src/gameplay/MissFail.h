// A marker behaviour that levels place in their content; it does nothing on its own.
#pragma once
#include "platform/scene/Scene.h"

class MissFail : public kx::Behaviour {
public:
    // Its first-frame, per-frame and enable steps are empty, so it overrides none of them
    // (the engine then skips it in the frame lists).
    static void Reflect(kx::TypeBuilder<MissFail>& t);
};
