"""Pieces every scene shares: the scene document, cameras, the sun, cross-scene services, props and terrain."""

from .common import *  # noqa: F401,F403
from .ui import *  # noqa: F401,F403
from .meshes import *  # noqa: F401,F403
from .creatures import *  # noqa: F401,F403
from .rig import *  # noqa: F401,F403

def scene_doc(name, objects):
    doc = {"scene": name, "objects": [o for o in objects if o is not None]}
    check_scene(doc)
    return doc


def camera_obj(name, pos, rot, color=None, id=None, active=True, extra=None, fov=60):
    f = {"fieldOfView": fov}
    if color:
        f["backgroundColor"] = color
    return obj(name, [comp("Camera", f)] + (extra or []), id=id, tag="MainCamera", pos=pos, rot=rot, active=active)


def sun(color=(1, 0.96, 0.88, 1), ambient=(0.38, 0.4, 0.44, 1), rot=(50, -30, 0), intensity=1.0):
    return obj("Sun", [comp("Light", {"color": list(color), "ambient": list(ambient), "intensity": intensity})],
               rot=list(rot))


def services():
    """The run-long services. They live in the splash so that they exist before any scene that
    switches the music or asks for an ad, and the splash is never entered again."""
    sound = obj("SoundManager", [
        comp("AudioSource", {"playOnAwake": False}),
        comp("KX_SoundManager", {"buttonMainSound": asset("audio/click"), "soundSource": ref("soundManager", "AudioSource"),
                                 "mainMenuSound": ref("menuMusic"), "gamePlaySound": ref("gameMusic")})],
        [obj("MenuMusic", [comp("AudioSource", {"clip": asset("audio/music_menu"), "loop": True, "playOnAwake": True,
                                                "music": True, "volume": 0.7})], id="menuMusic"),
         obj("GameplayMusic", [comp("AudioSource", {"clip": asset("audio/music_gameplay"), "loop": True,
                                                    "playOnAwake": True, "music": True, "volume": 0.6})],
             id="gameMusic", active=False)], id="soundManager")
    ads_calls = obj("AdCalls", [comp("AdCalls")])
    admob = obj("AdmobAds", [comp("AdmobAds", {
        "Admob_Interstitial_Android": "ca-app-pub-kxhunt/interstitial",
        "Admob_Banner_Android1": "ca-app-pub-kxhunt/banner1", "Admob_Banner_Android2": "ca-app-pub-kxhunt/banner2",
        "Admob_BigBanner_Android3": "ca-app-pub-kxhunt/bigbanner", "Admob_Rewarded_Android": "ca-app-pub-kxhunt/rewarded",
        "_bannerType": "SmartBanner", "_bannerPosition1": "Top", "_bannerPosition2": "Bottom",
        "_BigbannerPosition": "Center", "TestAds": True, "TwoBanners": False, "BigBanner": True})])
    vexa = obj("VexaAds", [comp("VexaAds", {"VexaIdAndroid": "4817263", "TestAds": True})])
    # The interstitial moment: an overlay that lives under the scheduler (so it survives the scene
    # change that usually follows), its ad object asking for an interstitial while shown.
    ads_mgr = obj("adsManager", [comp("adsManager", {"canvasObject": ref("adCanvas"), "adsObject": ref("adObject")})], [
        canvas("AdCanvas", [
            full_panel("Shade", [0, 0, 0, 0.6]),
            panel("AdsObject", 0, 0, 520, 200, C_PANEL2, [
                label("Text", "ADVERTISEMENT", 0, 30, 480, 60, 34, C_TEXT, bold=True),
                label("Sub", "The hunt continues in a moment...", 0, -30, 480, 40, 22, C_DIM)],
                id="adObject", active=False, extra=[comp("callingAdsFun")])],
            order=100, id="adCanvas", active=False)])
    cp = obj("cpManager", [comp("cpManager", {
        "_links": [{"TextUrl": "http://127.0.0.1:8765/promo/%d.txt" % i,
                    "ImageUrl": "http://127.0.0.1:8765/promo/%d.png" % i} for i in range(2)],
        "isAdBackendCall": False, "AdsStatusLink": "http://127.0.0.1:8765/promo/ads.txt",
        "bannerAdLink": "http://127.0.0.1:8765/promo/banner.txt"})])
    return [sound, ads_calls, admob, vexa, ads_mgr, cp]



def tree(pos, h=6.0, kind="pine", color=None, trunk=(0.35, 0.24, 0.14, 1)):
    return obj("Tree", [renderer("meshes/%s" % kind, "materials/white")], pos=pos, scale=[h / 6.0] * 3)


def write_props():
    bark, leaves = "bark", "leaves"
    mesh_file("pine", [part("cylinder", [0, 1.0, 0], [0.35, 1.0, 0.35], [0.36, 0.25, 0.14, 1], surface=bark),
                       part("cylinder", [0, 2.6, 0], [2.2, 0.9, 2.2], [0.16, 0.36, 0.18, 1], surface=leaves),
                       part("cylinder", [0, 3.8, 0], [1.6, 0.8, 1.6], [0.18, 0.4, 0.2, 1], surface=leaves),
                       part("cylinder", [0, 4.9, 0], [0.9, 0.7, 0.9], [0.2, 0.44, 0.22, 1], surface=leaves)])
    mesh_file("pine_snow", [part("cylinder", [0, 1.0, 0], [0.35, 1.0, 0.35], [0.36, 0.25, 0.14, 1], surface=bark),
                            part("cylinder", [0, 2.6, 0], [2.2, 0.9, 2.2], [0.2, 0.34, 0.26, 1], surface=leaves),
                            part("cylinder", [0, 3.3, 0], [1.9, 0.2, 1.9], [0.95, 0.96, 0.98, 1]),
                            part("cylinder", [0, 3.8, 0], [1.6, 0.8, 1.6], [0.22, 0.38, 0.28, 1], surface=leaves),
                            part("cylinder", [0, 4.5, 0], [1.3, 0.15, 1.3], [0.95, 0.96, 0.98, 1]),
                            part("cylinder", [0, 4.9, 0], [0.9, 0.7, 0.9], [0.93, 0.95, 0.97, 1])])
    mesh_file("oak", [part("cylinder", [0, 1.5, 0], [0.45, 1.5, 0.45], [0.38, 0.27, 0.16, 1], surface=bark),
                      part("sphere", [0, 4.0, 0], [4.0, 3.2, 4.0], [0.28, 0.5, 0.22, 1], surface=leaves),
                      part("sphere", [1.2, 4.8, 0.6], [2.4, 2.0, 2.4], [0.32, 0.55, 0.25, 1], surface=leaves)])
    mesh_file("cactus", [part("cylinder", [0, 1.6, 0], [0.4, 1.6, 0.4], [0.3, 0.5, 0.25, 1]),
                         part("cylinder", [0.6, 1.8, 0], [0.25, 0.5, 0.25], [0.3, 0.5, 0.25, 1]),
                         part("cylinder", [0.85, 2.4, 0], [0.25, 0.5, 0.25], [0.3, 0.5, 0.25, 1]),
                         part("cylinder", [-0.55, 1.4, 0], [0.22, 0.35, 0.22], [0.3, 0.5, 0.25, 1]),
                         part("cylinder", [-0.75, 1.9, 0], [0.22, 0.45, 0.22], [0.3, 0.5, 0.25, 1])])
    mesh_file("rock", [part("cube", [0, 0.5, 0], [2.0, 1.2, 1.6], [0.45, 0.44, 0.42, 1], rot=[8, 20, 5]),
                       part("cube", [0.8, 0.4, 0.6], [1.0, 0.9, 1.0], [0.5, 0.49, 0.47, 1], rot=[-5, 40, 12])])
    mesh_file("rock_sand", [part("cube", [0, 0.6, 0], [2.4, 1.4, 1.8], [0.7, 0.52, 0.36, 1], rot=[6, 15, 4]),
                            part("cube", [1.0, 0.4, 0.4], [1.2, 0.9, 1.1], [0.76, 0.58, 0.4, 1], rot=[-4, 35, 9])])
    mesh_file("hide", [  # the hunter's raised stand
        part("cube", [-1.1, 1.5, -1.1], [0.2, 3.0, 0.2], [0.42, 0.3, 0.18, 1]),
        part("cube", [1.1, 1.5, -1.1], [0.2, 3.0, 0.2], [0.42, 0.3, 0.18, 1]),
        part("cube", [-1.1, 1.5, 1.1], [0.2, 3.0, 0.2], [0.42, 0.3, 0.18, 1]),
        part("cube", [1.1, 1.5, 1.1], [0.2, 3.0, 0.2], [0.42, 0.3, 0.18, 1]),
        part("cube", [0, 3.0, 0], [2.6, 0.15, 2.6], [0.5, 0.36, 0.22, 1]),
        part("cube", [0, 3.45, 1.25], [2.6, 0.8, 0.08], [0.46, 0.33, 0.2, 1]),
        part("cube", [0, 5.0, 0], [3.0, 0.15, 3.0], [0.3, 0.22, 0.14, 1])])
    mesh_file("vane", [part("cube", [0, 0, 0], [0.06, 0.06, 1.2], [0.3, 0.3, 0.3, 1]),
                       part("cube", [0, 0, -0.55], [0.04, 0.35, 0.25], C_ACCENT)])
    mesh_file("fence", [part("cube", [0, 0.5, 0], [0.15, 1.0, 0.15], [0.45, 0.32, 0.2, 1]),
                        part("cube", [0, 0.75, 2.0], [0.08, 0.1, 4.0], [0.5, 0.36, 0.22, 1]),
                        part("cube", [0, 0.35, 2.0], [0.08, 0.1, 4.0], [0.5, 0.36, 0.22, 1]),
                        part("cube", [0, 0.5, 4.0], [0.15, 1.0, 0.15], [0.45, 0.32, 0.2, 1])])
    mesh_file("flag", [part("cylinder", [0, 1.5, 0], [0.05, 1.5, 0.05], [0.8, 0.8, 0.8, 1]),
                       part("cube", [0, 2.7, 0.35], [0.03, 0.45, 0.7], C_RED)])
    mesh_file("stand", [part("cylinder", [0, 0.4, 0], [1.4, 0.4, 1.4], [0.18, 0.19, 0.2, 1]),
                        part("cylinder", [0, 0.82, 0], [1.2, 0.02, 1.2], C_ACCENT)])
    mesh_file("water", [part("cube", [0, 0, 0], [1, 0.05, 1], [0.22, 0.42, 0.6, 1])])
    material("white", [1, 1, 1, 1])


def terrain_obj(size, seed, rough, flat, color, height=10.0, res=65, name="Terrain"):
    return obj(name, [comp("Terrain", {"size": [size, height, size], "resolution": res, "seed": seed,
                                       "roughness": rough, "flatRadius": flat, "color": color}),
                      comp("TerrainCollider")], pos=[-size / 2.0, 0, -size / 2.0])
