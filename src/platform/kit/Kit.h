// The shooting kit's interface: a first-person weapon, its bullets with per-step hit detection, the
// hit-handler base of creature zones (zone code, hit sound, impact marks) and the kill-view camera.
#pragma once
#include "platform/kit/ActionCamera.h"
#include "platform/kit/Bullet.h"
#include "platform/kit/DelayedSound.h"
#include "platform/kit/HitHandler.h"
#include "platform/kit/Puff.h"
#include "platform/kit/Weapon.h"
