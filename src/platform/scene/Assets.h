// Assets under the assets folder: materials, textures, audio clips, meshes, skinned models (.glb)
// and object templates.
// An asset reference names the file without its extension; a missing file is a loading error.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/math/Math.h"

namespace kx {

class Asset {
public:
    virtual ~Asset() = default;
    std::string name;  // "materials/rifle_black"
};

class Texture : public Asset {
public:
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // width*height*4, rows top to bottom
    uint64_t revision = 0;      // bumped when pixels change, so renderers re-upload
};

class Material : public Asset {
public:
    Color color = Color::white();
    std::shared_ptr<Texture> texture;
    bool isInstance = false;  // an object's own copy, not the shared asset
    std::shared_ptr<Material> Clone() const;
};

class AudioClip : public Asset {
public:
    std::string path;        // WAV file
    float length = 0;        // seconds, when known
    std::vector<uint8_t> bytes;  // file contents, read on load
};

// A primitive ("cube", "sphere", "capsule", "cylinder", "plane") or a JSON file of parts.
class Mesh : public Asset {
public:
    struct Part {
        std::string primitive;
        Vector3 position{0, 0, 0};
        Vector3 rotation{0, 0, 0};
        Vector3 scale{1, 1, 1};
        Color color = Color::white();
        bool hasColor = false;
        // How the renderer shades it: "" plain, "bark" or "leaves" (generated detail on the colour).
        std::string surface;
    };
    std::string primitive;    // set for a primitive mesh
    std::vector<Part> parts;  // set for a parts file
};

// An object template: the JSON of one object tree, copied on Instantiate.
class Template : public Asset {
public:
    nlohmann::json root;
    std::string file;
};

class Model;  // platform/scene/Model.h

class AssetDatabase {
public:
    static AssetDatabase& Instance();
    // The folder everything is relative to. Changing it forgets loaded assets.
    void SetRoot(const std::string& folder);
    const std::string& root() const { return root_; }

    // Throw std::runtime_error naming the file when it is missing or broken.
    std::shared_ptr<Material> LoadMaterial(const std::string& name);
    std::shared_ptr<Texture> LoadTexture(const std::string& name);
    std::shared_ptr<AudioClip> LoadAudioClip(const std::string& name);
    std::shared_ptr<Mesh> LoadMesh(const std::string& name);
    std::shared_ptr<Template> LoadTemplate(const std::string& name);
    // models/NAME.glb; a broken file is refused whole (nothing of it is kept).
    std::shared_ptr<Model> LoadModel(const std::string& name);

    // Reads a JSON file under the root; throws with the file name and the parser's reason.
    nlohmann::json ReadJson(const std::string& relativePath) const;
    std::string FullPath(const std::string& relativePath) const;
    bool Exists(const std::string& relativePath) const;

    // Decodes PNG/JPEG bytes (set by the platform's image decoder).
    using PictureDecoder = bool (*)(const std::string& bytes, int& w, int& h, std::vector<uint8_t>& rgba);
    static void SetPictureDecoder(PictureDecoder d);
    static bool DecodePicture(const std::string& bytes, Texture& out);

private:
    std::string root_;
    std::map<std::string, std::shared_ptr<Material>> materials_;
    std::map<std::string, std::shared_ptr<Texture>> textures_;
    std::map<std::string, std::shared_ptr<AudioClip>> clips_;
    std::map<std::string, std::shared_ptr<Mesh>> meshes_;
    std::map<std::string, std::shared_ptr<Template>> templates_;
    std::map<std::string, std::shared_ptr<Model>> models_;
};

}  // namespace kx
