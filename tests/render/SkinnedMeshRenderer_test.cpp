// Skinned models on scene objects: the skeleton as child objects, the Animator's choice of clip by
// its parameters, playback speed, cross-fades from the pose the bones hold (a dead body starts in
// the pose of the kill), bone followers (hit zones) and the skinned vertices the renderer draws.
#include "platform/render/SkinnedMeshRenderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "platform/render/Components.h"
#include "platform/render/SceneRenderer.h"
#include "platform/scene/Scene.h"
#include "support/GlbFixture.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

class SkinnedTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::Reset();
        dir = fs::temp_directory_path() / ("kx_skin_" + std::to_string(::getpid()));
        fs::create_directories(dir / "models");
        fs::create_directories(dir / "templates");
        kxtest::GlbFixture f;
        // Each clip turns the tip to its own angle at t = 1, so a pose names its clip.
        f.clips = {{"Idle", 10}, {"Walk", 20}, {"Run", 30}, {"Attack", 40}, {"Fly", 50}, {"Glide", 60}, {"Bend", 90}};
        std::ofstream(dir / "models/stick.glb", std::ios::binary) << f.Bytes();
        AssetDatabase::Instance().SetRoot(dir.string());
    }
    void TearDown() override {
        World::Reset();
        AssetDatabase::Instance().SetRoot(KX_DEFAULT_ASSETS);
        fs::remove_all(dir);
    }
    // A stick creature with an animator (fields as given) and a zone on the tip at the rest
    // place of the triangle's upper left corner.
    SceneObject* Spawn(const std::string& animatorFields, const std::string& name = "Stick") {
        std::ofstream(dir / ("templates/" + name + ".json"))
            << R"({ "name": ")" << name << R"(", "components": [
                 { "type": "SkinnedMeshRenderer", "fields": { "model": { "asset": "models/stick" } } },
                 { "type": "Animator", "fields": )"
            << animatorFields << R"( } ],
               "children": [ { "name": "Zone", "position": [-0.5, 2, 0],
                               "components": [ { "type": "FollowBone", "fields": { "bone": "tip" } } ] } ] })";
        auto t = AssetDatabase::Instance().LoadTemplate("templates/" + name);
        return SceneObject::Instantiate(*t);
    }
    static float TipAngle(SceneObject* o) {
        Transform* tip = o->transform().Find("Armature/root/tip");
        EXPECT_NE(tip, nullptr);
        return tip ? Quaternion::Angle(tip->localRotation(), Quaternion::identity()) : -1;
    }
    fs::path dir;
};

TEST_F(SkinnedTest, JointsBecomeNamedChildObjectsInTheirRestPose) {
    SceneObject* o = Spawn("{}");
    auto* skin = o->GetComponent<SkinnedMeshRenderer>();
    ASSERT_EQ(skin->bones().size(), 2u);
    Transform* tip = o->transform().Find("Armature/root/tip");
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(skin->bones()[1].get(), tip->gameObject());
    EXPECT_NEAR(tip->localPosition().y, 1, 1e-6f);
    // Building again (a copy that already has them) reuses the objects.
    skin->BuildSkeleton();
    EXPECT_EQ(skin->bones()[1].get(), tip->gameObject());
    EXPECT_EQ(o->transform().Find("Armature")->childCount(), 1);
}

TEST_F(SkinnedTest, ParametersChooseTheClip) {
    struct Case {
        std::vector<std::pair<const char*, bool>> bools;
        const char* clip;
    } cases[] = {
        {{}, "Idle"},
        {{{"Idle", true}}, "Idle"},
        {{{"Walk", true}}, "Walk"},
        {{{"Walk", true}, {"Run", true}}, "Run"},
        {{{"Run", true}, {"Attack", true}}, "Attack"},
        {{{"Walk", false}, {"Idle", false}}, "Idle"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SceneObject* o = Spawn(R"({ "fade": 0 })", "Stick" + std::to_string(n++));
        auto* a = o->GetComponent<Animator>();
        for (auto& [p, v] : c.bools) a->SetBool(p, v);
        a->Advance(0);
        a->Advance(0.75f);
        EXPECT_EQ(a->currentClip(), c.clip);
        float degrees = c.clip[0] == 'I' ? 10 : c.clip[0] == 'W' ? 20 : c.clip[0] == 'R' ? 30 : 40;
        EXPECT_NEAR(TipAngle(o), degrees * 0.75f, 0.1f) << c.clip;
    }
}

TEST_F(SkinnedTest, FlySpeedDrivesTheFlapAndItsPace) {
    SceneObject* o = Spawn(R"({ "fade": 0, "states": [ { "clip": "Fly", "when": "flySpeed", "speedBy": "flySpeed" },
                                                       { "clip": "Glide" } ] })");
    auto* a = o->GetComponent<Animator>();
    a->Advance(0);
    EXPECT_EQ(a->currentClip(), "Glide");
    a->SetFloat("flySpeed", 0.5f);
    a->speed = 2;
    a->Advance(0);
    EXPECT_EQ(a->currentClip(), "Fly");
    a->Advance(0.4f);  // 0.4 s at 2 x 0.5
    EXPECT_NEAR(a->clipTime(), 0.4f, 1e-5f);
    EXPECT_NEAR(TipAngle(o), 50 * 0.4f, 0.1f);
    a->Advance(0.7f);  // loops past the end of the 1 s clip
    EXPECT_NEAR(a->clipTime(), 0.1f, 1e-4f);
    a->SetFloat("flySpeed", 0);
    a->Advance(0.1f);
    EXPECT_EQ(a->currentClip(), "Glide");
}

TEST_F(SkinnedTest, AClipThatDoesNotLoopHoldsItsLastFrame) {
    SceneObject* o = Spawn(R"({ "fade": 0, "states": [ { "clip": "Bend", "loop": false } ] })");
    auto* a = o->GetComponent<Animator>();
    a->Advance(0);
    a->Advance(5);
    EXPECT_NEAR(a->clipTime(), 1, 1e-6f);
    EXPECT_NEAR(TipAngle(o), 90, 0.05f);
}

TEST_F(SkinnedTest, ADeadBodyStartsInThePoseItWasGivenAndFadesIntoItsClip) {
    SceneObject* o = Spawn(R"({ "fade": 1.0, "states": [ { "clip": "Bend", "loop": false } ] })");
    Transform* tip = o->transform().Find("Armature/root/tip");
    // The pose of the kill, copied onto the bones before the body's first frame.
    tip->SetLocalRotation(Quaternion::Euler(0, 0, 60));
    auto* a = o->GetComponent<Animator>();
    a->Advance(0);
    EXPECT_NEAR(TipAngle(o), 60, 0.05f);
    a->Advance(0.5f);  // half faded between 60 about +z and the clip's 45 about -z
    float mid = TipAngle(o);
    EXPECT_GT(mid, 1);
    EXPECT_LT(mid, 59);
    a->Advance(0.6f);
    EXPECT_NEAR(TipAngle(o), 90, 0.05f);
}

TEST_F(SkinnedTest, ZonesFollowTheirBoneAndTheMeshSkinsToTheSamePlace) {
    SceneObject* o = Spawn(R"({ "fade": 0, "states": [ { "clip": "Bend", "loop": false } ] })");
    o->transform().SetPosition(Vector3(10, 0, 5));
    auto* a = o->GetComponent<Animator>();
    a->Advance(0);
    a->Advance(1);
    // The tip turned 90 degrees: the corner at (-0.5, 2) relative to the tip's joint (0, 1) is now at (1, 1.5).
    SceneObject* zone = SceneObject::Find("/Stick/Zone");
    ASSERT_NE(zone, nullptr);
    EXPECT_NEAR((zone->transform().localPosition() - Vector3(1, 1.5f, 0)).magnitude(), 0, 1e-4f);
    EXPECT_NEAR((zone->transform().position() - Vector3(11, 1.5f, 5)).magnitude(), 0, 1e-4f);
    EXPECT_NEAR(Quaternion::Angle(zone->transform().localRotation(), Quaternion::Euler(0, 0, -90)), 0, 0.05f);
    MeshData mesh;
    auto* skin = o->GetComponent<SkinnedMeshRenderer>();
    ASSERT_TRUE(skin->Skin(0, mesh));
    EXPECT_FALSE(skin->Skin(1, mesh));
    ASSERT_EQ(mesh.positions.size(), 3u);
    EXPECT_NEAR(mesh.positions[1][0], 1, 1e-4f);
    EXPECT_NEAR(mesh.positions[1][1], 1.5f, 1e-4f);
    EXPECT_NEAR(mesh.positions[0][1], 0, 1e-6f);  // the root's corner did not move

    // The renderer draws the skinned primitive at the object with the material's colour, one
    // cached mesh per renderer, re-skinned as the pose changes.
    SceneObject* cam = SceneObject::Create("Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<Camera>();
    SceneRenderer renderer;
    RenderFrame frame;
    renderer.BuildScene(frame);
    ASSERT_EQ(frame.meshes.size(), 1u);
    EXPECT_FLOAT_EQ(frame.meshes[0].color.r, 1);
    EXPECT_NEAR(frame.meshes[0].model.MultiplyPoint3x4(Vector3(0, 0, 0)).x, 10, 1e-5f);
    EXPECT_NEAR(frame.meshes[0].mesh->positions[1][0], 1, 1e-4f);
    o->transform().Find("Armature/root/tip")->SetLocalRotation(Quaternion::identity());
    frame.Clear();
    renderer.BuildScene(frame);
    EXPECT_NEAR(frame.meshes[0].mesh->positions[1][0], -0.5f, 1e-4f);
    EXPECT_EQ(renderer.cachedSkins(), 1u);
}

}  // namespace
}  // namespace kx
