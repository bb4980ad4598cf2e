// rayGun: beam from the muzzle to the depth-300 point under the pointer, or to the first hit on the way;
// a struck rigid body gets a small push along the beam.
#include "creatures/rayGun.h"

#include "platform/input/Input.h"
#include "platform/physics/Physics.h"

using namespace kx;

void rayGun::Start() {
    beam = gameObject()->AddComponent<LineRenderer>();
    beam->startWidth = 0.2f;
    beam->endWidth = 0.2f;
    cam = Camera::main();
}

void rayGun::Update() {
    if (Input::GetMouseButton(0))
        checkLaser();
    else if (beam)
        beam->SetEnabled(false);
}

void rayGun::checkLaser() {
    Transform* t = transform();
    origin = t->position() + t->forward() * 0.5f * t->lossyScale().z;
    Vector3 pointer = Input::mousePosition();
    mousePos = Vector3(pointer.x, pointer.y, 300);
    // Without a camera the beam runs straight ahead.
    endPoint = cam ? cam->ScreenToWorldPoint(mousePos) : origin + t->forward() * 300;
    Vector3 dir = (endPoint - origin).normalized();
    RaycastHit hit;
    if (Physics::Raycast(origin, dir, hit, 300)) {
        endPoint = hit.point;
        if (hit.collider)
            if (Rigidbody* rb = hit.collider->GetComponent<Rigidbody>())
                rb->AddForce(dir, ForceMode::Impulse);
    }
    if (!beam) return;
    beam->SetPositionCount(2);
    beam->SetPosition(0, origin);
    beam->SetPosition(1, endPoint);
    beam->SetEnabled(true);
}

void rayGun::Reflect(TypeBuilder<rayGun>& t) {
    t.field("beam", &rayGun::beam)
        .field("cam", &rayGun::cam)
        .field("origin", &rayGun::origin)
        .field("endPoint", &rayGun::endPoint)
        .field("mousePos", &rayGun::mousePos);
}
KX_REGISTER(rayGun, kx::Behaviour)
