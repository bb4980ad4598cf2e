// Fuzzes object templates: the bytes are templates/F.json of a scratch assets folder (the fixture
// templates sit beside it, so a template may name itself or others). A template that loads is
// copied into the world, copied again as a live object, and runs a few frames.
#include <filesystem>

#include "FuzzSupport.h"
#include "platform/scene/Scene.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kxfuzz::Init();
    kx::AssetDatabase::Instance().SetRoot(kxfuzz::ScratchAssets());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& db = kx::AssetDatabase::Instance();
    kxfuzz::WriteFile(kxfuzz::ScratchAssets() + "/templates/F.json", data, size);
    db.SetRoot(kxfuzz::ScratchAssets());  // forgets the previous run's F
    std::shared_ptr<kx::Template> t;
    try {
        t = db.LoadTemplate("templates/F");
    } catch (const kx::LoadError&) {
        return 0;
    }
    // It was checked when loaded: copying it must not fail now.
    kx::SceneObject* copy = nullptr;
    try {
        copy = kx::SceneObject::Instantiate(*t, kx::Vector3(1, 2, 3), kx::Quaternion::identity());
    } catch (const std::exception& e) {
        kxfuzz::Finding(std::string("a loaded template did not copy: ") + e.what());
    }
    if (!copy) kxfuzz::Finding("a loaded template gave no copy");
    kx::World::Current().Frame(0.02f);
    try {
        kx::SceneObject::Instantiate(copy);
    } catch (const std::exception& e) {
        kxfuzz::Finding(std::string("a live copy failed: ") + e.what());
    }
    kx::SceneObject::Destroy(copy);
    for (int i = 0; i < 2; ++i) kx::World::Current().Frame(0.02f);
    kxfuzz::ResetEngine();
    return 0;
}
