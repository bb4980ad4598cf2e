// LookSettings: the player's aim settings, stored: look sensitivity ("lookSensitivity", degrees per
// unit of mouse motion) and inverted vertical look ("invertY", 1 or 0). The settings panels call its
// operations; in a hunt it hands the values to the rifle when the scene starts.
#pragma once
#include "platform/kit/Kit.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"

class LookSettings : public kx::Behaviour {
public:
    static constexpr float kDefaultSensitivity = 2;
    static constexpr float kMinSensitivity = 0.2f;
    static constexpr float kMaxSensitivity = 8;

    kx::Ref<kx::Weapon> weapon;              // in a hunt
    kx::Ref<kx::Slider> sensitivitySlider;   // shows the stored value when the panel opens
    kx::Ref<kx::Text> sensitivityLabel;
    kx::Ref<kx::Text> invertLabel;

    void Awake() override;
    void OnEnable() override;

    void SetSensitivity(float degrees);
    void SetInvertY(bool on);
    void ToggleInvertY();

    static float Sensitivity();
    static bool InvertY();
    static void Reflect(kx::TypeBuilder<LookSettings>& t);

private:
    void Refresh();
};
