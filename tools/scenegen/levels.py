"""Gameplay scenes and their levels: environments, the level table, objectives, the HUD and dialogs."""

from .common import *  # noqa: F401,F403
from .ui import *  # noqa: F401,F403
from .meshes import *  # noqa: F401,F403
from .creatures import *  # noqa: F401,F403
from .rig import *  # noqa: F401,F403
from .scenes import *  # noqa: F401,F403
from .menus import *  # noqa: F401,F403
from .hunt import *  # noqa: F401,F403

# 7. gameplay scenes and their levels
# =============================================================================================

class Ground:
    """The engine's terrain heights (platform/render/Terrain.cpp), so content sits on the ground."""

    def __init__(self, size, height, res, seed, rough, flat):
        self.size, self.height, self.res = size, height, res
        self.seed, self.rough, self.flat = seed, rough, flat
        self.origin = -size / 2.0
        n = res
        self.h = [[self._height(ix * size / (n - 1), iz * size / (n - 1)) for ix in range(n)] for iz in range(n)]

    @staticmethod
    def _hash(x, z, seed):
        M = 0xffffffff
        h = ((x & M) * 374761393 + (z & M) * 668265263 + (seed & M) * 2246822519) & M
        h = ((h ^ (h >> 13)) * 1274126177) & M
        h ^= h >> 16
        return (h & 0xffffff) / float(0xffffff)

    def _noise(self, x, z, seed):
        import math
        x0, z0 = int(math.floor(x)), int(math.floor(z))
        sm = lambda t: t * t * (3 - 2 * t)
        fx, fz = sm(x - x0), sm(z - z0)
        a, b = self._hash(x0, z0, seed), self._hash(x0 + 1, z0, seed)
        c, d = self._hash(x0, z0 + 1, seed), self._hash(x0 + 1, z0 + 1, seed)
        return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fz

    def _height(self, x, z):
        h, amp, freq, total = 0.0, 1.0, 1.0 / 40.0, 0.0
        for o in range(4):
            h += self._noise(x * freq, z * freq, self.seed + o * 101) * amp
            total += amp
            amp *= self.rough
            freq *= 2
        h = h / total * self.height
        if self.flat > 0:
            c = self.size * 0.5
            d = ((x - c) ** 2 + (z - c) ** 2) ** 0.5
            k = min(1.0, max(0.0, (d - self.flat) / (self.flat if self.flat > 1 else 1)))
            h *= k
        return h

    def at(self, x, z):
        n = self.res
        fx = min(max((x - self.origin) / self.size * (n - 1), 0), n - 1)
        fz = min(max((z - self.origin) / self.size * (n - 1), 0), n - 1)
        # The collider's triangles: each cell split along its (x0, z0)-(x1, z1) diagonal.
        x0, z0 = min(int(fx), n - 2), min(int(fz), n - 2)
        tx, tz = fx - x0, fz - z0
        H = self.h
        h00, h10, h01, h11 = H[z0][x0], H[z0][x0 + 1], H[z0 + 1][x0], H[z0 + 1][x0 + 1]
        if tz >= tx:
            return h00 + (h11 - h01) * tx + (h01 - h00) * tz
        return h00 + (h10 - h00) * tx + (h11 - h10) * tz


ENVS = {
    "normal": dict(scene="KX_Gameplay", flags={}, seed=11, ground=[0.33, 0.52, 0.26, 1], sky=[0.56, 0.72, 0.86, 1],
                   height=12, rough=0.5, trees=("pine", "oak"), rock="rock", light=(1, 0.96, 0.88, 1),
                   ambient=(0.4, 0.42, 0.45, 1), coin_base=100, gem_base=2, style="Meadow",
                   air=dict(zenithColor=[0.27, 0.47, 0.82, 1], horizonColor=[0.7, 0.79, 0.88, 1],
                            cloudColor=[1, 1, 1, 1], cloudCover=0.45, fogDensity=0.0006, wind=0.6)),
    "snow": dict(scene="KX_Gameplay Snow", flags={"snow": True}, seed=23, ground=[0.9, 0.92, 0.95, 1],
                 sky=[0.75, 0.8, 0.86, 1], height=16, rough=0.55, trees=("pine_snow", "pine_snow"), rock="rock",
                 light=(0.86, 0.9, 1, 1), ambient=(0.46, 0.52, 0.62, 1), coin_base=120, gem_base=3, style="Snow",
                 air=dict(zenithColor=[0.46, 0.55, 0.68, 1], horizonColor=[0.78, 0.82, 0.88, 1],
                          cloudColor=[0.86, 0.88, 0.92, 1], cloudCover=0.75, fogDensity=0.0011, snowfall=0.8,
                          wind=0.4)),
    "desert": dict(scene="KX_Gameplay Desert", flags={"desert": True}, seed=37, ground=[0.86, 0.7, 0.46, 1],
                   sky=[0.85, 0.78, 0.62, 1], height=9, rough=0.45, trees=("cactus", "cactus"), rock="rock_sand",
                   light=(1, 0.93, 0.8, 1), ambient=(0.48, 0.42, 0.36, 1), coin_base=140, gem_base=4, style="Desert",
                   air=dict(zenithColor=[0.4, 0.56, 0.8, 1], horizonColor=[0.9, 0.82, 0.67, 1],
                            cloudColor=[1, 0.97, 0.92, 1], cloudCover=0.15, fogDensity=0.0009, wind=0.5)),
}

# The ten playable levels of every environment. kill: the mission's count; timer: (min, sec);
# herd: creatures placed at the start (kind, count, min and max distance ahead of the hide);
# spawner: templates that a spawner near the route drops once the hunter is near;
# wolves: predators that charge the hunter; birds: (count, how many of them come home to land);
# border: a trigger volume ahead that fails the hunt when an animal escapes into it;
# corral: a fenced pen that completes the hunt when an animal is driven into it;
# opening: a camera sequence before the hunt.
LEVEL_PLAN = [
    dict(obj="Hunt 2 {Deer} grazing in the clearing in front of your hide.", kill=2,
         herd=[("Deer", 3, 32, 45)], patrol=45),
    dict(obj="Hunt 3 {Deer}. A lone {Wolf1} prowls nearby: keep it away from you!", kill=3, opening=True,
         herd=[("Deer", 3, 40, 60)], wolves=1, spawner=["Deer"], spawn_max=2, patrol=60),
    dict(obj="Hunt 3 {Boar} before the time runs out.", kill=3, timer=(3, 0),
         herd=[("Boar", 4, 35, 60)], patrol=60),
    dict(obj="Hunt 3 {Deer} before they escape over the ridge behind the red flags.", kill=3, border=True,
         herd=[("Deer", 5, 40, 65)], patrol=80),
    dict(obj="Shoot 3 {Bird} circling above the hills.", kill=3, opening=True, birds=(5, 2),
         herd=[("Deer", 2, 60, 80)], patrol=60),
    dict(obj="Hunt 4 animals in 2:30 and don't let any escape past the flags.", kill=4, timer=(2, 30), border=True,
         herd=[("Deer", 3, 45, 70), ("Boar", 2, 40, 60)], spawner=["Deer", "Boar"], spawn_max=3, patrol=85),
    dict(obj="{Wolf} hunt in this valley. Take down 3 of them before they reach you.", kill=3,
         wolves=3, herd=[("Deer", 2, 70, 90)], patrol=70),
    dict(obj="The great herd: hunt 6 animals in 4 minutes.", kill=6, timer=(4, 0), opening=True,
         herd=[("Deer", 4, 50, 90), ("Boar", 3, 50, 90)], spawner=["Deer", "Boar"], spawn_max=4, birds=(3, 0),
         patrol=100),
    dict(obj="Drive one of the {Deer} into the fenced pen, or hunt 4 of them.", kill=4, corral=True,
         herd=[("Deer", 6, 45, 80)], patrol=70),
    dict(obj="Master hunt: 8 animals in 5 minutes, none may escape, {Wolf} about.", kill=8, timer=(5, 0),
         border=True, wolves=2, herd=[("Deer", 5, 55, 100), ("Boar", 4, 55, 100)], spawner=["Deer", "Boar"],
         spawn_max=4, birds=(3, 1), patrol=110),
]


def check_level_plan():
    """Every mission can be won: the level holds at least as many creatures as it asks for."""
    for i, p in enumerate(LEVEL_PLAN):
        available = sum(k for _, k, _, _ in p.get("herd", [])) + p.get("wolves", 0) + \
            (p["birds"][0] if p.get("birds") else 0) + (p.get("spawn_max", 3) if p.get("spawner") else 0)
        if available < p["kill"]:
            raise SystemExit("level %d asks for %d kills but holds %d creatures" % (i + 1, p["kill"], available))
        if p.get("opening") and p.get("timer") and p["timer"][0] * 60 + p["timer"][1] < 60:
            raise SystemExit("level %d: the countdown would run out during the opening" % (i + 1))


def level_rewards(env):
    e = ENVS[env]
    return [e["coin_base"] + 50 * i + (25 * (i // 3)) for i in range(len(LEVEL_PLAN))]


PLURALS = {"Deer": "deer", "Reindeer": "reindeer", "Antelope": "antelopes", "Boar": "boars", "Musk Ox": "musk oxen",
           "Warthog": "warthogs", "Wolf": "wolves", "Snow Wolf": "snow wolves", "Jackal": "jackals",
           "Crow": "crows", "Snow Owl": "snow owls", "Vulture": "vultures"}


def objective_text(plan, env):
    """Objective texts name the environment's animals: "{Deer}" is the plural, "{Deer1}" one of them."""
    names = {}
    for k, v in ENV_CREATURES[env].items():
        names[k] = PLURALS[v[0]]
        names[k + "1"] = v[0].lower()
    t = plan["obj"].format(**names)
    return t[0].upper() + t[1:]


def build_level(env, i, plan, ground, rnd):
    """One level's content (inactive until the controller picks it) and its Level_Data record."""
    import math
    n = i + 1
    lid = "level%d" % n
    # The hide stands in the flat clearing; each level faces another way.
    yaw = (i * 47) % 360
    fwd = (math.sin(math.radians(yaw)), math.cos(math.radians(yaw)))
    right = (fwd[1], -fwd[0])
    hx, hz = -fwd[0] * 8, -fwd[1] * 8
    deck = 3.05
    kids = [obj("SpawnPoint", [], id=lid + "_spawn", pos=[hx, deck, hz], rot=[0, yaw, 0]),
            obj("Hide", [renderer("meshes/hide"), box_collider([0, 2.95, 0], [2.6, 0.2, 2.6])],
                pos=[hx, 0, hz], rot=[0, yaw, 0]),
            obj("Mission", [comp("OnTrigerCall", {"Player": ref("player"), "LevelCompleteMission": plan["kill"]})]),
            # The view over the hunting ground while the hunter is away (after the mission, before
            # the result): drawn beneath every other camera, and not the main camera.
            obj("FieldCamera", [comp("Camera", {"fieldOfView": 55, "depth": -10})],
                pos=[hx - fwd[0] * 6, deck + 9, hz - fwd[1] * 6], rot=[18, yaw, 0])]

    def ahead(dmin, dmax, spread=0.6):
        d = rnd.uniform(dmin, dmax)
        a = rnd.uniform(-spread, spread)
        x = hx + (fwd[0] * math.cos(a) + right[0] * math.sin(a)) * d
        z = hz + (fwd[1] * math.cos(a) + right[1] * math.sin(a)) * d
        return x, z

    count = 0
    for kind, k, dmin, dmax in plan.get("herd", []):
        for _ in range(k):
            x, z = ahead(dmin, dmax)
            count += 1
            kids.append(inline_creature(kind, env, "%s%d" % (ENV_CREATURES[env][kind][0].replace(" ", ""), count),
                                        [x, ground.at(x, z) + 0.3, z], rnd.uniform(0, 360), plan.get("patrol", 80)))
    for w in range(plan.get("wolves", 0)):
        x, z = ahead(60, 85, 0.9)
        kids.append(inline_creature("Wolf", env, "%s%d" % (ENV_CREATURES[env]["Wolf"][0].replace(" ", ""), w + 1),
                                    [x, ground.at(x, z) + 0.3, z], yaw + 180, player_id="player"))
    spawner_id = None
    if plan.get("spawner"):
        x, z = ahead(50, 60, 0.3)
        spawner_id = lid + "_spawner"
        kids.append(obj("Spawner", [comp("EnemySpawner", {
            "Objectman": [{"template": "templates/%s_%s" % (kind, env)} for kind in plan["spawner"]],
            "TimeSpawn": 4, "MaxObject": plan.get("spawn_max", 3), "PlayerTag": "Player", "PlayerEnter": True})],
            id=spawner_id, pos=[x, ground.height + 30, z], scale=[80, 1, 30]))
    if plan.get("birds"):
        nb, land = plan["birds"]
        x, z = ahead(45, 55, 0.2)
        gy = ground.at(x, z)
        ring = lid + "_ring"
        kids.append(obj("FlightRing", [], id=ring, pos=[x, gy + 22, z]))
        nest = lid + "_nest"
        nx, nz = ahead(25, 30, 0.5)
        kids.append(obj("Roost", [renderer("meshes/" + ENVS[env]["rock"])], id=nest, pos=[nx, ground.at(nx, nz) + 0.1, nz]))
        for b in range(nb):
            a = 2 * math.pi * b / nb
            bname = "%s%d" % (ENV_CREATURES[env]["Bird"][0].replace(" ", ""), b + 1)
            bo = bird(env, bname, nest, ring, [x + math.cos(a) * 18, gy + 20 + b, z + math.sin(a) * 18], land=b < land,
                      delay=(-1 if b % 2 else 0.5 * b))
            bo["id"] = NEW_ID(bname)
            kids.append(resolve_self(bo, bo["id"]))
    if plan.get("border"):
        # A band across the far side of the ground, marked with red flags.
        bx, bz = hx + fwd[0] * 112, hz + fwd[1] * 112
        zone_kids = []
        for f in range(-5, 6):
            fx, fz = bx + right[0] * f * 18, bz + right[1] * f * 18
            zone_kids.append(obj("Flag", [renderer("meshes/flag")], pos=[fx - bx, ground.at(fx, fz) - 1, fz - bz]))
        kids.append(obj("EscapeBorder", [box_collider([0, 8, 0], [220, 36, 16], trigger=True),
                                         comp("OnColider", {"Objective": ref("escapeWarning")}), comp("MissFail")],
                        zone_kids, pos=[bx, 0, bz], rot=[0, yaw, 0]))
    if plan.get("corral"):
        cx, cz = ahead(45, 45, 0)
        cx, cz = cx + right[0] * 25, cz + right[1] * 25
        gy = ground.at(cx, cz)
        fences = [obj("Fence%d" % f, [renderer("meshes/fence")], pos=p, rot=[0, r, 0]) for f, (p, r) in enumerate([
            ([-6, 0, -6], 0), ([6, 0, -6], 0), ([-6, 0, -6], 90), ([-6, 0, 6], 90)])]
        kids.append(obj("Corral", [box_collider([0, 2, 0], [10, 4, 10], trigger=True), comp("OnTrigerLevel")],
                        fences, pos=[cx, gy, cz]))
    if plan.get("opening"):
        cams = []
        tx, tz = ahead(45, 45, 0)
        ty = ground.at(tx, tz)
        for c, (dx, dy, dz, pitch, turn) in enumerate([(-60, 30, -40, 20, 50), (50, 12, 10, 10, -70), (0, 8, -30, 8, 0)]):
            px, pz = tx + right[0] * dx + fwd[0] * dz, tz + right[1] * dx + fwd[1] * dz
            look = math.degrees(math.atan2(tx - px, tz - pz))
            cams.append(camera_obj("OpeningCamera%d" % (c + 1), [px, ty + dy, pz], [pitch, look, 0],
                                   id="%s_cam%d" % (lid, c + 1), active=False))
        kids += cams
        kids.append(obj("Opening", [comp("CutScen", {
            "Camera1": ref(lid + "_cam1"), "Camera2": ref(lid + "_cam2"), "Camera3": ref(lid + "_cam3"),
            "Camera4": ref("playerCamera"), "Player": ref("player"), "Canvas1": ref("hud"),
            "Spawner": ref(spawner_id or lid + "_quiet"), "SkipHint": ref("skipHint")})]))
        if not spawner_id:
            kids.append(obj("QuietSpawner", [], id=lid + "_quiet"))
    level = obj("Level%d" % n, [], kids, id=lid, active=False)
    rewards = level_rewards(env)
    timer = plan.get("timer")
    record = {"LevelObject": ref(lid), "SpawnPoint": ref(lid + "_spawn"), "Objectives": objective_text(plan, env),
              "isTimeBased": bool(timer), "Minutes": timer[0] if timer else 0, "Seconds": timer[1] if timer else 0,
              "isRewardBase": True, "coinReward": rewards[i], "gemReward": ENVS[env]["gem_base"] + i}
    return level, record


def gameplay_hud():
    G = "controller"
    return canvas("HUD", [
        obj("Crosshair", [rt(0, 0, 40, 40)], [obj("H", [rt(0, 0, 40, 3), image([1, 1, 1, 0.85])]),
                                             obj("V", [rt(0, 0, 3, 40), image([1, 1, 1, 0.85])]),
                                             obj("Dot", [rt(0, 0, 6, 6), image(C_RED)])]),
        button("Pause", "II", 60, TOP_Y, 90, 70, [ev(G, "gamePause", "KX_GameController")], C_SHADE, 36, anchor=(0, 1)),
        cash_label("Coins", -150, TOP_Y, anchor=(1, 1)),
        panel("Timer", 0, TOP_Y, 200, 70, C_SHADE, [
            obj("Text", [stretch(), text_comp("00:00", 44, C_TEXT, bold=True)], id="timerText")],
            id="timer", active=False, anchor=(0.5, 1)),
        panel("Objective", 0, TOP_Y - 125, 760, 150, C_DARK, [
            label("Caption", "OBJECTIVE", 0, 50, 700, 34, 24, C_GOLD, bold=True),
            obj("Text", [rt(0, 0, 700, 70), text_comp("", 28, C_TEXT),
                         comp("Typingtext1", {"PlayButton": ref("objectiveOk"), "Delay": 0.04})], id="objectiveText"),
            button("Ok", "GOT IT", 0, -50, 160, 44, [show("objective", False)], C_GREEN, 22, id="objectiveOk")],
            id="objective", active=False, anchor=(0.5, 1)),
        panel("EscapeWarning", 0, 120, 760, 90, [0.6, 0.1, 0.08, 0.9], [
            label("Text", "AN ANIMAL IS ESCAPING! THE HUNT IS LOST.", 0, 0, 740, 80, 30, C_TEXT, bold=True)],
            id="escapeWarning", active=False),
        button("Scope", "SCOPE", -110, 325, 140, 140, [ev("playerCamera", "ToggleZoom", "Weapon")], [0.15, 0.3, 0.45, 0.85], 28,
               anchor=(1, 0)),
        button("Fire", "FIRE", -140, 130, 200, 200, [ev("playerCamera", "Fire", "Weapon")], [0.7, 0.18, 0.12, 0.9], 44,
               anchor=(1, 0), id="fireBtn"),
        label("Hint", "Drag to look around  -  FIRE to shoot  -  SCOPE to zoom", -60, 40, 760, 40, 24, C_TEXT,
              anchor=(0.5, 0), extra=[comp("DisableAfterTime", {"time": 8})]),
    ], order=1, id="hud")


def gameplay_dialogs(coins_label_id="dlgCoins"):
    G = "controller"
    g = lambda m: ev(G, m, "KX_GameController")
    btn = lambda name, cap, x, y, m, col, w=240: button(name, cap, x, y, w, 76, [g(m)], col, 30)
    return canvas("Dialogs", [
        label("LevelCompleteBanner", "HUNT COMPLETE!", 0, 160, 1000, 120, 80, C_GOLD, bold=True, id="completeText",
              active=False),
        label("LevelFailedBanner", "HUNT FAILED", 0, 160, 1000, 120, 80, C_RED, bold=True, id="failedText", active=False),
        label("TimeUp", "TIME IS UP", 0, 60, 800, 60, 40, C_TEXT, bold=True, id="timeUp", active=False,
              extra=[comp("DisableAfterTime", {"time": 3})]),
        full_panel("PauseMenu", C_SHADE, [panel("Window", 0, 0, 700, 520, C_PANEL, [
            label("Title", "PAUSED", 0, 200, 600, 70, 52, C_TEXT, bold=True)] +
            slider("Volume", 80, 100, 360, 22, 1.0, [g("SetVolium")], id="volumeSlider", caption="VOLUME") +
            slider("Music", 80, 30, 360, 22, 1.0, [g("SetLevel")], lo=0.05, id="musicSlider", caption="MUSIC") + [
            btn("Resume", "RESUME", 0, -70, "resume", C_GREEN, 320),
            btn("Restart", "RESTART", -130, -170, "restart", C_GREY),
            btn("Menu", "LEVELS", 130, -170, "mainMenu", C_GREY)])], id="pauseMenu", active=False),
        full_panel("LevelComplete", C_SHADE, [panel("Window", 0, 0, 760, 560, C_PANEL, [
            label("Title", "HUNT COMPLETE", 0, 220, 700, 70, 52, C_GOLD, bold=True),
            obj("RewardRow", [rt(0, 120, 500, 90), image(C_PANEL2)], [
                label("Caption", "REWARD", -150, 0, 180, 60, 28, C_DIM, bold=True),
                obj("Coin", [rt(10, 0, 50, 50), image(C_GOLD)], [fill_label("Sign", "$", 30, [0.2, 0.15, 0.05, 1], bold=True)]),
                obj("Amount", [rt(140, 0, 200, 70), text_comp("0", 48, C_GOLD, "MiddleLeft", True)], id="rewardText")],
                id="rewardRow"),
            button("DoubleReward", "x2 REWARD  -  WATCH VIDEO", 0, 10, 520, 80, [g("doubleRewardBtn")], C_BLUE, 28,
                   id="doubleBtn"),
            cash_label("Coins", 0, -80, w=260),
            btn("Next", "NEXT HUNT", 0, -175, "NextBtn", C_ACCENT, 290),
            btn("Restart", "AGAIN", -245, -175, "restart", C_GREY, 170),
            btn("Menu", "LEVELS", 245, -175, "mainMenu", C_GREY, 170)])], id="levelComplete", active=False),
        full_panel("LevelFailed", C_SHADE, [panel("Window", 0, 0, 700, 420, C_PANEL, [
            label("Title", "HUNT FAILED", 0, 140, 600, 70, 52, C_RED, bold=True),
            label("Reason", "The hunt is lost. Try again, hunter.", 0, 60, 640, 40, 26, C_DIM, id="failedReason"),
            btn("Restart", "TRY AGAIN", 0, -40, "restart", C_GREEN, 320),
            btn("Menu", "LEVELS", 0, -140, "mainMenu", C_GREY, 320)])], id="levelFailed", active=False),
        loading_overlay("LoadingScreen", "gameLoading", "LOADING", display="bar",
                        hint="Tip: shots at longer range score more points."),
    ], order=5)


def gameplay_scene(env):
    import random
    e = ENVS[env]
    rnd = random.Random(e["seed"] * 1000 + 7)
    size, res = 400, 81
    ground = Ground(size, e["height"], res, e["seed"], e["rough"], 28)
    # The ground's own layers give its colours; the terrain's colour stays for what reads it.
    world = [sun(e["light"], e["ambient"]),
             obj("Sky", [comp("Atmosphere", e["air"])]),
             obj("Terrain", [comp("Terrain", {"size": [size, e["height"], size], "resolution": res, "seed": e["seed"],
                                              "roughness": e["rough"], "flatRadius": 28, "color": [1, 1, 1, 1],
                                              "groundStyle": e["style"]}),
                             comp("TerrainCollider")], pos=[-size / 2.0, 0, -size / 2.0]),
             obj("Lake", [renderer("meshes/water")], pos=[60, 0.4, 120], scale=[50, 1, 30]) if env == "normal" else None]
    props = []
    for t in range(70):
        import math
        a, d = rnd.uniform(0, 2 * math.pi), rnd.uniform(35, 190)
        x, z = math.cos(a) * d, math.sin(a) * d
        kind = e["trees"][t % 2] if t % 5 else e["rock"]
        h = rnd.uniform(5, 10)
        props.append(obj("Prop%d" % t, [renderer("meshes/" + kind)], pos=[x, ground.at(x, z) - 0.2, z],
                         rot=[0, rnd.uniform(0, 360), 0], scale=[h / 6.0] * 3))
    world.append(obj("Scenery", [], props))
    world.append(obj("Weathervane", [renderer("meshes/vane"), comp("Rotate")], pos=[0, 5.4, 0]))
    levels, records = [], []
    for i, plan in enumerate(LEVEL_PLAN):
        lv, rec = build_level(env, i, plan, ground, rnd)
        levels.append(lv)
        records.append(rec)
    controller = obj("GameController", [
        comp("AudioMixer", {"parameters": {"MusicVol": 0}}),
        comp("ScoreManager"),
        hud_component(),
        comp("PauseKey"),
        comp("KX_GameController", dict({
            "mixer": ref("controller", "AudioMixer"), "MainMenu": "KX_LevelSelection",
            "players": [ref("player")] * len(WEAPONS), "playableLevels": len(LEVEL_PLAN), "levels": records,
            "Game_Elements": {"levelCompleteText": ref("completeText"), "LevelComplete": ref("levelComplete"),
                              "levelFailedText": ref("failedText"), "LevelFailed": ref("levelFailed"),
                              "levelFailedReason": ref("failedReason", "Text"),
                              "levelCompleteReward": ref("rewardText", "Text"), "gameCompleteRewardCoinsObj": ref("rewardRow"),
                              "doubleRewardBtn": ref("doubleBtn"), "PauseMenu": ref("pauseMenu"),
                              "LoadingScreen": ref("gameLoading"), "Timer": ref("timer"), "Timer_txt": ref("timerText", "Text"),
                              "objectivePanel": ref("objective"), "objectiveText": ref("objectiveText", "Text")},
            "LevelStartEvent": events([ev("ambience", "Play", "AudioSource")]),
            "LevelCompleteEvent": events([ev("rewardSound", "Play", "AudioSource")]),
            "LevelFailedEvent": events([show("timeUp", True)]),
            "TimerPaused": False,
            "gunsMaterial": [asset("materials/weapon%d_body" % w["id"]) for w in WEAPONS],
            "gunMesh": ref("hunt0body", "MeshRenderer")}, **e["flags"]))], id="controller")
    sounds = [obj("Ambience", [comp("AudioSource", {"clip": asset("audio/deer_bleat"), "playOnAwake": False, "volume": 0.5})],
                  id="ambience"),
              obj("RewardSound", [comp("AudioSource", {"clip": asset("audio/reward_chime"), "playOnAwake": False})],
                  id="rewardSound")]
    action = obj("ActionCamera", [comp("Camera", {"fieldOfView": 50, "depth": 100}, enabled=False),
                                  comp("ActionCamera", {"Duration": 2.0, "Distance": 4, "Height": 1.2})])
    doc = scene_doc(e["scene"], world + [controller, hunt_rig(player_rig(env))] + kill_view_camera(action) + sounds +
                    [obj("Levels", [], levels), scope_canvas(), hunt_hud(gameplay_hud()),
                     completion_summary(pause_look_settings(gameplay_dialogs()))])
    return doc


# =============================================================================================
