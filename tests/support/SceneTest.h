// A test fixture for the scene layer: a fresh world, an empty Recorder log, the engine fixture
// assets, and helpers to build a scene from JSON and run frames.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/scene/Scene.h"
#include "support/Recorder.h"

namespace kxtest {

inline std::string FixtureDir(const std::string& name) { return std::string(KX_TEST_DIR) + "/scene/fixtures/" + name; }

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        kx::Log::setStderr(false);
        kx::Log::clearCaptured();
        kx::AssetDatabase::Instance().SetRoot(FixtureDir("engine"));
        kx::World::Reset();
        kx::World::Current().hooks = {};
        kx::World::Current().LoadBuildList();
        Recorder::Reset();
    }
    void TearDown() override {
        kx::World::Reset();
        kx::World::Current().hooks = {};
        kx::MainThreadQueue::main().drain();
        Recorder::Reset();
        kx::Log::setStderr(true);
    }

    // Builds a scene document and places it in the world as a load does (created + enabled run).
    std::vector<kx::SceneObject*> Load(const nlohmann::json& doc) {
        std::string name;
        auto built = kx::SceneBuilder::BuildScene(doc, "test.json", name);
        std::vector<kx::SceneObject*> roots;
        for (auto& b : built) roots.push_back(kx::World::Current().AddRoot(std::move(b)));
        kx::World::Current().Activate(roots);
        return roots;
    }
    // One object per name, each with a Recorder, at the root.
    std::vector<kx::SceneObject*> LoadRecorders(const std::vector<std::string>& names) {
        nlohmann::json objs = nlohmann::json::array();
        for (auto& n : names) objs.push_back({{"name", n}, {"components", {{{"type", "Recorder"}}}}});
        return Load({{"scene", "T"}, {"objects", objs}});
    }
    static void Frames(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) kx::World::Current().Frame(dt);
    }
    static Recorder* Rec(const std::string& path) {
        auto* o = kx::SceneObject::Find(path);
        return o ? o->GetComponent<Recorder>() : nullptr;
    }
    static void Hook(const std::string& line, std::function<void(Recorder&)> fn) {
        Recorder::Hooks()[line] = std::move(fn);
    }
    // Index of the first log line equal to `line`, or -1.
    static int IndexOf(const std::string& line, int from = 0) {
        auto& l = Recorder::Lines();
        for (int i = from; i < static_cast<int>(l.size()); ++i)
            if (l[i] == line) return i;
        return -1;
    }
    static bool Logged(const std::string& part) {
        for (auto& l : kx::Log::captured())
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};

}  // namespace kxtest
