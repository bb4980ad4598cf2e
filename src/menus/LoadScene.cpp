// Scene loader: an asynchronous load with held activation; progress fills the bar up to 0.9, where
// the caption gives way to the continue button.
#include "menus/LoadScene.h"

#include <algorithm>

using namespace kx;

std::string LoadScene::SceneName;

void LoadScene::Start() {
    StartCoroutine(LoadYourAsyncScene());
}

Co LoadScene::LoadYourAsyncScene() {
    asyncLoad = SceneManager::LoadSceneAsync(SceneName);
    if (!asyncLoad) co_return;  // unknown scene: the engine logged the refusal; the screen stays
    asyncLoad->allowSceneActivation = false;
    while (!asyncLoad->isDone) {
        float p = asyncLoad->progress;
        if (loadingslider) loadingslider->fillAmount = std::clamp(p / 0.9f, 0.0f, 1.0f);
        if (p >= 0.9f) {
            if (autoContinue) {
                asyncLoad->allowSceneActivation = true;
            } else {
                if (Loadingtext) Loadingtext->SetActive(false);
                if (ContinueButton) ContinueButton->SetActive(true);
            }
        }
        co_await next_frame();
    }
}

void LoadScene::ContinueLoadScene() {
    if (asyncLoad) asyncLoad->allowSceneActivation = true;
}

void LoadScene::Reflect(TypeBuilder<LoadScene>& t) {
    t.field("loadingslider", &LoadScene::loadingslider)
        .field("ContinueButton", &LoadScene::ContinueButton)
        .field("Loadingtext", &LoadScene::Loadingtext)
        .field("autoContinue", &LoadScene::autoContinue)
        .method("ContinueLoadScene", &LoadScene::ContinueLoadScene)
        .staticField("SceneName", &LoadScene::SceneName);
}
KX_REGISTER(LoadScene, kx::Behaviour)
