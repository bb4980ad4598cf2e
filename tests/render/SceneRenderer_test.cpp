// The scene-to-draw-data bridge without a display: which renderers, cameras and lights make it
// into a frame, where parts and lines end up, what is cached between frames, and the UI's order,
// placement, scaling and tints.
#include "platform/render/SceneRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/input/Input.h"
#include "platform/render/Components.h"
#include "platform/render/Terrain.h"
#include "platform/scene/Scene.h"
#include "platform/system/System.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UI.h"

namespace kx {
namespace {

class SceneRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::Reset();
        Input::Reset();
        EventSystem::Reset();
        Screen::SetSize(1280, 720);
        AssetDatabase::Instance().SetRoot(std::string(KX_TEST_DIR) + "/render/fixtures/scene");
        World::Current().LoadBuildList();
        World::Current().hooks = FrameHooks{};
    }
    void TearDown() override {
        World::Reset();
        Screen::SetSize(1280, 720);
    }
    void Load(const std::string& name) {
        ASSERT_TRUE(World::Current().ReplaceSceneNow(World::Current().SceneIndex(name)))
            << World::Current().lastLoadError();
    }
    static SceneObject* Find(const std::string& path) {
        SceneObject* o = SceneObject::Find(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    // The draws whose model matrix places the mesh origin at p.
    static std::vector<const MeshDraw*> DrawsAt(const RenderFrame& f, Vector3 p) {
        std::vector<const MeshDraw*> out;
        for (const MeshDraw& d : f.meshes)
            if ((d.model.MultiplyPoint3x4(Vector3(0, 0, 0)) - p).magnitude() < 1e-4f) out.push_back(&d);
        return out;
    }
    static void ExpectColor(const Color& c, const Color& want) {
        EXPECT_NEAR(c.r, want.r, 1e-5f);
        EXPECT_NEAR(c.g, want.g, 1e-5f);
        EXPECT_NEAR(c.b, want.b, 1e-5f);
        EXPECT_NEAR(c.a, want.a, 1e-5f);
    }

    SceneRenderer renderer;
    RenderFrame frame;
};

TEST_F(SceneRendererTest, DrawsActiveEnabledRenderersTerrainAndLines) {
    Load("World");
    renderer.BuildScene(frame);
    // Box, two parts of the statue, the crate and the terrain; not the inactive child nor the
    // disabled renderer.
    EXPECT_EQ(frame.meshes.size(), 5u);

    auto box = DrawsAt(frame, {1, 2, 3});
    ASSERT_EQ(box.size(), 1u);
    ExpectColor(box[0]->color, {1, 0.5f, 0.5f, 0.5f});
    EXPECT_EQ(box[0]->mesh, MeshData::SharedPrimitive(PrimitiveType::Cube));
    EXPECT_EQ(box[0]->texture, nullptr);

    // Parts: the object's transform (at x 10, scale 2) times the part's; part colour x material.
    auto lower = DrawsAt(frame, {10, 2, 0});
    auto upper = DrawsAt(frame, {10, 6, 0});
    ASSERT_EQ(lower.size(), 1u);
    ASSERT_EQ(upper.size(), 1u);
    ExpectColor(lower[0]->color, {0.5f, 0.5f, 0.5f, 0.5f});
    ExpectColor(upper[0]->color, {1, 0.5f, 0.5f, 0.5f});
    EXPECT_NEAR(upper[0]->mesh->boundsMax[1], 0.5f, 1e-4f);  // a sphere of diameter 1 (of some detail)
    Vector3 top = lower[0]->model.MultiplyPoint3x4(Vector3(0, 0.5f, 0));  // the cube part is 2 tall, x2
    EXPECT_NEAR(top.y, 4.0f, 1e-4f);
    Vector3 side = upper[0]->model.MultiplyPoint3x4(Vector3(1, 0, 0));  // rotated 90 about y: +x goes to -z
    EXPECT_NEAR(side.z, -2.0f, 1e-4f);

    auto crate = DrawsAt(frame, {-5, 0, 0});
    ASSERT_EQ(crate.size(), 1u);
    ASSERT_NE(crate[0]->texture, nullptr);
    EXPECT_EQ(crate[0]->texture->width(), 4);
    EXPECT_TRUE(crate[0]->texture->repeat);

    auto ground = DrawsAt(frame, {-20, 0, -20});
    ASSERT_EQ(ground.size(), 1u);
    ExpectColor(ground[0]->color, {0.2f, 0.6f, 0.2f, 1});
    EXPECT_EQ(ground[0]->mesh->positions.size(), 81u);
    EXPECT_NEAR(ground[0]->mesh->boundsMax[0], 40.0f, 1e-4f);

    ASSERT_EQ(frame.lines.size(), 1u);
    const LineDraw& beam = frame.lines[0];
    ASSERT_EQ(beam.points.size(), 2u);
    EXPECT_NEAR(beam.points[0].y, 5.0f, 1e-5f);  // local points moved by the object's position
    EXPECT_NEAR(beam.points[1].z, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(beam.width, 0.25f);
    ExpectColor(beam.color, {0, 1, 0, 1});
}

TEST_F(SceneRendererTest, CameraSkyFogAndLightComeFromTheScene) {
    Load("World");
    renderer.BuildScene(frame);
    ASSERT_TRUE(frame.drawScene);
    // The camera tagged MainCamera wins over one earlier in the hierarchy.
    EXPECT_FLOAT_EQ(frame.camera.fieldOfView, 55);
    EXPECT_NEAR(frame.camera.position.z, -10, 1e-5f);
    EXPECT_FLOAT_EQ(frame.camera.farClip, 150);
    ExpectColor(frame.clearColor, {0.5f, 0.6f, 0.7f, 1});
    EXPECT_TRUE(frame.fog.enabled);
    ExpectColor(frame.fog.color, frame.clearColor);
    EXPECT_LE(frame.fog.end, 150.0f);
    EXPECT_LT(frame.fog.start, frame.fog.end);
    // The sun points straight down (rotated 90 about x).
    EXPECT_NEAR(frame.light.direction.y, -1, 1e-4f);
    EXPECT_FLOAT_EQ(frame.light.intensity, 0.75f);
    ExpectColor(frame.light.ambient, {0.2f, 0.3f, 0.4f, 1});

    // A scope zoom changes the field of view; the next frame shows it.
    Find("/Main")->GetComponent<Camera>()->fieldOfView = 20;
    renderer.BuildScene(frame);
    EXPECT_FLOAT_EQ(frame.camera.fieldOfView, 20);

    // A camera of a higher depth draws over the main one while it is enabled.
    auto* side = Find("/Side")->GetComponent<Camera>();
    side->depth = 100;
    renderer.BuildScene(frame);
    EXPECT_FLOAT_EQ(frame.camera.fieldOfView, 40);
    side->SetEnabled(false);
    renderer.BuildScene(frame);
    EXPECT_FLOAT_EQ(frame.camera.fieldOfView, 20);
    side->SetEnabled(true);
    side->depth = 0;

    // Without a main camera the first active one draws.
    Find("/Main")->SetActive(false);
    renderer.BuildScene(frame);
    ASSERT_TRUE(frame.drawScene);
    EXPECT_FLOAT_EQ(frame.camera.fieldOfView, 40);
    ExpectColor(frame.clearColor, {0, 0, 0, 1});
}

TEST_F(SceneRendererTest, NoCameraDrawsNoScene) {
    Load("Empty");
    renderer.BuildScene(frame);
    EXPECT_FALSE(frame.drawScene);
}

TEST_F(SceneRendererTest, MeshesAndTexturesAreMadeOncePerAssetAndRevision) {
    Load("World");
    renderer.BuildScene(frame);
    auto crate = DrawsAt(frame, {-5, 0, 0})[0]->texture;
    auto ground = DrawsAt(frame, {-20, 0, -20})[0]->mesh;
    auto part = DrawsAt(frame, {10, 2, 0})[0]->mesh;
    const size_t parts = renderer.cachedPartMeshes(), textures = renderer.cachedTextures();
    for (int i = 0; i < 3; ++i) renderer.BuildScene(frame);
    EXPECT_EQ(DrawsAt(frame, {-5, 0, 0})[0]->texture, crate);
    EXPECT_EQ(DrawsAt(frame, {-20, 0, -20})[0]->mesh, ground);
    EXPECT_EQ(DrawsAt(frame, {10, 2, 0})[0]->mesh, part);
    EXPECT_EQ(renderer.cachedPartMeshes(), parts);
    EXPECT_EQ(renderer.cachedTextures(), textures);
    EXPECT_EQ(renderer.cachedTerrains(), 1u);

    // A new revision makes a new copy, with the new pixels.
    auto& tex = Find("/Crate")->GetComponent<MeshRenderer>()->sharedMaterial()->texture;
    tex->rgba[0] = 7;
    ++tex->revision;
    renderer.BuildScene(frame);
    auto again = DrawsAt(frame, {-5, 0, 0})[0]->texture;
    EXPECT_NE(again, crate);
    EXPECT_EQ(again->pixels()[0], 7);

    auto* terrain = Find("/Ground")->GetComponent<Terrain>();
    terrain->resolution = 5;
    terrain->Rebuild();
    renderer.BuildScene(frame);
    auto rebuilt = DrawsAt(frame, {-20, 0, -20})[0]->mesh;
    EXPECT_NE(rebuilt, ground);
    EXPECT_EQ(rebuilt->positions.size(), 25u);

    // An own material instance's colour shows without touching the shared asset.
    auto own = Find("/Box")->GetComponent<MeshRenderer>()->material();
    own->color = Color(0, 0, 1, 1);
    renderer.BuildScene(frame);
    ExpectColor(DrawsAt(frame, {1, 2, 3})[0]->color, {0, 0, 1, 1});
    ExpectColor(DrawsAt(frame, {10, 6, 0})[0]->color, {1, 0.5f, 0.5f, 0.5f});
}

TEST_F(SceneRendererTest, DistantRoundPrimitivesDrawCoarser) {
    Load("World");
    auto* box = Find("/Box");
    box->GetComponent<MeshRenderer>()->mesh = AssetDatabase::Instance().LoadMesh("sphere");
    const auto full = MeshData::SharedPrimitive(PrimitiveType::Sphere);
    auto trianglesAt = [&](float z) {
        box->transform().SetPosition(Vector3(0, 2, z));
        renderer.BuildScene(frame);
        auto d = DrawsAt(frame, {0, 2, z});
        EXPECT_EQ(d.size(), 1u);
        return d.empty() ? size_t(0) : d[0]->mesh->triangleCount();
    };
    // The camera is at z -10: close, farther, far.
    const size_t near = trianglesAt(-8), middle = trianglesAt(5), far = trianglesAt(60);
    EXPECT_EQ(near, full->triangleCount());
    EXPECT_LT(middle, near);
    EXPECT_LT(far, middle);
    EXPECT_GT(far, 0u);
    // A zoomed scope brings the detail back.
    Find("/Main")->GetComponent<Camera>()->fieldOfView = 2;
    EXPECT_EQ(trianglesAt(60), full->triangleCount());
    // Cubes have only one level.
    box->GetComponent<MeshRenderer>()->mesh = AssetDatabase::Instance().LoadMesh("cube");
    EXPECT_EQ(trianglesAt(60), MeshData::SharedPrimitive(PrimitiveType::Cube)->triangleCount());
}

// ---------------------------------------------------------------- interface

template <class T>
std::vector<const T*> Commands(const UiDrawList& list) {
    std::vector<const T*> out;
    for (const UiCommand& c : list.commands)
        if (const T* t = std::get_if<T>(&c)) out.push_back(t);
    return out;
}

// The copy drawn last: the text itself, over any rim drawn under it.
const UiText* TextOf(const UiDrawList& list, const std::string& s) {
    const UiText* found = nullptr;
    for (const UiText* t : Commands<UiText>(list))
        if (t->text == s) found = t;
    return found;
}

std::vector<const UiText*> CopiesOf(const UiDrawList& list, const std::string& s) {
    std::vector<const UiText*> out;
    for (const UiText* t : Commands<UiText>(list))
        if (t->text == s) out.push_back(t);
    return out;
}

size_t IndexOf(const UiDrawList& list, const std::string& text) {
    for (size_t i = 0; i < list.commands.size(); ++i)
        if (auto* t = std::get_if<UiText>(&list.commands[i]); t && t->text == text) return i;
    return list.commands.size();
}

// The quad whose rectangle is r (to a pixel).
const UiQuad* QuadAt(const UiDrawList& list, UiRect r) {
    for (const UiQuad* q : Commands<UiQuad>(list))
        if (std::fabs(q->rect.x - r.x) < 0.5f && std::fabs(q->rect.y - r.y) < 0.5f &&
            std::fabs(q->rect.width - r.width) < 0.5f && std::fabs(q->rect.height - r.height) < 0.5f)
            return q;
    return nullptr;
}

TEST_F(SceneRendererTest, WidgetsDrawInCanvasOrderThenHierarchyOrderWithTopLeftRects) {
    Load("Ui");
    UiDrawList list;
    renderer.BuildUi(list);
    // The back canvas (order 0) comes first though it is second in the scene.
    EXPECT_LT(IndexOf(list, "back"), IndexOf(list, "front"));
    EXPECT_LT(IndexOf(list, "locked"), IndexOf(list, "front"));

    // 100x50 at the reference bottom-left: top-left origin puts it at y = 720 - 50.
    const UiQuad* corner = QuadAt(list, {0, 670, 100, 50});
    ASSERT_NE(corner, nullptr);
    ExpectColor(corner->color, {0, 0, 1, 1});
    EXPECT_EQ(corner->texture, nullptr);

    const UiText* back = TextOf(list, "back");
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->style.size, 30);
    EXPECT_EQ(back->style.font, FontStyle::Bold);
    EXPECT_EQ(back->style.alignment, TextAnchor::UpperRight);
    ExpectColor(back->color, {1, 0, 0, 1});
    EXPECT_NEAR(back->rect.y, 360 - 100 - 25, 1e-3f);

    // Filled: a quarter from the bottom; an empty fill draws nothing; inactive and canvas-less
    // widgets draw nothing.
    const UiQuad* gauge = QuadAt(list, {940 - 50, 360 - 50, 100, 100});
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(gauge->fillMethod, FillMethod::Vertical);
    EXPECT_FLOAT_EQ(gauge->fillAmount, 0.25f);
    EXPECT_EQ(QuadAt(list, {940 - 50, 160 - 50, 100, 100}), nullptr);
    EXPECT_EQ(QuadAt(list, {640 - 25, 360 - 25, 50, 50}), nullptr);

    const UiQuad* picture = QuadAt(list, {340 - 32, 360 - 32, 64, 64});
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->texture, nullptr);
    EXPECT_FALSE(picture->texture->repeat);

    // The slider: its track over the whole rect and the fill to its value.
    EXPECT_NE(QuadAt(list, {440, 110 - 10, 400, 20}), nullptr);
    EXPECT_NE(QuadAt(list, {440, 110 - 10, 200, 20}), nullptr);
}

TEST_F(SceneRendererTest, TextWrapsOnlyWhenTheLinesFitTheRectangle) {
    Load("Ui");
    UiDrawList list;
    renderer.BuildUi(list);
    ASSERT_NE(TextOf(list, "WIDE PARAGRAPH TEXT"), nullptr);
    ASSERT_NE(TextOf(list, "WIDE TITLE TEXT"), nullptr);
    EXPECT_TRUE(TextOf(list, "WIDE PARAGRAPH TEXT")->style.wrap);  // tall enough for three lines
    EXPECT_FALSE(TextOf(list, "WIDE TITLE TEXT")->style.wrap);    // one line high: overflows instead
    EXPECT_TRUE(TextOf(list, "back")->style.wrap);                 // fits either way
}

TEST_F(SceneRendererTest, ALargerWindowScalesRectsAndTextUniformly) {
    Load("Ui");
    Screen::SetSize(2560, 1440);
    UiDrawList list;
    renderer.BuildUi(list);
    EXPECT_NE(QuadAt(list, {0, 1340, 200, 100}), nullptr);
    ASSERT_NE(TextOf(list, "back"), nullptr);
    EXPECT_FLOAT_EQ(TextOf(list, "back")->style.size, 60);

    // A wider window keeps the reference canvas centred.
    Screen::SetSize(1920, 720);
    UiDrawList wide;
    renderer.BuildUi(wide);
    EXPECT_NE(QuadAt(wide, {320, 670, 100, 50}), nullptr);
}

TEST_F(SceneRendererTest, ButtonsTintOnHoverAndPressAndDimWhenLocked) {
    Load("Ui");
    const UiRect go{540, 460 - 30, 200, 60}, locked{540, 560 - 30, 200, 60};
    UiDrawList list;
    renderer.BuildUi(list);
    ASSERT_NE(QuadAt(list, go), nullptr);
    ExpectColor(QuadAt(list, go)->color, {1, 1, 1, 1});
    const UiQuad* dim = QuadAt(list, locked);
    ASSERT_NE(dim, nullptr);
    EXPECT_LT(dim->color.r, 0.9f);
    EXPECT_LT(dim->color.a, 0.9f);
    // What a locked button holds is dimmed too.
    ASSERT_NE(TextOf(list, "locked"), nullptr);
    EXPECT_LT(TextOf(list, "locked")->color.a, 0.9f);

    // Hover (the pointer over the button, origin bottom-left), then press.
    Input::SetMousePosition(Vector3(640, 260, 0));
    Input::Sample();
    EventSystem::Process();
    UiDrawList hovered;
    renderer.BuildUi(hovered);
    const float hoverTint = QuadAt(hovered, go)->color.r;
    EXPECT_LT(hoverTint, 1.0f);
    Input::EndFrame();
    Input::SetMouseButton(0, true);
    Input::Sample();
    EventSystem::Process();
    UiDrawList pressed;
    renderer.BuildUi(pressed);
    EXPECT_LT(QuadAt(pressed, go)->color.r, hoverTint);
}

TEST_F(SceneRendererTest, GuiLabelsFollowTheWidgetsInScreenPixels) {
    Load("Ui");
    GUI::BeginPass();
    GUI::Label(Rect(10, 20, 300, 40), "plain");
    GUIStyle big;
    big.fontSize = 32;
    big.bold = true;
    big.alignment = TextAnchor::MiddleCenter;
    big.normal.textColor = Color(0, 1, 0, 1);
    GUI::Label(Rect(100, 200, 400, 80), "big", big);
    UiDrawList list;
    renderer.BuildUi(list);
    const UiText* plain = TextOf(list, "plain");
    const UiText* large = TextOf(list, "big");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(large, nullptr);
    EXPECT_FLOAT_EQ(plain->style.size, 16);
    EXPECT_FLOAT_EQ(plain->rect.x, 10);
    EXPECT_FLOAT_EQ(plain->rect.y, 20);
    EXPECT_FLOAT_EQ(large->style.size, 32);
    EXPECT_EQ(large->style.font, FontStyle::Bold);
    EXPECT_EQ(large->style.alignment, TextAnchor::MiddleCenter);
    ExpectColor(large->color, {0, 1, 0, 1});
    EXPECT_GT(IndexOf(list, "plain"), IndexOf(list, "front"));
    // Light labels are drawn over a dark rim (four offset copies first); a dark one is not.
    GUI::BeginPass();
    GUIStyle dark;
    dark.normal.textColor = Color(0.1f, 0.1f, 0.1f, 1);
    GUI::Label(Rect(10, 20, 300, 40), "light");
    GUI::Label(Rect(10, 80, 300, 40), "dark", dark);
    UiDrawList rims;
    renderer.BuildUi(rims);
    auto light = CopiesOf(rims, "light");
    ASSERT_EQ(light.size(), 5u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_LT(light[i]->color.r, 0.2f);
        EXPECT_NE(light[i]->rect.x, 10);
    }
    ExpectColor(light[4]->color, {1, 1, 1, 1});
    EXPECT_EQ(CopiesOf(rims, "dark").size(), 1u);
    GUI::BeginPass();
}


// An outdoor scene: the atmosphere makes the sky, the haze and the snow; the terrain is the
// ground plants grow on, with far ground around it; mesh parts keep their surfaces and the
// renderer's shadow flag.
TEST_F(SceneRendererTest, AtmosphereTerrainAndSurfacesReachTheFrame) {
    Load("Outdoors");
    renderer.BuildScene(frame);
    ASSERT_TRUE(frame.drawScene);
    EXPECT_TRUE(frame.sky.enabled);
    ExpectColor(frame.sky.zenith, {0.2f, 0.4f, 0.8f, 1});
    ExpectColor(frame.clearColor, {0.8f, 0.7f, 0.6f, 1});  // the horizon, not the camera's background
    ExpectColor(frame.fog.color, frame.clearColor);
    EXPECT_FLOAT_EQ(frame.fog.density, 0.002f);
    EXPECT_FLOAT_EQ(frame.sky.cloudCover, 1.0f);  // clamped
    EXPECT_FLOAT_EQ(frame.weather.snowfall, 0.5f);

    ASSERT_NE(frame.ground.heights, nullptr);
    EXPECT_EQ(frame.ground.samples, 9);
    EXPECT_EQ(frame.ground.style, GroundStyle::Desert);
    EXPECT_NEAR(frame.ground.origin.x, -20, 1e-5f);
    EXPECT_FLOAT_EQ(frame.ground.sizeZ, 40);
    // The terrain and its far ground, both shaded as terrain and casting no shadows.
    auto ground = DrawsAt(frame, {-20, 0, -20});
    ASSERT_EQ(ground.size(), 2u);
    for (const MeshDraw* d : ground) {
        EXPECT_EQ(d->surface, MeshDraw::Surface::Terrain);
        EXPECT_FALSE(d->castShadows);
    }
    const MeshData& far = *(ground[0]->mesh->positions.size() == 81 ? ground[1] : ground[0])->mesh;
    EXPECT_GT(far.boundsMax[0] - far.boundsMin[0], 5000.0f);

    auto tree = DrawsAt(frame, {2, 0, 2});
    ASSERT_EQ(tree.size(), 1u);  // the cube at the object's origin; bark and leaves sit higher
    EXPECT_EQ(tree[0]->surface, MeshDraw::Surface::Plain);
    std::vector<MeshDraw::Surface> surfaces;
    for (const MeshDraw& d : frame.meshes)
        if (d.surface != MeshDraw::Surface::Terrain) {
            surfaces.push_back(d.surface);
            EXPECT_FALSE(d.castShadows);
        }
    EXPECT_EQ(surfaces, (std::vector<MeshDraw::Surface>{MeshDraw::Surface::Bark, MeshDraw::Surface::Leaves,
                                                         MeshDraw::Surface::Plain}));
    // The far ground is made once.
    const MeshData* made = ground[0]->mesh.get();
    renderer.BuildScene(frame);
    EXPECT_EQ(DrawsAt(frame, {-20, 0, -20})[0]->mesh.get(), made);

    // A scene without an atmosphere has no sky pass, no far ground and no snow.
    Load("World");
    renderer.BuildScene(frame);
    EXPECT_FALSE(frame.sky.enabled);
    EXPECT_FLOAT_EQ(frame.fog.density, 0.0f);
    EXPECT_FLOAT_EQ(frame.weather.snowfall, 0.0f);
    EXPECT_EQ(DrawsAt(frame, {-20, 0, -20}).size(), 1u);
}

TEST_F(SceneRendererTest, QualityLevelsChooseShadowsPlantsAndDetail) {
    const int saved = QualitySettings::GetQualityLevel();
    Load("Outdoors");
    struct Case {
        int level;
        int override_;
        int shadowMapSize;
    };
    const Case cases[] = {{0, -1, RenderQuality::Low().shadowMapSize},    {1, -1, RenderQuality::Low().shadowMapSize},
                          {3, -1, RenderQuality::Medium().shadowMapSize}, {4, -1, RenderQuality::High().shadowMapSize},
                          {5, -1, RenderQuality::High().shadowMapSize},   {5, 0, RenderQuality::Low().shadowMapSize},
                          {0, 2, RenderQuality::High().shadowMapSize}};
    for (const Case& c : cases) {
        QualitySettings::SetQualityLevel(c.level);
        renderer.qualityOverride = c.override_;
        renderer.BuildScene(frame);
        EXPECT_EQ(frame.quality.shadowMapSize, c.shadowMapSize) << c.level << " " << c.override_;
    }
    renderer.qualityOverride = -1;
    QualitySettings::SetQualityLevel(saved);
    // Each level up buys more: sharper shadows further out, more grass further out, finer detail.
    const RenderQuality low = RenderQuality::Low(), medium = RenderQuality::Medium(), high = RenderQuality::High();
    EXPECT_LT(low.shadowMapSize, medium.shadowMapSize);
    EXPECT_LT(medium.shadowMapSize, high.shadowMapSize);
    EXPECT_LT(low.grassDistance * low.grassDistance * low.grassDensity,
              medium.grassDistance * medium.grassDistance * medium.grassDensity);
    EXPECT_LT(medium.grassDistance * medium.grassDistance * medium.grassDensity,
              high.grassDistance * high.grassDistance * high.grassDensity);
    EXPECT_GT(low.minPixels, high.minPixels);
}

TEST_F(SceneRendererTest, AMeshPartWithAnUnknownSurfaceIsAnError) {
    try {
        AssetDatabase::Instance().LoadMesh("meshes/bad_surface");
        FAIL() << "loaded";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("bad_surface"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("surface"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace kx
