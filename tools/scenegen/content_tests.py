"""The content tests: one scenario per gameplay scene, made from the same level table."""

from .common import *  # noqa: F401,F403
from .ui import *  # noqa: F401,F403
from .meshes import *  # noqa: F401,F403
from .creatures import *  # noqa: F401,F403
from .rig import *  # noqa: F401,F403
from .scenes import *  # noqa: F401,F403
from .menus import *  # noqa: F401,F403
from .levels import *  # noqa: F401,F403

GRID_NAMES = {"normal": "ForestLevels", "snow": "SnowLevels", "desert": "DesertLevels"}

# 8. the content tests: one scenario per gameplay scene, made from the same level table
# =============================================================================================

def gameplay_test(env):
    e = ENVS[env]
    cur = {"normal": "CurrentLevel", "snow": "CurrentLevelSnow", "desert": "CurrentLevelDesert"}[env]
    counter = {"normal": "Level", "snow": "levelSnow", "desert": "levelDesert"}[env]
    rewards = level_rewards(env)
    steps = [{"load": "KX_Splash"}, {"frames": 1}]
    for i, plan in enumerate(LEVEL_PLAN):
        n = i + 1
        timer = plan.get("timer")
        steps += [
            {"set": "KX_SaveData.Instance." + cur, "value": i},
            {"load": e["scene"]},
            {"frames": 2},
            {"expect": {"active": "/Levels/Level%d" % n, "equals": True}},
            {"expect": {"exists": "/Levels/Level%d" % (n % len(LEVEL_PLAN) + 1), "equals": False}},
            {"expect": {"active": "/SoundManager/GameplayMusic", "equals": True}},
            {"expect": {"active": "/HUD/Objective", "equals": True}},
            {"expect": {"field": "/GameController:KX_GameController.levels[%d].coinReward" % i, "equals": rewards[i]}},
            {"expect": {"active": "/HUD/Timer", "equals": bool(timer)}},
            {"expect": {"field": "OnTrigerCall.instance", "equals": {"path": "/Levels/Level%d/Mission" % n}}},
            {"expect": {"field": "/Levels/Level%d/Mission:OnTrigerCall.LevelCompleteMission" % n, "equals": plan["kill"]}},
        ]
        if timer:
            total = timer[0] * 60 + timer[1] - 1
            steps.append({"expect": {"text": "/HUD/Timer/Text", "equals": "%02d:%02d" % (total // 60, total % 60)}})
        if plan.get("opening"):
            steps += [{"expect": {"active": "/Player", "equals": False}},
                      {"expect": {"active": "/Levels/Level%d/OpeningCamera1" % n, "equals": True}},
                      {"seconds": 25.1},
                      {"expect": {"active": "/Player", "equals": True}},
                      {"expect": {"active": "/HUD", "equals": True}}]
        else:
            steps.append({"expect": {"active": "/Player", "equals": True}})
        steps += [{"seconds": 0.1 + 0.04 * (len(objective_text(plan, env)) + 2)},
                  {"expect": {"text": "/HUD/Objective/Text", "equals": objective_text(plan, env)}},
                  {"expect": {"active": "/HUD/Objective/Ok", "equals": True}},
                  {"click": "/HUD/Objective/Ok"},
                  {"expect": {"active": "/HUD/Objective", "equals": False}}]
    # Level 1 to the end: pause and resume, completion, the doubled reward, the next level.
    steps += [
        {"set": "KX_SaveData.Instance." + cur, "value": 0},
        {"load": e["scene"]},
        {"frames": 2},
        {"click": "/HUD/Pause"},
        {"expect": {"active": "/Dialogs/PauseMenu", "equals": True}},
        {"set": "/Dialogs/PauseMenu/Window/Volume:Slider.value", "value": 0.5},
        {"expect": {"volume": None, "equals": 0.5}},
        {"expect": {"store": "audio", "equals": 0.5}},
        {"set": "/Dialogs/PauseMenu/Window/Music:Slider.value", "value": 0.5},
        {"expect": {"field": "/GameController:AudioMixer.MusicVol", "equals": -6.0206, "near": 0.01}},
        # The pause's interstitial moment lets the game run under the overlay for 3 s, then pauses.
        {"expect": {"active": "/adsManager/AdCanvas", "equals": True}},
        {"seconds": 3.1},
        {"expect": {"active": "/adsManager/AdCanvas", "equals": False}},
        {"expect": {"time_scale": None, "equals": 0}},
        {"click": "/Dialogs/PauseMenu/Window/Resume"},
        {"expect": {"time_scale": None, "equals": 1}},
        {"expect": {"active": "/Dialogs/PauseMenu", "equals": False}},
        {"call": "/GameController:KX_GameController.levelCompleted"},
        {"expect": {"active": "/Dialogs/LevelCompleteBanner", "equals": True}},
        {"seconds": 1.1},
        {"expect": {"active": "/Dialogs/LevelComplete", "equals": True}},
        {"expect": {"time_scale": None, "equals": 0}},
        {"expect": {"store": "coins", "equals": rewards[0]}},
        {"expect": {"store": counter, "equals": 2}},
        {"expect": {"text": "/Dialogs/LevelComplete/Window/RewardRow/Amount", "equals": str(rewards[0])}},
        {"click": "/Dialogs/LevelComplete/Window/DoubleReward"},
        {"expect": {"store": "coins", "equals": rewards[0] * 2}},
        {"expect": {"store": "gems", "equals": e["gem_base"]}},
        {"expect": {"active": "/Dialogs/LevelComplete/Window/DoubleReward", "equals": False}},
        {"expect": {"text": "/Dialogs/LevelComplete/Window/Coins/Amount", "equals": str(rewards[0] * 2)}},
        {"click": "/Dialogs/LevelComplete/Window/Next"},
        {"expect": {"field": "KX_SaveData.Instance." + cur, "equals": 1}},
        {"frames": 2},
        {"expect": {"scene": None, "equals": e["scene"]}},
        {"expect": {"active": "/Levels/Level2", "equals": True}},
        {"expect": {"time_scale": None, "equals": 1}},
    ]
    # A timed level that runs out: the failure dialog, then back to level selection.
    t = next(i for i, p in enumerate(LEVEL_PLAN) if p.get("timer"))
    secs = LEVEL_PLAN[t]["timer"][0] * 60 + LEVEL_PLAN[t]["timer"][1]
    steps += [
        {"set": "KX_SaveData.Instance." + cur, "value": t},
        {"load": e["scene"]},
        {"seconds": secs - 5},
        {"expect": {"active": "/Dialogs/LevelFailed", "equals": False}},
        {"expect": {"color": "/HUD/Timer/Text", "equals": [1, 0, 0, 1]}},
        {"seconds": 7},
        {"expect": {"active": "/Dialogs/LevelFailed", "equals": True}},
        # "TIME IS UP" went with the failure banner: nothing of it shows under the dialog.
        {"expect": {"active": "/Dialogs/LevelFailedBanner/TimeUp", "equals": True}},
        {"expect": {"active": "/Dialogs/LevelFailedBanner", "equals": False}},
        {"expect": {"text": "/HUD/Timer/Text", "equals": "00:00"}},
        {"expect": {"text": "/Dialogs/LevelFailed/Window/Reason", "equals": "Time ran out before the hunt was done."}},
        {"click": "/Dialogs/LevelFailed/Window/Menu"},
        {"frames": 1},
        {"expect": {"scene": None, "equals": "KX_LevelSelection"}},
        # The way back lands on this environment's level grid, not on the mode panel.
        {"frames": 1},
        {"expect": {"active": "/LevelCanvas/" + GRID_NAMES[env], "equals": True}},
        {"expect": {"active": "/LevelCanvas/ModeSelection", "equals": False}},
    ]
    doc = {"description": "Every level of %s activates with its objective, mission, countdown and opening; level 1 "
                          "completes with its reward doubled and leads to level 2; a countdown that runs out fails "
                          "the hunt. Written by tools/make_scenes.py." % e["scene"],
           "memory_mb": 1024, "steps": steps}
    write_json("content/gameplay_%s.scenario.json" % env, doc, base="tests")


# =============================================================================================


def rifles_test():
    """Each rifle as the table has it: the showroom's bars worked out from the numbers the hunt's
    weapon takes, and in the hunt its own model, numbers and the scope fitted in the shop."""
    steps = [{"load": "KX_Splash"}, {"frames": 1}, {"load": "KX_PlayerSelection"}, {"frames": 1}]
    sel = "/PlayerSelection:KX_PlayerSelection.Players[%d]."
    for i, w in enumerate(WEAPONS):
        bars = stat_bars(w)
        steps += [{"expect": {"field": sel % i + "Speed", "equals": bars["speed"]}},
                  {"expect": {"field": sel % i + "Health", "equals": bars["power"]}},
                  {"expect": {"field": sel % i + "Acceleration", "equals": bars["accuracy"]}},
                  {"expect": {"field": sel % i + "CoinsPrice", "equals": w["price"]}},
                  {"expect": {"field": sel % i + "UnlockThroughCoins", "equals": w["coins"]}},
                  {"expect": {"field": sel % i + "UnlockThroughWatchVideo", "equals": w.get("video", False)}}]
    weapon = "/Player/PlayerCamera:Weapon."
    for i, w in enumerate(WEAPONS):
        steps += [{"set": "KX_SaveData.Instance.finalPlayer", "value": i},
                  {"set": "KX_SaveData.Instance.CurrentLevel", "value": 0},
                  {"load": "KX_Gameplay"}, {"frames": 1}]
        for j in range(len(WEAPONS)):
            steps.append({"expect": {"active": "/Player/PlayerCamera/Gun/Rifle%d" % j, "equals": i == j}})
        steps += [{"expect": {"field": weapon + "Damage", "equals": w["damage"]}},
                  {"expect": {"field": weapon + "FireRate", "equals": w["rate"], "near": 1e-4}},
                  {"expect": {"field": weapon + "ClipSize", "equals": w["clip"]}},
                  {"expect": {"field": weapon + "Ammo", "equals": w["clip"]}},
                  {"expect": {"field": weapon + "ReloadTime", "equals": w["reload"], "near": 1e-4}},
                  {"expect": {"field": weapon + "ZoomFOV", "equals": scope_fovs(w)[1], "near": 1e-3}},  # none fitted: the factory 4x
                  {"expect": {"field": weapon + "FirePoint", "equals": {"path": "/Player/PlayerCamera/Gun/Rifle%d/Model/Muzzle" % i}}},
                  {"expect": {"field": weapon + "SwayAmount", "equals": w["sway"], "near": 1e-4}},
                  {"expect": {"field": weapon + "MuzzleFlash", "equals": {"path": "/Player/PlayerCamera/Gun/Rifle%d/Model/Muzzle/MuzzleFlash" % i}}},
                  {"expect": {"field": "/GameController:KX_GameController.gunMesh",
                              "equals": {"path": "/Player/PlayerCamera/Gun/Rifle%d/Model/Body" % i, "component": "MeshRenderer"}}}]
    doc = {"description": "The four rifles: the showroom's bars and prices come from the table whose numbers the hunt's "
                          "weapon takes; in the hunt each rifle is its own model with its own damage, fire rate, clip, "
                          "reload and zoom. Written by tools/make_scenes.py.",
           "memory_mb": 1024, "steps": steps}
    write_json("content/rifles.scenario.json", doc, base="tests")
