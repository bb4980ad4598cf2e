// The window, renderer and event translation against a real display (skipped when there is none;
// run under Xvfb for the full check). Saves a screenshot of a test frame.
#include "platform/render/Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "platform/render/FrameRenderer.h"
#include "platform/render/Screenshot.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb_image.h>

namespace kx {
namespace {

TEST(WindowKeys, NamesFollowTheInputLayer) {
    EXPECT_EQ(Window::KeyName(SDL_SCANCODE_ESCAPE), "Escape");
    EXPECT_EQ(Window::KeyName(SDL_SCANCODE_SPACE), "Space");
    EXPECT_EQ(Window::KeyName(SDL_SCANCODE_LALT), "LeftAlt");
    EXPECT_EQ(Window::KeyName(SDL_SCANCODE_LCTRL), "LeftControl");
    EXPECT_EQ(Window::KeyName(SDL_SCANCODE_W), "W");
    EXPECT_EQ(Window::KeyName(SDL_SCANCODE_1), "Alpha1");
    EXPECT_EQ(Window::KeyName(SDL_SCANCODE_0), "Alpha0");
    EXPECT_EQ(Window::KeyName(SDL_SCANCODE_F12), "F12");
    EXPECT_EQ(Window::KeyName(SDL_SCANCODE_UP), "UpArrow");
    EXPECT_EQ(Window::KeyName(SDL_SCANCODE_AC_BACK), "Escape");
    EXPECT_EQ(Window::KeyName(SDL_SCANCODE_APPLICATION), "");
}

MeshDraw Draw(std::shared_ptr<const MeshData> mesh, const Matrix4x4& model, const Color& color) {
    MeshDraw d;
    d.mesh = std::move(mesh);
    d.model = model;
    d.color = color;
    return d;
}

// SDL's video start-up (D-Bus) and Mesa's GL driver keep allocations to the end of the process,
// which the leak checker reports; allocations made while a window exists are left out of it.
// Our own mesh, text and audio code is leak-checked by its own tests.
void IgnoreLeaks(bool ignore) {
#if defined(__SANITIZE_ADDRESS__)
    if (ignore) {
        __lsan_disable();
    } else {
        __lsan_enable();
    }
#else
    (void)ignore;
#endif
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        IgnoreLeaks(true);
        std::string error;
        window = Window::Create({}, &error);
        if (!window) GTEST_SKIP() << "no display: " << error;
        renderer = FrameRenderer::Create(&error);
        ASSERT_NE(renderer, nullptr) << error;
    }
    void TearDown() override {
        renderer.reset();
        window.reset();
        IgnoreLeaks(false);
    }
    std::unique_ptr<Window> window;
    std::unique_ptr<FrameRenderer> renderer;
};

TEST_F(WindowTest, DrawsMeshesLinesAndTextAndSavesAPicture) {
    const int w = window->width(), h = window->height();
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);

    RenderFrame frame;
    frame.clearColor = {0.2f, 0.3f, 0.6f, 1};
    frame.camera.position = {0, 1, -5};
    frame.fog = {true, {0.2f, 0.3f, 0.6f, 1}, 20, 60};
    const float yawDegrees = 35.0f;
    frame.meshes.push_back(Draw(MeshData::SharedPrimitive(PrimitiveType::Cube),
                            Matrix4x4::TRS({0, 1, 0}, Quaternion::Euler(0, yawDegrees, 0), {1.5f, 1.5f, 1.5f}),
                            {0.9f, 0.1f, 0.1f, 1}));
    // +x must land on the right of the picture.
    frame.meshes.push_back(Draw(MeshData::SharedPrimitive(PrimitiveType::Sphere),
                            Matrix4x4::TRS({2.5f, 1, 0}, Quaternion(), {1, 1, 1}), {0.1f, 0.2f, 0.9f, 1}));
    frame.meshes.push_back(Draw(MeshData::SharedPrimitive(PrimitiveType::Plane),
                            Matrix4x4::TRS({0, 0, 5}, Quaternion(), {3, 1, 3}), {0.3f, 0.7f, 0.2f, 1}));
    // Behind the camera: culled.
    frame.meshes.push_back(Draw(MeshData::SharedPrimitive(PrimitiveType::Capsule),
                            Matrix4x4::TRS({0, 1, -20}, Quaternion(), {1, 1, 1}), {1, 1, 0, 1}));
    frame.lines.push_back({{{-3, 2.5f, 0}, {-1, 2.5f, 0}}, {1, 1, 0, 1}, 0.1f});
    TextStyle style;
    style.font = FontStyle::Bold;
    style.size = 48;
    style.alignment = TextAnchor::UpperCenter;
    frame.ui.AddText({0, 20, static_cast<float>(w), 80}, "kxhunt", style, {1, 1, 1, 1});
    UiQuad ring;
    ring.rect = {40, 560, 120, 120};
    ring.color = {1, 0.8f, 0, 0.9f};
    ring.fillMethod = FillMethod::Radial360;
    ring.fillAmount = 0.7f;
    frame.ui.AddQuad(ring);
    // A picture whose top row is red and bottom row blue must show red on top.
    auto picture = std::make_shared<TextureData>(
        2, 2, std::vector<uint8_t>{255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255});
    picture->linearFilter = false;
    frame.ui.AddImage({1100, 560, 100, 100}, picture);
    // A textured, lit terrain patch (exercises mesh textures and the heightfield).
    std::vector<float> heights;
    for (int i = 0; i < 9 * 9; ++i) heights.push_back(0.3f * std::sin(static_cast<float>(i)));
    MeshDraw terrain = Draw(std::make_shared<MeshData>(MeshData::Heightfield(heights, 9, 9, 4, 4)),
                            Matrix4x4::TRS({-6, 0, 2}, Quaternion(), {1, 1, 1}), {0.8f, 0.8f, 0.8f, 1});
    terrain.texture = picture;
    frame.meshes.push_back(terrain);

    renderer->Render(frame, w, h);
    EXPECT_EQ(renderer->stats().glErrors, 0);
    EXPECT_EQ(renderer->stats().meshesDrawn, 4);
    EXPECT_EQ(renderer->stats().meshesCulled, 1);
    EXPECT_GE(renderer->stats().uiBatches, 2);

    std::vector<uint8_t> px = Screenshot::ReadPixels(w, h);
    ASSERT_EQ(px.size(), static_cast<size_t>(w) * h * 4);
    auto at = [&](int x, int y) { return &px[(static_cast<size_t>(y) * w + x) * 4]; };  // y from the top
    // Sky at the top corner is the clear colour.
    EXPECT_NEAR(at(w - 5, 5)[2], 153, 2);
    // The cube in the middle is red, with its two visible faces lit differently.
    std::set<int> redShades;
    for (int x = w / 2 - 120; x <= w / 2 + 120; x += 4) {
        const uint8_t* p = at(x, h / 2);
        if (p[0] > 2 * p[1] + 10 && p[0] > 2 * p[2] + 10) redShades.insert(p[0] / 8);
    }
    EXPECT_GE(redShades.size(), 2u);
    // The blue sphere is right of the centre.
    int blueRight = 0, blueLeft = 0;
    for (int x = 0; x < w; x += 4) {
        const uint8_t* p = at(x, h / 2);
        // Lit from above, the sphere's middle is in half-shade: darker than the sky, but redless.
        if (p[2] > 2 * p[0] + 20 && p[2] > p[1] + 40 && p[2] > 100 && p[0] < 40) (x > w / 2 ? blueRight : blueLeft)++;
    }
    EXPECT_GT(blueRight, 5);
    EXPECT_EQ(blueLeft, 0);
    // White title text near the top.
    int white = 0;
    for (int y = 20; y < 100; ++y)
        for (int x = w / 2 - 150; x < w / 2 + 150; ++x)
            if (at(x, y)[0] > 240 && at(x, y)[1] > 240 && at(x, y)[2] > 240) ++white;
    EXPECT_GT(white, 300);
    EXPECT_EQ(at(1150, 580)[0], 255);
    EXPECT_EQ(at(1150, 580)[2], 0);
    EXPECT_EQ(at(1150, 640)[0], 0);
    EXPECT_EQ(at(1150, 640)[2], 255);

    const char* outEnv = std::getenv("KX_SCREENSHOT_OUT");
    std::string path = outEnv ? outEnv : (std::filesystem::temp_directory_path() / "kxhunt_window_test.png").string();
    ASSERT_TRUE(window->SaveScreenshot(path));
    int pw = 0, ph = 0, comp = 0;
    unsigned char* png = stbi_load(path.c_str(), &pw, &ph, &comp, 4);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(pw, w);
    EXPECT_EQ(ph, h);
    std::set<uint32_t> colours;
    for (int i = 0; i < pw * ph; i += 97) {
        colours.insert(static_cast<uint32_t>(png[i * 4]) << 16 | png[i * 4 + 1] << 8 | png[i * 4 + 2]);
    }
    // The file is upright: its top row is sky, not ground.
    EXPECT_NEAR(png[(5 * pw + pw - 5) * 4 + 2], 153, 2);
    stbi_image_free(png);
    EXPECT_GT(colours.size(), 20u);
    window->SwapBuffers();
}

// The sun's shadow map: a post over a plane darkens the ground on the far side from the sun, and
// only there; without a shadow map the ground is evenly lit. Grass and sky passes follow the
// frame's ground and sky.
TEST_F(WindowTest, TheSunCastsShadowsFromMeshesOntoTheGround) {
    const int w = window->width(), h = window->height();
    RenderFrame frame;
    frame.clearColor = {0.2f, 0.3f, 0.6f, 1};
    frame.camera.position = {0, 6, -9};
    frame.camera.rotation = Quaternion::Euler(30, 0, 0);
    frame.light.direction = {1, -1.2f, 0};  // the light travels towards +x: shadows fall right
    frame.meshes.push_back(Draw(MeshData::SharedPrimitive(PrimitiveType::Plane),
                                Matrix4x4::TRS({0, 0, 0}, Quaternion(), {2, 1, 2}), {0.7f, 0.7f, 0.7f, 1}));
    frame.meshes.back().castShadows = false;
    frame.meshes.push_back(Draw(MeshData::SharedPrimitive(PrimitiveType::Cube),
                                Matrix4x4::TRS({0, 1.5f, 0}, Quaternion(), {0.6f, 3, 0.6f}), {0.9f, 0.4f, 0.1f, 1}));
    auto picture = [&](int shadowMapSize) {
        frame.quality.shadowMapSize = shadowMapSize;
        renderer->Render(frame, w, h);
        EXPECT_EQ(renderer->stats().glErrors, 0);
        return Screenshot::ReadPixels(w, h);
    };
    const std::vector<uint8_t> lit = picture(0);
    EXPECT_EQ(renderer->stats().shadowCasters, 0);
    const std::vector<uint8_t> shadowed = picture(1024);
    EXPECT_EQ(renderer->stats().shadowCasters, 1);  // the post; the plane casts none
    // Compare the ground left and right of the post along a row below its foot.
    auto lum = [&](const std::vector<uint8_t>& px, int x, int y) {
        const uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
        return p[0] + p[1] + p[2];
    };
    int darkerRight = 0, darkerLeft = 0, brighter = 0;
    for (int y = h / 2; y < h; y += 6)
        for (int x = 0; x < w; x += 6) {
            const int d = lum(lit, x, y) - lum(shadowed, x, y);
            if (d > 60) (x > w / 2 ? darkerRight : darkerLeft)++;
            if (d < -30) ++brighter;
        }
    EXPECT_GT(darkerRight, 40);
    EXPECT_LT(darkerLeft, darkerRight / 10);
    EXPECT_EQ(brighter, 0);
    window->SwapBuffers();
}

// Draw calls do not grow with what is in view: copies of a mesh share one instanced call, and
// far copies too small to see are skipped, so a forest ten times as deep costs the same calls
// and not ten times the triangles.
TEST_F(WindowTest, DrawCallsStayBoundedAsTheViewGrowsDeeper) {
    const int w = window->width(), h = window->height();
    auto forest = [&](int rows) {
        RenderFrame frame;
        frame.camera.position = {0, 2, 0};
        frame.camera.farClip = 5000;
        for (int r = 0; r < rows; ++r)
            for (int c = -10; c <= 10; ++c) {
                const float z = 10.0f + static_cast<float>(r) * 20.0f;
                frame.meshes.push_back(Draw(MeshData::SharedPrimitive(r % 2 ? PrimitiveType::Cube : PrimitiveType::Sphere),
                                            Matrix4x4::TRS({static_cast<float>(c) * 6, 1, z}, Quaternion(), {1, 2, 1}),
                                            {0.3f, 0.5f, 0.2f, 1}));
            }
        renderer->Render(frame, w, h);
        EXPECT_EQ(renderer->stats().glErrors, 0);
        return renderer->stats();
    };
    const RenderStats near = forest(20);   // 420 objects to 400 m
    const RenderStats deep = forest(200);  // 4,200 objects to 4 km
    EXPECT_GT(near.meshesDrawn, 300);
    EXPECT_LE(near.drawCalls, 6);  // shadow pass and main pass, one call per mesh
    EXPECT_EQ(deep.drawCalls, near.drawCalls);
    EXPECT_GT(deep.meshesCulled, 2000);  // too small to see
    EXPECT_LT(deep.triangles, near.triangles * 5);  // ten times the objects
    window->SwapBuffers();
}

TEST_F(WindowTest, TranslatesPointerKeyAndTouchEvents) {
    window->PollEvents();  // drain whatever the window manager sent
    const int h = window->height();
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 300;
    e.motion.y = 100;
    e.motion.xrel = 5;
    e.motion.yrel = 3;
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.x = 300;
    e.button.y = 100;
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_W;
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = 2;
    SDL_PushEvent(&e);

    const InputEvents& in = window->PollEvents();
    EXPECT_FLOAT_EQ(in.mouseX, 300);
    EXPECT_FLOAT_EQ(in.mouseY, static_cast<float>(h - 100));  // origin at the bottom-left
    EXPECT_FLOAT_EQ(in.mouseDeltaX, 5);
    EXPECT_FLOAT_EQ(in.mouseDeltaY, -3);
    EXPECT_EQ(in.mouseDown[1], 1);
    EXPECT_TRUE(in.mouseHeld[1]);
    EXPECT_FLOAT_EQ(in.wheelY, 2);
    ASSERT_EQ(in.keysDown.size(), 1u);
    EXPECT_EQ(in.keysDown[0], "W");
    EXPECT_TRUE(in.keysHeld.count("W"));

    // Next frame: edges are gone, held state stays; then the key goes up.
    e = {};
    e.type = SDL_KEYUP;
    e.key.keysym.scancode = SDL_SCANCODE_W;
    SDL_PushEvent(&e);
    const InputEvents& in2 = window->PollEvents();
    EXPECT_EQ(in2.mouseDown[1], 0);
    EXPECT_TRUE(in2.mouseHeld[1]);
    EXPECT_FLOAT_EQ(in2.wheelY, 0);
    EXPECT_EQ(in2.keysUp.size(), 1u);
    EXPECT_FALSE(in2.keysHeld.count("W"));

    // A finger is the pointer's button 0; a second finger is ignored.
    e = {};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 7;
    e.tfinger.x = 0.25f;
    e.tfinger.y = 0.25f;
    SDL_PushEvent(&e);
    e.tfinger.fingerId = 8;
    e.tfinger.x = 0.9f;
    SDL_PushEvent(&e);
    const InputEvents& in3 = window->PollEvents();
    EXPECT_EQ(in3.mouseDown[0], 1);
    EXPECT_NEAR(in3.mouseX, 0.25f * 1280, 0.5f);
    EXPECT_NEAR(in3.mouseY, 0.75f * static_cast<float>(h), 0.5f);
    e = {};
    e.type = SDL_FINGERUP;
    e.tfinger.fingerId = 7;
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.5f;
    SDL_PushEvent(&e);
    const InputEvents& in4 = window->PollEvents();
    EXPECT_EQ(in4.mouseUp[0], 1);
    EXPECT_FALSE(in4.mouseHeld[0]);

    e = {};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    EXPECT_TRUE(window->PollEvents().quitRequested);
}

}  // namespace
}  // namespace kx
