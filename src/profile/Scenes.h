// The scene identifiers that scene controllers keep in their fields; a value names its scene by
// its enumerator name (KX_MainMenu loads "KX_MainMenu").
#pragma once
#include <string>

enum class Scenes : int {
    KX_Splash = 0,
    KX_MainMenu = 1,
    KX_PlayerSelection = 2,
    KX_LevelSelection = 3,
    KX_GameplaySnow = 4,
    KX_GameplayDesert = 5,
    KX_Gameplay = 6,
};

// The scene name a value stands for ("KX_MainMenu"). The snow and desert gameplay scenes are
// really named "KX_Gameplay Snow" / "KX_Gameplay Desert"; callers that load those use the literals.
std::string SceneNameOf(Scenes scene);
