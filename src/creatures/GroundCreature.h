// The wandering logic shared by the ground creatures Enemy and Damege: random patrol points and
// decisions, the "Bullet" alarm that makes them run for good, facing, movement on the character
// controller and an ever-growing fall factor. The two differ only in animation parameters and run speed.
#pragma once
#include "platform/physics/Physics.h"
#include "platform/render/Components.h"
#include "platform/scene/Scene.h"

class GroundCreature : public kx::Behaviour {
public:
    float GravityMult = 1;
    float Slip = 10;
    float fallvelocity = 0;
    kx::Vector3 moveDirection{0, 0, 0};
    kx::Ref<kx::Animator> AnimatorObject;
    float Speed = 2;
    float PatolDistance = 200;
    float AiDelayMax = 10;
    float AiDelayMin = 1;
    kx::Vector3 targetPosition{0, 0, 0};
    int state = 0;  // 0 walk, 1 idle, 2 run
    float timethink = 0;
    kx::Ref<kx::CharacterController> characterController;
    float DistanceToGround = 0.1f;
    bool isGrounded = false;
    // 1 at full strength; a wounded creature limps (HitReaction lowers it). Scales every move.
    float SpeedFactor = 1;

    void Start() override;
    void Update() override;

    // True when the creature stands on something.
    bool GroundChecking();

    static void Reflect(kx::TypeBuilder<GroundCreature>& t);

protected:
    // What distinguishes the two creatures.
    virtual void FirstFrameAnimation(kx::Animator& a) = 0;
    virtual void WalkAnimation(kx::Animator& a) = 0;
    virtual void IdleAnimation(kx::Animator& a) = 0;
    virtual float RunSpeed() const = 0;

private:
    void Decide(float dt);
    void Alarm();
    void Face(float dt);
    void MoveByState(float dt);
    kx::Ref<kx::Collider> collider_;
    std::uint64_t lookedForCollider_ = 0;
};
