// Loading assets from the assets folder, cached by name for the run.
#include "platform/scene/Assets.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/scene/JsonDocument.h"
#include "platform/scene/Model.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/SceneBuilder.h"

namespace kx {

namespace fs = std::filesystem;

namespace {
// Turns asset names into shared objects held in one map per kind. A loader looks in its map first,
// then resolves the path with FullPath, reads and checks the file, and stores the result last, so
// a failed load leaves no entry behind. Templates differ: they are stored early and removed on
// failure, and primitive meshes need no file. Loading a material can load its texture, whose
// pixels come from a decoder that must be set beforehand. SetRoot empties the maps, so it belongs
// before the first load.
AssetDatabase::PictureDecoder& Decoder() {
    // A function-local static is initialised on first use, so a decoder can be registered even
    // while other globals are still being constructed.
    static AssetDatabase::PictureDecoder d = nullptr;
    return d;
}
std::string ReadFile(const std::string& path) {
    // Binary mode keeps the bytes exact; newline translation on some platforms would corrupt
    // pictures, sound and models.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw LoadError("missing asset file " + path);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
const char* const kPrimitives[] = {"cube", "sphere", "capsule", "cylinder", "plane", "quad"};
}  // namespace

std::shared_ptr<Material> Material::Clone() const {
    // The copy shares the texture pointer with the original, so only the colour and other plain
    // fields become independent. The clone is not entered in the database's map.
    auto m = std::make_shared<Material>(*this);
    m->isInstance = true;
    return m;
}

AssetDatabase& AssetDatabase::Instance() {
    static AssetDatabase db;
    return db;
}

// Objects already handed out stay alive through their holders' shared pointers, but the next load
// by the same name builds a new object.
void AssetDatabase::SetRoot(const std::string& folder) {
    root_ = folder;
    materials_.clear();
    textures_.clear();
    clips_.clear();
    meshes_.clear();
    templates_.clear();
    models_.clear();
}

std::string AssetDatabase::FullPath(const std::string& rel) const {
    // An empty path or one starting with a slash is returned untouched; with root "assets",
    // "a/b.json" becomes "assets/a/b.json".
    if (rel.empty() || rel[0] == '/') return rel;
    return (fs::path(root_) / rel).string();
}

bool AssetDatabase::Exists(const std::string& rel) const { return fs::exists(FullPath(rel)); }

json AssetDatabase::ReadJson(const std::string& rel) const {
    std::string path = FullPath(rel);
    // Kept outside the try because ReadFile's own error already carries the path.
    std::string text = ReadFile(path);
    try {
        return ParseJsonDocument(text);
    } catch (const JsonDocumentError& e) {
        throw LoadError(path + ": $: " + e.what());
    }
}

// Callers with the same name share one object, so a change made through one pointer shows for all
// of them; use Clone for a private copy.
std::shared_ptr<Material> AssetDatabase::LoadMaterial(const std::string& name) {
    if (auto it = materials_.find(name); it != materials_.end()) return it->second;
    std::string file = name + ".json";
    json j = ReadJson(file);
    auto m = std::make_shared<Material>();
    m->name = name;
    ReadCtx ctx(ReadCtx::Mode::SceneFile);
    ctx.file = FullPath(file);
    if (!j.is_object()) ctx.Fail("a material must be an object");
    for (auto& [k, v] : j.items()) {
        auto s = ctx.Enter(k);
        if (k == "color") {
            FromJson(m->color, v, ctx);
        } else if (k == "texture") {
            if (!v.is_string()) ctx.Fail("expected a texture name");
            // A texture failure is reported again through ctx, so the message is tied to the
            // material that names the texture and not just to the picture file.
            try {
                m->texture = LoadTexture(v);
            } catch (const std::exception& e) {
                ctx.Fail(e.what());
            }
        } else {
            ctx.Fail("unknown material property \"" + k + "\"");
        }
    }
    // Reached only after every property has been read, so a material that throws halfway is never
    // cached.
    materials_[name] = m;
    return m;
}

void AssetDatabase::SetPictureDecoder(PictureDecoder d) { Decoder() = d; }

// Works on locals first: if no decoder is set or decoding fails, out keeps its old size, pixels
// and revision.
bool AssetDatabase::DecodePicture(const std::string& bytes, Texture& out) {
    if (!Decoder()) return false;
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    if (!Decoder()(bytes, w, h, px)) return false;
    out.width = w;
    out.height = h;
    out.rgba = std::move(px);
    ++out.revision;
    return true;
}

std::shared_ptr<Texture> AssetDatabase::LoadTexture(const std::string& name) {
    if (auto it = textures_.find(name); it != textures_.end()) return it->second;
    std::string path = FullPath(name + ".png");
    std::string bytes = ReadFile(path);
    auto t = std::make_shared<Texture>();
    t->name = name;
    // With no decoder set, the texture is still cached and returned with its name but 0 by 0 and
    // without pixels. A missing file throws either way, because the bytes are read first.
    if (Decoder() && !DecodePicture(bytes, *t)) throw LoadError(path + ": not a decodable picture");
    textures_[name] = t;
    return t;
}

std::shared_ptr<AudioClip> AssetDatabase::LoadAudioClip(const std::string& name) {
    if (auto it = clips_.find(name); it != clips_.end()) return it->second;
    auto c = std::make_shared<AudioClip>();
    c->name = name;
    c->path = FullPath(name + ".wav");
    std::string bytes = ReadFile(c->path);
    // The 12-byte header is "RIFF", a 4-byte size and "WAVE"; testing the length first keeps both
    // compares inside the data.
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        throw LoadError(c->path + ": not a WAV file");
    // Length from the fmt and data chunks, when they are where a plain WAV has them.
    size_t pos = 12;
    uint32_t byteRate = 0, dataSize = 0;
    // Assembles a little-endian number byte by byte, independent of host byte order and alignment.
    // The inner cast to uint8_t stops a negative char from sign-extending into the higher bytes.
    auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8 |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 16 |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
    };
    while (pos + 8 <= bytes.size()) {
        uint32_t size = u32(pos + 4);
        // The byte rate sits 8 bytes into the fmt body, after the 8-byte chunk header. For a fmt
        // chunk at 12 it is read from 28 to 31, hence the check for 20 available bytes.
        if (bytes.compare(pos, 4, "fmt ") == 0 && pos + 20 <= bytes.size()) byteRate = u32(pos + 16);
        if (bytes.compare(pos, 4, "data") == 0) dataSize = size;
        pos += 8 + size + (size & 1);
    }
    // A data size of 176400 at 88200 bytes per second gives 2 seconds. Without a byte rate the
    // length stays 0, which also avoids dividing by zero.
    if (byteRate) c->length = static_cast<float>(dataSize) / static_cast<float>(byteRate);
    c->bytes.assign(bytes.begin(), bytes.end());
    clips_[name] = c;
    return c;
}

std::shared_ptr<Mesh> AssetDatabase::LoadMesh(const std::string& name) {
    if (auto it = meshes_.find(name); it != meshes_.end()) return it->second;
    auto m = std::make_shared<Mesh>();
    m->name = name;
    // Primitive names win before any file is looked up, so a "cube.json" in the root folder would
    // never be read as a mesh.
    for (const char* p : kPrimitives)
        if (name == p) {
            m->primitive = name;
            meshes_[name] = m;
            return m;
        }
    std::string file = name + ".json";
    json j = ReadJson(file);
    ReadCtx ctx(ReadCtx::Mode::SceneFile);
    ctx.file = FullPath(file);
    if (!j.is_object() || !j.contains("parts") || !j["parts"].is_array()) ctx.Fail("a mesh file needs \"parts\"");
    auto s = ctx.Enter("parts");
    for (size_t i = 0; i < j["parts"].size(); ++i) {
        auto si = ctx.Index(i);
        const json& pj = j["parts"][i];
        Mesh::Part part;
        if (!pj.is_object() || !pj.contains("primitive") || !pj["primitive"].is_string())
            ctx.Fail("a part needs a primitive");
        part.primitive = pj["primitive"];
        bool ok = false;
        // Parts can only be primitives; a part cannot name another mesh file, so mesh files do not
        // nest.
        for (const char* p : kPrimitives) ok = ok || part.primitive == p;
        if (!ok) ctx.Fail("unknown primitive \"" + part.primitive + "\"");
        for (auto& [k, v] : pj.items()) {
            auto sk = ctx.Enter(k);
            if (k == "primitive") continue;
            if (k == "position") FromJson(part.position, v, ctx);
            else if (k == "rotation") FromJson(part.rotation, v, ctx);
            else if (k == "scale") FromJson(part.scale, v, ctx);
            else if (k == "color") {
                FromJson(part.color, v, ctx);
                // Records that the file gave a colour, since an explicit white would otherwise
                // look the same as the default.
                part.hasColor = true;
            } else if (k == "surface") {
                // An empty string is refused here; a plain surface is expressed by leaving the
                // property out.
                if (!v.is_string() || (v != "bark" && v != "leaves")) ctx.Fail("a surface is \"bark\" or \"leaves\"");
                part.surface = v;
            } else ctx.Fail("unknown part property \"" + k + "\"");
        }
        m->parts.push_back(part);
    }
    meshes_[name] = m;
    return m;
}

std::shared_ptr<Template> AssetDatabase::LoadTemplate(const std::string& name) {
    if (auto it = templates_.find(name); it != templates_.end()) return it->second;
    auto t = std::make_shared<Template>();
    t->name = name;
    t->file = FullPath(name + ".json");
    t->root = ReadJson(name + ".json");
    // Stored before the trial build, so a request for the same name during that build gets this
    // entry instead of loading the file again without end.
    templates_[name] = t;
    // Checked once when first named, by building a copy that is thrown away; a broken template
    // is an error of the file that names it, not a failure at the first copy during play.
    try {
        SceneBuilder::BuildTemplate(*t);
    } catch (...) {
        // Removing the entry makes a later request read and check the file again, rather than
        // return the broken template from the map.
        templates_.erase(name);
        throw;
    }
    return t;
}

}  // namespace kx

namespace kx {

std::shared_ptr<Model> AssetDatabase::LoadModel(const std::string& name) {
    if (auto it = models_.find(name); it != models_.end()) return it->second;
    auto m = std::make_shared<Model>();
    m->name = name;
    m->file = FullPath(name + ".glb");
    // Reads into a fresh object that is cached only once this returns, so an exception discards
    // whatever was filled in.
    Model::Read(ReadFile(m->file), m->file, *m);
    models_[name] = m;
    return m;
}

}  // namespace kx
