// PauseKey: Escape (or a controller's Back or Start) pauses the hunt and, on the pause panel,
// resumes it. It does nothing while a result dialog, a result banner or a full-screen ad is up.
#pragma once
#include "platform/scene/Scene.h"

class PauseKey : public kx::Behaviour {
public:
    std::string Key = "Escape";

    void Update() override;

    static void Reflect(kx::TypeBuilder<PauseKey>& t);
};
