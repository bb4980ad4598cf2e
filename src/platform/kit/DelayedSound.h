// A sound heard where it happened, after the time it takes to reach the listener: the crack of an
// impact 400 m away arrives more than a second after the shot. Quieter with distance.
#pragma once
#include <memory>

#include "platform/scene/Scene.h"

namespace kx {

class DelayedSound : public Behaviour {
public:
    static constexpr float kSpeedOfSound = 343;  // m/s
    std::shared_ptr<AudioClip> clip;
    float volume = 1;
    float delay = 0;  // seconds of game time left before it plays

    // Plays `clip` at `point` as the player's camera hears it: at once when near, later when far.
    static void PlayAt(const std::shared_ptr<AudioClip>& clip, Vector3 point, float volume = 1);
    // Seconds the sound takes from `point` to the listener (the main camera), 0 without one.
    static float TravelTime(Vector3 point);

    void Update() override;

    static void Reflect(TypeBuilder<DelayedSound>& t);
};

}  // namespace kx
