// Camera projection helpers, material instancing and animator parameters.
#include "platform/render/Components.h"

#include <cmath>
#include <mutex>
#include <unordered_map>

#include "platform/ui/Gui.h"

namespace kx {

// ---------------------------------------------------------------- Camera

Camera* Camera::main() {
    // A tagged object without a Camera, or with a disabled one, does not end the search; the first
    // match in the order of the returned list wins.
    for (auto* o : SceneObject::FindGameObjectsWithTag("MainCamera"))
        if (auto* c = o->GetComponent<Camera>(); c && c->enabled()) return c;
    return nullptr;
}

float Camera::aspect() const { return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height()); }

Ray Camera::ScreenPointToRay(Vector3 screen) const {
    // Half the height of the view plane at distance 1, about 0.577 for 60 degrees. The pixel is
    // mapped to -1..1 on both axes, so the middle of the screen gives a ray straight along local
    // +z.
    float h = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
    float nx = (screen.x / Screen::width()) * 2 - 1;
    float ny = (screen.y / Screen::height()) * 2 - 1;
    Vector3 local(nx * h * aspect(), ny * h, 1);
    const Transform* t = transform();
    // The direction is turned by the rotation alone, so the transform's scale cannot skew it.
    return Ray{t->position(), (t->rotation() * local).normalized()};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    float h = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
    float nx = (screen.x / Screen::width()) * 2 - 1;
    float ny = (screen.y / Screen::height()) * 2 - 1;
    // The sideways offsets grow with screen.z, which makes it the depth along the camera's forward
    // axis and not the length of the slanted ray.
    Vector3 local(nx * h * aspect() * screen.z, ny * h * screen.z, screen.z);
    return transform()->TransformPoint(local);
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Transform* t = transform();
    Vector3 local = Quaternion::Inverse(t->rotation()) * (world - t->position());
    float h = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
    // A point level with the camera has no projection, so x and y are returned as 0 instead of
    // dividing by almost nothing. Points behind the camera still get pixel values, mirrored by the
    // negative depth, so callers must check the sign of z.
    if (std::fabs(local.z) < 1e-6f) return Vector3(0, 0, local.z);
    float nx = local.x / (local.z * h * aspect());
    float ny = local.y / (local.z * h);
    // With a 90 degree view, aspect 2 and a 200x100 window, local (2, 0, 2) gives nx = 0.5 and
    // lands on pixel (150, 50).
    return Vector3((nx + 1) * 0.5f * Screen::width(), (ny + 1) * 0.5f * Screen::height(), local.z);
}

void Camera::Reflect(TypeBuilder<Camera>& t) {
    t.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClipPlane", &Camera::nearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane)
        .field("backgroundColor", &Camera::backgroundColor)
        .field("depth", &Camera::depth);
}

void Light::Reflect(TypeBuilder<Light>& t) {
    t.field("color", &Light::color).field("intensity", &Light::intensity).field("ambient", &Light::ambient);
}

void Atmosphere::Reflect(TypeBuilder<Atmosphere>& t) {
    t.field("zenithColor", &Atmosphere::zenithColor)
        .field("horizonColor", &Atmosphere::horizonColor)
        .field("cloudColor", &Atmosphere::cloudColor)
        .field("cloudCover", &Atmosphere::cloudCover)
        .field("fogDensity", &Atmosphere::fogDensity)
        .field("snowfall", &Atmosphere::snowfall)
        .field("wind", &Atmosphere::wind);
}

// ---------------------------------------------------------------- MeshRenderer

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    // Only slot 0 is concerned; further materials stay as they are. Once a slot exists, null is
    // stored in it.
    if (materials.empty()) {
        // No material stays no material (a copy writes back the null it read), not a null slot.
        if (m) materials.push_back(std::move(m));
    } else
        materials[0] = std::move(m);
}

std::shared_ptr<Material> MeshRenderer::material() {
    if (materials.empty()) return nullptr;
    // The clone takes over slot 0, so sharedMaterial() returns it from then on as well. A material
    // already marked isInstance is handed out as it is, which keeps edits made through an earlier
    // pointer.
    if (materials[0] && !materials[0]->isInstance) materials[0] = materials[0]->Clone();
    return materials[0];
}

// Clones even when m is already some object's instance, so two renderers do not end up editing one
// material. Null clears slot 0 if there is one.
void MeshRenderer::SetMaterial(const std::shared_ptr<Material>& m) { SetSharedMaterial(m ? m->Clone() : nullptr); }

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& t) {
    // Both material properties read through sharedMaterial(); going through material() would make
    // a clone just by looking.
    t.field("mesh", &MeshRenderer::mesh)
        .field("materials", &MeshRenderer::materials)
        .field("castShadows", &MeshRenderer::castShadows)
        .property(
            "sharedMaterial", [](MeshRenderer& r) { return r.sharedMaterial(); },
            [](MeshRenderer& r, std::shared_ptr<Material> m) { r.SetSharedMaterial(std::move(m)); })
        // In scene files "material" names the shared asset; read back, it shows whether it is an own copy.
        .property(
            "material", [](MeshRenderer& r) { return r.sharedMaterial(); },
            [](MeshRenderer& r, std::shared_ptr<Material> m) { r.SetSharedMaterial(std::move(m)); });
}

void LineRenderer::Reflect(TypeBuilder<LineRenderer>& t) {
    // positionCount is set through SetPositionCount, so a negative count empties the line.
    t.field("positions", &LineRenderer::positions)
        .field("startWidth", &LineRenderer::startWidth)
        .field("endWidth", &LineRenderer::endWidth)
        .field("startColor", &LineRenderer::startColor)
        .field("endColor", &LineRenderer::endColor)
        .field("useWorldSpace", &LineRenderer::useWorldSpace)
        .property("positionCount", [](LineRenderer& l) { return l.positionCount(); },
                  [](LineRenderer& l, int n) { l.SetPositionCount(n); });
}

// ---------------------------------------------------------------- Animator

namespace {
// Parameter names and their ids, handed out in order of first use (a worker thread may build
// animators too).
struct ParameterNames {
    // Guards both containers, which must grow together: the id stored for a name is its index in
    // names.
    std::mutex mutex;
    std::unordered_map<std::string, int> ids;
    std::vector<std::string> names;
};
ParameterNames& Names() {
    // Built on first call, so it is ready even for a StringToHash that initialises a static in
    // another file.
    static ParameterNames n;
    return n;
}
std::string NameOf(int id) {
    ParameterNames& n = Names();
    // The name is copied while the lock is held, because another thread adding a name may move the
    // vector's strings. An unknown id gives an empty string.
    std::lock_guard<std::mutex> lock(n.mutex);
    return id >= 0 && id < static_cast<int>(n.names.size()) ? n.names[id] : std::string();
}
}  // namespace

int Animator::StringToHash(const std::string& name) {
    ParameterNames& n = Names();
    std::lock_guard<std::mutex> lock(n.mutex);
    // The id is a running index, not a hash, so different names cannot collide: the third new name
    // gets 2. It depends on the order of first use, so it must not be saved or carried over to
    // another run.
    auto [it, added] = n.ids.try_emplace(name, static_cast<int>(n.names.size()));
    if (added) n.names.push_back(name);
    return it->second;
}

bool Animator::GetBool(int id) const {
    const Value_* v = Find(id);
    if (!v) return false;
    if (auto* b = std::get_if<bool>(v)) return *b;
    // Any non-zero number reads true here, even a negative one, whereas Holds needs a value above
    // 0 to choose a state.
    return std::get<float>(*v) != 0;
}

float Animator::GetFloat(int id) const {
    const Value_* v = Find(id);
    if (!v) return 0;
    if (auto* f = std::get_if<float>(v)) return *f;
    // Bools read as 1 or 0, so a state's speedBy may name one: true plays at the normal speed,
    // false freezes the clip.
    return std::get<bool>(*v) ? 1.f : 0.f;
}

std::map<std::string, std::variant<bool, float>> Animator::parameters() const {
    std::map<std::string, std::variant<bool, float>> out;
    // Values are stored under ids, so the names are looked up again here; the result is a copy
    // sorted by name.
    for (const Param& p : params_) out[NameOf(p.id)] = p.value;
    return out;
}

bool Animator::GetDynamicMember(const std::string& name, nlohmann::json& out) const {
    // Asking for a name gives it an id if it had none, but adds no parameter to this animator.
    const Value_* v = Find(StringToHash(name));
    if (!v) {
        out = false;  // never set: reads false (and compares equal to 0)
        // Reports success for an unset name too, so a misspelt parameter reads as false and raises
        // no error.
        return true;
    }
    if (auto* b = std::get_if<bool>(v))
        out = *b;
    else
        out = std::get<float>(*v);
    return true;
}

bool Animator::SetDynamicMember(const std::string& name, const nlohmann::json& v) {
    // The JSON type decides the stored type: true becomes a bool, while 1 becomes the float 1.
    // Strings, null, arrays and objects are refused and leave the parameter unchanged.
    if (v.is_boolean())
        SetBool(name, v.get<bool>());
    else if (v.is_number())
        SetFloat(name, v.get<float>());
    else
        return false;
    return true;
}

void Animator::Reflect(TypeBuilder<Animator>& t) {
    // The playback values have no setter, so they can be read but not assigned. The casts pick the
    // overloads that take a name; without them the member pointers would be ambiguous with those
    // taking an id.
    t.field("speed", &Animator::speed)
        .field("states", &Animator::states)
        .field("fade", &Animator::fade)
        .property("currentClip", [](Animator& a) { return a.currentClip(); }, nullptr)
        .property("clipTime", [](Animator& a) { return a.clipTime(); }, nullptr)
        .method("SetBool", static_cast<void (Animator::*)(const std::string&, bool)>(&Animator::SetBool))
        .method("SetFloat", static_cast<void (Animator::*)(const std::string&, float)>(&Animator::SetFloat))
        .method("GetBool", static_cast<bool (Animator::*)(const std::string&) const>(&Animator::GetBool))
        .method("GetFloat", static_cast<float (Animator::*)(const std::string&) const>(&Animator::GetFloat));
}

}  // namespace kx

// These stand outside the namespace, hence the qualified names; each pairs a component with its
// base class.
KX_REGISTER(kx::Camera, kx::Component)
KX_REGISTER(kx::Light, kx::Component)
KX_REGISTER(kx::Atmosphere, kx::Component)
KX_REGISTER(kx::MeshRenderer, kx::Component)
KX_REGISTER(kx::LineRenderer, kx::Component)
KX_REGISTER(kx::Animator, kx::Component)
