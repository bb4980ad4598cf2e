// Types out the text of the label on its object, one 16-bit text unit per Delay seconds, then
// shows the play button.
#pragma once
#include <string>

#include "platform/scene/Scene.h"

class Typingtext1 : public kx::Behaviour {
public:
    kx::Ref<kx::SceneObject> PlayButton;  // shown once the whole text is out
    float Delay = 0;                      // seconds per unit
    std::string FullText;
    std::string CurrentText;

    void Start() override;
    kx::Co ShowText();
    static void Reflect(kx::TypeBuilder<Typingtext1>& t);

    // UTF-8 <-> 16-bit text units; a surrogate pair cut in half reads back as U+FFFD.
    static std::u16string ToUnits(const std::string& utf8);
    static std::string FromUnits(const std::u16string& units);
};
