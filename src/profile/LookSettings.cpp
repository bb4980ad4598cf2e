// LookSettings: stored aim settings, clamped to a range a hand can use.
#include "profile/LookSettings.h"

#include <cmath>

#include "platform/math/TextForms.h"
#include "platform/store/KeyValueStore.h"

using namespace kx;

// Reads the aim settings from the key-value store, bounds them, and pushes them to whichever of
// the rifle, slider and labels are set. The setters write the store first and then call Refresh,
// which reads it back, so the targets show what was stored. A non-finite stored sensitivity
// becomes the default 2 before the clamp to 0.2 to 8.
float LookSettings::Sensitivity() {
    float v = KeyValueStore::Current().GetFloat("lookSensitivity", kDefaultSensitivity);
    if (!std::isfinite(v)) v = kDefaultSensitivity;
    return Mathf::Clamp(v, kMinSensitivity, kMaxSensitivity);
}

bool LookSettings::InvertY() {
    return KeyValueStore::Current().GetInt("invertY", 0) != 0;
}

void LookSettings::Awake() {
    Refresh();
}

void LookSettings::OnEnable() {
    Refresh();
}

void LookSettings::Refresh() {
    const float s = Sensitivity();
    const bool inv = InvertY();
    if (Weapon* w = weapon.get()) {
        w->LookSensitivity = s;
        w->InvertY = inv;
    }
    // Set quietly, since a change handler that calls SetSensitivity would otherwise write and
    // refresh again from inside this refresh.
    if (sensitivitySlider) sensitivitySlider->SetValueWithoutNotify(s);
    // Rounding affects the label only: 2.34 reads as 2.3 while the rifle gets 2.34.
    if (sensitivityLabel) sensitivityLabel->text = "LOOK SPEED " + FormatFloat(std::round(s * 10) / 10);
    if (invertLabel) invertLabel->text = inv ? "INVERT Y: ON" : "INVERT Y: OFF";
}

void LookSettings::SetSensitivity(float degrees) {
    // A non-finite input leaves the stored value and the targets as they were.
    if (!std::isfinite(degrees)) return;
    KeyValueStore::Current().SetFloat("lookSensitivity", Mathf::Clamp(degrees, kMinSensitivity, kMaxSensitivity));
    Refresh();
}

void LookSettings::SetInvertY(bool on) {
    KeyValueStore::Current().SetInt("invertY", on ? 1 : 0);
    Refresh();
}

void LookSettings::ToggleInvertY() {
    SetInvertY(!InvertY());
}

void LookSettings::Reflect(TypeBuilder<LookSettings>& t) {
    t.field("weapon", &LookSettings::weapon)
        .field("sensitivitySlider", &LookSettings::sensitivitySlider)
        .field("sensitivityLabel", &LookSettings::sensitivityLabel)
        .field("invertLabel", &LookSettings::invertLabel)
        .method("SetSensitivity", &LookSettings::SetSensitivity)
        .method("SetInvertY", &LookSettings::SetInvertY)
        .method("ToggleInvertY", &LookSettings::ToggleInvertY);
}
KX_REGISTER(LookSettings, kx::Behaviour)
