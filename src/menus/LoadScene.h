// The loading screens' scene loader: loads the scene named by SceneName in the background, fills
// a progress image and holds the loaded scene back until the continue button is pressed.
#pragma once
#include <memory>
#include <string>

#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"

class LoadScene : public kx::Behaviour {
public:
    kx::Ref<kx::Image> loadingslider;  // may be absent: no progress is drawn then
    kx::Ref<kx::SceneObject> ContinueButton;
    kx::Ref<kx::SceneObject> Loadingtext;
    // Goes on by itself once the scene is ready, with no continue button (the way back to a menu).
    bool autoContinue = false;
    // Set by the caller in the same handler that activates the loading screen; read once, on the
    // loader's first frame. Never cleared.
    static std::string SceneName;
    std::shared_ptr<kx::SceneLoadOperation> asyncLoad;

    void Start() override;
    kx::Co LoadYourAsyncScene();
    void ContinueLoadScene();

    static void Reflect(kx::TypeBuilder<LoadScene>& t);
};
