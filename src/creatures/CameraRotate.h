// CameraRotate: an orbit camera around a target; drag/wheel zoom and per-frame eased turning.
#pragma once
#include "platform/scene/Scene.h"

class CameraRotate : public kx::Behaviour {
public:
    kx::Ref<kx::Transform> targetObject;
    kx::Vector3 targetOffset{0, 0, 0};
    float averageDistance = 5;
    float maxDistance = 20;
    float minDistance = 0.6f;
    float xSpeed = 200;
    float ySpeed = 200;
    int yMinLimit = -80;
    int yMaxLimit = 80;
    int zoomSpeed = 40;
    float zoomDampening = 5;
    int dragButton = -1;  // -1: every pointer movement turns the orbit; 0..2: only while that button is held
    float xDeg = 0;
    float yDeg = 0;
    float currentDistance = 0;
    float desiredDistance = 0;
    kx::Quaternion currentRotation{0, 0, 0, 0};
    kx::Quaternion desiredRotation{0, 0, 0, 0};
    kx::Quaternion rotation{0, 0, 0, 0};
    kx::Vector3 position{0, 0, 0};

    void OnEnable() override;
    void Start() override;
    void LateUpdate() override;

    // (Re)initialises the orbit from the camera's current placement; the camera is not moved.
    void Init();

    static void Reflect(kx::TypeBuilder<CameraRotate>& t);

private:
    static float ClampAngle(float angle, float min, float max);
};
