// The Scenes enumeration: values, the scene names they stand for, and reading them from scene data.
#include "profile/Scenes.h"

#include <gtest/gtest.h>

#include "platform/scene/Scene.h"

namespace {

// Pins the number and the name of the scene enumerators, then reads them from JSON in both forms.
// Data may hold a bare number, so moving an enumerator would change which scene that number
// selects.
TEST(Scenes, EachValueNamesItsSceneByEnumerator) {
    const std::pair<Scenes, const char*> table[] = {
        {Scenes::KX_Splash, "KX_Splash"},
        {Scenes::KX_MainMenu, "KX_MainMenu"},
        {Scenes::KX_PlayerSelection, "KX_PlayerSelection"},
        {Scenes::KX_LevelSelection, "KX_LevelSelection"},
        {Scenes::KX_GameplaySnow, "KX_GameplaySnow"},
        {Scenes::KX_GameplayDesert, "KX_GameplayDesert"},
        {Scenes::KX_Gameplay, "KX_Gameplay"},
    };
    // Counts up along the table, so row order is the expected numbering: KX_Splash is 0 and
    // KX_Gameplay is 6.
    int expected = 0;
    for (auto& [value, name] : table) {
        EXPECT_EQ(static_cast<int>(value), expected++) << name;
        EXPECT_EQ(SceneNameOf(value), name);
    }
}

TEST(Scenes, SceneDataReadsEnumeratorNamesAndNumbers) {
    kx::ReadCtx r;
    Scenes s = Scenes::KX_Splash;
    kx::FromJson(s, kx::json("KX_LevelSelection"), r);
    EXPECT_EQ(s, Scenes::KX_LevelSelection);
    kx::FromJson(s, kx::json(6), r);
    EXPECT_EQ(s, Scenes::KX_Gameplay);
    // Names must match exactly; the space makes this one unknown, and reading it throws instead of
    // picking a similar scene.
    EXPECT_THROW(kx::FromJson(s, kx::json("KX_Gameplay Snow"), r), kx::LoadError);
    EXPECT_EQ(kx::ToJson(Scenes::KX_MainMenu, kx::WriteCtx{}), kx::json("KX_MainMenu"));
}

}  // namespace
