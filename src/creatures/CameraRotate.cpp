// CameraRotate: the showroom's orbit camera. Turning and easing go by frames (a fixed 0.02 per frame).
#include "creatures/CameraRotate.h"

#include <cmath>

#include "platform/input/Input.h"

using namespace kx;

namespace {
// Stands in for the frame time, so at 60 frames a second the camera turns and eases twice as fast
// as at 30.
constexpr float kFrameFactor = 0.02f;
}

// Enabling the camera again drops the zoom reached so far and goes back to averageDistance.
void CameraRotate::OnEnable() {
    Init();
}

// Running Init a second time creates no second target, because the first run has already filled
// targetObject.
void CameraRotate::Start() {
    Init();
}

void CameraRotate::Init() {
    Transform* cam = transform();
    // With no target wired, a point averageDistance straight ahead becomes the centre, so with a
    // zero targetOffset the orbit passes through where the camera already stands.
    if (!targetObject) {
        SceneObject* go = SceneObject::Create("Cam Target");
        go->transform().SetPosition(cam->position() + cam->forward() * averageDistance);
        targetObject = &go->transform();
    }
    currentDistance = averageDistance;
    desiredDistance = averageDistance;
    position = cam->position();
    rotation = cam->rotation();
    currentRotation = cam->rotation();
    desiredRotation = cam->rotation();
    // Unsigned angles: a camera yawed either way starts from the same positive value.
    xDeg = Vector3::Angle(Vector3::right(), cam->right());
    yDeg = Vector3::Angle(Vector3::up(), cam->up());
    position = targetObject->position() - (rotation * Vector3::forward() * currentDistance + targetOffset);
}

void CameraRotate::LateUpdate() {
    Transform* cam = transform();
    // The step is a share of the current distance: with zoomSpeed 40, one unit of mouse travel
    // changes it by 0.02 * 40 * 0.125, a tenth. The clamp further down limits this zoom too.
    if (Input::GetMouseButton(2) && Input::GetKey("LeftAlt") && Input::GetKey("LeftControl"))
        desiredDistance += std::fabs(desiredDistance) * (Input::GetAxis("Mouse Y") * -kFrameFactor *
                                                         static_cast<float>(zoomSpeed) * 0.125f);

    // With a drag button set, the pointer only turns the orbit while that button is held: moving to a
    // menu button leaves the view alone.
    bool turning = dragButton < 0 || Input::GetMouseButton(dragButton);
    if (turning) {
        xDeg += Input::GetAxis("Mouse X") * xSpeed * kFrameFactor;
        yDeg -= Input::GetAxis("Mouse Y") * ySpeed * kFrameFactor;
    }
    // Runs even when nothing is dragged, so a starting pitch from Init outside the limits is also
    // brought in. xDeg has no limit and may grow past a full turn.
    yDeg = ClampAngle(yDeg, static_cast<float>(yMinLimit), static_cast<float>(yMaxLimit));

    desiredRotation = Quaternion::Euler(yDeg, xDeg, 0);
    currentRotation = cam->rotation();
    // With zoomDampening 5 each frame closes 5 * 0.02, a tenth, of the remaining turn.
    rotation = Quaternion::Lerp(currentRotation, desiredRotation, zoomDampening * kFrameFactor);
    cam->SetRotation(rotation);

    // A wheel step of 0.1 at distance 5 and zoomSpeed 40 takes off 0.1 * 0.02 * 40 * 5 = 0.4.
    desiredDistance -= Input::GetAxis("Mouse ScrollWheel") * kFrameFactor * static_cast<float>(zoomSpeed) *
                       std::fabs(desiredDistance);
    // A minDistance above zero also keeps zooming alive: at distance 0 the proportional steps
    // would all be 0.
    desiredDistance = Mathf::Clamp(desiredDistance, minDistance, maxDistance);
    currentDistance = Mathf::Lerp(currentDistance, desiredDistance, zoomDampening * kFrameFactor);

    if (targetObject) {
        // Uses the eased rotation just given to the camera, so view and position stay in step.
        // targetOffset is subtracted in world axes: a positive y lowers the camera.
        position =
            targetObject->position() - (rotation * Vector3::forward() * currentDistance + targetOffset);
        cam->SetPosition(position);
    }
}

// Takes off one full turn at most before limiting: 370 becomes 10, while 730 becomes 370 and ends
// at max.
float CameraRotate::ClampAngle(float angle, float min, float max) {
    if (angle < -360) angle += 360;
    if (angle > 360) angle -= 360;
    return Mathf::Clamp(angle, min, max);
}

void CameraRotate::Reflect(TypeBuilder<CameraRotate>& t) {
    t.field("targetObject", &CameraRotate::targetObject)
        .field("targetOffset", &CameraRotate::targetOffset)
        .field("averageDistance", &CameraRotate::averageDistance)
        .field("maxDistance", &CameraRotate::maxDistance)
        .field("minDistance", &CameraRotate::minDistance)
        .field("xSpeed", &CameraRotate::xSpeed)
        .field("ySpeed", &CameraRotate::ySpeed)
        .field("yMinLimit", &CameraRotate::yMinLimit)
        .field("yMaxLimit", &CameraRotate::yMaxLimit)
        .field("zoomSpeed", &CameraRotate::zoomSpeed)
        .field("zoomDampening", &CameraRotate::zoomDampening)
        .field("dragButton", &CameraRotate::dragButton)
        .field("xDeg", &CameraRotate::xDeg)
        .field("yDeg", &CameraRotate::yDeg)
        .field("currentDistance", &CameraRotate::currentDistance)
        .field("desiredDistance", &CameraRotate::desiredDistance)
        .field("currentRotation", &CameraRotate::currentRotation)
        .field("desiredRotation", &CameraRotate::desiredRotation)
        .field("rotation", &CameraRotate::rotation)
        .field("position", &CameraRotate::position)
        .method("Init", &CameraRotate::Init);
}
KX_REGISTER(CameraRotate, kx::Behaviour)
