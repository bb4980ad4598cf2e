// The build list: a scene named beside its file is listed without reading the file (the older
// form, a plain file name, still takes the name from the file), and an asynchronous load whose
// file is read on a worker arrives, or fails with the file named, as a load in the frame does.
#include <gmock/gmock.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/scene/Scene.h"

using namespace kx;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

class BuildList : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("kx-buildlist-" + std::to_string(getpid()));
    void SetUp() override {
        Log::setStderr(false);
        fs::create_directories(dir / "scenes");
        Write("build.json", R"({ "scenes": [ {"file": "scenes/A.json", "name": "Alpha"}, "scenes/B.json",
                                               {"file": "scenes/Broken.json", "name": "Broken"} ] })");
        Write("scenes/A.json", R"({ "scene": "Alpha", "objects": [ { "name": "Rock" } ] })");
        Write("scenes/B.json", R"({ "scene": "Beta", "objects": [ { "name": "Tree" } ] })");
        Write("scenes/Broken.json", R"({ "scene": "Broken", "objects": [ )");
        AssetDatabase::Instance().SetRoot(dir.string());
        World::Reset();
        World::Current().LoadBuildList();
    }
    void TearDown() override {
        World::Reset();
        Log::setStderr(true);
        fs::remove_all(dir);
    }
    void Write(const std::string& file, const std::string& text) { std::ofstream(dir / file) << text; }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) World::Current().Frame(0.02f);
    }
};

TEST_F(BuildList, NamesComeFromTheListOrElseFromTheFile) {
    // Named in the list: the file is not read to list it (changing it now changes nothing).
    Write("scenes/A.json", "not json at all");
    World::Current().LoadBuildList();
    EXPECT_EQ(World::Current().SceneIndex("Alpha"), 0);
    EXPECT_EQ(World::Current().SceneIndex("Beta"), 1);
    EXPECT_EQ(World::Current().SceneIndex("Broken"), 2);
    EXPECT_EQ(World::Current().SceneIndex("B"), -1);
    // An entry that is neither form is refused with the list named.
    Write("build.json", R"({ "scenes": [ {"file": "scenes/A.json"} ] })");
    try {
        World::Current().LoadBuildList();
        ADD_FAILURE() << "accepted";
    } catch (const LoadError& e) {
        EXPECT_THAT(e.what(), HasSubstr("build.json: scenes: expected file names"));
    }
}

TEST_F(BuildList, AsyncLoadsArriveOrFailAsLoadsInTheFrameDo) {
    ASSERT_TRUE(World::Current().ReplaceSceneNow(0));
    auto broken = SceneManager::LoadSceneAsync("Broken");
    ASSERT_TRUE(broken);
    Frames(6);
    EXPECT_TRUE(broken->isDone);
    EXPECT_LT(broken->progress, 1.0f) << "a failed load never reaches 1";
    EXPECT_THAT(World::Current().lastLoadError(), HasSubstr("Broken.json"));
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Alpha");
    EXPECT_TRUE(SceneObject::Find("Rock"));

    auto op = SceneManager::LoadSceneAsync("Beta");
    ASSERT_TRUE(op);
    Frames(6);
    EXPECT_TRUE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 1);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Beta");
    EXPECT_TRUE(SceneObject::Find("Tree"));
    EXPECT_FALSE(SceneObject::Find("Rock"));
}

}  // namespace
