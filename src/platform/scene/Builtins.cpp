// Registration of the scene area's own base types.
#include "platform/scene/Scene.h"

namespace kx {
// Abstract bases are registered so that references and lookups by base type work.
struct ComponentRoot {};
}  // namespace kx

KX_REGISTER(kx::Behaviour, kx::Component)
