// DeadBody_: registered with its no-op operation so scene wiring that names it still loads.
#include "gameplay/DeadBody_.h"

void DeadBody_::cahnge_tag() {}

void DeadBody_::Reflect(kx::TypeBuilder<DeadBody_>& t) {
    t.method("cahnge_tag", &DeadBody_::cahnge_tag);
}
KX_REGISTER(DeadBody_, kx::Behaviour)
