// The base of the game's behaviour classes: a component with timed calls by name and timed sequences.
#pragma once
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Coroutine.h"

namespace kx {

class Behaviour : public Component {
public:
    // Timed calls by name, in scaled time; they end only with destruction.
    void Invoke(const std::string& method, float delay);
    void InvokeRepeating(const std::string& method, float delay, float period);
    void CancelInvoke();
    void CancelInvoke(const std::string& method);
    bool IsInvoking(const std::string& method) const;

    // Timed sequences: the coroutine runs at once up to its first wait, then resumes in the frame's
    // timed phase. Every sequence ends when its object is deactivated or destroyed.
    CoroutineHandle StartCoroutine(Co co);
    void StopCoroutine(const CoroutineHandle& handle);
    void StopAllCoroutines();
};

}  // namespace kx
