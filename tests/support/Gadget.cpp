// Test-only Gadget behaviour: each operation leaves a trace a scenario expectation can read.
#include "support/Gadget.h"

#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/sdk/Ads1.h"
#include "platform/system/System.h"
#include "platform/ui/UI.h"

using namespace kx;

// Passes calls made by name on to the audio, GUI, log, ads, quality and listener services. Reflect
// publishes the fields and methods under string names, and KX_REGISTER ties the type to its
// kx::Behaviour base.
int Gadget::Score = 0;
Ref<Gadget> Gadget::instance;

void Gadget::Awake() {
    // A later Gadget leaves the reference alone while it still tests true.
    if (!instance) instance = this;
}

void Gadget::OnGUI() {
    if (!label.empty()) GUI::Label(Rect(10, 20, 200, 30), label);
}

void Gadget::Shoot() {
    // With no AudioSource on the object the call does nothing.
    if (auto* s = GetComponent<AudioSource>()) s->PlayOneShot(clip);
}

void Gadget::Say(const std::string& line) { Log::line(line); }

void Gadget::InitAds() {
    // The callback captures a Ref rather than the raw pointer and tests it on entry, so the
    // counter is touched only while the Ref holds. Each run adds one.
    Ref<Gadget> self(this);
    Ads1::Initialize([self] {
        if (self) ++self->initialized;
    });
}

void Gadget::SetQuality(int level) { QualitySettings::SetQualityLevel(level); }

void Gadget::Listener(float volume, bool paused) {
    AudioListener::SetVolume(volume);
    AudioListener::SetPause(paused);
}

void Gadget::Reflect(TypeBuilder<Gadget>& t) {
    t.field("clip", &Gadget::clip)
        .field("label", &Gadget::label)
        .field("levels", &Gadget::levels)
        .field("initialized", &Gadget::initialized)
        .method("Shoot", &Gadget::Shoot)
        .method("Say", &Gadget::Say)
        .method("InitAds", &Gadget::InitAds)
        .method("SetQuality", &Gadget::SetQuality)
        .method("Listener", &Gadget::Listener)
        .method("Sum", &Gadget::Sum)
        .method("Twice", &Gadget::Twice)
        .method("Describe", &Gadget::Describe)
        .method("Garble", &Gadget::Garble)
        .method("Memory", &Gadget::Memory)
        .staticField("Score", &Gadget::Score)
        .staticField("instance", &Gadget::instance);
}

KX_REGISTER(Gadget, kx::Behaviour)
