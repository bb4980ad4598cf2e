// The audio area's interface: the output device and its mixer, decoded sounds and the synthesised
// game sounds.
#pragma once
#include "platform/audio/AudioDevice.h"
#include "platform/audio/SoundData.h"
#include "platform/audio/SoundMixer.h"
#include "platform/audio/SynthWav.h"
