// gunTextureManager: registered so that scene files can place it.
#include "menus/gunTextureManager.h"

KX_REGISTER(gunTextureManager, kx::Behaviour)
