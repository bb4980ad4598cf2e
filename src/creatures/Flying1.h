// Flying1: a bird that circles a target point in the sky within a ring and an altitude band, changes
// direction and wing-beat at random intervals, banks into its turns and can fly home to land. Runs in
// the physics step, with the fixed step as its time unit.
#pragma once
#include "platform/physics/Physics.h"
#include "platform/render/Components.h"
#include "platform/scene/Scene.h"

class Flying1 : public kx::Behaviour {
public:
    float idleSpeed = 0;
    float turnSpeed = 0;
    float switchSeconds = 0;
    float idleRatio = 0;
    kx::Vector2 animSpeedMinMax{0, 0};
    kx::Vector2 moveSpeedMinMax{0, 0};
    kx::Vector2 changeAnimEveryFromTo{0, 0};
    kx::Vector2 changeTargetEveryFromTo{0, 0};
    kx::Ref<kx::Transform> homeTarget;
    kx::Ref<kx::Transform> flyingTarget;
    kx::Vector2 radiusMinMax{0, 0};
    kx::Vector2 yMinMax{0, 0};
    bool returnToBase = false;
    float randomBaseOffset = 5;
    float delayStart = 0;
    kx::Ref<kx::Animator> animator;
    kx::Ref<kx::Rigidbody> body;
    float changeTarget = 0;
    float changeAnim = 0;
    float timeSinceTarget = 0;
    float timeSinceAnim = 0;
    float prevAnim = 0;
    float currentAnim = 0;
    float prevSpeed = 0;
    float speed = 0;
    float zturn = 0;
    float prevz = 0;
    float turnSpeedBackup = 0;
    kx::Vector3 rotateTarget{0, 0, 0};
    kx::Vector3 position{0, 0, 0};
    kx::Vector3 direction{0, 0, 0};
    kx::Vector3 randomizedBase{0, 0, 0};
    kx::Quaternion lookRotation{0, 0, 0, 0};
    float distanceFromBase = 0;
    float distanceFromTarget = 0;

    void Start() override;
    void FixedUpdate() override;

    static void Reflect(kx::TypeBuilder<Flying1>& t);

private:
    float ChangeAnim(float currentAnim);
    kx::Vector3 ChangeDirection(kx::Vector3 currentPosition);
    void SetVelocity(kx::Vector3 v);
    kx::Vector3 FlyingTargetPosition() const;
};
