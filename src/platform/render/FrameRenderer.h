// The draw data of one frame and the OpenGL 3.3 renderer that draws it: a sun shadow map, lit and
// instanced meshes, layered terrain, grass and shrubs around the eye, the sky, falling snow, fog,
// world-space lines, then the 2D UI pass. The scene fills a RenderFrame; nothing here knows the scene.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/CameraMath.h"
#include "platform/render/MeshData.h"
#include "platform/math/Color.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/render/TextureData.h"
#include "platform/ui/UiDrawList.h"

namespace kx {

struct RenderCamera {
    Vector3 position{0, 1, -10};
    Quaternion rotation;  // the camera looks along its local +z
    float fieldOfView = 60;                     // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000;
    float aspect = 0;  // 0: the viewport's width / height
};

struct RenderFog {
    bool enabled = false;
    Color color{0.5f, 0.5f, 0.5f, 1};
    float start = 0;  // linear fog by distance from the camera, metres
    float end = 300;
    // Above 0: haze that thickens with distance (1 - exp(-density * d)) instead of the linear
    // ramp, so far animals stay visible through a scope while the horizon melts into the sky.
    float density = 0;
};

// The sky drawn behind everything (when enabled; otherwise the clear colour shows).
struct RenderSky {
    bool enabled = false;
    Color zenith{0.3f, 0.5f, 0.85f, 1};
    Color horizon{0.7f, 0.8f, 0.9f, 1};
    Color clouds{1, 1, 1, 1};
    float cloudCover = 0.4f;  // 0 clear .. 1 overcast
};

enum class GroundStyle { Meadow, Snow, Desert };

// The ground the grass and shrubs grow on: a height grid as the terrain has it.
struct RenderGround {
    std::shared_ptr<const std::vector<float>> heights;  // samples x samples, row by row along z
    int samples = 0;
    Vector3 origin;        // world position of sample (0, 0)
    float sizeX = 0, sizeZ = 0;
    float maxHeight = 1;   // the terrain's height range above the origin
    GroundStyle style = GroundStyle::Meadow;
    uint64_t revision = 0;  // changes when the grid does
};

// What a quality level buys: shadow map resolution and filtering, plants around the eye, and the
// smallest on-screen size an object is still drawn at.
struct RenderQuality {
    int shadowMapSize = 2048;    // 0: no shadows
    int shadowTaps = 2;          // hardware-filtered taps: 1, or 2 for a softer edge
    float shadowDistance = 90;   // metres around the eye that receive shadows
    float grassDistance = 30;    // metres
    float grassDensity = 1.0f;   // tufts per square metre (shrubs are a fixed share of it)
    float minPixels = 0.5f;      // objects smaller than this radius on screen are skipped
    int snowFlakes = 2500;
    bool cloudDetail = true;
    // The world is drawn at this share of the window's size and stretched to it (the UI always
    // at full size): the software renderer's and a phone's cost grows with the pixels shaded.
    float renderScale = 1;
    static RenderQuality Low();
    static RenderQuality Medium();
    static RenderQuality High();
};

struct RenderWeather {
    float snowfall = 0;  // 0 none .. 1 heavy
    float wind = 0.5f;   // sway of plants and drift of snow and clouds
};

struct RenderLight {
    Vector3 direction{0.3f, -1.0f, 0.4f};  // the way the light travels (a light's forward)
    Color color{1, 0.96f, 0.88f, 1};
    float intensity = 1;
    Color ambient{0.35f, 0.38f, 0.42f, 1};
};

struct MeshDraw {
    std::shared_ptr<const MeshData> mesh;
    Matrix4x4 model = Matrix4x4::identity();  // local to world
    Color color = Color::white();
    std::shared_ptr<const TextureData> texture;  // optional, multiplied with color
    std::array<float, 2> textureScale{1, 1};
    bool lit = true;
    bool castShadows = true;
    // How the surface is shaded: Plain (colour and texture), Bark and Leaves (generated detail on
    // top of the colour), Terrain (layers by height and slope from RenderFrame::ground's style).
    enum class Surface : uint8_t { Plain, Bark, Leaves, Terrain };
    Surface surface = Surface::Plain;
};

// A polyline drawn as a ribbon facing the camera, width in metres.
struct LineDraw {
    std::vector<Vector3> points;  // world space
    Color color = Color::white();
    float width = 0.1f;
};

struct RenderFrame {
    bool drawScene = true;  // false: only clear and draw the UI (menus without a camera)
    RenderCamera camera;
    Color clearColor{0.45f, 0.62f, 0.85f, 1};
    RenderFog fog;
    RenderLight light;
    RenderSky sky;
    RenderGround ground;  // no heights: no grass or shrubs
    RenderQuality quality;
    RenderWeather weather;
    double time = 0;  // seconds, for wind and snow
    std::vector<MeshDraw> meshes;
    std::vector<LineDraw> lines;
    UiDrawList ui;  // window pixels, origin top-left

    void Clear() {
        meshes.clear();
        lines.clear();
        ui.Clear();
    }
};

struct RenderStats {
    int meshesDrawn = 0;   // mesh instances drawn in the main pass
    int meshesCulled = 0;  // outside the view or too small to see
    int drawCalls = 0;     // every draw call of the frame, shadow pass and UI included
    int shadowCasters = 0;
    int grassTufts = 0;
    size_t triangles = 0;  // in the main pass and the UI
    int uiBatches = 0;
    int glErrors = 0;  // OpenGL errors raised while drawing this frame (0 unless something is wrong)
};

class FrameRenderer {
public:
    // Needs a current OpenGL 3.3 core context (Window makes one); nullptr with a reason otherwise.
    static std::unique_ptr<FrameRenderer> Create(std::string* error = nullptr);
    ~FrameRenderer();
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;

    // Draws the frame into the default framebuffer of width x height pixels. Meshes and textures
    // are uploaded on first use and their GPU copies freed once nothing else holds them.
    void Render(const RenderFrame& frame, int width, int height);
    const RenderStats& stats() const { return stats_; }

private:
    FrameRenderer();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    RenderStats stats_;
};

}  // namespace kx
