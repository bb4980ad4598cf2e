// The scene object a trigger-entering collider belongs to, for the level's trigger volumes.
#pragma once
#include "platform/scene/Scene.h"

class TriggerSource {
public:
    static kx::SceneObject* ObjectOf(kx::Collider& other);
};
