// Scene and UI to draw data: one walk over the active hierarchy per frame, with the CPU meshes of
// primitives, parts files and terrains and the copies of textures kept between frames.
#include "platform/render/SceneRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Components.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Terrain.h"
#include "platform/render/Vegetation.h"
#include "platform/system/System.h"
#include "platform/scene/Scene.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Gui.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/TrueTypeFont.h"
#include "platform/ui/Widgets.h"

namespace kx {

namespace {

// Turns the current World into the draw records of a RenderFrame and a UI draw list. BuildScene
// walks the hierarchy once, collecting meshes, lines and the camera, light, atmosphere and
// terrains it meets, then fills in the view, fog, sky, ground and light, and swaps distant
// primitives for coarser ones. BuildUi makes its own walk, sorts what it finds and draws it back
// to front. Meshes and texture copies live in caches keyed by address; each hit is checked against
// the asset or anchor, because a freed address can be reused, and BuildScene sweeps dead entries
// now and then.
constexpr uint64_t kPruneEvery = 600;  // frames between cache sweeps
constexpr float kDefaultGuiFontSize = 16;

// Button tints, as multipliers of the target graphic's colour.
constexpr float kHoverTint = 0.88f;
constexpr float kPressTint = 0.7f;
// These two work at different reaches. The tint darkens graphics on the button's own object, while
// the alpha is handed down to its children as well. A white graphic on a disabled button ends at
// 0.6 grey with alpha 0.5.
constexpr float kDisabledTint = 0.6f;
constexpr float kDisabledAlpha = 0.5f;

// Scales the existing alpha, so a half-transparent colour faded by half ends at a quarter.
Color WithAlpha(Color c, float alpha) {
    c.a *= alpha;
    return c;
}

Color Tint(Color c, float rgb) { return Color(c.r * rgb, c.g * rgb, c.b * rgb, c.a); }

// A rect transform's screen rectangle (origin bottom-left) as a draw-list rectangle (top-left).
UiRect ToDrawRect(const Rect& screen) {
    // Flips the y axis: on a 720 pixel high screen, a rectangle at y = 100 and 50 high has its top
    // edge at 720 - 100 - 50 = 570.
    return UiRect{screen.x, static_cast<float>(Screen::height()) - screen.y - screen.height, screen.width,
                  screen.height};
}

}  // namespace

// The table is keyed by the address of each shared primitive, which stays valid because
// SharedPrimitive keeps them alive. Cubes have no entry, as 12 triangles leave nothing to save. A
// sphere goes from 720 triangles to 168 and then 64.
SceneRenderer::SceneRenderer() {
    // Coarser copies of the round primitives (the full ones have 24 segments) and the plane.
    auto make = [](MeshData m) { return std::make_shared<const MeshData>(std::move(m)); };
    lods_.push_back({MeshData::SharedPrimitive(PrimitiveType::Sphere).get(), make(MeshData::Sphere(12, 8)),
                     make(MeshData::Sphere(8, 5))});
    lods_.push_back({MeshData::SharedPrimitive(PrimitiveType::Capsule).get(), make(MeshData::Capsule(12, 4)),
                     make(MeshData::Capsule(8, 2))});
    lods_.push_back({MeshData::SharedPrimitive(PrimitiveType::Cylinder).get(), make(MeshData::Cylinder(12)),
                     make(MeshData::Cylinder(8))});
    lods_.push_back({MeshData::SharedPrimitive(PrimitiveType::Plane).get(), make(MeshData::Plane(3)),
                     make(MeshData::Plane(1))});
}
SceneRenderer::~SceneRenderer() = default;

// ---------------------------------------------------------------- caches

std::shared_ptr<const TextureData> SceneRenderer::TextureFor(const std::shared_ptr<Texture>& texture, bool repeat) {
    if (!texture || texture->width <= 0 || texture->height <= 0) return nullptr;
    const size_t bytes = static_cast<size_t>(texture->width) * static_cast<size_t>(texture->height) * 4;
    // Pixels are four bytes each. A buffer shorter than its stated size is refused, since the copy
    // below reads exactly that many bytes.
    if (texture->rgba.size() < bytes) return nullptr;
    // The repeat flag is part of the key, so one texture used on a mesh and in the UI gets two
    // copies, each with its own setting.
    TextureEntry& e = textures_[{texture.get(), repeat}];
    // Locking the stored asset and comparing it catches a new texture that landed on a dead one's
    // address. The size is compared along with the revision, so a resize alone also makes a new
    // copy.
    if (e.data && e.asset.lock() == texture && e.revision == texture->revision && e.data->width() == texture->width &&
        e.data->height() == texture->height)
        return e.data;
    e.asset = texture;
    e.revision = texture->revision;
    // A change makes a new object and does not write into the old one, so draw records still
    // holding the old copy keep consistent pixels.
    e.data = std::make_shared<TextureData>(texture->width, texture->height,
                                           std::vector<uint8_t>(texture->rgba.begin(), texture->rgba.begin() + bytes));
    e.data->repeat = repeat;
    e.data->releaseAfterUpload = true;  // the asset keeps the pixels
    return e.data;
}

// Expects a mesh, and the result is never null, though the list may be empty. An entry is reused
// for as long as its Mesh lives, with no revision check, so edits to the parts of a mesh already
// drawn are not picked up. The pointer leads into the cache, so use it at once and do not keep it.
const std::vector<SceneRenderer::PartDraw>* SceneRenderer::PartsFor(const std::shared_ptr<Mesh>& mesh) {
    auto it = parts_.find(mesh.get());
    if (it != parts_.end() && it->second.asset.lock() == mesh) return &it->second.parts;
    PartsEntry e;
    e.asset = mesh;
    PrimitiveType type;
    // A primitive name takes precedence over the parts list. An unknown name gives no parts, and
    // that empty result is cached too.
    if (!mesh->primitive.empty()) {
        if (MeshData::PrimitiveFromName(mesh->primitive, &type))
            e.parts.push_back({MeshData::SharedPrimitive(type), Matrix4x4::identity(), Color::white()});
    } else {
        for (const Mesh::Part& p : mesh->parts) {
            if (!MeshData::PrimitiveFromName(p.primitive, &type)) continue;
            const auto surface = p.surface == "bark"     ? MeshDraw::Surface::Bark
                                 : p.surface == "leaves" ? MeshDraw::Surface::Leaves
                                                         : MeshDraw::Surface::Plain;
            // White is the neutral factor: a part without its own colour shows the material's
            // colour unchanged.
            e.parts.push_back({MeshData::SharedPrimitive(type),
                               Matrix4x4::TRS(p.position, Quaternion::Euler(p.rotation), p.scale),
                               p.hasColor ? p.color : Color::white(), surface});
        }
    }
    // Also overwrites a stale entry left by an earlier mesh at this address.
    auto& slot = parts_[mesh.get()];
    slot = std::move(e);
    return &slot.parts;
}

// Returns the cached mesh while anchor and revision match, and null when there is nothing to draw.
// The size is not compared, so a resized terrain is rebuilt only when its revision moves as well.
SceneRenderer::TerrainEntry* SceneRenderer::TerrainFor(Terrain& terrain) {
    const std::vector<float>& heights = terrain.heights();
    if (heights.empty()) return nullptr;
    TerrainEntry& e = terrains_[&terrain];
    if (e.mesh && e.anchor == terrain.anchor() && e.revision == terrain.revision()) return &e;
    // The grid must be square, and its side comes from the sample count: 263169 heights give 513.
    // Squaring the rounded root again rejects counts that are not perfect squares.
    int n = static_cast<int>(std::lround(std::sqrt(static_cast<double>(heights.size()))));
    if (n < 2 || static_cast<size_t>(n) * static_cast<size_t>(n) != heights.size()) return nullptr;
    e.anchor = terrain.anchor();
    e.revision = terrain.revision();
    e.mesh = std::make_shared<MeshData>(MeshData::Heightfield(heights, n, n, terrain.size.x, terrain.size.z));
    // A copy of its own, so the frame's ground data stays as it was if the terrain is edited
    // later.
    e.heights = std::make_shared<const std::vector<float>>(heights);
    // The horizon mesh is derived from these heights, so it is dropped here and built again when
    // BuildScene next needs it.
    e.horizon.reset();
    return &e;
}

// A negative override means the quality setting decides: levels up to 1 are low, 2 and 3 medium,
// and higher ones high. An override of 0, 1 or 2 picks the same three directly.
RenderQuality SceneRenderer::CurrentQuality() const {
    int level = qualityOverride;
    if (level < 0) {
        const int q = QualitySettings::GetQualityLevel();
        level = q <= 1 ? 0 : (q <= 3 ? 1 : 2);
    }
    return level <= 0 ? RenderQuality::Low() : (level == 1 ? RenderQuality::Medium() : RenderQuality::High());
}

// Textures and parts are dropped once their asset has expired. Terrains and skins are judged by
// their anchor, whose component pointer is tested so that the raw address used as key is never
// dereferenced.
void SceneRenderer::Prune() {
    for (auto it = parts_.begin(); it != parts_.end();) it = it->second.asset.expired() ? parts_.erase(it) : ++it;
    for (auto it = textures_.begin(); it != textures_.end();)
        it = it->second.asset.expired() ? textures_.erase(it) : ++it;
    for (auto it = terrains_.begin(); it != terrains_.end();)
        it = (!it->second.anchor || !it->second.anchor->component) ? terrains_.erase(it) : ++it;
    for (auto it = skins_.begin(); it != skins_.end();)
        it = (!it->second.anchor || !it->second.anchor->component) ? skins_.erase(it) : ++it;
}

// Posed meshes are kept per component, not per model, because two characters sharing a model can
// be in different poses.
void SceneRenderer::DrawSkinned(SkinnedMeshRenderer& skin, const Matrix4x4& world, RenderFrame& frame) {
    if (!skin.model) return;
    SkinEntry& e = skins_[&skin];
    if (e.anchor != skin.anchor()) e = SkinEntry{skin.anchor(), {}};  // a new component at a reused address
    const auto& prims = skin.model->primitives;
    if (e.meshes.size() != prims.size()) {
        e.meshes.clear();
        for (size_t i = 0; i < prims.size(); ++i) e.meshes.push_back(std::make_shared<MeshData>());
    }
    for (size_t i = 0; i < prims.size(); ++i) {
        // The pose is written into the same mesh object each frame and the draw record just points
        // at it, so a frame has to be rendered before the next BuildScene poses the skin again.
        skin.Skin(i, *e.meshes[i]);
        MeshDraw& d = frame.meshes.emplace_back();
        d.mesh = e.meshes[i];
        d.model = world;
        d.color = prims[i].color;
        d.castShadows = skin.castShadows;
    }
}

// ---------------------------------------------------------------- the scene

void SceneRenderer::BuildScene(RenderFrame& frame) {
    // Starts from nothing each frame. The pointers below are raw and refer to components of the
    // last walk, which may be gone by now. The UI list is left alone, as BuildUi fills it
    // separately.
    frame.meshes.clear();
    frame.lines.clear();
    firstCamera_ = nullptr;
    firstLight_ = nullptr;
    firstAtmosphere_ = nullptr;
    terrainsSeen_.clear();
    frame.ground = RenderGround{};
    // Sweeps before the walk, so no entry can vanish between being looked up and being used in the
    // same frame.
    if (++frames_ % kPruneEvery == 0) Prune();

    const Matrix4x4 identity = Matrix4x4::identity();
    for (auto& root : World::Current().roots()) Walk(root.get(), identity, frame);

    // The main camera draws, unless an enabled camera of a higher depth draws over it (a kill
    // view); without a main camera, the deepest one (the first of equals).
    Camera* cam = Camera::main();
    if (!cam || (firstCamera_ && firstCamera_->depth > cam->depth)) cam = firstCamera_;
    frame.drawScene = cam != nullptr;
    // Without a camera, the meshes and lines already collected are thrown away, leaving a black
    // background for the UI.
    if (!cam) {
        frame.clearColor = Color::black();
        frame.fog.enabled = false;
        frame.meshes.clear();
        frame.lines.clear();
        return;
    }
    const Transform* ct = cam->transform();
    frame.camera.position = ct->position();
    frame.camera.rotation = ct->rotation();
    frame.camera.fieldOfView = cam->fieldOfView;
    frame.camera.nearClip = cam->nearClipPlane;
    frame.camera.farClip = cam->farClipPlane;
    frame.camera.aspect = 0;
    frame.clearColor = cam->backgroundColor;
    frame.clearColor.a = 1;
    frame.fog.enabled = true;
    frame.fog.color = frame.clearColor;
    // Fog ends no later than the far plane, and its start is held to half the end so the ramp
    // keeps some width. With start 200, end 300 and a far plane at 100, the fog runs from 50 to
    // 100.
    frame.fog.end = std::min(fogEnd, cam->farClipPlane);
    frame.fog.start = std::min(fogStart, frame.fog.end * 0.5f);
    frame.fog.density = 0;
    // Sky and weather go back to their defaults, so an atmosphere that was removed leaves nothing
    // behind in a reused frame.
    frame.sky = RenderSky{};
    frame.weather = RenderWeather{};
    frame.quality = CurrentQuality();
    frame.time = World::Current().unscaledTime();
    if (const Atmosphere* a = firstAtmosphere_) {
        // Haze in the horizon's colour, so the far ground melts into the sky.
        frame.clearColor = a->horizonColor;
        frame.clearColor.a = 1;
        frame.fog.color = frame.clearColor;
        // With a density of 0 the linear ramp applies, which is why start and end are set as well:
        // it then runs from the eye to the far plane.
        frame.fog.density = std::max(a->fogDensity, 0.0f);
        frame.fog.start = 0;
        frame.fog.end = cam->farClipPlane;
        frame.sky.enabled = true;
        frame.sky.zenith = a->zenithColor;
        frame.sky.horizon = a->horizonColor;
        frame.sky.clouds = a->cloudColor;
        frame.sky.cloudCover = std::clamp(a->cloudCover, 0.0f, 1.0f);
        frame.weather.snowfall = std::clamp(a->snowfall, 0.0f, 1.0f);
        frame.weather.wind = std::max(a->wind, 0.0f);
    }
    // The first terrain is the ground plants grow on; with an atmosphere, far ground runs from
    // its edges to the horizon.
    for (const SeenTerrain& seen : terrainsSeen_) {
        // Normally a cache hit, as Walk has already built this terrain's entry in the same frame.
        TerrainEntry* e = TerrainFor(*seen.terrain);
        if (!e) continue;
        const Terrain& t = *seen.terrain;
        if (!frame.ground.heights) {
            frame.ground.heights = e->heights;
            frame.ground.samples = t.samples();
            // Sample (0, 0) is the terrain's local origin, so transforming zero gives its place in
            // the world.
            frame.ground.origin = seen.world.MultiplyPoint3x4(Vector3(0, 0, 0));
            frame.ground.sizeX = t.size.x;
            frame.ground.sizeZ = t.size.z;
            frame.ground.maxHeight = t.size.y;
            frame.ground.style = t.groundStyle;
            frame.ground.revision = e->revision;
        }
        if (firstAtmosphere_) {
            // Rebuilt when the heights changed, which clears the pointer, or when the style did.
            if (!e->horizon || e->horizonStyle != t.groundStyle) {
                // The origin stays zero, so the ring is built in the terrain's local space; the
                // draw's model matrix then places it like the terrain itself.
                RenderGround g;
                g.heights = e->heights;
                g.samples = t.samples();
                g.sizeX = t.size.x;
                g.sizeZ = t.size.z;
                g.style = t.groundStyle;
                e->horizon = std::make_shared<MeshData>(Vegetation::HorizonRing(g, 6000));
                e->horizonStyle = t.groundStyle;
            }
            MeshDraw& d = frame.meshes.emplace_back();
            d.mesh = e->horizon;
            d.model = seen.world;
            d.color = t.color;
            d.castShadows = false;
            d.surface = MeshDraw::Surface::Terrain;
        }
    }

    // Has to come after the camera position is set, since the distances are measured from it.
    ApplyLevelOfDetail(frame, cam->fieldOfView);

    // A scene without a light is still lit, by the defaults of RenderLight.
    frame.light = RenderLight{};
    if (firstLight_) {
        frame.light.direction = firstLight_->transform()->forward();
        frame.light.color = firstLight_->color;
        frame.light.intensity = firstLight_->intensity;
        frame.light.ambient = firstLight_->ambient;
    }
}

void SceneRenderer::ApplyLevelOfDetail(RenderFrame& frame, float fieldOfView) const {
    // The clamp keeps the tangent away from zero and from infinity at extreme angles.
    const float tanHalf = std::tan(std::clamp(fieldOfView, 1.0f, 179.0f) * 0.5f * 3.14159265f / 180.0f);
    // At 60 degrees and 720 pixels of height this is 360 / 0.577, about 624. A sphere of radius
    // 0.5 seen from 50 m then covers about 6.2 pixels of radius.
    const float focal = static_cast<float>(Screen::height()) * 0.5f / tanHalf;  // pixels per unit at 1 m
    const Vector3 eye = frame.camera.position;
    for (MeshDraw& d : frame.meshes) {
        const LodLevels* lod = nullptr;
        // Matches by address, so only draws that use the shared primitives are swapped; terrain,
        // skinned meshes and cubes stay as they are.
        for (const LodLevels& l : lods_)
            if (l.full == d.mesh.get()) lod = &l;
        if (!lod) continue;
        const Matrix4x4& m = d.model;
        // The lengths of the matrix's first three columns are the scale along each local axis. The
        // largest one scales the radius, so a stretched object is judged by its longest side and
        // keeps its detail longer.
        const float sx = Vector3(m.m[0], m.m[1], m.m[2]).magnitude();
        const float sy = Vector3(m.m[4], m.m[5], m.m[6]).magnitude();
        const float sz = Vector3(m.m[8], m.m[9], m.m[10]).magnitude();
        const auto& c = d.mesh->sphereCenter;
        const Vector3 centre = m.MultiplyPoint3x4(Vector3(c[0], c[1], c[2]));
        const float radius = d.mesh->sphereRadius * std::max(sx, std::max(sy, sz));
        const float distance = (centre - eye).magnitude();
        // With the eye inside the bounding sphere the full mesh stays. This also rules out a
        // division by zero below.
        if (distance <= radius) continue;
        const float pixels = radius * focal / distance;
        // The low limit is tested first, so it has to be the smaller of the two for the medium
        // mesh to be used. The model matrix needs no change, because the copies have the
        // primitive's dimensions.
        if (pixels < lodLowPixels) d.mesh = lod->low;
        else if (pixels < lodMediumPixels) d.mesh = lod->medium;
    }
}

// Goes depth first, passing each object's world matrix down to its children. An inactive object
// ends the walk for its whole subtree.
void SceneRenderer::Walk(SceneObject* o, const Matrix4x4& parentWorld, RenderFrame& frame) {
    if (!o->activeInHierarchy()) return;
    const Transform& t = o->transform();
    // The parent's matrix stands on the left, so a point is first placed by the local transform
    // and then by the parents.
    const Matrix4x4 world = parentWorld * Matrix4x4::TRS(t.localPosition(), t.localRotation(), t.localScale());
    for (auto& owned : o->components()) {
        Component* c = owned.get();
        if (!c->enabled()) continue;
        if (auto* mr = dynamic_cast<MeshRenderer*>(c)) {
            if (!mr->mesh) continue;
            Color materialColor = Color::white();
            std::shared_ptr<const TextureData> texture;
            if (const auto& m = mr->sharedMaterial()) {
                materialColor = m->color;
                if (m->texture) texture = TextureFor(m->texture, true);
            }
            const auto* parts = PartsFor(mr->mesh);
            for (const PartDraw& p : *parts) {
                MeshDraw& d = frame.meshes.emplace_back();
                d.mesh = p.mesh;
                // The part's own placement applies first, then the object's.
                d.model = world * p.local;
                d.color = p.color * materialColor;
                d.texture = texture;
                d.castShadows = mr->castShadows;
                d.surface = p.surface;
            }
        } else if (auto* skin = dynamic_cast<SkinnedMeshRenderer*>(c)) {
            DrawSkinned(*skin, world, frame);
        } else if (auto* terrain = dynamic_cast<Terrain*>(c)) {
            if (TerrainEntry* e = TerrainFor(*terrain)) {
                MeshDraw& d = frame.meshes.emplace_back();
                d.mesh = e->mesh;
                d.model = world;
                d.color = terrain->color;
                d.castShadows = false;
                d.surface = MeshDraw::Surface::Terrain;
                // Ground and horizon are settled after the walk, because the atmosphere they
                // depend on may come later in the hierarchy than the terrain.
                terrainsSeen_.push_back({terrain, world});
            }
        } else if (auto* atmosphere = dynamic_cast<Atmosphere*>(c)) {
            if (!firstAtmosphere_) firstAtmosphere_ = atmosphere;
        } else if (auto* line = dynamic_cast<LineRenderer*>(c)) {
            // A single point makes no segment to draw.
            if (line->positions.size() < 2) continue;
            LineDraw& d = frame.lines.emplace_back();
            // The points are copied, so converting them to world space leaves the component's
            // local ones intact.
            d.points = line->positions;
            if (!line->useWorldSpace)
                for (Vector3& p : d.points) p = world.MultiplyPoint3x4(p);
            // The start colour and width serve the whole line, as LineDraw holds one of each.
            d.color = line->startColor;
            d.width = line->startWidth;
        } else if (auto* cam = dynamic_cast<Camera*>(c)) {
            // Despite the name, this keeps the camera of the greatest depth. The strict comparison
            // lets the first one found win a tie.
            if (!firstCamera_ || cam->depth > firstCamera_->depth) firstCamera_ = cam;
        } else if (auto* light = dynamic_cast<Light*>(c)) {
            if (!firstLight_) firstLight_ = light;
        }
    }
    for (auto& child : o->children()) Walk(child.get(), world, frame);
}

// ---------------------------------------------------------------- the interface

void SceneRenderer::CollectUi(SceneObject* o, int canvasOrder, bool underCanvas, float alpha, int& counter) {
    // Canvas order, the under-a-canvas flag and alpha are passed by value, so they affect a
    // subtree and not its siblings. The counter is a reference and numbers the items across the
    // whole walk.
    if (!o->activeInHierarchy()) return;
    if (auto* canvas = o->GetComponent<Canvas>(); canvas && canvas->enabled()) {
        // A nested canvas replaces the order it inherited for everything below it.
        canvasOrder = canvas->sortingOrder;
        underCanvas = true;
    }
    // The fade multiplies on the way down: a disabled button inside another disabled one is drawn
    // at 0.25.
    if (auto* s = o->GetComponent<Button>(); s && s->enabled() && !s->interactable) alpha *= kDisabledAlpha;
    if (underCanvas) {
        if (auto* rt = o->GetComponent<RectTransform>()) {
            bool drawable = false;
            for (auto& owned : o->components()) {
                Component* c = owned.get();
                if (!c->enabled()) continue;
                if (dynamic_cast<Graphic*>(c) || dynamic_cast<Slider*>(c)) drawable = true;
            }
            // One item per object, however many graphics it has. Parents are numbered before their
            // children, so within one canvas order children are drawn on top.
            if (drawable) uiItems_.push_back({rt, canvasOrder, counter++, alpha});
        }
    }
    for (auto& child : o->children()) CollectUi(child.get(), canvasOrder, underCanvas, alpha, counter);
}

void SceneRenderer::DrawWidget(const UiItem& item, UiDrawList& list) {
    SceneObject* o = item.rect->gameObject();
    const Rect screen = EventSystem::ScreenRect(*item.rect);
    const UiRect rect = ToDrawRect(screen);
    const float scale = EventSystem::CanvasScale();

    // A button tints the graphic on its own object: hover, press, or dimmed when not interactable.
    float tint = 1;
    if (auto* button = o->GetComponent<Button>(); button && button->enabled()) {
        // The order gives precedence: a disabled button shows neither press nor hover, and a
        // pressed one does not fall back to the hover tint.
        if (!button->IsInteractable()) tint = kDisabledTint;
        else if (EventSystem::pressed() == button) tint = kPressTint;
        else if (EventSystem::hovered() == button) tint = kHoverTint;
    }

    for (auto& owned : o->components()) {
        Component* c = owned.get();
        if (!c->enabled()) continue;
        if (auto* slider = dynamic_cast<Slider*>(c)) {
            // Track, fill up to the value, and a handle when the user can drag it.
            const float t = std::clamp(slider->normalizedValue(), 0.0f, 1.0f);
            const float dim = slider->IsInteractable() ? 1.0f : kDisabledTint;
            list.AddQuad(rect, WithAlpha(Color(0.08f, 0.08f, 0.1f, 0.55f), item.alpha));
            if (t > 0) {
                UiRect fill = rect;
                // A 200 pixel wide slider at 0.25 gets a 50 pixel fill from the left edge.
                fill.width = rect.width * t;
                list.AddQuad(fill, WithAlpha(Tint(Color(0.95f, 0.62f, 0.2f, 0.9f), dim), item.alpha));
            }
            if (slider->IsInteractable()) {
                // The handle stands out a little above and below the track and is centred on the
                // end of the fill. For a 20 pixel high track at scale 1 it is 26 high and 12 wide,
                // starting 3 pixels above.
                const float h = rect.height * 1.3f, w = std::max(8.0f * scale, rect.height * 0.6f);
                UiRect handle{rect.x + rect.width * t - w * 0.5f, rect.y + (rect.height - h) * 0.5f, w, h};
                Color c2 = EventSystem::pressed() == slider ? Color(0.8f, 0.8f, 0.8f, 1) : Color::white();
                list.AddQuad(handle, WithAlpha(c2, item.alpha));
            }
            continue;
        }
        auto* g = dynamic_cast<Graphic*>(c);
        if (!g) continue;
        const Color color = WithAlpha(Tint(g->color, tint), item.alpha);
        // An invisible graphic is skipped before its outline is considered, so no rim is left
        // without text.
        if (color.a <= 0) continue;
        if (auto* text = dynamic_cast<Text*>(g)) {
            if (text->text.empty()) continue;
            TextStyle style;
            style.font = text->bold ? FontStyle::Bold : FontStyle::Regular;
            // The rectangle is already in screen pixels, so the font size has to be scaled by the
            // canvas to match it.
            style.size = static_cast<float>(text->fontSize) * scale;
            style.alignment = text->alignment;
            // Wrapping is worked out from the style, so font, size and alignment are set before
            // this call.
            style.wrap = TextLayout::Wraps(text->text, style, rect);
            // Added before the text, so the text covers the middle of the rim.
            if (text->outline) AddOutline(list, rect, text->text, style, WithAlpha(text->outlineColor, item.alpha), scale);
            list.AddText(rect, text->text, style, color);
        } else if (auto* image = dynamic_cast<Image*>(g)) {
            UiQuad q;
            q.rect = rect;
            q.color = color;
            q.texture = TextureFor(image->sprite, false);
            // A fill of 1 or more draws the whole image as an ordinary quad, and 0 or less draws
            // nothing.
            if (image->filled && image->fillAmount < 1) {
                if (image->fillAmount <= 0) continue;
                q.fillMethod = image->fillMethod;
                q.fillAmount = image->fillAmount;
            }
            list.AddQuad(std::move(q));
        } else if (auto* raw = dynamic_cast<RawImage*>(g)) {
            list.AddImage(rect, TextureFor(raw->texture, false), color);
        }
    }
}

void SceneRenderer::AddOutline(UiDrawList& list, const UiRect& rect, const std::string& text,
                               const TextStyle& style, Color color, float scale) {
    // Four copies offset diagonally read as a rim at HUD sizes, at a quarter of a true outline's cost.
    const float d = std::max(1.0f, 1.6f * scale);
    // The two low bits of i choose the signs of x and y, which covers the four diagonals. The
    // offset is at least one pixel: at scale 0.5 it is 1 and not 0.8.
    for (int i = 0; i < 4; ++i) {
        UiRect r = rect;
        r.x += (i & 1) ? d : -d;
        r.y += (i & 2) ? d : -d;
        list.AddText(r, text, style, color);
    }
}

// Appends to the list without clearing it, so emptying it between frames is up to the caller.
void SceneRenderer::BuildUi(UiDrawList& list) {
    uiItems_.clear();
    int counter = 0;
    for (auto& root : World::Current().roots()) CollectUi(root.get(), 0, false, 1, counter);
    // Sorts by canvas order and then by walk order; later items are drawn over earlier ones.
    std::stable_sort(uiItems_.begin(), uiItems_.end(), [](const UiItem& a, const UiItem& b) {
        return a.order != b.order ? a.order < b.order : a.index < b.index;
    });
    for (const UiItem& item : uiItems_) DrawWidget(item, list);

    // GUI labels follow all canvas items and so lie on top of them. Their rectangles are used as
    // given, with no flip of the y axis and no canvas scale, and the outline scale is fixed at 1
    // to match.
    for (const GuiLabel& label : GUI::Labels()) {
        if (label.text.empty()) continue;
        TextStyle style;
        style.font = label.style.bold ? FontStyle::Bold : FontStyle::Regular;
        style.size = label.style.fontSize > 0 ? static_cast<float>(label.style.fontSize) : kDefaultGuiFontSize;
        style.alignment = label.style.alignment;
        const UiRect rect{label.rect.x, label.rect.y, label.rect.width, label.rect.height};
        if (label.style.background.a > 0) list.AddQuad(rect, label.style.background);
        style.wrap = TextLayout::Wraps(label.text, style, rect);
        // Light labels get a dark rim: they are drawn over the open landscape.
        const Color c = label.style.normal.textColor;
        // The weighted sum is the text's brightness. Yellow comes to 0.89 and gets a rim, while
        // pure red at 0.3 does not. The rim's alpha follows the text's, so both fade together.
        if (c.r * 0.3f + c.g * 0.59f + c.b * 0.11f > 0.5f)
            AddOutline(list, rect, label.text, style, Color(0, 0, 0, 0.8f * c.a), 1.0f);
        list.AddText(rect, label.text, style, c);
    }
}

}  // namespace kx
