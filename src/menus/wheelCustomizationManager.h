// wheelCustomizationManager: a behaviour the customization scenes place without fields or operations of its
// own.
#pragma once
#include "platform/scene/Scene.h"

class wheelCustomizationManager : public kx::Behaviour {};
