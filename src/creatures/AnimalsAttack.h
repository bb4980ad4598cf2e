// AnimalsAttack: an aggressive creature that turns toward its target when it comes near and charges
// it at close range. A stalker (stalkDistance > 0) also closes in from farther away, and any shot
// alerts it; charging and stalking follow the ground. A creature that reaches its target raises
// OnReachTarget once (the level wires it to the hunt's failure).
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
    // Stalking: within this distance (0: never) the creature walks in until it can charge; once a
    // shot was fired (an object tagged "Bullet" existed) it comes from any distance.
    float stalkDistance = 0;
    float stalkSpeed = 3;
    bool alertOnShot = false;
    bool alerted = false;
    // Keeps the creature's feet on the ground while it closes in (colliders below it); off, the
    // charge is a plain forward translation that may run into a hill.
    bool followGround = false;
    // Closer than this on the ground plane (a hunter up in a hide is reached at its foot), the
    // creature has reached its target: OnReachTarget is raised, once.
    float reachDistance = 0;
    bool reached = false;
    kx::EventList OnReachTarget;
    // True while it comes for the target (stalking or charging): what the HUD warns of.
    bool closingIn = false;

    void Update() override;

    static void Reflect(kx::TypeBuilder<AnimalsAttack>& t);

private:
    void lookAt();
    void attack();
    void stalk();
    void KeepOnGround();
};
