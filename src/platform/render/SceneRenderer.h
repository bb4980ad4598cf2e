// The bridge from the running world to the renderer's draw data: the camera, sky, fog and light,
// every active mesh renderer, terrain and line renderer, then the canvases' widgets and the GUI
// pass's labels. CPU meshes and textures are made once per asset (or revision) and reused.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/render/FrameRenderer.h"

namespace kx {

class Atmosphere;
class Camera;
class Light;
class Mesh;
class Texture;
class Terrain;
class SkinnedMeshRenderer;
class SceneObject;
class RectTransform;
struct Anchor;

class SceneRenderer {
public:
    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Level of detail: a round primitive (sphere, capsule, cylinder) or a plane whose bounding
    // sphere spans fewer pixels of radius than these draws with a coarser mesh of the same shape.
    float lodMediumPixels = 60;
    float lodLowPixels = 16;

    // Linear fog from fogStart to fogEnd metres in the sky's colour (never past the far plane),
    // for scenes without an Atmosphere; with one, its haze and sky.
    float fogStart = 60;
    float fogEnd = 240;

    // The quality level drawn: -1 follows QualitySettings (levels 0-1 Low, 2-3 Medium, 4-5 High);
    // 0, 1 or 2 hold Low, Medium or High whatever the settings say.
    int qualityOverride = -1;
    RenderQuality CurrentQuality() const;

    // Fills the scene part of the frame (camera, clear colour, fog, light, meshes, lines) from the
    // world; drawScene is false when no camera is active. Clears what the frame held before.
    // The camera is the main one, or an enabled camera of a higher depth (it draws over the main
    // one, as a kill view does); without a main camera the deepest active one.
    void BuildScene(RenderFrame& frame);
    // Appends every active canvas's widgets (canvas sorting order, then hierarchy order) and then
    // the labels of the last GUI pass, in window pixels with the origin at the top-left.
    void BuildUi(UiDrawList& list);

    // The renderer's copy of an asset texture, made again when the texture's revision changes.
    // repeat: tiling (materials); otherwise clamped (UI pictures).
    std::shared_ptr<const TextureData> TextureFor(const std::shared_ptr<Texture>& texture, bool repeat);

    // Cache sizes (tests check that repeated frames make nothing new).
    size_t cachedPartMeshes() const { return parts_.size(); }
    size_t cachedTextures() const { return textures_.size(); }
    size_t cachedTerrains() const { return terrains_.size(); }
    size_t cachedSkins() const { return skins_.size(); }
    // Forgets cache entries whose asset or component is gone.
    void Prune();

private:
    struct PartDraw {
        std::shared_ptr<const MeshData> mesh;
        Matrix4x4 local;
        Color color;
        MeshDraw::Surface surface = MeshDraw::Surface::Plain;
    };
    struct PartsEntry {
        std::weak_ptr<Mesh> asset;
        std::vector<PartDraw> parts;
    };
    struct TextureEntry {
        std::weak_ptr<Texture> asset;
        uint64_t revision = 0;
        std::shared_ptr<TextureData> data;
    };
    struct TerrainEntry {
        std::shared_ptr<Anchor> anchor;  // keeps the key's address from being reused
        uint64_t revision = 0;
        std::shared_ptr<MeshData> mesh;
        std::shared_ptr<const std::vector<float>> heights;  // the grid the plants grow on
        std::shared_ptr<MeshData> horizon;                  // the far ground around it
        GroundStyle horizonStyle = GroundStyle::Meadow;
    };
    // A skinned renderer's own meshes, re-skinned every frame it is drawn.
    struct SkinEntry {
        std::shared_ptr<Anchor> anchor;
        std::vector<std::shared_ptr<MeshData>> meshes;
    };
    struct UiItem {
        RectTransform* rect;
        int order;
        int index;
        float alpha;  // a non-interactable button dims what it holds
    };

    struct LodLevels {
        const MeshData* full = nullptr;  // the shared primitive
        std::shared_ptr<const MeshData> medium, low;
    };

    void ApplyLevelOfDetail(RenderFrame& frame, float fieldOfView) const;
    void Walk(SceneObject* object, const Matrix4x4& parentWorld, RenderFrame& frame);
    const std::vector<PartDraw>* PartsFor(const std::shared_ptr<Mesh>& mesh);
    TerrainEntry* TerrainFor(Terrain& terrain);
    void DrawSkinned(SkinnedMeshRenderer& skin, const Matrix4x4& world, RenderFrame& frame);
    void CollectUi(SceneObject* object, int canvasOrder, bool underCanvas, float alpha, int& counter);
    void DrawWidget(const UiItem& item, UiDrawList& list);
    static void AddOutline(UiDrawList& list, const UiRect& rect, const std::string& text, const TextStyle& style,
                           Color color, float scale);

    std::map<const Mesh*, PartsEntry> parts_;
    std::map<std::pair<const Texture*, bool>, TextureEntry> textures_;
    std::map<const Terrain*, TerrainEntry> terrains_;
    std::map<const SkinnedMeshRenderer*, SkinEntry> skins_;
    std::vector<UiItem> uiItems_;
    std::vector<LodLevels> lods_;
    uint64_t frames_ = 0;
    // Found during the walk.
    Camera* firstCamera_ = nullptr;  // of the highest depth, first of equals
    Light* firstLight_ = nullptr;
    Atmosphere* firstAtmosphere_ = nullptr;
    struct SeenTerrain {
        Terrain* terrain;
        Matrix4x4 world;
    };
    std::vector<SeenTerrain> terrainsSeen_;
};

}  // namespace kx
