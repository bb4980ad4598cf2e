// AnimalsAttack: an aggressive creature that turns toward its target when it comes near and charges
// it at close range (a plain forward translation, no physics).
#pragma once
#include "platform/render/Components.h"
#include "platform/scene/Scene.h"

class AnimalsAttack : public kx::Behaviour {
public:
    kx::Ref<kx::Transform> target;
    float distance = 0;
    float moveSpeed = 5;
    float damping = 4;
    float lookAtDistance = 20;
    float attackRange = 15;
    bool isItAttacking = false;
    kx::Ref<kx::Animator> AnimatorObject;

    void Update() override;

    static void Reflect(kx::TypeBuilder<AnimalsAttack>& t);

private:
    void lookAt();
    void attack();
};
