// Inputs the fuzz programs (fuzz/) once failed on, each kept as a file under tests/fuzz_cases/<area>/
// and checked here for the same property the program checks. A new finding is a new file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/net/Picture.h"
#include "platform/scene/Scene.h"
#include "platform/script/ScenarioRunner.h"
#include "platform/store/KeyValueStore.h"

namespace fs = std::filesystem;
using namespace kx;

namespace {

// Replays saved inputs through the picture decoder, the key-value store, the asset and scene
// loaders and the script runner, checking that each input is either accepted or refused in the
// expected way. Cases() lists an area's files, skipping dot files and sorting the rest because
// directory order is unspecified. Scratch() gives the store and asset tests a folder to work in,
// so the saved inputs are copied and never changed. SCOPED_TRACE names the input in a failure,
// since one test loops over many.
std::vector<fs::path> Cases(const std::string& area) {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(fs::path(KX_TEST_DIR) / "fuzz_cases" / area))
        if (e.is_regular_file() && e.path().filename().string()[0] != '.') out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

// Binary mode keeps bytes such as line endings unchanged on every platform. A file that cannot be
// opened gives an empty string, not an error.
std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The process id keeps test processes running at the same time apart. Within one process the same
// name gives the same path, so a second call wipes what the first one left.
fs::path Scratch(const std::string& name) {
    fs::path p = fs::temp_directory_path() / ("kx-fuzzcase-" + std::to_string(getpid()) + "-" + name);
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

TEST(FuzzCases, PicturesDecodeOrAreRefusedCleanly) {
    for (auto& file : Cases("picture")) {
        SCOPED_TRACE(file.filename().string());
        Picture p = DecodeImage(Bytes(file));
        if (p.valid()) {
            EXPECT_LE(p.width, MaxImageSide);
            EXPECT_LE(p.height, MaxImageSide);
        } else {
            // A refused picture must be wholly empty; a width or pixels left from a half-finished
            // decode would fail here.
            EXPECT_EQ(p.width, 0);
            EXPECT_TRUE(p.rgba.empty());
        }
    }
}

TEST(FuzzCases, AnyStoreFileOpensAndKeepsWrites) {
    for (auto& file : Cases("store")) {
        SCOPED_TRACE(file.filename().string());
        fs::path dir = Scratch("store");
        std::string path = (dir / "kv.db").string();
        fs::copy_file(file, path);
        // Cleared for each file so that the message printed on a failed open belongs to this file
        // and not to an earlier one.
        Log::clearCaptured();
        {
            // The inner block ends the first handle before the path is opened again, so the 123
            // below is read through a new one.
            auto s = KeyValueStore::Open(path);
            ASSERT_NE(s, nullptr) << (Log::captured().empty() ? "" : Log::captured().back());
            // Getting the fallback 7 back shows that the fresh store holds no coins value from the
            // damaged file.
            EXPECT_EQ(s->GetInt("coins", 7), 7);
            s->SetInt("coins", 123);
        }
        auto again = KeyValueStore::Open(path);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->GetInt("coins", 0), 123);
        // The unreadable file was kept beside the fresh store.
        EXPECT_TRUE(fs::exists(path + ".corrupt-1"));
        // The handle is let go before its folder is deleted.
        again.reset();
        fs::remove_all(dir);
    }
}

// A scratch assets folder holding `file` with the case's bytes; the world reset around it.
class AssetsCase : public ::testing::Test {
protected:
    fs::path dir;
    // The file name may contain folders, as in "templates/F.json", so its parent is created first.
    // Each call replaces the folder of the previous input and resets the world, so loops can call
    // it repeatedly.
    void Use(const fs::path& bytes, const std::string& file) {
        dir = Scratch("assets");
        fs::create_directories((dir / file).parent_path());
        fs::copy_file(bytes, dir / file, fs::copy_options::overwrite_existing);
        AssetDatabase::Instance().SetRoot(dir.string());
        World::Reset();
    }
    // The path is still empty if Use() never ran, and then there is nothing to delete.
    void TearDown() override {
        World::Reset();
        if (!dir.empty()) fs::remove_all(dir);
    }
};

TEST_F(AssetsCase, BuildListsReadOrFailWithALoadError) {
    for (auto& file : Cases("build")) {
        SCOPED_TRACE(file.filename().string());
        Use(file, "build.json");
        // Loading without an exception passes too. Only LoadError is caught, so an exception of
        // another type fails the test, and the message must name the file at fault.
        try {
            World::Current().LoadBuildList();
        } catch (const LoadError& e) {
            EXPECT_NE(std::string(e.what()).find("build.json"), std::string::npos) << e.what();
        }
    }
}

TEST_F(AssetsCase, TemplatesLoadOrFailWithALoadError) {
    for (auto& file : Cases("template")) {
        SCOPED_TRACE(file.filename().string());
        Use(file, "templates/F.json");
        try {
            auto t = AssetDatabase::Instance().LoadTemplate("templates/F");
            // A template that loads must also survive being instantiated and run for one frame.
            EXPECT_NE(SceneObject::Instantiate(*t), nullptr);
            World::Current().Frame(0.02f);
        } catch (const LoadError& e) {
            EXPECT_NE(std::string(e.what()).find("F.json"), std::string::npos) << e.what();
        }
    }
}

TEST_F(AssetsCase, ScenesBuildOrFailWithALoadError) {
    for (auto& file : Cases("scene")) {
        SCOPED_TRACE(file.filename().string());
        Use(file, "scenes/S.json");
        std::string name;
        try {
            auto built = SceneBuilder::BuildSceneFile("scenes/S.json", name);
            std::vector<SceneObject*> roots;
            // Ownership moves into the world here, while the returned pointers are kept for
            // Activate(), which runs once all the roots have been added.
            for (auto& b : built) roots.push_back(World::Current().AddRoot(std::move(b)));
            World::Current().Activate(roots);
            World::Current().Frame(0.02f);
        } catch (const LoadError& e) {
            EXPECT_NE(std::string(e.what()).find("S.json"), std::string::npos) << e.what();
        }
    }
}

// Scripts run against the fuzz programs' own fixture assets; any script ends with 0, 1 or 2.
TEST(FuzzCases, ScriptsEndWithAnExitCodeAndTheClosingLine) {
    for (auto& file : Cases("scenario")) {
        SCOPED_TRACE(file.filename().string());
        ScenarioOptions opt;
        opt.scriptPath = file.string();
        opt.defaultAssets = std::string(KX_TEST_DIR) + "/../fuzz/assets";
        ScenarioResult r = ScenarioRunner::RunFile(opt);
        EXPECT_GE(r.exitCode, 0);
        EXPECT_LE(r.exitCode, 2);
        // Part of the closing tally, so a script that ends without printing it fails even with a
        // valid exit code.
        EXPECT_NE(r.output.find(" passed, "), std::string::npos) << r.output;
    }
}

}  // namespace
