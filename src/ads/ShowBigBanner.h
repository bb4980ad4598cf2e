// ShowBigBanner: shows the first network's big banner while its object is active.
#pragma once
#include "platform/scene/Scene.h"

class ShowBigBanner : public kx::Behaviour {
public:
    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(kx::TypeBuilder<ShowBigBanner>& t);
};
