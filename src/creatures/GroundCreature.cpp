// Ground creature frame step: decision, alarm, ground check, facing, movement, fall.
#include "creatures/GroundCreature.h"

using namespace kx;

namespace {
// Animator parameter ids, looked up once.
const int kRun = kx::Animator::StringToHash("Run");
const int kWalk = kx::Animator::StringToHash("Walk");
const int kIdle = kx::Animator::StringToHash("Idle");
const std::string kBulletTag = "Bullet";
}

void GroundCreature::Start() {
    if (!AnimatorObject) AnimatorObject = GetComponent<Animator>();
    characterController = GetComponent<CharacterController>();
    if (Animator* a = AnimatorObject.get()) FirstFrameAnimation(*a);
}

void GroundCreature::Update() {
    float dt = Time::deltaTime();
    Decide(dt);
    Alarm();
    isGrounded = GroundChecking();
    Face(dt);
    MoveByState(dt);
    moveDirection.y = fallvelocity;
    // The vertical part is scaled by Speed too: a running creature presses down harder.
    if (CharacterController* cc = characterController.get()) {
        // A limp slows the stride, not the fall.
        Vector3 step = moveDirection * Speed * dt;
        step.x *= SpeedFactor;
        step.z *= SpeedFactor;
        cc->Move(step);
    }
    if (!isGrounded) fallvelocity += GravityMult * -90.f * dt;
}

void GroundCreature::Decide(float dt) {
    if (timethink <= 0) {
        float x = Random::Range(-PatolDistance, PatolDistance);
        float z = Random::Range(-PatolDistance, PatolDistance);
        targetPosition = Vector3(x, 0, z);
        timethink = Random::Range(AiDelayMin, AiDelayMax);
        if (state <= 1) state = Random::Range(0, 2);
    } else {
        timethink -= dt;
    }
}

void GroundCreature::Alarm() {
    // A running creature never stops running, so only the others need to look. The answer holds until
    // the hierarchy changes, so a herd asks the scene once per change, not once per creature.
    if (state == 2) return;
    static uint64_t seenVersion = 0;
    static bool bulletSeen = false;
    if (seenVersion != SceneObject::hierarchyVersion()) {
        bulletSeen = SceneObject::AnyWithTag(kBulletTag);
        seenVersion = SceneObject::hierarchyVersion();
    }
    if (bulletSeen) state = 2;
}

bool GroundCreature::GroundChecking() {
    // A collider once found stays valid until destroyed (the handle then reads empty); without
    // one, look again only once components were added or removed somewhere.
    if (!collider_ && lookedForCollider_ != SceneObject::componentVersion()) {
        collider_ = GetComponent<Collider>();
        lookedForCollider_ = SceneObject::componentVersion();
    }
    Collider* col = collider_.get();
    if (!col) return false;
    if (CharacterController* cc = characterController.get(); cc && cc->isGrounded()) return true;
    RaycastHit hit;
    return Physics::Raycast(col->bounds().center, Vector3::down(), hit, DistanceToGround + 0.1f);
}

void GroundCreature::Face(float dt) {
    Transform* t = transform();
    Vector3 pos = t->position();
    targetPosition.y = pos.y;
    Quaternion look = Quaternion::LookRotation((targetPosition - pos).normalized());
    t->SetRotation(Quaternion::Lerp(t->rotation(), look, dt * 5));
}

void GroundCreature::MoveByState(float dt) {
    Vector3 d = (targetPosition - transform()->position()).normalized();
    d.y = 0;
    Animator* a = AnimatorObject.get();
    switch (state) {
        case 0: {
            if (a) WalkAnimation(*a);
            float k = Mathf::Clamp01(dt * Slip);
            moveDirection += (d - moveDirection) * k;
            break;
        }
        case 1:
            if (a) IdleAnimation(*a);
            moveDirection = Vector3::zero();
            break;
        case 2: {
            if (a) {
                a->SetBool(kRun, true);
                a->SetBool(kWalk, false);
                a->SetBool(kIdle, false);
            }
            float k = Mathf::Clamp01(dt * 15);
            Speed = RunSpeed();
            moveDirection += (d - moveDirection) * k;
            break;
        }
        default:
            break;
    }
}

void GroundCreature::Reflect(TypeBuilder<GroundCreature>& t) {
    t.field("SpeedFactor", &GroundCreature::SpeedFactor)
        .field("GravityMult", &GroundCreature::GravityMult)
        .field("Slip", &GroundCreature::Slip)
        .field("fallvelocity", &GroundCreature::fallvelocity)
        .field("moveDirection", &GroundCreature::moveDirection)
        .field("AnimatorObject", &GroundCreature::AnimatorObject)
        .field("Speed", &GroundCreature::Speed)
        .field("PatolDistance", &GroundCreature::PatolDistance)
        .field("AiDelayMax", &GroundCreature::AiDelayMax)
        .field("AiDelayMin", &GroundCreature::AiDelayMin)
        .field("targetPosition", &GroundCreature::targetPosition)
        .field("state", &GroundCreature::state)
        .field("timethink", &GroundCreature::timethink)
        .field("characterController", &GroundCreature::characterController)
        .field("DistanceToGround", &GroundCreature::DistanceToGround)
        .field("isGrounded", &GroundCreature::isGrounded)
        .method("GroundChecking", &GroundCreature::GroundChecking);
}
KX_REGISTER(GroundCreature, kx::Behaviour)
