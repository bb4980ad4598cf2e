// Registers the Scenes enumeration, so scene files name values by enumerator, and maps a value to
// the scene name it stands for.
#include "profile/Scenes.h"

#include "platform/scene/Scene.h"

namespace {
const bool registered = kx::RegisterEnum<Scenes>("Scenes", {{"KX_Splash", 0},
                                                            {"KX_MainMenu", 1},
                                                            {"KX_PlayerSelection", 2},
                                                            {"KX_LevelSelection", 3},
                                                            {"KX_GameplaySnow", 4},
                                                            {"KX_GameplayDesert", 5},
                                                            {"KX_Gameplay", 6}});
}

std::string SceneNameOf(Scenes scene) {
    (void)registered;
    return kx::EnumName(scene);
}
