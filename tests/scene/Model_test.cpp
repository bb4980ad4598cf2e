// Reading skinned models from glTF binaries: skeleton order, space conversion, clips and sampling,
// and broken files refused with their name and reason, leaving nothing loaded.
#include "platform/scene/Model.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "platform/scene/Scene.h"
#include "support/GlbFixture.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

// The bytes come from memory, so "stick.glb" is not opened and serves as the name for error
// messages. A LoadError is not caught and fails the calling test.
Model Read(const kxtest::GlbFixture& f) {
    Model m;
    Model::Read(f.Bytes(), "stick.glb", m);
    return m;
}

TEST(ModelRead, StickHasItsSkeletonTriangleAndClipInEngineSpace) {
    Model m = Read({});
    ASSERT_EQ(m.joints.size(), 2u);
    EXPECT_EQ(m.joints[0].name, "root");
    // A parent of -1 marks a root. Other parents are indices into the same list, as with the tip's
    // 0.
    EXPECT_EQ(m.joints[0].parent, -1);
    EXPECT_EQ(m.joints[1].name, "tip");
    EXPECT_EQ(m.joints[1].parent, 0);
    EXPECT_NEAR(m.joints[1].rest.position.y, 1, 1e-6f);
    ASSERT_EQ(m.primitives.size(), 1u);
    const ModelPrimitive& p = m.primitives[0];
    // glTF's +x (the model's left) is our -x.
    EXPECT_NEAR(p.positions[1].x, -0.5f, 1e-6f);
    EXPECT_NEAR(p.positions[2].x, 0.5f, 1e-6f);
    // Vertex 1 hangs on the tip alone: its first slot names joint 1 and carries the full weight.
    EXPECT_EQ(p.joints[1][0], 1);
    EXPECT_FLOAT_EQ(p.weights[1][0], 1);
    EXPECT_FLOAT_EQ(p.color.r, 1);
    // Normals computed when the file has none, pointing out of the clockwise front.
    Vector3 a = p.positions[p.indices[0]], b = p.positions[p.indices[1]], c = p.positions[p.indices[2]];
    // The cross product follows the index order, so the dot product below is 1 when the normal
    // agrees with the winding and -1 when it points to the back.
    Vector3 face = Vector3::Cross(b - a, c - a).normalized();
    EXPECT_NEAR(Vector3::Dot(face, p.normals[0]), 1, 1e-5f);
    ASSERT_NE(m.FindClip("Bend"), nullptr);
    EXPECT_EQ(m.FindClip("Run"), nullptr);
    EXPECT_FLOAT_EQ(m.FindClip("Bend")->length, 1);
    EXPECT_EQ(m.FindJoint("tip"), 1);
    // Failed lookups differ by kind: a clip gives nullptr and a joint gives -1, which must not be
    // used as an index.
    EXPECT_EQ(m.FindJoint("nose"), -1);
}

TEST(ModelRead, SamplingInterpolatesAndClampsAndMirrorsTheTurn) {
    Model m = Read({});
    const ModelClip& bend = *m.FindClip("Bend");
    std::vector<JointPose> poses;
    // The clip turns from 0 to 90 degrees in one second, so 0.5 s gives 45. Times outside the clip
    // hold the nearest end: 3 s stays at 90, where a looping clip would be back at its start.
    struct Case {
        float t, degrees;
    } cases[] = {{0, 0}, {0.5f, 45}, {1, 90}, {3, 90}, {-1, 0}};
    for (const Case& c : cases) {
        m.Sample(bend, c.t, poses);
        // The same vector is passed in for every case, so this also checks that Sample replaces
        // the poses instead of adding to them.
        ASSERT_EQ(poses.size(), 2u);
        EXPECT_NEAR(Quaternion::Angle(poses[1].rotation, Quaternion::identity()), c.degrees, 0.05f) << c.t;
        EXPECT_NEAR(poses[1].position.y, 1, 1e-6f);
    }
    // A turn of +90 about glTF z moves the tip's up toward glTF -x, which is our +x.
    m.Sample(bend, 1, poses);
    // The angles checked above have no sign, so a turn in the wrong direction would pass them.
    // Following the up axis shows which way it goes.
    Vector3 up = poses[1].rotation * Vector3::up();
    EXPECT_NEAR(up.x, 1, 1e-4f);
    std::vector<Matrix4x4> world;
    m.ModelSpace(poses, world);
    // A point one unit up in the tip's own space ends up one unit along +x, so the joint's turn is
    // applied to points placed relative to it.
    EXPECT_NEAR(world[1].MultiplyPoint3x4(Vector3(0, 1, 0)).x, 1, 1e-4f);
}

TEST(ModelRead, BrokenFilesAreRefusedWithTheirNameAndReason) {
    std::string good = kxtest::GlbFixture{}.Bytes();
    // Each of these fixtures departs from the good file in one setting, so the reason in the
    // message must come from that setting.
    kxtest::GlbFixture noSkin;
    noSkin.skin = false;
    kxtest::GlbFixture badJoint;
    // The skeleton has two joints, so 0 and 1 are the valid indices.
    badJoint.jointOfTip = 7;
    kxtest::GlbFixture badIndex;
    badIndex.lastIndex = 9;
    kxtest::GlbFixture sparse;
    sparse.sparsePositions = true;
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"not glTF", "plain text, not a model", "not a readable glTF 2.0 binary"},
        {"empty", "", "not a readable glTF 2.0 binary"},
        {"truncated", good.substr(0, good.size() / 2), "not a readable glTF 2.0 binary"},
        {"no skin", noSkin.Bytes(), "no skin"},
        {"joint out of range", badJoint.Bytes(), "names joint 7"},
        {"index out of range", badIndex.Bytes(), "past the vertices"},
        {"sparse", sparse.Bytes(), "sparse"},
    };
    for (const Case& c : cases) {
        Model m;
        try {
            Model::Read(c.bytes, "models/broken.glb", m);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const LoadError& e) {
            std::string msg = e.what();
            // The name passed to Read must appear as given, folder included, so the author can
            // tell which file to mend.
            EXPECT_NE(msg.find("models/broken.glb"), std::string::npos) << c.what << ": " << msg;
            EXPECT_NE(msg.find(c.reason), std::string::npos) << c.what << ": " << msg;
        }
    }
}

class ModelAssets : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("kx_models_" + std::to_string(::getpid()));
        fs::create_directories(dir / "models");
        fs::create_directories(dir / "templates");
        AssetDatabase::Instance().SetRoot(dir.string());
    }
    void TearDown() override {
        // The database is shared by the whole process. Its root is put back before the folder
        // goes, or later tests would look for assets in a place that no longer exists.
        AssetDatabase::Instance().SetRoot(KX_DEFAULT_ASSETS);
        fs::remove_all(dir);
    }
    void Write(const std::string& rel, const std::string& bytes) {
        // Binary mode stops a platform that translates line ends from changing bytes of the model.
        std::ofstream(dir / rel, std::ios::binary) << bytes;
    }
    fs::path dir;
};

TEST_F(ModelAssets, ABrokenModelNamesItselfLoadsNothingAndFailsTheTemplateThatUsesIt) {
    Write("models/good.glb", kxtest::GlbFixture{}.Bytes());
    Write("models/bad.glb", "GLTF? no");
    auto& db = AssetDatabase::Instance();
    auto good = db.LoadModel("models/good");
    ASSERT_TRUE(good);
    EXPECT_EQ(db.LoadModel("models/good"), good);  // cached
    // If a half-read model stayed in the cache, the second attempt would return it instead of
    // throwing.
    for (int attempt = 0; attempt < 2; ++attempt) {  // nothing of the broken file is kept
        try {
            db.LoadModel("models/bad");
            ADD_FAILURE() << "a broken model loaded";
        } catch (const LoadError& e) {
            EXPECT_NE(std::string(e.what()).find("bad.glb"), std::string::npos) << e.what();
        }
    }
    // An absent file gives the same exception type as a broken one, so callers need a single
    // catch.
    EXPECT_THROW(db.LoadModel("models/missing"), LoadError);
    Write("templates/Stick.json",
          R"({ "name": "Stick", "components": [ { "type": "SkinnedMeshRenderer", "fields": { "model": { "asset": "models/bad" } } } ] })");
    try {
        db.LoadTemplate("templates/Stick");
        ADD_FAILURE() << "a template with a broken model loaded";
    } catch (const std::exception& e) {
        // The message must lead to the model that is broken, not just to the template that refers
        // to it.
        EXPECT_NE(std::string(e.what()).find("bad.glb"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace kx
