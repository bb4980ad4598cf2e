// A fresh headless world per test, with input sampling and the GUI pass wired as the runner wires them.
#pragma once
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/math/Random.h"
#include "platform/scene/Scene.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Gui.h"

// Gives each test a freshly reset world, input state and GUI skin, and installs the frame hooks
// that sample input, run the event system and open the GUI pass. Tests build objects with Make,
// advance time with Frames and look up GUI text with FindLabel. A derived SetUp must call this one
// before making objects, since it resets the world.
class CreatureWorld : public ::testing::Test {
protected:
    void SetUp() override {
        kx::World::Reset();
        kx::Input::Reset();
        kx::Time::SetTimeScale(1);
        auto& hooks = kx::World::Current().hooks;
        kx::EventSystem::Reset();
        hooks.sampleInput = [] {
            kx::Input::Sample();
            kx::EventSystem::Process();
        };
        hooks.endFrame = [] { kx::Input::EndFrame(); };
        hooks.beginGui = [] { kx::GUI::BeginPass(); };
        kx::Random::InitState(1234);
        kx::GUI::skin() = kx::GUISkin{};
        kx::Log::clearCaptured();
    }
    void TearDown() override {
        kx::World::Reset();
        kx::Input::Reset();
    }
    static void Frames(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) kx::World::Current().Frame(dt);
    }
    static kx::SceneObject* Make(const std::string& name, kx::Vector3 pos = {0, 0, 0},
                                 kx::SceneObject* parent = nullptr) {
        kx::SceneObject* o = kx::SceneObject::Create(name, parent);
        // Set after parenting and in world space: {3, 1, 4} under a parent at {3, 0, 4} sits one
        // unit above it.
        o->transform().SetPosition(pos);
        return o;
    }
    static const kx::GuiLabel* FindLabel(const std::string& text) {
        for (auto& l : kx::GUI::Labels())
            if (l.text == text) return &l;
        return nullptr;
    }
};
