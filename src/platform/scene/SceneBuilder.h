// Builds scene objects from scene files and templates, and copies live objects.
// Objects are built detached; the world places them and runs their created steps.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/scene/SceneObject.h"

namespace kx {

class SceneBuilder {
public:
    // Reads and checks a scene file (relative to the assets folder). Throws LoadError naming the
    // file, the JSON path and the reason; nothing is built then.
    static std::vector<std::unique_ptr<SceneObject>> BuildSceneFile(const std::string& file, std::string& sceneName);
    static std::vector<std::unique_ptr<SceneObject>> BuildScene(const nlohmann::json& doc, const std::string& file,
                                                                std::string& sceneName);
    // A template copy; throws LoadError when the template does not build.
    static std::unique_ptr<SceneObject> BuildTemplate(const Template& t);
    // A deep copy in which references into the copied tree point into the copy.
    static std::unique_ptr<SceneObject> Clone(SceneObject& original);
    // The object tree as scene-file JSON (used by Clone; handy for debugging).
    static nlohmann::json Serialize(SceneObject& root);
};

}  // namespace kx
