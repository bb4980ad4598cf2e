// A marker behaviour on dead-body objects; cahnge_tag is a no-op that scene data may bind.
#pragma once
#include "platform/scene/Scene.h"

class DeadBody_ : public kx::Behaviour {
public:
    void cahnge_tag();
    static void Reflect(kx::TypeBuilder<DeadBody_>& t);
};
