// Timed calls and sequences of a behaviour are kept by the world.
#include "platform/scene/Behaviour.h"

#include "platform/scene/World.h"

namespace kx {

// Forwards timed calls and coroutines to the current world, passing this behaviour as their owner.
// Nothing is stored here, so a current world must exist whenever these are called.
void Behaviour::Invoke(const std::string& method, float delay) {
    World::Current().Schedule(this, method, delay, 0, false);
}

void Behaviour::InvokeRepeating(const std::string& method, float delay, float period) {
    World::Current().Schedule(this, method, delay, period, true);
}

// The null pointer means no method name was given, whereas the overload below passes the address
// of one.
void Behaviour::CancelInvoke() { World::Current().CancelInvokes(this, nullptr); }

void Behaviour::CancelInvoke(const std::string& method) { World::Current().CancelInvokes(this, &method); }

bool Behaviour::IsInvoking(const std::string& method) const { return World::Current().IsInvoking(this, method); }

// The move hands the coroutine frame over; the local co no longer owns it.
CoroutineHandle Behaviour::StartCoroutine(Co co) { return World::Current().StartCoroutine(this, std::move(co)); }

void Behaviour::StopCoroutine(const CoroutineHandle& handle) { World::Current().StopCoroutine(handle); }

void Behaviour::StopAllCoroutines() { World::Current().StopCoroutines(this); }

}  // namespace kx
