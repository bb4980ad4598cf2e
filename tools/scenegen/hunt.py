"""The hunt's feel on top of the rig, the HUD and the dialogs: the scope overlay (reticle, black
surround), muzzle flash, dust where a miss lands, the instruments (kills, clip, reload, hit marker,
threat warning), the kill view's tracer, the hunt's report and the aim settings."""

import math
import struct
import zlib

from .common import *  # noqa: F401,F403
from .ui import *  # noqa: F401,F403
from .meshes import *  # noqa: F401,F403

SCOPE_MASK = "textures/scope_mask"
DUST = "templates/Dust"
# Zoom steps of the scope as magnifications of the rifle's own scope view (the rack sets that view).
ZOOM_STEPS = [1, 2, 3]


def png(width, height, pixel):
    """A deterministic RGBA PNG; pixel(x, y) gives (r, g, b, a) in 0..255."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xffffffff)

    head = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + \
        chunk(b"IEND", b"")


def write_scope_mask(size=256):
    """Clear glass inside the circle, black outside, a soft dark rim at the edge of the tube."""
    c = (size - 1) / 2.0
    r = size * 0.485

    def pixel(x, y):
        d = math.hypot(x - c, y - c)
        if d <= r - 6:
            return (0, 0, 0, 0)
        if d >= r:
            return (0, 0, 0, 255)
        # The last few pixels darken toward the tube wall.
        return (0, 0, 0, int(255 * ((d - (r - 6)) / 6.0) ** 1.5))

    write_bytes(SCOPE_MASK + ".png", png(size, size, pixel))


def write_dust_template():
    """Dust kicked up where a miss lands: a few tan balls that swell and drift up (Puff)."""
    mesh = mesh_file("dust_puff", [part("sphere", [0, 0, 0], [0.5, 0.35, 0.5], [0.62, 0.55, 0.44, 1]),
                                   part("sphere", [0.22, 0.1, 0.05], [0.32, 0.28, 0.32], [0.7, 0.63, 0.52, 1]),
                                   part("sphere", [-0.18, 0.14, -0.1], [0.3, 0.26, 0.3], [0.56, 0.5, 0.4, 1])])
    write_json(DUST + ".json", obj("Dust", [comp("MeshRenderer", {"mesh": asset(mesh), "materials": [asset("materials/white")],
                                                                 "castShadows": False}),
                                            comp("Puff", {"LifeTime": 0.9, "Growth": 3.2, "Rise": 0.7})],
                                   scale=[0.5, 0.5, 0.5]))


def find(o, pred):
    if pred(o):
        return o
    for c in o.get("children", []):
        f = find(c, pred)
        if f:
            return f
    return None


def outline_texts(o):
    """Every text under o gets the dark rim: the HUD is read over snow, sky and trees."""
    for c in o.get("components", []):
        if c["type"] == "Text":
            c.setdefault("fields", {})["outline"] = True
    for c in o.get("children", []):
        outline_texts(c)
    return o


def muzzle_flash():
    mesh = mesh_file("muzzle_flash", [part("sphere", [0, 0, 0.06], [0.09, 0.09, 0.2], [1, 0.92, 0.55, 1]),
                                      part("cube", [0, 0, 0.05], [0.26, 0.025, 0.025], [1, 0.75, 0.3, 1]),
                                      part("cube", [0, 0, 0.05], [0.025, 0.26, 0.025], [1, 0.75, 0.3, 1])])
    return obj("MuzzleFlash", [comp("MeshRenderer", {"mesh": asset(mesh), "materials": [asset("materials/white")],
                                                     "castShadows": False})], id="muzzleFlash", active=False)


def hunt_rig(rig):
    """The weapon's scope, sway, kick, flash and report wiring on the player rig."""
    cam = find(rig, lambda o: o.get("id") == "playerCamera")
    weapon = next(c for c in cam["components"] if c["type"] == "Weapon")
    gun = find(rig, lambda o: o.get("name") == "Gun")
    gun["id"] = "gunModel"
    muzzle_id = weapon["fields"]["FirePoint"]["ref"]
    muzzle = find(rig, lambda o: o.get("id") == muzzle_id)
    muzzle.setdefault("children", []).append(muzzle_flash())
    weapon["fields"].update({
        "FreePointerWhile": [ref(i) for i in ("objective", "pauseMenu", "levelComplete", "levelFailed", "gameLoading")],
        "ZoomSteps": ZOOM_STEPS, "ScopeOverlay": ref("scopeOverlay"), "HideWhileScoped": [ref("gunModel")],
        # Within 3 m of the hide's deck nothing is worth seeing through a scope: its posts and roof
        # would float across the glass.
        "ScopeNearClip": 3.0,
        "SwayAmount": 0.3, "SwaySpeed": 0.35, "SteadyTime": 4, "SteadyRecovery": 3, "SteadyKey": "LeftShift",
        "RecoilKick": 2.2, "RecoilRecovery": 0.35, "Model": ref("gunModel"), "RecoilBack": 0.07,
        "MuzzleFlash": ref("muzzleFlash"), "FlashTime": 0.06,
        "MissEffect": {"template": DUST}, "MissSound": asset("audio/hit_thud")})
    cam["components"].append(comp("LookSettings", {"weapon": ref("playerCamera", "Weapon")}))
    return rig


def scope_overlay():
    """The view through the glass: a duplex reticle, the round tube and black to the screen's edges."""
    D = 720  # the glass, as tall as the reference screen
    black = [0, 0, 0, 1]
    ink = [0.02, 0.02, 0.02, 1]
    parts = [obj("Glass", [rt(0, 0, D, D), comp("Image", {"color": [1, 1, 1, 1], "sprite": asset(SCOPE_MASK),
                                                          "raycastTarget": False})]),
             obj("Left", [rt(-(D / 2 + 400), 0, 800, 1400), image(black, raycast=False)]),
             obj("Right", [rt(D / 2 + 400, 0, 800, 1400), image(black, raycast=False)]),
             # Thin cross hairs at the centre, heavy posts toward the rim.
             obj("HairH", [rt(0, 0, D * 0.5, 2), image(ink, raycast=False)]),
             obj("HairV", [rt(0, 0, 2, D * 0.5), image(ink, raycast=False)])]
    for n, (x, y, w, h) in enumerate([(-D * 0.37, 0, D * 0.24, 8), (D * 0.37, 0, D * 0.24, 8),
                                      (0, -D * 0.37, 8, D * 0.24), (0, D * 0.37, 8, D * 0.24)]):
        parts.append(obj("Post%d" % n, [rt(x, y, w, h), image(ink, raycast=False)]))
    parts.append(obj("Dot", [rt(0, 0, 5, 5), image([0.9, 0.1, 0.08, 1], raycast=False)]))
    parts.append(label("Steady", "SHIFT: HOLD BREATH", 0, -255, 500, 34, 22, C_DIM))
    return obj("ScopeOverlay", [stretch()], parts, id="scopeOverlay", active=False)


def instruments():
    """The instruments of the HUD canvas, driven by HuntHud."""
    shadow = [0, 0, 0, 0.75]
    white = [1, 1, 1, 0.95]
    kids = [
        # The crosshair with a dark rim, so it reads on snow.
        obj("Crosshair", [rt(0, 0, 44, 44)], [obj("HRim", [rt(0, 0, 44, 7), image(shadow, raycast=False)]),
                                              obj("VRim", [rt(0, 0, 7, 44), image(shadow, raycast=False)]),
                                              obj("H", [rt(0, 0, 40, 3), image(white, raycast=False)]),
                                              obj("V", [rt(0, 0, 3, 40), image(white, raycast=False)]),
                                              obj("Dot", [rt(0, 0, 6, 6), image(C_RED, raycast=False)])],
            id="crosshair"),
        obj("HitMarker", [rt(0, 0, 60, 60)], [obj("M%d" % i, [rt(x, y, 9, 9), image([1, 0.95, 0.85, 1], raycast=False)])
                                              for i, (x, y) in enumerate([(-16, -16), (16, -16), (-16, 16), (16, 16),
                                                                          (-24, -24), (24, -24), (-24, 24), (24, 24)])],
            id="hitMarker", active=False),
        label("Kills", "", 130, TOP_Y - 110, 240, 44, 30, C_GOLD, "MiddleLeft", True, anchor=(0, 1), id="killText"),
        panel("Clip", -150, 240, 240, 56, C_SHADE, [
            obj("Text", [stretch(), text_comp("5/5", 28, C_TEXT, bold=True)], id="ammoText")],
            anchor=(1, 0)),
        panel("Reload", -150, 280, 240, 18, C_SHADE, [
            obj("Bar", [stretch(2, 2, 2, 2), image(C_ACCENT, fill=0)], id="reloadBar")],
            id="reloadPanel", active=False, anchor=(1, 0)),
        panel("Threat", 0, 0, 520, 56, [0.55, 0.08, 0.06, 0.85], [
            obj("Text", [stretch(), text_comp("", 28, C_TEXT, bold=True)], id="threatText")],
            id="threatPanel", active=False),
        button("Steady", "HOLD", -270, 325, 110, 110, [ev("playerCamera", "SteadyAim", "Weapon")], [0.2, 0.25, 0.3, 0.8],
               24, anchor=(1, 0)),
    ]
    return kids


def hud_component():
    return comp("HuntHud", {"weapon": ref("playerCamera", "Weapon"), "killText": ref("killText", "Text"),
                            "ammoText": ref("ammoText", "Text"), "reloadPanel": ref("reloadPanel"),
                            "reloadBar": ref("reloadBar", "Image"), "crosshair": ref("crosshair"),
                            "hitMarker": ref("hitMarker"), "threatPanel": ref("threatPanel"),
                            "threatText": ref("threatText", "Text"), "WarnWithin": 160,
                            "hideDuringKillView": [ref("hud")]})


def hunt_hud(hud):
    """Instruments into the HUD canvas (under its buttons), the pause button clear of the score."""
    kids = hud["children"]
    kids[:] = [k for k in kids if k.get("name") != "Crosshair"]
    for k in kids:
        if k.get("name") == "Pause":
            # Top right, clear of the score labels in the top-left corner.
            k["components"][0]["fields"]["anchoredPosition"] = [-60, TOP_Y]
            k["components"][0]["fields"]["anchorMin"] = [1, 1]
            k["components"][0]["fields"]["anchorMax"] = [1, 1]
        elif k.get("name") == "Coins":
            k["components"][0]["fields"]["anchoredPosition"] = [-260, TOP_Y]
        elif k.get("name") == "Hint":
            for c in k["components"]:
                if c["type"] == "Text":
                    c["fields"]["text"] = ("Mouse to aim  -  click to shoot  -  right click or wheel to scope  -  "
                                           "Shift to steady  -  Esc to pause")
                    c["fields"]["fontSize"] = 20
        elif k.get("name") == "Objective":
            # Room for the longest objective in two lines.
            k["components"][0]["fields"]["sizeDelta"] = [900, 190]
            k["components"][0]["fields"]["anchoredPosition"] = [0, TOP_Y - 140]
            for c in k.get("children", []):
                f = c["components"][0]["fields"]
                if c.get("name") == "Caption":
                    f["anchoredPosition"] = [0, 70]
                elif c.get("id") == "objectiveText":
                    f["sizeDelta"] = [860, 90]
                    f["anchoredPosition"] = [0, 8]
                elif c.get("name") == "Ok":
                    f["anchoredPosition"] = [0, -68]
    kids[0:0] = instruments()
    return outline_texts(hud)


def scope_canvas():
    return canvas("Scope", [scope_overlay()], order=0)


def pause_look_settings(dialogs):
    """Look speed and inverted look on the pause panel, stored for every hunt."""
    pause = find(dialogs, lambda o: o.get("id") == "pauseMenu")
    window = pause["children"][0]
    window["components"][0]["fields"]["sizeDelta"] = [700, 640]
    for c in window["children"]:
        f = c["components"][0]["fields"]
        if c.get("name") == "Title":
            f["anchoredPosition"] = [0, 260]
        elif "anchoredPosition" in f and c.get("name") in ("Resume", "Restart", "Menu"):
            x, y = f["anchoredPosition"]
            f["anchoredPosition"] = [x, y - 60]
    window["children"] += slider("LookSpeed", 80, -40, 360, 22, 2.0,
                                 [ev("pauseLook", "SetSensitivity", "LookSettings")], lo=0.2, hi=8.0,
                                 id="lookSlider", caption="LOOK SPEED")
    window["children"].append(button("InvertY", "INVERT Y: OFF", 0, -95, 320, 44,
                                     [ev("pauseLook", "ToggleInvertY", "LookSettings")], C_GREY, 22,
                                     children=[], id="invertBtn"))
    window["components"].append(comp("LookSettings", {"weapon": ref("playerCamera", "Weapon"),
                                                      "sensitivitySlider": ref("lookSlider", "Slider"),
                                                      "invertLabel": ref("invertBtn_label", "Text")}))
    window["id"] = "pauseLook"
    # The button's caption is the label LookSettings rewrites.
    inv = window["children"][-1]
    inv["children"][0]["id"] = "invertBtn_label"
    return dialogs


def completion_summary(dialogs):
    """The hunt's report in the completion dialog, the TimeUp line gone with the failure banner."""
    done = find(dialogs, lambda o: o.get("id") == "levelComplete")
    window = done["children"][0]
    window["components"][0]["fields"]["sizeDelta"] = [800, 660]
    shift = {"Title": 280, "RewardRow": 60, "DoubleReward": -40, "Coins": -125, "Next": -235, "Restart": -235,
             "Menu": -235}
    for c in window["children"]:
        f = c["components"][0]["fields"]
        if c.get("name") in shift and "anchoredPosition" in f:
            f["anchoredPosition"] = [f["anchoredPosition"][0], shift[c["name"]]]
    window["children"].append(obj("Summary", [rt(0, 175, 760, 120), text_comp("", 26, C_TEXT)], id="summaryText"))
    window["components"].append(comp("HuntSummary", {"summaryText": ref("summaryText", "Text"),
                                                     "weapon": ref("playerCamera", "Weapon"),
                                                     "rewardText": ref("rewardText", "Text")}))
    # "TIME IS UP" lives in the failure banner, so it goes when the failure dialog comes up.
    kids = dialogs["children"]
    time_up = next(k for k in kids if k.get("id") == "timeUp")
    kids.remove(time_up)
    banner = next(k for k in kids if k.get("id") == "failedText")
    time_up["components"][0]["fields"]["anchoredPosition"] = [0, -100]
    banner.setdefault("children", []).append(time_up)
    kids.append(label("SkipHint", "CLICK OR PRESS ANY KEY TO SKIP", 0, 60, 700, 40, 24, C_DIM, anchor=(0.5, 0),
                      id="skipHint", active=False))
    return dialogs


def kill_view_camera(action):
    """The kill view's tracer: a bright streak where the bullet is during the replay."""
    mesh = mesh_file("tracer", [part("capsule", [0, 0, 0], [0.03, 0.22, 0.03], [1, 0.85, 0.45, 1], rot=[90, 0, 0])])
    tracer = obj("Tracer", [comp("MeshRenderer", {"mesh": asset(mesh), "materials": [asset("materials/white")],
                                                  "castShadows": False})], id="tracer", active=False)
    for c in action["components"]:
        if c["type"] == "ActionCamera":
            c["fields"].update({"Tracer": ref("tracer"), "ReplayTime": 1.3, "SlowMotion": 0.25, "FollowDistance": 1.4})
    return [action, tracer]


def main_menu_look_settings(doc):
    """Look speed and inverted look in the main menu's settings too (the same stored values)."""
    for root in doc["objects"]:
        dialog = find(root, lambda o: o.get("id") == "settingsDialog")
        if dialog:
            break
    else:
        return doc
    window = dialog["children"][0]
    window["components"][0]["fields"]["sizeDelta"] = [760, 640]
    moves = {"Title": 270, "Info": -140, "Close": -250}
    for c in window["children"]:
        f = c["components"][0]["fields"]
        if c.get("name") in moves and "anchoredPosition" in f:
            f["anchoredPosition"] = [f["anchoredPosition"][0], moves[c["name"]]]
        elif "anchoredPosition" in f and c.get("name") != "Title":
            x, y = f["anchoredPosition"]
            f["anchoredPosition"] = [x, y + 60]
    window["children"] += slider("LookSpeed", 0, -20, 260, 22, 2.0, [ev("menuLook", "SetSensitivity", "LookSettings")],
                                 lo=0.2, hi=8.0, id="menuLookSlider", caption="LOOK SPEED")
    invert = button("InvertY", "INVERT Y: OFF", 250, -20, 200, 56, [ev("menuLook", "ToggleInvertY", "LookSettings")],
                    C_GREY, 22, id="menuInvertBtn")
    invert["children"][0]["id"] = "menuInvertLabel"
    window["children"].append(invert)
    window["components"].append(comp("LookSettings", {"sensitivitySlider": ref("menuLookSlider", "Slider"),
                                                      "invertLabel": ref("menuInvertLabel", "Text")}))
    window["id"] = "menuLook"
    return doc
