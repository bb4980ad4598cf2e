"""The player rig and the rifles: weapon data, meshes, paints and parts, the showroom models."""

from .common import *  # noqa: F401,F403
from .ui import *  # noqa: F401,F403
from .meshes import *  # noqa: F401,F403
from .creatures import *  # noqa: F401,F403

# Four rifles. Each has a body (stock and fore-end, drawn with its own material so the paint shop
# and the gameplay weapon share the colour), the metal parts, one grip position with four grips,
# four scopes and four decals; the ids of those are the customization shop's item ids.

METAL = [0.22, 0.23, 0.25, 1]
BLACK = [0.08, 0.08, 0.09, 1]
GLASS = [0.35, 0.6, 0.85, 1]

# The rifles' numbers live here and nowhere else: the hunt's weapon takes them (RifleRack) and the
# showroom's stat bars are worked out from them (stat_bars), so the two cannot tell different stories.
# rate: seconds between shots; sway: degrees the scoped aim sways unsteadied; reload: seconds; zoom: the
# rifle's own magnification, multiplied into each scope's.
WEAPONS = [
    dict(id=0, name="HUNTER .308", blurb="Bolt-action rifle. Reliable, free for every hunter.",
         color=[0.45, 0.28, 0.14, 1], price=0, coins=False, length=1.1,
         damage=60, rate=1.0, clip=5, reload=1.6, sway=0.3, zoom=1.0),
    dict(id=1, name="SCOUT CARBINE", blurb="Light and fast. Quick follow-up shots.",
         color=[0.25, 0.3, 0.22, 1], price=400, coins=True, length=0.9,
         damage=45, rate=0.45, clip=8, reload=1.2, sway=0.35, zoom=0.8),
    dict(id=2, name="MARKSMAN 7MM", blurb="Long barrel, steady aim. For the long shot.",
         color=[0.2, 0.22, 0.25, 1], price=1200, coins=True, length=1.3,
         damage=90, rate=1.4, clip=4, reload=2.0, sway=0.1, zoom=1.3),
    dict(id=3, name="MAGNUM EXPRESS", blurb="Double rifle for big game. Hits hardest, two shots.",
         color=[0.55, 0.4, 0.22, 1], price=0, coins=False, video=True, length=1.05,
         damage=120, rate=1.1, clip=2, reload=2.6, sway=0.22, zoom=0.9),
]

NORMAL_FOV = 60
# Each scope's magnification (the shop's scope items, by id): iron sights, hunting 4x, long 12x, red dot.
SCOPE_MAGNIFICATION = [1.5, 4.0, 12.0, 2.0]


def scope_fovs(w):
    """The zoomed field of view of every scope on this rifle."""
    return [round(NORMAL_FOV / (m * w["zoom"]), 2) for m in SCOPE_MAGNIFICATION]


def stat_bars(w):
    """The showroom's three bars (0..100) from the hunt's numbers: fire rate, damage, accuracy."""
    return dict(speed=min(100, round(40 / w["rate"])), power=min(100, round(w["damage"] * 100 / 120)),
                accuracy=max(0, min(100, round(100 - w["sway"] * 130))))


def rifle_facts(w):
    """The one-line numbers under a rifle's bars."""
    return "DAMAGE %d  -  CLIP %d  -  RELOAD %.1f s  -  ZOOM x%g" % (w["damage"], w["clip"], w["reload"], w["zoom"])


PAINTS = [None, [0.62, 0.12, 0.1, 1], [0.16, 0.18, 0.2, 1], [0.3, 0.42, 0.22, 1], [0.72, 0.6, 0.4, 1],
          [0.2, 0.35, 0.6, 1]]
PREMIUM_GEMS = 5  # the price of each shop category's premium item
PAINT_NAMES = ["DEFAULT", "CRIMSON", "GRAPHITE", "OLIVE", "DESERT", "STEEL BLUE"]
GRIP_NAMES = ["STANDARD", "RUBBER", "WALNUT", "TACTICAL"]
SCOPE_NAMES = ["IRON SIGHTS", "HUNTING 4X", "LONG 12X", "RED DOT"]
DECAL_NAMES = ["STRIPE", "TIGER", "CAMO", "GOLD LINE"]


def weapon_meshes(w):
    L = w["length"]
    wid = w["id"]
    body = mesh_file("weapon%d_body" % wid, [
        part("cube", [0, -0.02, -L * 0.32], [0.07, 0.14, L * 0.36]),
        part("cube", [0, -0.08, -L * 0.5], [0.07, 0.2, 0.12]),
        part("cube", [0, 0.0, L * 0.05], [0.065, 0.08, L * 0.38])])
    barrels = [part("cylinder", [0, 0.04, L * 0.35], [0.035, L * 0.4, 0.035], METAL, rot=[90, 0, 0])]
    if wid == 3:
        barrels = [part("cylinder", [sx, 0.04, L * 0.35], [0.03, L * 0.4, 0.03], METAL, rot=[90, 0, 0])
                   for sx in (-0.022, 0.022)]
    metal = mesh_file("weapon%d_metal" % wid, barrels + [
        part("cube", [0, 0.04, -L * 0.08], [0.075, 0.09, 0.28], METAL),
        part("cylinder", [0.05, 0.06, -L * 0.05], [0.015, 0.04, 0.015], BLACK, rot=[0, 0, 90]),
        part("cube", [0, -0.07, -L * 0.1], [0.02, 0.06, 0.08], BLACK),
        part("cube", [0, -0.09, -L * 0.04], [0.05, 0.03, 0.06], METAL)])
    grips = []
    for g, (col, sz) in enumerate([(BLACK, 0.1), ([0.15, 0.15, 0.15, 1], 0.12), ([0.42, 0.25, 0.12, 1], 0.11),
                                   ([0.3, 0.3, 0.2, 1], 0.14)]):
        grips.append(mesh_file("weapon%d_grip%d" % (wid, g), [
            part("cube", [0, -0.1, -L * 0.14], [0.06, sz + 0.04, 0.06], col, rot=[15, 0, 0]),
            part("cube", [0, -0.05, L * 0.12], [0.07, 0.04, 0.16 + g * 0.02], col)]))
    scopes = [mesh_file("weapon%d_scope0" % wid, [part("cube", [0, 0.1, L * 0.5], [0.015, 0.04, 0.015], BLACK),
                                                 part("cube", [0, 0.1, -L * 0.02], [0.04, 0.03, 0.015], BLACK)]),
              mesh_file("weapon%d_scope1" % wid, [part("cylinder", [0, 0.14, 0], [0.035, 0.16, 0.035], BLACK, rot=[90, 0, 0]),
                                                 part("cylinder", [0, 0.14, 0.17], [0.045, 0.02, 0.045], GLASS, rot=[90, 0, 0])]),
              mesh_file("weapon%d_scope2" % wid, [part("cylinder", [0, 0.15, 0.02], [0.04, 0.26, 0.04], BLACK, rot=[90, 0, 0]),
                                                 part("cylinder", [0, 0.15, 0.29], [0.055, 0.03, 0.055], GLASS, rot=[90, 0, 0]),
                                                 part("cylinder", [0.05, 0.15, 0.0], [0.015, 0.03, 0.015], METAL, rot=[0, 0, 90])]),
              mesh_file("weapon%d_scope3" % wid, [part("cube", [0, 0.12, 0], [0.05, 0.05, 0.07], BLACK),
                                                 part("cube", [0, 0.13, 0.036], [0.03, 0.03, 0.005], [0.9, 0.15, 0.1, 1])])]
    decal_cols = [[0.95, 0.95, 0.9, 1], [0.95, 0.55, 0.1, 1], [0.35, 0.4, 0.25, 1], C_GOLD]
    decals = []
    for d, col in enumerate(decal_cols):
        if d == 1:
            ps = [part("cube", [0, -0.02 + (i - 1) * 0.04, -L * 0.32 + i * 0.06], [0.075, 0.015, 0.1], col, rot=[0, 0, 0]) for i in range(3)]
        elif d == 2:
            ps = [part("cube", [0, -0.03 + (i % 2) * 0.05, -L * 0.42 + i * 0.09], [0.075, 0.05, 0.07], col) for i in range(4)]
        else:
            ps = [part("cube", [0, 0.03 - d * 0.005, -L * 0.32], [0.075, 0.012, L * 0.34], col)]
        decals.append(mesh_file("weapon%d_decal%d" % (wid, d), ps))
    return body, metal, grips, scopes, decals


def weapon_material(w):
    return material("weapon%d_body" % w["id"], w["color"])


def palette(w):
    """The paints by colour id; entry 0 is the rifle's own colour."""
    return [w["color"]] + PAINTS[1:]


def rifle_model(w, id_prefix, name, extra_kids=(), active=False, scale=None, rot=None, pos=None):
    """One rifle's own model with its PlayerCustomization (tyres = grips, spoilers = scopes, decals,
    paints on its body material): it wears the stored choices whenever it is shown."""
    body, metal, grips, scopes, decals = weapon_meshes(w)
    mat = weapon_material(w)
    gid = [NEW_ID("%sgrip%d" % (id_prefix, i)) for i in range(4)]
    sid = [NEW_ID("%sscope%d" % (id_prefix, i)) for i in range(4)]
    did = [NEW_ID("%sdecal%d" % (id_prefix, i)) for i in range(4)]
    pc = comp("PlayerCustomization", {"playerID": w["id"], "defaultColor": w["color"],
                                      "tyres": [{"name": "Grip", "Models": [ref(i) for i in gid]}],
                                      "spoilers": [ref(i) for i in sid], "decals": [ref(i) for i in did],
                                      "paints": palette(w), "paintMaterials": [asset(mat)]})
    kids = [obj("Body", [renderer(body, mat)], id=id_prefix + "body"), obj("Metal", [renderer(metal)])]
    kids += [obj("Grip%d" % i, [renderer(grips[i])], id=gid[i], active=(i == 0)) for i in range(4)]
    kids += [obj("Scope%d" % i, [renderer(scopes[i])], id=sid[i], active=False) for i in range(4)]
    kids += [obj("Decal%d" % i, [renderer(decals[i])], id=did[i], active=False) for i in range(4)]
    kids += list(extra_kids)
    return obj(name, [pc], [obj("Model", [], kids, scale=scale, rot=rot)], id=id_prefix + "model",
               active=active, pos=pos)


def showroom_weapon(w, id_prefix):
    """A showroom model on the turntable."""
    return rifle_model(w, id_prefix, "Rifle%d" % w["id"], active=(w["id"] == 0), scale=[1.6, 1.6, 1.6],
                       rot=[0, 90, 0], pos=[0, 1.0, 0])


def player_rig(env, far_clip=2500):
    """The hunter: a character controller, the view camera with the weapon, the laser sight and
    the kit's weapon. The four rifles hang under the camera; RifleRack brings out the chosen one,
    wearing what was bought for it, and gives the weapon its numbers."""
    rifles, records = [], []
    for w in WEAPONS:
        p = "hunt%d" % w["id"]
        muzzle = p + "muzzle"
        # The free rifle is authored shown (a fresh profile's); RifleRack swaps in another one.
        rifles.append(rifle_model(w, p, "Rifle%d" % w["id"], active=(w["id"] == 0), extra_kids=[
            obj("Muzzle", [], id=muzzle, pos=[0, 0.04, w["length"] * 0.78]),
            obj("Laser", [comp("rayGun")], pos=[0.04, 0.0, w["length"] * 0.5])]))
        records.append({"Model": ref(p + "model"), "Muzzle": ref(muzzle), "Body": ref(p + "body", "MeshRenderer"),
                        "playerID": w["id"], "Damage": w["damage"], "FireRate": w["rate"], "ClipSize": w["clip"],
                        "ReloadTime": w["reload"], "Sway": w["sway"], "ScopeFOV": scope_fovs(w)})
    gun = obj("Gun", [], rifles, pos=[0.22, -0.22, 0.45])
    w = WEAPONS[0]
    weapon = comp("Weapon", {"BulletPrefab": {"template": "templates/Bullet"}, "FirePoint": ref("hunt0muzzle"),
                             "AimCamera": ref("playerCamera", "Camera"),
                             "LookRoot": ref("player"), "Damage": w["damage"], "HitForce": 200,
                             "BulletSpeed": 400, "Range": 900, "FireRate": w["rate"], "ClipSize": w["clip"],
                             "Ammo": w["clip"], "ReloadTime": w["reload"], "MouseLook": True, "LookSensitivity": 2.0,
                             "NormalFOV": NORMAL_FOV, "ZoomFOV": scope_fovs(w)[1], "FireSound": asset("audio/gunshot")})
    rack = comp("RifleRack", {"rifles": records, "weapon": ref("playerCamera", "Weapon"),
                              "controller": ref("controller", "KX_GameController")})
    # The weapon sits on the camera: the mouse (or a drag) turns the rig about the vertical and
    # pitches the camera, and a shot goes where the crosshair points.
    cam = obj("PlayerCamera", [comp("Camera", {"fieldOfView": NORMAL_FOV, "farClipPlane": far_clip, "depth": 0}),
                               weapon, rack], [gun], id="playerCamera", tag="MainCamera", pos=[0, 1.6, 0])
    return obj("Player", [comp("CharacterController", {"radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]})],
               [cam], id="player", tag="Player")
