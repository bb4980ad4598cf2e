// Flying1's physics step: delay, landing, animation and direction changes, altitude steering, banking,
// turning toward the desired direction, the speed blend and the altitude clamp.
#include "creatures/Flying1.h"

using namespace kx;

namespace {
// Animator parameter ids, looked up once.
const int kFlySpeed = kx::Animator::StringToHash("flySpeed");
constexpr float kLandingTurnSpeed = 300;
constexpr float kMaxBank = 45;
}  // namespace

void Flying1::Start() {
    animator = GetComponent<Animator>();
    body = GetComponent<Rigidbody>();
    turnSpeedBackup = turnSpeed;
    direction = transform()->rotation() * Vector3::forward();
    if (delayStart < 0) SetVelocity(direction * idleSpeed);
}

void Flying1::SetVelocity(Vector3 v) {
    if (Rigidbody* rb = body.get()) rb->SetVelocity(v);
}

Vector3 Flying1::FlyingTargetPosition() const {
    return flyingTarget ? flyingTarget->position() : Vector3::zero();
}

void Flying1::FixedUpdate() {
    float dt = Time::deltaTime();
    Transform* t = transform();

    // 1. Waiting to start: the body keeps whatever velocity it has.
    if (delayStart > 0) {
        delayStart -= dt;
        return;
    }

    // 2. Distances.
    Vector3 pos = t->position();
    distanceFromBase = (randomizedBase - pos).magnitude();
    distanceFromTarget = (FlyingTargetPosition() - pos).magnitude();

    // 3. Landing: turn sharply on the approach, park within 2 of the base.
    if (returnToBase && distanceFromBase < 10) {
        Vector3 v = body ? body->velocity() : Vector3::zero();
        if (turnSpeed != kLandingTurnSpeed && v != Vector3::zero()) {
            turnSpeedBackup = turnSpeed;
            turnSpeed = kLandingTurnSpeed;
        } else if (distanceFromBase <= 2) {
            SetVelocity(Vector3::zero());
            turnSpeed = turnSpeedBackup;
            return;
        }
    }

    // 4. Animation change.
    if (changeAnim < 0) {
        prevAnim = currentAnim;
        currentAnim = ChangeAnim(currentAnim);
        changeAnim = Random::Range(changeAnimEveryFromTo.x, changeAnimEveryFromTo.y);
        timeSinceAnim = 0;
        prevSpeed = speed;
        // An empty animation range maps every value to the low end of the speed range.
        speed = currentAnim == 0
                    ? idleSpeed
                    : Mathf::Lerp(moveSpeedMinMax.x, moveSpeedMinMax.y,
                                  Mathf::InverseLerp(animSpeedMinMax.x, animSpeedMinMax.y, currentAnim));
    }

    // 5. Direction change.
    if (changeTarget < 0) {
        rotateTarget = ChangeDirection(pos);
        changeTarget =
            returnToBase ? 0.2f : Random::Range(changeTargetEveryFromTo.x, changeTargetEveryFromTo.y);
        timeSinceTarget = 0;
    }

    // 6. Altitude steering: a steep climb or dive near the band's edges (not normalised again).
    if (pos.y < yMinMax.x + 10)
        rotateTarget.y = 1;
    else if (pos.y > yMinMax.y - 10)
        rotateTarget.y = -1;

    // 7. Bank target.
    zturn = Mathf::Clamp(Vector3::SignedAngle(rotateTarget, direction, Vector3::up()), -kMaxBank, kMaxBank);

    // 8. Timers.
    changeAnim -= dt;
    changeTarget -= dt;
    timeSinceTarget += dt;
    timeSinceAnim += dt;

    // 9. Heading. With no desired direction yet there is nothing to turn toward: keep the rotation.
    if (rotateTarget != Vector3::zero()) {
        lookRotation = Quaternion::LookRotation(rotateTarget, Vector3::up());
        Quaternion turned = Quaternion::RotateTowards(t->rotation(), lookRotation, turnSpeed * dt);
        t->SetEulerAngles(turned.eulerAngles());
    }

    // 10. Banking about the creature's own z axis.
    float old = prevz;
    if (prevz < zturn)
        prevz += Mathf::Min(turnSpeed * dt, zturn - prevz);
    else
        prevz -= Mathf::Min(turnSpeed * dt, prevz - zturn);
    prevz = Mathf::Clamp(prevz, -kMaxBank, kMaxBank);
    t->Rotate(Vector3(0, 0, prevz - old), Space::Self);

    // 11.
    direction = t->rotation() * Vector3::forward();

    // 12. Speed: slow down to the remaining distance when homing, else blend to the chosen speed.
    float v;
    if (returnToBase && distanceFromBase < idleSpeed) {
        v = Mathf::Min(idleSpeed, distanceFromBase);
    } else {
        // A zero blend time switches at once (instead of dividing by zero).
        float blend = switchSeconds > 0 ? Mathf::Clamp01(timeSinceAnim / switchSeconds) : 1.f;
        v = Mathf::Lerp(prevSpeed, speed, blend);
    }
    SetVelocity(direction * v);

    // 13. Altitude clamp.
    Vector3 now = t->position();
    if (now.y < yMinMax.x || now.y > yMinMax.y) {
        position = Vector3(now.x, Mathf::Clamp(now.y, yMinMax.x, yMinMax.y), now.z);
        t->SetPosition(position);
    }
}

float Flying1::ChangeAnim(float current) {
    float r = Random::Range(0.f, 1.f);
    float next = r < idleRatio ? 0.f : Random::Range(animSpeedMinMax.x, animSpeedMinMax.y);
    if (next != current) {
        if (Animator* a = animator.get()) {
            a->SetFloat(kFlySpeed, next);
            a->speed = next == 0 ? 1.f : next;
        }
    }
    return next;
}

Vector3 Flying1::ChangeDirection(Vector3 currentPosition) {
    if (returnToBase) {
        Vector3 home = homeTarget ? homeTarget->position() : randomizedBase;
        randomizedBase = home + Vector3(0, Random::Range(-randomBaseOffset, randomBaseOffset), 0);
        return (randomizedBase - currentPosition).normalized();
    }
    Vector3 centre = FlyingTargetPosition();
    if (distanceFromTarget > radiusMinMax.y) return (centre - currentPosition).normalized();
    if (distanceFromTarget < radiusMinMax.x) return (currentPosition - centre).normalized();
    float a = Random::Range(-Mathf::PI, Mathf::PI);
    float b = Random::Range(-Mathf::PI / 48, Mathf::PI / 48);
    return Vector3(std::cos(a), std::sin(b), std::sin(a)).normalized();
}

void Flying1::Reflect(TypeBuilder<Flying1>& t) {
    using F = Flying1;
    t.field("idleSpeed", &F::idleSpeed)
        .field("turnSpeed", &F::turnSpeed)
        .field("switchSeconds", &F::switchSeconds)
        .field("idleRatio", &F::idleRatio)
        .field("animSpeedMinMax", &F::animSpeedMinMax)
        .field("moveSpeedMinMax", &F::moveSpeedMinMax)
        .field("changeAnimEveryFromTo", &F::changeAnimEveryFromTo)
        .field("changeTargetEveryFromTo", &F::changeTargetEveryFromTo)
        .field("homeTarget", &F::homeTarget)
        .field("flyingTarget", &F::flyingTarget)
        .field("radiusMinMax", &F::radiusMinMax)
        .field("yMinMax", &F::yMinMax)
        .field("returnToBase", &F::returnToBase)
        .field("randomBaseOffset", &F::randomBaseOffset)
        .field("delayStart", &F::delayStart)
        .field("animator", &F::animator)
        .field("body", &F::body)
        .field("changeTarget", &F::changeTarget)
        .field("changeAnim", &F::changeAnim)
        .field("timeSinceTarget", &F::timeSinceTarget)
        .field("timeSinceAnim", &F::timeSinceAnim)
        .field("prevAnim", &F::prevAnim)
        .field("currentAnim", &F::currentAnim)
        .field("prevSpeed", &F::prevSpeed)
        .field("speed", &F::speed)
        .field("zturn", &F::zturn)
        .field("prevz", &F::prevz)
        .field("turnSpeedBackup", &F::turnSpeedBackup)
        .field("rotateTarget", &F::rotateTarget)
        .field("position", &F::position)
        .field("direction", &F::direction)
        .field("randomizedBase", &F::randomizedBase)
        .field("lookRotation", &F::lookRotation)
        .field("distanceFromBase", &F::distanceFromBase)
        .field("distanceFromTarget", &F::distanceFromTarget);
}
KX_REGISTER(Flying1, kx::Behaviour)
