// MissFail: registered so scene data can place it.
#include "gameplay/MissFail.h"

void MissFail::Reflect(kx::TypeBuilder<MissFail>&) {}
KX_REGISTER(MissFail, kx::Behaviour)
