// A test-only behaviour for in-process scenario scripts: operations that reach the engine services
// a script can observe (one-shot sounds, GUI labels, log lines, SDK calls, quality, listener).
#pragma once
#include <memory>
#include <string>

#include "platform/scene/Scene.h"
#include "platform/system/System.h"

class Gadget : public kx::Behaviour {
public:
    static int Score;  // reachable as "Gadget.Score"
    static kx::Ref<Gadget> instance;  // the first one awake, as "Gadget.instance"

    std::shared_ptr<kx::AudioClip> clip;
    std::string label;  // drawn in the GUI pass while not empty
    std::vector<int> levels;
    int initialized = 0;

    void Awake() override;
    void OnGUI() override;
    void Garble() { label = "caf\xe9"; }  // Latin-1 bytes, as a careless server would send them
    int Memory() { return kx::SystemInfo::systemMemorySize(); }
    void Shoot();
    void Say(const std::string& line);
    void InitAds();
    void SetQuality(int level);
    void Listener(float volume, bool paused);
    float Sum(float a, float b) { return a + b; }
    kx::Vector3 Twice(kx::Vector3 v) { return v * 2.f; }
    std::string Describe(kx::Ref<kx::SceneObject> o) { return o ? o->name() : std::string("none"); }
    static void Reflect(kx::TypeBuilder<Gadget>& t);
};
