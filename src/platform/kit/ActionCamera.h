// The kill view: a camera that, asked to look at an object, takes over the view for a short while,
// circling the object and keeping it in frame, then hands the view back. A long or vital shot is
// first replayed: the camera rides behind the bullet from the muzzle to the animal in slow motion.
// Any key or a tap skips the view.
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
    float ReplayTime = 1.2f;   // real seconds the bullet's flight takes on screen
    float SlowMotion = 0.25f;  // the world's time scale during the replay
    float FollowDistance = 1.2f;  // how far behind the bullet the camera rides
    Ref<SceneObject> Tracer;   // optional: drawn where the bullet is during the replay
    bool Skippable = true;     // a key or a tap ends the view
    Ref<SceneObject> target;
    bool viewing = false;
    bool replaying = false;

    // The scene's action camera, or nullptr.
    static ActionCamera* Find();
    // Starts (or restarts) the view of `obj`.
    void ObjectLookAt(Ref<SceneObject> obj);
    // Precedes the view of the current target with the flight of a shot from `from` to `to`.
    void ReplayShot(Vector3 from, Vector3 to);
    void EndView();

    void Awake() override;
    void LateUpdate() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<ActionCamera>& t);

private:
    void Place();
    void PlaceOnFlight();
    void StartOrbit();
    void RestoreTime();
    Camera* Cam();
    double endsAt_ = 0;
    float orbit_ = 0;
    Vector3 from_{0, 0, 0}, to_{0, 0, 0};
    float flight_ = 0;  // 0..1 along the replayed path
    bool slowed_ = false;
    int startedFrame_ = -1;
};

}  // namespace kx
