"""Menu scenes: splash, main menu, player selection and level selection."""

from .common import *  # noqa: F401,F403
from .ui import *  # noqa: F401,F403
from .meshes import *  # noqa: F401,F403
from .creatures import *  # noqa: F401,F403
from .rig import *  # noqa: F401,F403
from .scenes import *  # noqa: F401,F403

# What the shop's daily bonus pays for one video a day.
DAILY_BONUS_COINS = 250


def splash_scene():
    ui = canvas("SplashCanvas", [
        full_panel("Background", [0.05, 0.09, 0.06, 1]),
        panel("Band", 0, 40, 1280, 260, [0.1, 0.16, 0.1, 1], [
            label("Logo", "KX HUNT", 0, 40, 1000, 140, 120, C_ACCENT, bold=True),
            label("Tagline", "FOREST  -  SNOW  -  DESERT", 0, -70, 1000, 50, 30, C_DIM)]),
        obj("Track", [rt(0, -200, 640, 18), image([0.16, 0.2, 0.17, 1])]),
        obj("Bar", [rt(0, -200, 640, 18), image(C_ACCENT, fill=0), comp("LoadingBar1", {"speed": 0.05})]),
        label("Loading", "Loading the hunting grounds...", 0, -240, 800, 40, 24, C_DIM),
        label("Credit", "A kxhunt game  -  v1.0", 0, 24, 600, 30, 18, C_GREY, anchor=(0.5, 0)),
    ])
    # The stored graphics level is applied at boot, before the sound manager exists, so the first
    # run's default is stored without a click.
    graphics = obj("Graphics", [comp("KX_GraphicSetting")])
    return scene_doc("KX_Splash", [graphics] + services() + [
        camera_obj("Camera", [0, 1, -10], [0, 0, 0], [0.05, 0.09, 0.06, 1]),
        obj("Splash", [comp("SplashPanel")]),
        ui])



def quality_button(name, caption, x, ids, gid):
    """One graphics button: child 0 shows it chosen, child 1 not chosen (KX_GraphicSetting's pair)."""
    on_id, off_id = ids
    return obj(name, [rt(x, 0, 170, 64), image(C_CLEAR),
                      comp("Button", {"onClick": events([ev(gid, "updateGraphics", "KX_GraphicSetting",
                                                               {"LOW": 0, "MEDIUM": 1, "HIGH": 2}[caption])])})], [
        obj("Chosen", [stretch(), image(C_ACCENT)], [fill_label("Label", caption + "  *", 26, [0.1, 0.08, 0.04, 1], bold=True)],
            id=on_id, active=False),
        obj("NotChosen", [stretch(), image(C_GREY)], [fill_label("Label", caption, 26, C_TEXT, bold=True)], id=off_id)])


def main_menu_scene():
    M = "menu"  # the KX_MainMenu object
    click = lambda: ev(M, "playBtnSound", "KX_MainMenu")
    backdrop = [
        sun(),
        terrain_obj(300, 7, 0.55, 30, [0.3, 0.5, 0.26, 1], height=14),
        obj("Stand", [renderer("meshes/stand")], pos=[0, 0, 0], id="menuStand"),
        obj("DisplayDeer", display_model("Deer", "normal"), [],
            pos=[0, 0.85, 0], rot=[0, 210, 0], scale=[1.2, 1.2, 1.2]),
        # Placed at yaw +40 and pitch 12, the angles the orbit starts from, so the view does not
        # swing when the menu opens; it turns only while the player drags.
        camera_obj("MenuCamera", [-5.35, 2.97, -6.37], [12, 40, 0], [0.55, 0.7, 0.85, 1], extra=[
            comp("CameraRotate", {"targetObject": ref("menuStand"), "targetOffset": [0, -1.2, 0],
                                  "averageDistance": 8.5, "minDistance": 5, "maxDistance": 14, "xSpeed": 60,
                                  "ySpeed": 30, "yMinLimit": 5, "yMaxLimit": 35, "dragButton": 0})]),
    ]
    for i, (x, z, h) in enumerate([(-12, 14, 7), (-18, 4, 9), (14, 16, 8), (20, 2, 6), (-6, 26, 10), (8, 30, 9),
                                   (-26, 20, 8), (26, 24, 10)]):
        backdrop.append(obj("Tree%d" % i, [renderer("meshes/pine" if i % 3 else "meshes/oak")], pos=[x, 0, z],
                            scale=[h / 6.0] * 3))
    graphics_id = "graphics"
    settings = full_panel("SettingsDialog", C_SHADE, [
        panel("Window", 0, 0, 760, 520, C_PANEL, [
            label("Title", "SETTINGS", 0, 210, 700, 70, 48, C_TEXT, bold=True),
            label("GraphicsCaption", "GRAPHICS", -250, 110, 220, 50, 28, C_DIM, "MiddleLeft"),
            obj("GraphicsPanel", [rt(70, 110, 560, 70), comp("KX_GraphicSetting", {
                "lowGraphic": [ref("gLowOn"), ref("gLowOff")], "mediumGraphic": [ref("gMedOn"), ref("gMedOff")],
                "highGraphic": [ref("gHighOn"), ref("gHighOff")]})], [
                quality_button("Low", "LOW", -185, ("gLowOn", "gLowOff"), graphics_id),
                quality_button("Medium", "MEDIUM", 0, ("gMedOn", "gMedOff"), graphics_id),
                quality_button("High", "HIGH", 185, ("gHighOn", "gHighOff"), graphics_id)], id=graphics_id),
            label("SoundCaption", "SOUND", -250, 10, 220, 50, 28, C_DIM, "MiddleLeft"),
            button("SoundOn", "SOUND: OFF", 70, 10, 300, 64, [ev(M, "soundOn", "KX_MainMenu")], C_GREY, 28,
                   id="soundOnBtn"),
            button("SoundOff", "SOUND: ON", 70, 10, 300, 64, [ev(M, "soundOff", "KX_MainMenu")], C_GREEN, 28,
                   id="soundOffBtn"),
            label("Info", "Higher graphics draw farther and look better; lower is smoother on old phones.",
                  0, -90, 680, 60, 22, C_DIM),
            button("Close", "DONE", 0, -200, 260, 72, [click(), show("settingsDialog", False)], C_ACCENT, 32),
        ])], id="settingsDialog", active=False)
    shop = full_panel("ShopPanel", C_SHADE, [
        panel("Window", 0, 0, 820, 540, C_PANEL, [
            label("Title", "HUNTER'S SHOP", 0, 220, 760, 70, 48, C_TEXT, bold=True),
            cash_label("Coins", -150, 140, w=240),
            cash_label("Gems", 150, 140, gems=True, w=240),
            label("HowTo", "Earn coins by completing hunts. Double a level's reward by watching a video: "
                  "that pays the coins once more and adds gems.", 0, 50, 720, 90, 24, C_DIM),
            panel("Bonus", 0, -70, 720, 120, C_PANEL2, [
                label("Caption", "DAILY BONUS", -190, 20, 300, 40, 28, C_GOLD, "MiddleLeft", True),
                label("Status", "Watch a video for %d coins" % DAILY_BONUS_COINS, -170, -24, 360, 40, 22, C_DIM,
                      "MiddleLeft", id="bonusLabel"),
                button("Watch", "WATCH VIDEO", 190, 0, 260, 70, [ev("shopBonus", "Watch", "KX_DailyBonus")], C_BLUE, 26,
                       id="bonusWatch")],
                id="shopBonus", extra=[comp("KX_DailyBonus", {"Coins": DAILY_BONUS_COINS,
                                                              "statusText": ref("bonusLabel", "Text"),
                                                              "watchButton": ref("bonusWatch", "Button")})]),
            button("Showroom", "TO THE SHOWROOM", -150, -205, 300, 72, [ev(M, "PlayBtn", "KX_MainMenu")], C_GREEN, 28),
            button("Close", "CLOSE", 170, -205, 220, 72, [click(), show("shopPanel", False)], C_GREY, 28),
        ])], id="shopPanel")
    exit_dialog = full_panel("ExitDialog", C_SHADE, [
        panel("Window", 0, 0, 640, 320, C_PANEL, [
            label("Title", "LEAVE THE HUNT?", 0, 90, 600, 70, 44, C_TEXT, bold=True),
            label("Sub", "Your coins and levels are saved.", 0, 20, 600, 40, 24, C_DIM),
            button("Yes", "QUIT", -140, -90, 220, 76, [ev(M, "Exit", "KX_MainMenu")], C_RED, 32),
            button("No", "STAY", 140, -90, 220, 76, [click(), show("exitDialog", False)], C_GREEN, 32),
        ])], id="exitDialog")
    promo = panel("CrossPromotion", -170, 200, 300, 230, C_PANEL, [
        label("Caption", "MORE GAMES", 0, 92, 280, 36, 24, C_GOLD, bold=True),
        # Drawn first: the picture covers the placeholder once it has loaded.
        label("Empty", "Offline", 0, -12, 270, 40, 22, C_GREY),
        obj("Picture", [rt(0, -12, 270, 160), comp("RawImage", {"color": [1, 1, 1, 1]}),
                        comp("Button", {"onClick": events([ev("promoPicture", "OpenLink", "LoadCp")])}),
                        comp("LoadCp", {"CpID": 0, "YourRawImage": ref("promoPicture", "RawImage")})],
            [obj("Badge", [rt(100, 60, 70, 30), image(C_RED)], [fill_label("Text", "NEW", 18, C_TEXT, bold=True)],
                 active=False)], id="promoPicture"),
    ], anchor=(1, 0))
    left = 250
    ui = canvas("MenuCanvas", [
        obj("LeftShade", [rt(left, 0, 500, 720, (0, 0.5)), image([0.03, 0.05, 0.04, 0.72])]),
        label("Title", "KX HUNT", left, 235, 480, 100, 76, C_ACCENT, bold=True, anchor=(0, 0.5)),
        label("Subtitle", "Track. Aim. Hunt.", left, 170, 460, 40, 28, C_DIM, anchor=(0, 0.5)),
        button("Play", "PLAY", left, 90, 380, 96, [ev(M, "PlayBtn", "KX_MainMenu")], C_ACCENT, 46,
               anchor=(0, 0.5), caption_color=[0.12, 0.08, 0.03, 1]),
        button("Settings", "SETTINGS", left, -20, 380, 72,
               [ev(M, "DialogueOpen", "KX_MainMenu", path_arg("/MenuCanvas/SettingsDialog"))], C_GREEN, 30,
               anchor=(0, 0.5)),
        button("Shop", "SHOP", left, -105, 380, 72,
               [ev(M, "DialogueOpen", "KX_MainMenu", path_arg("/MenuCanvas/ShopPanel"))], C_GREEN, 30,
               anchor=(0, 0.5)),
        button("RateUs", "RATE US", left, -190, 380, 72, [ev(M, "rateus", "KX_MainMenu")], C_BLUE, 30, anchor=(0, 0.5)),
        button("Exit", "EXIT", left, -275, 380, 72,
               [ev(M, "DialogueOpen", "KX_MainMenu", path_arg("/MenuCanvas/ExitDialog"))], C_GREY, 30, anchor=(0, 0.5)),
        cash_label("Coins", -150, TOP_Y, anchor=(1, 1)),
        cash_label("Gems", -390, TOP_Y, gems=True, anchor=(1, 1)),
        promo,
        button("Privacy", "PRIVACY", -360, 40, 200, 50, [ev(M, "openLink", "KX_MainMenu", "https://kxhunt.example/privacy")],
               C_PANEL2, 22, anchor=(1, 0)),
        button("MoreGames", "OUR GAMES", -150, 40, 200, 50,
               [ev(M, "openLink", "KX_MainMenu", "https://kxhunt.example/games")], C_PANEL2, 22, anchor=(1, 0)),
        settings, shop, exit_dialog,
        loading_overlay("LoadingScreen", "menuLoading", "LOADING", display="slider",
                        hint="Tip: head and brain shots are worth the most."),
    ], order=0)
    controller = obj("MainMenu", [comp("KX_MainMenu", {
        "NextScene": "KX_PlayerSelection", "SettingDialogue": ref("settingsDialog"), "ExitDialogue": ref("exitDialog"),
        "Shop": ref("shopPanel"), "LoadingScreen": ref("menuLoading"), "soundOnBtn": ref("soundOnBtn"),
        "soundOffBtn": ref("soundOffBtn")})], id=M)
    return scene_doc("KX_MainMenu", backdrop + [controller, ui])


def stat_bar(name, caption, y, bar_id):
    return obj(name, [rt(190, y, 300, 60, (0, 0.5))], [
        label("Caption", caption, 0, 14, 300, 30, 22, C_DIM, "MiddleLeft"),
        obj("Track", [rt(0, -14, 300, 16), image([0.18, 0.2, 0.18, 1])]),
        obj("Fill", [rt(0, -14, 300, 16), image(C_ACCENT, fill=0)], id=bar_id)])


def player_selection_scene():
    P = "selection"
    C = "custom"
    click_c = lambda: ev(C, "playBtnSound", "KX_Customization")
    models = [showroom_weapon(w, "w%d" % w["id"]) for w in WEAPONS]
    # Customization camera poses around the stand (the stand is at the origin, rifle at y 1).
    poses = [obj("CamDefault", [], id="camDefault", pos=[0, 1.5, -3.4], rot=[8, 0, 0]),
             obj("CamColor", [], id="camColor", pos=[-1.6, 1.6, -2.6], rot=[10, 32, 0]),
             obj("CamTyre", [], id="camTyre", pos=[1.4, 0.9, -1.4], rot=[0, -45, 0]),
             obj("CamSpoiler", [], id="camSpoiler", pos=[0.3, 2.0, -1.6], rot=[30, -8, 0]),
             obj("CamDecals", [], id="camDecals", pos=[-1.7, 1.2, -0.4], rot=[5, 80, 0])]
    world = [sun(rot=(40, 20, 0), ambient=(0.45, 0.45, 0.5, 1)),
             camera_obj("ShowroomCamera", [0, 1.5, -3.4], [8, 0, 0], [0.1, 0.12, 0.14, 1], id="showCam"),
             obj("Stand", [renderer("meshes/stand"), comp("Rotate")], [obj("Turntable", [], models)]),
             obj("Floor", [renderer("plane", material("showroom_floor", [0.16, 0.17, 0.18, 1]))], scale=[4, 1, 4]),
             obj("Wall", [renderer("cube", material("showroom_wall", [0.12, 0.14, 0.16, 1]))], pos=[0, 3, 6],
                 scale=[20, 8, 0.2])] + poses
    # The rifles' paints: the same materials the gameplay weapon takes, so a paint shows in the hunt.
    colors = palette(WEAPONS[0])
    # The premium item of each category is bought with gems (which only a doubled reward pays).
    premium = {"color": len(colors) - 1, "grip": 3, "scope": 2, "decal": 3}
    price_text = lambda cat, i: "" if i == 0 else ("%d GEMS" % PREMIUM_GEMS if premium[cat] == i else "Price:100")
    color_items, grip_items, scope_items, decal_items = [], [], [], []
    for i, c in enumerate(colors):
        color_items.append(button("Color%d" % i, None, -375 + i * 150, 0, 130, 110,
                                  [ev(C, "updateColor", "KX_Customization", i)], c, id="colorItem%d" % i, children=[
            obj("Price", [rt(0, -40, 130, 30), image(C_SHADE), text_comp(price_text("color", i), 18, C_TEXT)]),
            obj("Name", [rt(0, 30, 130, 30), text_comp(PAINT_NAMES[i], 16, C_TEXT, bold=True)])]))
    for lst, names, method, stem, cat in ((grip_items, GRIP_NAMES, "updateTyres", "Grip", "grip"),
                                          (scope_items, SCOPE_NAMES, "updateSpoiler", "Scope", "scope"),
                                          (decal_items, DECAL_NAMES, "updateDecals", "Decal", "decal")):
        for i, n in enumerate(names):
            lst.append(button("%s%d" % (stem, i), None, -300 + i * 200, 0, 180, 110,
                              [ev(C, method, "KX_Customization", i)], C_PANEL2, id="%sItem%d" % (stem.lower(), i),
                              children=[
                obj("Price", [rt(0, -36, 180, 30), image(C_SHADE), text_comp("FREE" if i == 0 else price_text(cat, i), 18, C_TEXT)]),
                obj("Name", [rt(0, 16, 180, 40), text_comp(n, 20, C_TEXT, bold=True)])]))

    def bar(name, bid, items, buy_id, buy_method, active):
        return obj(name, [rt(0, 110, 1240, 150, (0.5, 0)), image(C_DARK)], items + [
            button("Buy", "BUY", 0, 0, 1, 1, [ev(C, buy_method, "KX_Customization")], C_ACCENT, 26,
                   id=buy_id, active=False, extra=[], anchor=(0.5, 0.5))], id=bid, active=active)

    def fix_buy(b):
        # The buy button sits above the bar, right.
        buy = b["children"][-1]
        buy["components"][0] = rt(500, 125, 200, 64)
        return b

    bars = [fix_buy(bar("ColorBar", "colorBar", color_items, "buyColor", "buyColor", True)),
            fix_buy(bar("GripBar", "tyreBar", grip_items, "buyTyre", "buyTyres", False)),
            fix_buy(bar("ScopeBar", "scopeBar", scope_items, "buySpoiler", "buySpoiler", False)),
            fix_buy(bar("DecalBar", "decalBar", decal_items, "buyDecal", "buyDecals", False))]
    bar_ids = ["colorBar", "tyreBar", "scopeBar", "decalBar"]

    def tab(name, caption, x, method, which):
        return button(name, caption, x, TOP_Y, 180, 64,
                      [ev(C, method, "KX_Customization")] + [show(b, b == which) for b in bar_ids], C_GREEN, 26,
                      anchor=(0.5, 1))
    popup = lambda name, pid, msg, col, tid=None: panel(name, 0, 40, 560, 200, col, [
        label("Text", msg, 0, 30, 520, 80, 34, C_TEXT, bold=True, id=tid),
        button("Ok", "OK", 0, -55, 180, 60, [show(pid, False)], C_GREY, 26)], id=pid, active=False,
        extra=[comp("DisableAfterTime", {"time": 2.5})])
    customization = obj("Customization", [stretch(), comp("KX_Customization", {
        "defaultColor": ref("colorItem0", "Image"), "allColors": colors,
        "UI_ColorsObj": [ref("colorItem%d" % i) for i in range(len(colors))],
        "UI_TyresObj": [ref("gripItem%d" % i) for i in range(4)],
        "UI_SpoilersObj": [ref("scopeItem%d" % i) for i in range(4)],
        "UI_DecalsObj": [ref("decalItem%d" % i) for i in range(4)],
        "Players": [{"playerMat": [asset("materials/weapon%d_body" % w["id"])]} for w in WEAPONS],
        "insufficentCash": ref("noCash"), "successfullyPurchased": ref("purchased"),
        "buyColorsBtn": ref("buyColor"), "buyTyresBtn": ref("buyTyre"), "buySpoilerBtn": ref("buySpoiler"),
        "buyDecalsBtn": ref("buyDecal"), "colorBar": ref("colorBar"), "tyreBar": ref("tyreBar"),
        "cameraColorPosition": ref("camColor"), "cameraTyrePosition": ref("camTyre"),
        "cameraSpoilerPosition": ref("camSpoiler"), "cameraDecalsPosition": ref("camDecals"),
        "spoilerBar": ref("scopeBar"), "decalBar": ref("decalBar"), "insufficentText": ref("noCashText", "Text"),
        "saveFailed": ref("shopSaveFailed"), "premiumColorID": premium["color"], "premiumTyreID": premium["grip"],
        "premiumSpoilerID": premium["scope"], "premiumDecalID": premium["decal"], "premiumGems": PREMIUM_GEMS}),
        comp("DecalManager")], [
        tab("PaintTab", "PAINT", -330, "colors", "colorBar"),
        tab("GripTab", "GRIP", -140, "tyres", "tyreBar"),
        tab("ScopeTab", "SCOPE", 50, "Spoilers", "scopeBar"),
        tab("DecalTab", "DECAL", 240, "Decals", "decalBar"),
        button("Back", "BACK", 110, TOP_Y, 180, 64, [ev(C, "backBtn", "KX_Customization")], C_GREY, 26, anchor=(0, 1)),
        cash_label("Coins", -150, TOP_Y, anchor=(1, 1)),
    ] + bars + [popup("NotEnoughCoins", "noCash", "NOT ENOUGH COINS", C_RED, "noCashText"),
                popup("Purchased", "purchased", "PURCHASED!", C_GREEN),
                popup("SaveFailed", "shopSaveFailed", "COULD NOT SAVE. TRY AGAIN.", C_RED)], id=C, active=False)

    info = []
    for w in WEAPONS:
        info.append(obj("Info%d" % w["id"], [rt(0, TOP_Y - 95, 700, 110, (0.5, 1))], [
            label("Name", w["name"], 0, 30, 700, 56, 44, C_TEXT, bold=True),
            label("Blurb", w["blurb"], 0, -12, 700, 30, 22, C_DIM),
            label("Facts", rifle_facts(w), 0, -42, 700, 28, 20, C_GOLD)]))
    selection_ui = obj("SelectionUI", [stretch()], [
        button("Back", "BACK", 110, TOP_Y, 180, 64, [ev(P, "BackBtn", "KX_PlayerSelection")], C_GREY, 26, anchor=(0, 1)),
        label("Title", "CHOOSE YOUR RIFLE", 0, TOP_Y, 700, 60, 40, C_TEXT, bold=True, anchor=(0.5, 1)),
        cash_label("Coins", -150, TOP_Y, anchor=(1, 1)),
        obj("Stats", [rt(320, 0, 360, 230, (0, 0.5)), image(C_DARK)], [
            label("Caption", "STATS", 0, 90, 320, 40, 26, C_GOLD, bold=True),
            stat_bar("Speed", "FIRE RATE", 40, "barSpeed"),
            stat_bar("Power", "DAMAGE", -20, "barPower"),
            stat_bar("Accuracy", "ACCURACY", -80, "barAccuracy")]),
        button("Prev", "<", 60, 40, 90, 120, [ev(P, "Previous", "KX_PlayerSelection")], C_PANEL2, 60, anchor=(0, 0.5),
               id="prevBtn"),
        button("Next", ">", -60, 40, 90, 120, [ev(P, "Next", "KX_PlayerSelection")], C_PANEL2, 60, anchor=(1, 0.5),
               id="nextBtn"),
        button("Customize", "CUSTOMIZE", 200, 70, 300, 76, [ev(P, "cutmizationActive", "KX_PlayerSelection")],
               C_BLUE, 30, anchor=(0, 0)),
        obj("Price", [rt(0, 175, 520, 56, (0.5, 0)), image(C_DARK)], [
            label("Locked", "LOCKED", -170, 0, 150, 50, 28, C_RED, bold=True),
            label("How", "", 70, 0, 340, 50, 22, C_TEXT, "MiddleLeft", True, id="unlockHint")], id="priceObject"),
        button("Video", "WATCH VIDEO", 0, 70, 300, 84, [ev(P, "buyWithWatchVideo", "KX_PlayerSelection")],
               C_BLUE, 32, anchor=(0.5, 0), id="videoBtn", active=False),
        button("Buy", None, 0, 70, 300, 84, [ev(P, "buyPlayer", "KX_PlayerSelection")], C_ACCENT,
               anchor=(0.5, 0), id="buyBtn", children=[
            label("Label", "BUY", -80, 0, 110, 60, 38, [0.12, 0.08, 0.03, 1], bold=True),
            obj("Coin", [rt(10, 0, 36, 36), image(C_GOLD)], [fill_label("Sign", "$", 22, [0.2, 0.15, 0.05, 1], bold=True)]),
            label("Amount", "0", 85, 0, 100, 60, 34, [0.12, 0.08, 0.03, 1], "MiddleLeft", True, id="priceText")]),
        button("Play", "SELECT", -200, 70, 300, 84, [ev(P, "PlayLevel", "KX_PlayerSelection")], C_ACCENT, 38,
               anchor=(1, 0), id="playBtn", caption_color=[0.12, 0.08, 0.03, 1]),
        obj("Volume", [rt(-200, 170, 300, 50, (1, 0))],
            slider("Slider", 40, 0, 200, 18, 1.0, [ev(P, "SetVolium", "KX_PlayerSelection")], id="volSlider") +
            [label("Caption", "VOLUME", -110, 0, 100, 40, 20, C_DIM, "MiddleRight")]),
        popup("NotEnoughCoins", "selNoCash", "NOT ENOUGH COINS", C_RED, "selNoCashText"),
        popup("SaveFailed", "selSaveFailed", "COULD NOT SAVE. TRY AGAIN.", C_RED),
    ], id="selectionUI")
    # The rifle's name and blurb live under each model's own canvas so they show with the model.
    for m, inf in zip(models, info):
        m["children"].append(canvas("InfoCanvas", [inf], order=1))
    ui = canvas("SelectionCanvas", [selection_ui, customization,
                                    loading_overlay("LoadingScreen", "selLoading", "LOADING", display="bar",
                                                    hint="Tip: a running animal is harder to hit. Wait for it to stop.")])
    controller = obj("PlayerSelection", [comp("KX_PlayerSelection", {
        "PreviousScene": "KX_MainMenu", "NextScene": "KX_LevelSelection",
        "Selection_UI": {"LoadingScreen": ref("selLoading"), "Speed_Bar": ref("barSpeed", "Image"),
                         "Handling_Bar": ref("barPower", "Image"), "Acceleration_Bar": ref("barAccuracy", "Image"),
                         "PlayBtn": ref("playBtn", "Button"), "NextBtn": ref("nextBtn"), "PrevBtn": ref("prevBtn"),
                         "BuyButton": ref("buyBtn", "Button"), "playerPrice": ref("priceText", "Text"),
                         "priceObject": ref("priceObject")},
        "Players": [{"playerID": w["id"], "PlayerObject": ref("w%dmodel" % w["id"]), "Speed": stat_bars(w)["speed"],
                     "Health": stat_bars(w)["power"], "Acceleration": stat_bars(w)["accuracy"], "Locked": False,
                     "UnlockThroughWatchVideo": w.get("video", False), "UnlockThroughCoins": w["coins"],
                     "CoinsPrice": w["price"], "playerStats": w["blurb"]} for w in WEAPONS],
        "mainCamera": ref("showCam"), "cameraDefaultPosition": ref("camDefault"),
        "videoButton": ref("videoBtn"), "unlockHint": ref("unlockHint", "Text"), "notEnoughCoins": ref("selNoCash"),
        "notEnoughText": ref("selNoCashText", "Text"), "saveFailed": ref("selSaveFailed"),
        "onCustomization": [show(C, True), show("selectionUI", False)],
        "backtoPlayerSelection": [show(C, False), show("selectionUI", True)]})], id=P)
    return scene_doc("KX_PlayerSelection", world + [controller, ui])


ENV_INFO = {
    "normal": dict(title="FOREST", scene="KX_Gameplay", color=[0.25, 0.45, 0.22, 1], blurb="Deer, boar and wolves in the pine woods."),
    "snow": dict(title="SNOW", scene="KX_Gameplay Snow", color=[0.45, 0.6, 0.75, 1], blurb="Reindeer and snow wolves on the frozen plains."),
    "desert": dict(title="DESERT", scene="KX_Gameplay Desert", color=[0.75, 0.55, 0.3, 1], blurb="Antelope and jackals among the dunes."),
}


def level_grid(grid_name, grid_id, panel_name, panel_id, env, rewards):
    info = ENV_INFO[env]
    buttons = []
    for n in range(1, 13):
        col, row = (n - 1) % 6, (n - 1) // 6
        x, y = -450 + col * 180, 60 - row * 190
        reward = ("+%d" % rewards[n - 1]) if n <= len(rewards) else "SOON"
        # Locked, the button is dimmed and wears a padlock in its corner; its number and reward stay
        # readable (child 0 is the number, child 2 the lock marker).
        buttons.append(obj(str(n), [rt(x, y, 160, 160), image(info["color"]), comp("Button", {"onClick": []})], [
            obj("Number", [rt(0, 14, 150, 90), text_comp(str(n), 64, C_TEXT, bold=True)]),
            obj("Reward", [rt(0, -55, 150, 30), text_comp(reward, 20, C_GOLD, bold=True)]),
            obj("Lock", [stretch(), image([0.05, 0.05, 0.05, 0.55])], [
                obj("Shackle", [rt(-22, -20, 20, 18, (1, 1)), image(C_GREY)]),
                obj("Body", [rt(-22, -38, 32, 24, (1, 1)), image(C_DIM)])])]))
    return obj(grid_name, [stretch(), image([0.06, 0.09, 0.07, 0.96])], [
        label("Title", "%s  -  CHOOSE A HUNT" % info["title"], 0, TOP_Y, 900, 70, 44, C_TEXT, bold=True, anchor=(0.5, 1)),
        button("Modes", "MODES", 110, TOP_Y, 180, 64, [show(grid_id, False), show("modeSelection", True)], C_GREY, 26,
               anchor=(0, 1)),
        obj(panel_name, [rt(0, -20, 1120, 420)], buttons, id=panel_id),
        label("Hint", "Complete a level to open the next one.", 0, 50, 900, 40, 24, C_DIM, anchor=(0.5, 0)),
    ], id=grid_id)


def level_selection_scene(rewards):
    L = "levelSel"
    card = lambda name, mode, x, title, blurb, color, lock_id=None: button(
        name, None, x, -10, 270, 380, [ev(L, "playMode", "KX_LevelSelection", mode)], color, children=[
            label("Title", title, 0, 130, 250, 60, 36, C_TEXT, bold=True),
            label("Blurb", blurb, 0, 10, 240, 140, 22, C_TEXT),
            label("Mode", "MODE %d" % mode, 0, -150, 240, 40, 22, C_DIM, bold=True)] + ([
            # Over the blurb only: the mode's name and number stay readable on a locked card.
            obj("Locked", [rt(0, 5, 250, 190), image([0.06, 0.06, 0.06, 1])], [
                label("Text", "LOCKED", 0, 40, 240, 50, 34, C_ACCENT, bold=True),
                label("Sub", "Tap to watch a video and unlock", 0, -30, 230, 60, 20, C_DIM)], id=lock_id)] if lock_id else []))
    modes = obj("ModeSelection", [stretch(), image([0.06, 0.09, 0.07, 1])], [
        label("Title", "SELECT MODE", 0, TOP_Y, 700, 70, 48, C_TEXT, bold=True, anchor=(0.5, 1)),
        button("Back", "BACK", 110, TOP_Y, 180, 64, [ev(L, "BackBtn", "KX_LevelSelection")], C_GREY, 26, anchor=(0, 1)),
        cash_label("Coins", -150, TOP_Y, anchor=(1, 1)),
        card("Forest", 1, -435, "FOREST", ENV_INFO["normal"]["blurb"], ENV_INFO["normal"]["color"]),
        card("Snow", 2, -145, "SNOW", ENV_INFO["snow"]["blurb"], ENV_INFO["snow"]["color"]),
        card("Desert", 3, 145, "DESERT", ENV_INFO["desert"]["blurb"], ENV_INFO["desert"]["color"], "mode3Lock"),
        card("QuickHunt", 4, 435, "QUICK HUNT", "Straight into the forest's first hunt.", [0.55, 0.3, 0.2, 1], "mode4Lock"),
    ], id="modeSelection")
    ui = canvas("LevelCanvas", [
        modes,
        level_grid("ForestLevels", "gridNormal", "LevelsPanel", "panelNormal", "normal", rewards["normal"]),
        level_grid("SnowLevels", "gridSnow", "LevelsPanelSnow", "panelSnow", "snow", rewards["snow"]),
        level_grid("DesertLevels", "gridDesert", "LevelsPanelDesert", "panelDesert", "desert", rewards["desert"]),
        loading_overlay("LoadingScreen", "lvlLoading", "LOADING THE HUNT", loader=True, continue_label="START HUNT",
                        hint="Drag to look around. Tap FIRE to shoot, SCOPE to zoom."),
        loading_overlay("BackLoadingScreen", "lvlBackLoading", "LOADING", loader=True, auto_continue=True),
    ])
    controller = obj("LevelSelection", [comp("KX_LevelSelection", {
        "PreviousScene": "KX_PlayerSelection", "NextScene": "KX_Gameplay", "Locked": True,
        "PlayableLevels": 10, "PlayableLevelsSnow": 10, "PlayableLevelsDesert": 10,
        "LoadingScreen": ref("lvlLoading"), "LevelsPanel": ref("panelNormal"), "LevelsPanelSnow": ref("panelSnow"),
        "LevelsPanelDesert": ref("panelDesert"), "ModeSelection": ref("modeSelection"),
        "LevelSelection": ref("gridNormal"), "LevelSelectionSnow": ref("gridSnow"),
        "LevelSelectionDesert": ref("gridDesert"), "mode3Locked": ref("mode3Lock"), "mode4locked": ref("mode4Lock"),
        "BackLoadingScreen": ref("lvlBackLoading")})],
        id=L)
    return scene_doc("KX_LevelSelection", [camera_obj("Camera", [0, 1, -10], [0, 0, 0], [0.06, 0.09, 0.07, 1]),
                                           controller, ui])


# =============================================================================================
