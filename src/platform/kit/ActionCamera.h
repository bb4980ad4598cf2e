// The kill view: a camera that, asked to look at an object, takes over the view for a short while,
// circling the object and keeping it in frame, then hands the view back.
#pragma once
#include "platform/render/Components.h"
#include "platform/scene/Scene.h"

namespace kx {

class ActionCamera : public Behaviour {
public:
    float Duration = 2;     // seconds of game time the view lasts
    float Distance = 3;     // from the object
    float Height = 1;       // above the object
    float OrbitSpeed = 30;  // degrees per second around it
    int Depth = 100;        // drawn over the player's camera while viewing
    Ref<SceneObject> target;
    bool viewing = false;

    // The scene's action camera, or nullptr.
    static ActionCamera* Find();
    // Starts (or restarts) the view of `obj`.
    void ObjectLookAt(Ref<SceneObject> obj);
    void EndView();

    void Awake() override;
    void LateUpdate() override;

    static void Reflect(TypeBuilder<ActionCamera>& t);

private:
    void Place();
    Camera* Cam();
    double endsAt_ = 0;
    float orbit_ = 0;
};

}  // namespace kx
