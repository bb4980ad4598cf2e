// Fuzzes build.json: the bytes are the build list of a scratch assets folder holding the fixture
// scenes. A list that reads is then loaded scene by scene, immediately and asynchronously.
#include "FuzzSupport.h"
#include "platform/scene/Scene.h"
#include "platform/system/System.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kxfuzz::Init();
    kx::AssetDatabase::Instance().SetRoot(kxfuzz::ScratchAssets());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kxfuzz::WriteFile(kxfuzz::ScratchAssets() + "/build.json", data, size);
    kxfuzz::WriteFile(kxfuzz::ScratchAssets() + "/app.json", data, size);
    auto& w = kx::World::Current();
    try {
        w.LoadBuildList();
    } catch (const kx::LoadError&) {
        return 0;
    }
    try {
        kx::Application::LoadAppJson();
    } catch (const kx::LoadError&) {
    }
    size_t n = std::min<size_t>(w.buildList().size(), 8);
    for (size_t i = 0; i < n; ++i) {
        w.ReplaceSceneNow(static_cast<int>(i));
        w.ClearLoadError();
        w.Frame(0.02f);
        if (!w.buildList()[i].name.empty()) kx::SceneManager::LoadSceneAsync(w.buildList()[i].name);
        kx::SceneManager::LoadScene(static_cast<int>(i));
        for (int f = 0; f < 4; ++f) w.Frame(0.02f);
        w.ClearLoadError();
    }
    kxfuzz::ResetEngine();
    return 0;
}
