// Fuzzes scene files: arbitrary bytes as a scene document. A document either builds or is refused
// with a LoadError naming the JSON path; one that builds is placed in a world and runs a few frames.
#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "platform/scene/Scene.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kxfuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nlohmann::json doc;
    try {  // as the game reads a scene file
        doc = kx::ParseJsonDocument(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const kx::JsonDocumentError&) {
        return 0;
    }
    std::string name;
    std::vector<std::unique_ptr<kx::SceneObject>> built;
    try {
        built = kx::SceneBuilder::BuildScene(doc, "fuzz.json", name);
    } catch (const kx::LoadError& e) {
        if (std::string(e.what()).rfind("fuzz.json: ", 0) != 0) kxfuzz::Finding(std::string("error without the file: ") + e.what());
        return 0;
    }
    auto& w = kx::World::Current();
    std::vector<kx::SceneObject*> roots;
    for (auto& b : built) roots.push_back(w.AddRoot(std::move(b)));
    w.Activate(roots);
    for (int i = 0; i < 3; ++i) w.Frame(0.02f);
    kxfuzz::ResetEngine();
    return 0;
}
