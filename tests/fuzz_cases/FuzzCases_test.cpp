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

std::vector<fs::path> Cases(const std::string& area) {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(fs::path(KX_TEST_DIR) / "fuzz_cases" / area))
        if (e.is_regular_file()) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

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
        Log::clearCaptured();
        {
            auto s = KeyValueStore::Open(path);
            ASSERT_NE(s, nullptr) << (Log::captured().empty() ? "" : Log::captured().back());
            EXPECT_EQ(s->GetInt("coins", 7), 7);
            s->SetInt("coins", 123);
        }
        auto again = KeyValueStore::Open(path);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->GetInt("coins", 0), 123);
        // The unreadable file was kept beside the fresh store.
        EXPECT_TRUE(fs::exists(path + ".corrupt-1"));
        again.reset();
        fs::remove_all(dir);
    }
}

}  // namespace
