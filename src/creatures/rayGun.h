// rayGun: a laser sight drawn with a line renderer from just in front of its object to what lies
// under the pointer, while the primary pointer button is held.
#pragma once
#include "platform/render/Components.h"
#include "platform/scene/Scene.h"

class rayGun : public kx::Behaviour {
public:
    kx::Ref<kx::LineRenderer> beam;
    kx::Ref<kx::Camera> cam;
    kx::Vector3 origin{0, 0, 0};
    kx::Vector3 endPoint{0, 0, 0};
    kx::Vector3 mousePos{0, 0, 0};

    void Start() override;
    void Update() override;

    static void Reflect(kx::TypeBuilder<rayGun>& t);

private:
    void checkLaser();
};
