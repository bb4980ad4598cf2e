// The draw data of one frame and the OpenGL 3.3 renderer that draws it: lit meshes with fog,
// world-space lines, then the 2D UI pass. The scene fills a RenderFrame; nothing here knows the scene.
#pragma once
#include <array>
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
    int meshesDrawn = 0;
    int meshesCulled = 0;
    size_t triangles = 0;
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
