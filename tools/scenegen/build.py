"""Writes (or with --check compares) every generated file: the entry point behind tools/make_scenes.py."""

from .common import *  # noqa: F401,F403
from .ui import *  # noqa: F401,F403
from .meshes import *  # noqa: F401,F403
from .creatures import *  # noqa: F401,F403
from .rig import *  # noqa: F401,F403
from .scenes import *  # noqa: F401,F403
from .menus import *  # noqa: F401,F403
from .levels import *  # noqa: F401,F403
from .hunt import *  # noqa: F401,F403
from .content_tests import *  # noqa: F401,F403

# 9. main
# =============================================================================================

SCENE_FILES = [("KX_Splash", "scenes/KX_Splash.json"), ("KX_MainMenu", "scenes/KX_MainMenu.json"),
               ("KX_PlayerSelection", "scenes/KX_PlayerSelection.json"),
               ("KX_LevelSelection", "scenes/KX_LevelSelection.json"),
               ("KX_Gameplay Snow", "scenes/KX_Gameplay_Snow.json"),
               ("KX_Gameplay Desert", "scenes/KX_Gameplay_Desert.json"),
               ("KX_Gameplay", "scenes/KX_Gameplay.json")]


def main():
    strict = "--strict" in sys.argv
    check_level_plan()
    check = "--check" in sys.argv
    write_props()
    for w in WEAPONS:
        weapon_material(w)
    write_creature_templates()
    write_bullet()
    write_scope_mask()
    write_dust_template()
    rewards = {env: level_rewards(env) for env in ENVS}
    docs = {"KX_Splash": splash_scene(), "KX_MainMenu": main_menu_look_settings(main_menu_scene()),
            "KX_PlayerSelection": player_selection_scene(), "KX_LevelSelection": level_selection_scene(rewards)}
    for env in ENVS:
        docs[ENVS[env]["scene"]] = gameplay_scene(env)
    for name, rel in SCENE_FILES:
        write_json(rel, docs[name])
    for env in ENVS:
        gameplay_test(env)
    rifles_test()
    # Each scene's name beside its file, so that starting the game reads no scene file.
    write_json("build.json", {"scenes": [{"file": rel, "name": docs[name]["scene"]} for name, rel in SCENE_FILES]})
    write_json("app.json", {"package": "com.kxhunt.wildhunt", "version": "1.0", "store_host": "https://store.kxhunt.example"})
    if check:
        stale = flush_output(True)
        for rel in stale:
            print("make_scenes: out of date: %s" % rel)
        if stale:
            print("make_scenes: %d generated files differ; run python3 tools/make_scenes.py" % len(stale))
            return 1
        print("make_scenes: all %d generated files are up to date" % len(OUTPUT))
    else:
        flush_output(False)
        print("make_scenes: wrote %d files under %s" % (len(OUTPUT), ROOT))
    if MISSING:
        print("make_scenes: left out components of types not registered in this build: %s" % ", ".join(sorted(MISSING)))
        if strict:
            return 1
    return 0
