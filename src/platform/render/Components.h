// Rendering components as behaviours see them: cameras, lights, mesh renderers with shared
// materials or an object's own instance, line renderers and animators (parameters and clip playback). Headless they are models;
// the window's renderer draws them.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/scene/Model.h"
#include "platform/scene/Scene.h"

namespace kx {

struct Ray {
    Vector3 origin;
    Vector3 direction;
    Vector3 GetPoint(float d) const { return origin + direction * d; }
};

class Camera : public Component {
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    Color backgroundColor{0.45f, 0.62f, 0.82f, 1};
    int depth = 0;
    // The enabled, active camera tagged "MainCamera" (nullptr when there is none).
    static Camera* main();
    // Screen pixels (origin bottom-left) to world; z is the distance in front of the camera.
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Ray ScreenPointToRay(Vector3 screen) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    float aspect() const;
    static void Reflect(TypeBuilder<Camera>& t);
};

class Light : public Component {
public:
    Color color = Color::white();
    float intensity = 1;
    Color ambient{0.35f, 0.35f, 0.4f, 1};
    static void Reflect(TypeBuilder<Light>& t);
};

// The open air of an outdoor scene: sky colours and clouds, the haze, falling snow and the wind.
// Without one, the camera's background colour is the sky and the fog a linear ramp.
class Atmosphere : public Component {
public:
    Color zenithColor{0.32f, 0.52f, 0.86f, 1};
    Color horizonColor{0.72f, 0.8f, 0.9f, 1};  // also the colour of the haze
    Color cloudColor = Color::white();
    float cloudCover = 0.4f;      // 0 clear .. 1 overcast
    float fogDensity = 0.0007f;   // per metre: at 1 km about half the colour is haze
    float snowfall = 0;           // 0 none .. 1 heavy
    float wind = 0.5f;            // sways plants, drifts snow and clouds
    static void Reflect(TypeBuilder<Atmosphere>& t);
};

class MeshRenderer : public Component {
public:
    std::shared_ptr<Mesh> mesh;
    std::vector<std::shared_ptr<Material>> materials;  // [0] is the material
    bool castShadows = true;

    std::shared_ptr<Material> sharedMaterial() const { return materials.empty() ? nullptr : materials[0]; }
    void SetSharedMaterial(std::shared_ptr<Material> m);
    // The object's own instance: made from the shared material on first use, as the usual engines do.
    std::shared_ptr<Material> material();
    // Assigns an own instance copied from m.
    void SetMaterial(const std::shared_ptr<Material>& m);
    static void Reflect(TypeBuilder<MeshRenderer>& t);
};

class LineRenderer : public Component {
public:
    std::vector<Vector3> positions;
    float startWidth = 0.02f, endWidth = 0.02f;
    Color startColor = Color::red(), endColor = Color::red();
    bool useWorldSpace = true;
    int positionCount() const { return static_cast<int>(positions.size()); }
    void SetPositionCount(int n) { positions.resize(n < 0 ? 0 : n); }
    void SetPosition(int i, Vector3 p) {
        if (i >= 0 && i < positionCount()) positions[i] = p;
    }
    static void Reflect(TypeBuilder<LineRenderer>& t);
};

// One way an Animator can play: `clip` of its object's SkinnedMeshRenderer model, chosen while
// the parameter `when` is true (bool) or above 0 (float); an empty `when` always holds. The clip
// plays at the animator's speed times the parameter `speedBy` (when given); a clip that does not
// loop holds its last frame.
struct AnimatorState {
    std::string clip;
    std::string when;
    std::string speedBy;
    bool loop = true;
    static auto Fields() {
        return fields(field("clip", &AnimatorState::clip), field("when", &AnimatorState::when),
                      field("speedBy", &AnimatorState::speedBy), field("loop", &AnimatorState::loop));
    }
};

// Bool and float parameters and a playback speed; a parameter never set reads false or 0.
// With a SkinnedMeshRenderer on its object it plays the model's clips after every frame's
// updates: the first of `states` that holds (by default "Attack", "Run", "Walk", "Idle" by
// parameter and clip name, else "Idle"), cross-faded over `fade` seconds, then moves the bone
// followers (hit zones) to the new pose.
class Animator : public Component {
public:
    float speed = 1;
    std::vector<AnimatorState> states;
    float fade = 0.25f;

    // A parameter's id: the same for the same name for the whole run, so code that sets a
    // parameter every frame looks its name up once (StringToHash("Walk") in a static).
    static int StringToHash(const std::string& name);
    void SetBool(int id, bool v) { Slot(id) = v; }
    void SetFloat(int id, float v) { Slot(id) = v; }
    void SetTrigger(int id) { Slot(id) = true; }
    bool GetBool(int id) const;
    float GetFloat(int id) const;
    void SetBool(const std::string& name, bool v) { SetBool(StringToHash(name), v); }
    void SetFloat(const std::string& name, float v) { SetFloat(StringToHash(name), v); }
    void SetTrigger(const std::string& name) { SetTrigger(StringToHash(name)); }
    bool GetBool(const std::string& name) const { return GetBool(StringToHash(name)); }
    float GetFloat(const std::string& name) const { return GetFloat(StringToHash(name)); }
    bool GetDynamicMember(const std::string& name, nlohmann::json& out) const override;
    bool SetDynamicMember(const std::string& name, const nlohmann::json& value) override;
    // Every parameter set so far, by name.
    std::map<std::string, std::variant<bool, float>> parameters() const;

    void LateUpdate() override;
    // Advances the playback by dt seconds of game time and poses the skeleton.
    void Advance(float dt);
    // The clip playing ("" before the first pose) and its time in seconds.
    const std::string& currentClip() const { return clip_; }
    float clipTime() const { return time_; }
    static void Reflect(TypeBuilder<Animator>& t);

private:
    bool Holds(const std::string& parameter) const;
    float Value(const std::string& parameter) const;
    const AnimatorState* Choose(const Model& model) const;

    using Value_ = std::variant<bool, float>;
    struct Param {
        int id;
        Value_ value;
    };
    // A handful per animator: a short list beats any map.
    Value_& Slot(int id) {
        for (Param& p : params_)
            if (p.id == id) return p.value;
        return params_.emplace_back(Param{id, false}).value;
    }
    const Value_* Find(int id) const {
        for (const Param& p : params_)
            if (p.id == id) return &p.value;
        return nullptr;
    }

    std::vector<Param> params_;
    std::string clip_;
    bool loop_ = true;
    // The SkinnedMeshRenderer of its object, looked up again only after components changed.
    Component* skin_ = nullptr;
    uint64_t skinLookedAt_ = 0;
    float time_ = 0;
    float fadeLeft_ = 0, fadeTotal_ = 0;
    std::vector<JointPose> from_, pose_;
};

}  // namespace kx
