// Autoplay: plays the real game as a player would, through the input layer only: pointer presses
// on the buttons, the look axes to aim at a creature's vital zone, the fire button to shoot.
// Splash, main menu, showroom, mode and level selection, level 1 of an environment to its end,
// then the next level. Prints the game's log as it goes and a closing summary line.
#pragma once
#include <functional>
#include <string>

#include "app/GameApp.h"

namespace kx {

// Runs one frame of the game (the window's frame, or a headless World frame). False: stop now
// (the window was closed).
using AutoplayFrame = std::function<bool()>;

struct AutoplayResult {
    bool level1 = false;     // level 1 of the environment completed
    bool level2 = false;     // the level after it completed
    int exitCode = 1;        // 0 when level 1 was completed
    std::string summary;     // the closing line
};

// Drives a game that is already set up and running its first scene (the splash); `env` is
// "normal", "snow" or "desert". Every frame goes through `frame`. With `frames` > 0 the session
// does not end after level 2: it goes round the environments, buying in the showroom between
// rounds and logging the profile ("autoplay: profile coins=...") whenever it changed, until that
// many frames have run.
AutoplayResult PlayThrough(const std::string& env, const AutoplayFrame& frame, long frames = 0);

// `kxhunt --autoplay --headless [--env ENV] [--frames N]`: sets the game up without any display (a fresh
// profile unless --store names one, simulated ad networks, frames of 0.02 s that do not wait for
// real time), plays through, prints the summary line and returns the exit status.
int RunAutoplay(const AppOptions& options);

}  // namespace kx
