"""User interface helpers on the reference canvas of 1280 x 720 (origin bottom-left, y up): labels, panels, buttons, sliders, canvases."""

from .common import *  # noqa: F401,F403

# Colours: a dusk-forest theme with a warm accent.
# Rows along the top edge sit below the banner ad strip drawn there.
TOP_Y = -92

C_TEXT = [0.96, 0.94, 0.86, 1]
C_DIM = [0.78, 0.76, 0.68, 1]
C_DARK = [0.06, 0.08, 0.07, 0.92]
C_PANEL = [0.10, 0.13, 0.11, 0.94]
C_PANEL2 = [0.16, 0.20, 0.17, 0.96]
C_ACCENT = [0.95, 0.58, 0.16, 1]
C_GREEN = [0.25, 0.52, 0.28, 1]
C_BLUE = [0.20, 0.42, 0.66, 1]
C_RED = [0.72, 0.20, 0.16, 1]
C_GREY = [0.32, 0.34, 0.33, 1]
C_GOLD = [1.0, 0.83, 0.25, 1]
C_SHADE = [0, 0, 0, 0.55]
C_CLEAR = [0, 0, 0, 0]


def rt(x, y, w, h, anchor=(0.5, 0.5), pivot=(0.5, 0.5)):
    """Fixed-size box at (x, y) from the anchor point of the parent."""
    return comp("RectTransform", {"anchorMin": list(anchor), "anchorMax": list(anchor),
                                  "anchoredPosition": [x, y], "sizeDelta": [w, h], "pivot": list(pivot)})


def stretch(left=0, bottom=0, right=0, top=0):
    """Fills the parent, inset by the margins."""
    return comp("RectTransform", {"anchorMin": [0, 0], "anchorMax": [1, 1],
                                  "anchoredPosition": [(left - right) / 2.0, (bottom - top) / 2.0],
                                  "sizeDelta": [-(left + right), -(bottom + top)], "pivot": [0.5, 0.5]})


def image(color, fill=None, method="Horizontal", raycast=True):
    f = {"color": color}
    if not raycast:
        f["raycastTarget"] = False
    if fill is not None:
        f["filled"] = True
        f["fillAmount"] = fill
        f["fillMethod"] = method
    return comp("Image", f)


def text_comp(s, size=28, color=None, align="MiddleCenter", bold=False):
    f = {"text": s, "fontSize": size, "color": color or C_TEXT, "alignment": align}
    if bold:
        f["bold"] = True
    f["raycastTarget"] = False
    return comp("Text", f)


def label(name, s, x, y, w, h, size=28, color=None, align="MiddleCenter", bold=False, anchor=(0.5, 0.5),
          id=None, active=True, extra=None):
    return obj(name, [rt(x, y, w, h, anchor), text_comp(s, size, color, align, bold)] + (extra or []),
               id=id, active=active)


def fill_label(name, s, size=28, color=None, align="MiddleCenter", bold=False, id=None):
    return obj(name, [stretch(), text_comp(s, size, color, align, bold)], id=id)


def panel(name, x, y, w, h, color=C_PANEL, children=None, id=None, active=True, anchor=(0.5, 0.5),
          extra=None):
    return obj(name, [rt(x, y, w, h, anchor), image(color)] + (extra or []), children, id=id, active=active)


def full_panel(name, color=C_DARK, children=None, id=None, active=True, extra=None):
    return obj(name, [stretch(), image(color)] + (extra or []), children, id=id, active=active)


def button(name, caption, x, y, w, h, on_click, color=C_GREEN, size=30, id=None, active=True,
           anchor=(0.5, 0.5), children=None, interactable=True, caption_color=None, extra=None):
    fields = {"onClick": events(on_click)}
    if not interactable:
        fields["interactable"] = False
    kids = []
    if caption is not None:
        kids.append(fill_label("Label", caption, size, caption_color or C_TEXT, bold=True))
    kids += children or []
    return obj(name, [rt(x, y, w, h, anchor), image(color), comp("Button", fields)] + (extra or []), kids,
               id=id, active=active)


def slider(name, x, y, w, h, value, on_change, lo=0.0, hi=1.0, id=None, caption=None):
    """A slider on a track; the pointer drags its value (the widget draws its own fill and handle)."""
    kids = [obj("Track", [stretch(), image([0.2, 0.22, 0.2, 1], raycast=False)])]
    o = obj(name, [rt(x, y, w, h), comp("Slider", {"minValue": lo, "maxValue": hi, "value": value,
                                                   "onValueChanged": events(on_change)})], kids, id=id)
    if caption:
        return [label(name + "Caption", caption, x - w / 2 - 120, y, 220, 40, 24, C_DIM, "MiddleRight"), o]
    return [o]


def canvas(name, children, order=0, id=None, active=True):
    return obj(name, [comp("Canvas", {"sortingOrder": order})], children, id=id, active=active)


def cash_label(name, x, y, gems=False, anchor=(0.5, 0.5), w=220):
    """A coin (or gem) counter: an icon, a panel and a KX_CashUpdate label."""
    tid = NEW_ID(name)
    fields = {"gems": True, "GemsText": ref(tid)} if gems else {"cash": True, "CashText": ref(tid)}
    icon_color = [0.45, 0.85, 1.0, 1] if gems else C_GOLD
    return obj(name, [rt(x, y, w, 56, anchor), image(C_SHADE)], [
        obj("Icon", [rt(28, 0, 38, 38, (0, 0.5)), image(icon_color)],
            [fill_label("Sign", "G" if gems else "$", 24, [0.2, 0.15, 0.05, 1], bold=True)]),
        obj("Amount", [stretch(56, 0, 12, 0), text_comp("0", 30, C_TEXT, "MiddleRight", True),
                       comp("KX_CashUpdate", fields)], id=tid),
    ])


def title_bar(s, y=300, size=52):
    return label("Title", s, 0, y, 1100, 80, size, C_TEXT, bold=True)


def loading_overlay(name, id, caption="LOADING", loader=False, display="bar", continue_label="CONTINUE",
                    hint="", active=False, auto_continue=False):
    """A loading screen. With `loader` it carries LoadScene (progress image, caption, continue button);
    otherwise one of the self-running displays (a Loading slider or a LoadingBar1 image)."""
    bar_id, cont_id, text_id = id + "_bar", id + "_continue", id + "_caption"
    kids = [label("Caption", caption, 0, 40, 800, 80, 54, C_TEXT, bold=True, id=text_id),
            obj("Track", [rt(0, -40, 700, 26), image([0.18, 0.2, 0.18, 1])])]
    comps = []
    if loader:
        kids.append(obj("Progress", [rt(0, -40, 700, 26), image(C_ACCENT, fill=0)], id=bar_id))
        kids.append(button("Continue", continue_label, 0, -140, 320, 80,
                           [ev(id, "ContinueLoadScene", "LoadScene")], C_GREEN, 34, id=cont_id, active=False))
        fields = {"loadingslider": ref(bar_id, "Image"), "ContinueButton": ref(cont_id), "Loadingtext": ref(text_id)}
        if auto_continue:
            fields["autoContinue"] = True
        comps.append(comp("LoadScene", fields))
    elif display == "slider":
        sid = id + "_slider"
        kids.append(obj("Progress", [rt(0, -40, 700, 26), comp("Slider", {"minValue": 0, "maxValue": 1, "value": 0,
                                                                            "interactable": False})], id=sid))
        comps.append(comp("Loading", {"loadingImage": ref(sid, "Slider")}))
    else:
        kids.append(obj("Progress", [rt(0, -40, 700, 26), image(C_ACCENT, fill=0),
                                     comp("LoadingBar1", {"speed": 0.02})]))
    if hint:
        kids.append(label("Hint", hint, 0, -240, 1000, 60, 24, C_DIM))
    return obj(name, [stretch(), image([0.05, 0.07, 0.06, 1])] + comps, kids, id=id, active=active)
