// wheelCustomizationManager: registered so that scene files can place it.
#include "menus/wheelCustomizationManager.h"

KX_REGISTER(wheelCustomizationManager, kx::Behaviour)
