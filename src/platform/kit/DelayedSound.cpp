// Delayed sounds: a short-lived object at the sound's origin counts down, plays and goes.
#include "platform/kit/DelayedSound.h"

#include "platform/audio/Audio.h"
#include "platform/render/Components.h"

namespace kx {

namespace {
// Below this the delay is not worth an object: the sound plays in the same frame.
constexpr float kAudibleDelay = 0.03f;
// Full volume up to this distance, then falling as 1/d down to a floor that keeps far hits audible.
constexpr float kFullVolumeWithin = 40;
constexpr float kQuietest = 0.3f;
}  // namespace

float DelayedSound::TravelTime(Vector3 point) {
    Camera* listener = Camera::main();
    if (!listener) return 0;
    return Vector3::Distance(listener->transform()->position(), point) / kSpeedOfSound;
}

void DelayedSound::PlayAt(const std::shared_ptr<AudioClip>& clip, Vector3 point, float volume) {
    if (!clip) return;
    const float wait = TravelTime(point);
    const float metres = wait * kSpeedOfSound;
    if (metres > kFullVolumeWithin) volume *= Mathf::Max(kQuietest, kFullVolumeWithin / metres);
    if (wait < kAudibleDelay) {
        AudioSource::PlayClipAtPoint(clip, point, volume);
        return;
    }
    SceneObject* obj = SceneObject::Create("Sound");
    obj->transform().SetPosition(point);
    auto* s = obj->AddComponent<DelayedSound>();
    s->clip = clip;
    s->volume = volume;
    s->delay = wait;
}

void DelayedSound::Update() {
    delay -= Time::deltaTime();
    if (delay > 1e-5f) return;
    AudioSource::PlayClipAtPoint(clip, transform()->position(), volume);
    SceneObject::Destroy(gameObject());
    SetEnabled(false);
}

void DelayedSound::Reflect(TypeBuilder<DelayedSound>& t) {
    t.field("clip", &DelayedSound::clip).field("volume", &DelayedSound::volume).field("delay", &DelayedSound::delay);
}

}  // namespace kx

KX_REGISTER(kx::DelayedSound, kx::Behaviour)
