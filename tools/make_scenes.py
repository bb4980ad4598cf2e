#!/usr/bin/env python3
"""Builds the game's content under assets/: every scene file, object template, material and mesh.

Run it from anywhere: `python3 tools/make_scenes.py` rewrites assets/scenes, assets/templates,
assets/materials, assets/meshes, assets/build.json, assets/app.json and the generated content tests
tests/content/gameplay_*.scenario.json. `--check` writes nothing and fails when a committed file
differs from what the generator makes; `--strict` also fails when a component type the content
uses is not registered in the sources (an area not built yet). Standard library only.
The sound clips are made by the kxhunt_assetgen tool (tools/assetgen.cpp), not here.

Section index
  1. writing files, ids and references
  2. user interface helpers (reference canvas 1280 x 720)
  3. meshes and materials (low-poly models from primitives)
  4. creatures: templates, dead bodies, inline placements
  5. the player rig and weapons
  6. scenes: splash, main menu, player selection, level selection
  7. gameplay scenes and their levels
  8. the content tests made from the level table
  9. main
"""

import copy
import json
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ASSETS = os.path.join(ROOT, "assets")
SRC = os.path.join(ROOT, "src")

# =============================================================================================
# 1. writing files, ids and references
# =============================================================================================

OUTPUT = {}  # path under the repository -> file text; written (or compared) at the end


def write_json(rel, doc, base="assets"):
    OUTPUT[base + "/" + rel] = json.dumps(doc, indent=1, ensure_ascii=False) + "\n"


def flush_output(check):
    """Writes every generated file, or with `check` reports those that differ from the disk."""
    stale = []
    for rel, text in sorted(OUTPUT.items()):
        path = os.path.join(ROOT, rel)
        if check:
            try:
                with open(path, encoding="utf-8") as f:
                    same = f.read() == text
            except OSError:
                same = False
            if not same:
                stale.append(rel)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
    # Files left in the generated folders by an earlier version of this script.
    for folder in ("assets/scenes", "assets/templates", "assets/materials", "assets/meshes"):
        for name in sorted(os.listdir(os.path.join(ROOT, folder))) if os.path.isdir(os.path.join(ROOT, folder)) else []:
            rel = folder + "/" + name
            if rel not in OUTPUT:
                if check:
                    stale.append(rel + " (no longer generated)")
                else:
                    os.remove(os.path.join(ROOT, rel))
    return stale


def registered_types():
    """Component types the game registers (KX_REGISTER in the sources)."""
    found = set()
    pat = re.compile(r"KX_REGISTER\(\s*(?:kx::)?(\w+)")
    for base, _, files in os.walk(SRC):
        for name in files:
            if name.endswith(".cpp") or name.endswith(".h"):
                with open(os.path.join(base, name), encoding="utf-8", errors="replace") as f:
                    text = f.read()
                # Files that build only with a header of another area (#if __has_include(...)).
                guard = re.search(r'#if __has_include\("([^"]+)"\)', text)
                if guard and not os.path.exists(os.path.join(SRC, guard.group(1))):
                    continue
                for m in pat.finditer(text):
                    found.add(m.group(1))
    return found


TYPES = registered_types()
MISSING = set()


def has(type_name):
    return type_name in TYPES


class IdGen:
    """Fresh ids for objects that are referenced but never named by hand."""

    def __init__(self):
        self.n = 0

    def __call__(self, stem):
        self.n += 1
        return "%s_%d" % (re.sub(r"[^A-Za-z0-9]", "", stem) or "o", self.n)


NEW_ID = IdGen()


def ref(i, component=None):
    r = {"ref": i}
    if component:
        r["component"] = component
    return r


def asset(name):
    return {"asset": name}


def comp(type_name, fields=None, enabled=None):
    c = {"type": type_name}
    if enabled is not None:
        c["enabled"] = enabled
    if fields:
        c["fields"] = fields
    return c


def obj(name, components=None, children=None, id=None, active=True, pos=None, rot=None, scale=None,
        tag=None, layer=None):
    o = {"name": name}
    if id:
        o["id"] = id
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    if layer is not None:
        o["layer"] = layer
    if pos is not None:
        o["position"] = [round(float(v), 4) for v in pos]
    if rot is not None:
        o["rotation"] = [round(float(v), 4) for v in rot]
    if scale is not None:
        o["scale"] = [round(float(v), 4) for v in scale]
    comps = [c for c in (components or []) if c is not None]
    kept = []
    for c in comps:
        if c["type"] in TYPES:
            kept.append(c)
        else:
            MISSING.add(c["type"])
    if kept:
        o["components"] = kept
    kids = [c for c in (children or []) if c is not None]
    if kids:
        o["children"] = kids
    return o


def ev(target, method, component=None, arg=None):
    e = {"target": target, "method": method}
    if component:
        e["component"] = component
    if arg is not None:
        e["arg"] = arg
    return e


def show(target, on=True):
    return {"target": target, "method": "SetActive", "arg": bool(on)}


def path_arg(path):
    """An object argument of an event entry; resolved by path when the event runs."""
    return {"path": path}


def events(entries):
    """Drops entries whose component type is not registered in this build (reported at the end)."""
    out = []
    for e in entries:
        if "component" in e and e["component"] not in TYPES:
            MISSING.add(e["component"])
            continue
        out.append(e)
    return out


def check_scene(doc):
    """Ids unique, every {"ref"} of the file resolves (inside a template copy only its own ids count)."""
    ids = set()
    refs = []

    def walk(o, where):
        if "id" in o:
            if o["id"] in ids:
                raise SystemExit("%s: duplicate id %s" % (where, o["id"]))
            ids.add(o["id"])
        for c in o.get("components", []):
            collect(c.get("fields", {}), where + "/" + o.get("name", "?"))
        for ch in o.get("children", []):
            walk(ch, where + "/" + ch.get("name", "?"))

    def collect(v, where):
        if isinstance(v, dict):
            if "ref" in v and len(v) <= 2:
                refs.append((v["ref"], where))
            if "target" in v and isinstance(v["target"], str):
                refs.append((v["target"], where))
            for x in v.values():
                collect(x, where)
        elif isinstance(v, list):
            for x in v:
                collect(x, where)

    objs = doc["objects"] if "objects" in doc else [doc]
    for o in objs:
        walk(o, doc.get("scene", "template"))
    for r, where in refs:
        if r not in ids:
            raise SystemExit("%s: dangling reference %s" % (where, r))


# =============================================================================================
# 2. user interface helpers (reference canvas 1280 x 720, origin bottom-left, y up)
# =============================================================================================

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
                    hint="", active=False):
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
        comps.append(comp("LoadScene", {"loadingslider": ref(bar_id, "Image"), "ContinueButton": ref(cont_id),
                                        "Loadingtext": ref(text_id)}))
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


# =============================================================================================
# 3. meshes and materials
# =============================================================================================

def part(prim, pos, scale, color=None, rot=None):
    p = {"primitive": prim, "position": [round(v, 4) for v in pos], "scale": [round(v, 4) for v in scale]}
    if rot:
        p["rotation"] = list(rot)
    if color:
        p["color"] = list(color)
    return p


def mesh_file(name, parts):
    write_json("meshes/%s.json" % name, {"parts": parts})
    return "meshes/" + name


def material(name, color):
    write_json("materials/%s.json" % name, {"color": list(color)})
    return "materials/" + name


def shade(c, k):
    return [min(1.0, c[0] * k), min(1.0, c[1] * k), min(1.0, c[2] * k), 1]


def renderer(mesh, mat="materials/white"):
    return comp("MeshRenderer", {"mesh": asset(mesh), "materials": [asset(mat)]})


def box_collider(center, size, trigger=False):
    f = {"center": list(center), "size": list(size)}
    if trigger:
        f["isTrigger"] = True
    return comp("BoxCollider", f)


def sphere_collider(center, radius, trigger=False):
    f = {"center": list(center), "radius": radius}
    if trigger:
        f["isTrigger"] = True
    return comp("SphereCollider", f)


# =============================================================================================
# 4. creatures
# =============================================================================================
# A ground creature is a root (tag "Enemy", character controller, animator, walking behaviour,
# DamageManager) with one child per hit zone: the zone's model part and its collider side by side,
# so a shot lands on exactly the zone it visibly hits. Zone codes: 0 body, 1 head, 2 heart,
# 3 lungs, 4 brain.

ZONE_BODY, ZONE_HEAD, ZONE_HEART, ZONE_LUNGS, ZONE_BRAIN = 0, 1, 2, 3, 4

# A creature's root (its character controller or rigid body) is on a layer of its own that the
# player's bullets do not see, so a shot always lands on a zone, never on the mover's capsule.
CREATURE_LAYER = 9
BULLET_LAYER_MASK = ~(1 << CREATURE_LAYER)


def write_bullet():
    write_json("templates/Bullet.json", obj("Bullet", [comp("Bullet", {"LayerMask": BULLET_LAYER_MASK, "LifeTime": 3})], [
        obj("Tracer", [renderer("meshes/tracer")])], tag="Bullet"))
    mesh_file("tracer", [part("capsule", [0, 0, 0], [0.03, 0.25, 0.03], [1, 0.85, 0.4, 1], rot=[90, 0, 0])])

# name: (length, height of the back, leg length, body colour, belly colour, hp, score, call)
SPECIES = {
    "Deer": dict(L=1.5, H=1.25, leg=0.75, w=0.45, neck=0.55, head=0.32, antlers=True, hp=100, score=10,
                 call="audio/deer_bleat", walker="Enemy", speed=2.0),
    "Boar": dict(L=1.2, H=0.8, leg=0.38, w=0.55, neck=0.15, head=0.38, tusks=True, hp=140, score=12,
                 call="audio/boar_grunt", walker="Damege", speed=2.2),
    "Wolf": dict(L=1.2, H=0.85, leg=0.45, w=0.38, neck=0.25, head=0.3, ears=True, tail=True, hp=120,
                 score=20, call="audio/wolf_growl", walker=None, speed=5.0),
}

# Per environment: (species, display name, body colour, belly/accent colour)
ENV_CREATURES = {
    "normal": {"Deer": ("Deer", [0.55, 0.36, 0.2, 1], [0.85, 0.75, 0.6, 1]),
               "Boar": ("Boar", [0.3, 0.22, 0.16, 1], [0.45, 0.35, 0.28, 1]),
               "Wolf": ("Wolf", [0.42, 0.4, 0.38, 1], [0.7, 0.68, 0.64, 1]),
               "Bird": ("Crow", [0.12, 0.12, 0.14, 1], [0.3, 0.3, 0.32, 1])},
    "snow": {"Deer": ("Reindeer", [0.48, 0.4, 0.33, 1], [0.92, 0.9, 0.86, 1]),
             "Boar": ("Musk Ox", [0.25, 0.2, 0.17, 1], [0.5, 0.45, 0.4, 1]),
             "Wolf": ("Snow Wolf", [0.85, 0.86, 0.88, 1], [0.97, 0.97, 0.98, 1]),
             "Bird": ("Snow Owl", [0.93, 0.93, 0.9, 1], [0.55, 0.55, 0.52, 1])},
    "desert": {"Deer": ("Antelope", [0.78, 0.58, 0.35, 1], [0.96, 0.9, 0.8, 1]),
               "Boar": ("Warthog", [0.45, 0.36, 0.3, 1], [0.6, 0.5, 0.42, 1]),
               "Wolf": ("Jackal", [0.72, 0.55, 0.33, 1], [0.88, 0.8, 0.65, 1]),
               "Bird": ("Vulture", [0.3, 0.24, 0.2, 1], [0.85, 0.8, 0.75, 1])},
}

EYE = [0.05, 0.05, 0.05, 1]
HORN = [0.9, 0.86, 0.74, 1]
FLESH = [0.78, 0.3, 0.28, 1]


def species_meshes(kind, env, body, accent):
    """Writes the zone meshes of one creature look; returns their asset names by zone part."""
    s = SPECIES[kind]
    L, H, leg, w = s["L"], s["H"], s["leg"], s["w"]
    torso_h = H - leg
    cy = leg + torso_h / 2
    stem = "%s_%s" % (kind.lower(), env)
    dark = shade(body, 0.7)
    # Hindquarters and legs: the body zone.
    parts = [part("cube", [0, cy, -L * 0.28], [w, torso_h, L * 0.44], body)]
    for lx in (-w * 0.32, w * 0.32):
        for lz in (-L * 0.38, L * 0.34):
            parts.append(part("cylinder", [lx, leg / 2, lz], [0.11, leg / 2, 0.11], dark))
            parts.append(part("cube", [lx, 0.04, lz + 0.02], [0.12, 0.08, 0.14], EYE))
    parts.append(part("cube", [0, cy - torso_h * 0.3, -L * 0.05], [w * 0.9, torso_h * 0.35, L * 0.9], accent))
    if s.get("tail"):
        parts.append(part("cube", [0, cy + 0.05, -L * 0.56], [0.1, 0.1, 0.4], body, rot=[-30, 0, 0]))
    else:
        parts.append(part("cube", [0, cy + torso_h * 0.3, -L * 0.52], [0.12, 0.14, 0.1], accent))
    m_body = pending_mesh(stem + "_body", parts)
    # Lungs: the middle of the chest; heart: the front of the chest, low.
    m_lungs = pending_mesh(stem + "_lungs", [part("cube", [0, cy, L * 0.06], [w * 1.02, torso_h, L * 0.24], body)])
    m_heart = pending_mesh(stem + "_heart", [part("cube", [0, cy, L * 0.32], [w * 0.98, torso_h, L * 0.28], body),
                                          part("cube", [0, cy - torso_h * 0.32, L * 0.32],
                                               [w * 0.9, torso_h * 0.3, L * 0.26], accent)])
    # Head and neck: head zone; the top of the skull: brain zone.
    hs = s["head"]
    hz = L * 0.46 + s["neck"] * 0.5 + hs * 0.5
    hy = H + s["neck"] * 0.55
    head_parts = [part("cube", [0, (H + hy) / 2, L * 0.46 + s["neck"] * 0.3], [w * 0.45, hy - H + torso_h * 0.5, 0.22], body),
                  part("cube", [0, hy, hz], [hs * 0.8, hs * 0.7, hs * 1.3], body),
                  part("cube", [0, hy - hs * 0.1, hz + hs * 0.7], [hs * 0.55, hs * 0.45, hs * 0.35], dark),
                  part("cube", [hs * 0.42, hy + hs * 0.1, hz + hs * 0.25], [0.04, 0.06, 0.06], EYE),
                  part("cube", [-hs * 0.42, hy + hs * 0.1, hz + hs * 0.25], [0.04, 0.06, 0.06], EYE)]
    if s.get("tusks"):
        for tx in (-hs * 0.3, hs * 0.3):
            head_parts.append(part("cube", [tx, hy - hs * 0.25, hz + hs * 0.75], [0.05, 0.14, 0.05], HORN, rot=[-20, 0, 0]))
    if s.get("ears"):
        for tx in (-hs * 0.28, hs * 0.28):
            head_parts.append(part("cube", [tx, hy + hs * 0.5, hz - hs * 0.2], [0.08, 0.18, 0.06], dark))
    m_head = pending_mesh(stem + "_head", head_parts)
    brain_parts = [part("cube", [0, hy + hs * 0.45, hz - hs * 0.1], [hs * 0.7, hs * 0.22, hs * 0.7], body)]
    if s.get("antlers"):
        for side in (-1, 1):
            brain_parts += [part("cylinder", [side * 0.12, hy + hs * 0.8, hz - hs * 0.15], [0.04, 0.22, 0.04], HORN, rot=[0, 0, side * 25]),
                            part("cylinder", [side * 0.24, hy + hs * 1.15, hz - hs * 0.05], [0.035, 0.15, 0.035], HORN, rot=[30, 0, side * 50]),
                            part("cylinder", [side * 0.2, hy + hs * 1.2, hz - hs * 0.3], [0.03, 0.12, 0.03], HORN, rot=[-30, 0, side * 15])]
    m_brain = pending_mesh(stem + "_brain", brain_parts)
    geo = {"cy": cy, "torso_h": torso_h, "hy": hy, "hz": hz, "hs": hs}
    return {"body": m_body, "lungs": m_lungs, "heart": m_heart, "head": m_head, "brain": m_brain}, geo


def pending_mesh(name, parts):
    return (name, parts)


# Each zone names its creature's health component. Looking it up from the zone would search from the
# top of the zone's hierarchy, which for a creature placed inside a level is the level's root.
SELF_HEALTH = {"ref": "__self__", "component": "DamageManager"}


def zone(name, code, mesh, collider, mult=1.0, tag=None):
    """A hit zone placed at its collider's centre, its model part and collider around that point,
    so the zone's position is the point to aim at."""
    centre = collider["fields"]["center"]
    mesh_name, parts = mesh
    shifted = []
    for p in parts:
        q = dict(p)
        q["position"] = [round(p["position"][k] - centre[k], 4) for k in range(3)]
        shifted.append(q)
    collider = copy.deepcopy(collider)
    collider["fields"]["center"] = [0, 0, 0]
    return obj(name, [renderer(mesh_file(mesh_name, shifted)), collider,
                      comp("Hit_Body", {"Suffix": code, "DamageMult": mult, "Sounds": [asset("audio/hit_thud")], "damageManage": SELF_HEALTH})],
               tag=tag, pos=centre)


def ground_zones(kind, meshes, geo):
    s = SPECIES[kind]
    L, w, leg = s["L"], s["w"], s["leg"]
    cy, th, hy, hz, hs = geo["cy"], geo["torso_h"], geo["hy"], geo["hz"], geo["hs"]
    return [
        zone("Body", ZONE_BODY, meshes["body"], box_collider([0, (cy + th / 2) / 2 + 0.02, -L * 0.25],
                                                             [w * 1.05, cy + th / 2 - 0.04, L * 0.5])),
        zone("Lungs", ZONE_LUNGS, meshes["lungs"], box_collider([0, cy, L * 0.06], [w * 1.06, th, L * 0.24]), 1.5),
        zone("Heart", ZONE_HEART, meshes["heart"], box_collider([0, cy, L * 0.32], [w * 1.04, th, L * 0.28]), 2.5),
        zone("Head", ZONE_HEAD, meshes["head"], box_collider([0, hy - hs * 0.1, hz + hs * 0.1],
                                                             [hs * 0.9, hs * 0.75, hs * 1.7]), 2.0, tag="Head"),
        zone("Brain", ZONE_BRAIN, meshes["brain"], box_collider([0, hy + hs * 0.48, hz - hs * 0.1],
                                                                [hs * 0.8, hs * 0.3, hs * 0.8]), 4.0),
    ]


def ground_creature(kind, env, name_override=None, patrol=120.0, player_id=None, for_dead=False):
    """The object tree of a ground creature. Predators (no walker) charge `player_id` when given."""
    display, body, accent = ENV_CREATURES[env][kind]
    s = SPECIES[kind]
    meshes, geo = species_meshes(kind, env, body, accent)
    zones = ground_zones(kind, meshes, geo)
    if for_dead:
        # The dead body: the zone models lying on their side under "Fallen", a child the living
        # creature does not have, so copying the creature's pose moves the body but keeps it down.
        kids = []
        for z in zones:
            z = copy.deepcopy(z)
            z["components"] = [c for c in z["components"] if c["type"] == "MeshRenderer"]
            kids.append(z)
        return obj(name_override or display + " (dead)", [comp("DeadBody_")],
                   [obj("Fallen", [], kids, pos=[0, s["w"] * 0.5, 0], rot=[0, 0, 90])])
    radius = min(0.45, s["w"] * 0.5)
    height = max(s["H"], radius * 2 + 0.1)
    comps = [comp("CharacterController", {"radius": radius, "height": height, "center": [0, height / 2, 0],
                                          "slopeLimit": 50, "stepOffset": 0.3}),
             comp("Animator"),
             comp("AudioSource", {"clip": asset(s["call"]), "playOnAwake": False, "volume": 0.8}),
             comp("DamageManager", {"hp": s["hp"], "GiveScore": s["score"], "DeadBodyLifeTime": 60,
                                    "deadbody": [{"template": "templates/%s_%s_Dead" % (kind, env)}]})]
    if s["walker"]:
        comps.append(comp(s["walker"], {"Speed": s["speed"], "PatolDistance": patrol, "AiDelayMin": 2,
                                        "AiDelayMax": 8}))
    elif player_id:
        comps.append(comp("AnimalsAttack", {"target": ref(player_id), "AnimatorObject": ref("__self__", "Animator"),
                                            "moveSpeed": s["speed"], "damping": 3, "lookAtDistance": 45,
                                            "attackRange": 30}))
    return obj(name_override or display, comps, zones, tag="Enemy", layer=CREATURE_LAYER)


def bird_meshes(env):
    display, body, accent = ENV_CREATURES[env]["Bird"]
    stem = "bird_%s" % env
    m_body = mesh_file(stem + "_body", [
        part("sphere", [0, 0, 0], [0.35, 0.3, 0.6], body),
        part("cube", [0.45, 0.05, 0], [0.6, 0.04, 0.3], accent, rot=[0, 0, 8]),
        part("cube", [-0.45, 0.05, 0], [0.6, 0.04, 0.3], accent, rot=[0, 0, -8]),
        part("cube", [0, 0.02, -0.4], [0.25, 0.04, 0.25], accent)])
    m_head = mesh_file(stem + "_head", [
        part("sphere", [0, 0.12, 0.38], [0.22, 0.22, 0.22], body),
        part("cube", [0, 0.1, 0.52], [0.06, 0.06, 0.12], [0.9, 0.7, 0.2, 1]),
        part("cube", [0.08, 0.16, 0.45], [0.03, 0.03, 0.03], EYE),
        part("cube", [-0.08, 0.16, 0.45], [0.03, 0.03, 0.03], EYE)])
    return display, m_body, m_head


def bird(env, name, home_id, ring_id, pos, land=False, delay=0.0, dead=False):
    display, m_body, m_head = bird_meshes(env)
    zones = [obj("Body", [renderer(m_body), sphere_collider([0, 0, 0], 0.35),
                          comp("Hit_Body", {"Suffix": ZONE_BODY, "DamageMult": 1, "Sounds": [asset("audio/hit_thud")], "damageManage": SELF_HEALTH})]),
             obj("Head", [renderer(m_head), sphere_collider([0, 0.12, 0.4], 0.14),
                          comp("Hit_Body", {"Suffix": ZONE_HEAD, "DamageMult": 2, "Sounds": [asset("audio/hit_thud")], "damageManage": SELF_HEALTH})], tag="Head")]
    if dead:
        for z in zones:
            z["components"] = [c for c in z["components"] if c["type"] == "MeshRenderer"]
        return obj(name, [comp("DeadBody_")], [obj("Fallen", [], zones, pos=[0, 0.15, 0], rot=[0, 0, 90])])
    comps = [comp("Rigidbody", {"mass": 2, "useGravity": False}),
             comp("Animator"),
             comp("AudioSource", {"clip": asset("audio/bird_chirp"), "playOnAwake": False, "volume": 0.6}),
             comp("DamageManager", {"hp": 30, "GiveScore": 15, "DeadBodyLifeTime": 30,
                                    "deadbody": [{"template": "templates/Bird_%s_Dead" % env}]}),
             comp("Flying1", {"idleSpeed": 6, "turnSpeed": 90, "switchSeconds": 1.5, "idleRatio": 0.3,
                              "animSpeedMinMax": [0.6, 1.4], "moveSpeedMinMax": [7, 12],
                              "changeAnimEveryFromTo": [2, 6], "changeTargetEveryFromTo": [1.5, 4],
                              "homeTarget": ref(home_id), "flyingTarget": ref(ring_id),
                              "radiusMinMax": [12, 30], "yMinMax": [pos[1] - 8, pos[1] + 12],
                              "returnToBase": bool(land), "randomBaseOffset": 0.5, "delayStart": delay})]
    return obj(name, comps, zones, tag="Enemy", pos=pos, layer=CREATURE_LAYER)


def resolve_self(o, own_id):
    """Template and inline copies: {"ref": "__self__"} means the creature's own root."""
    s = json.dumps(o).replace('"__self__"', json.dumps(own_id))
    return json.loads(s)


def write_creature_templates():
    for env in ENV_CREATURES:
        for kind in SPECIES:
            if SPECIES[kind]["walker"]:
                t = ground_creature(kind, env)
                t["id"] = "self"
                write_json("templates/%s_%s.json" % (kind, env), resolve_self(t, "self"))
            d = ground_creature(kind, env, for_dead=True)
            write_json("templates/%s_%s_Dead.json" % (kind, env), d)
        write_json("templates/Bird_%s_Dead.json" % env, bird(env, ENV_CREATURES[env]["Bird"][0] + " (dead)",
                                                             None, None, [0, 0, 0], dead=True))


def display_model(creature):
    """The zone models of a creature without its behaviours or colliders (a menu decoration)."""
    kids = []
    for z in creature["children"]:
        z = copy.deepcopy(z)
        z["components"] = [c for c in z["components"] if c["type"] == "MeshRenderer"]
        z.pop("tag", None)
        kids.append(z)
    return kids


def inline_creature(kind, env, name, pos, rot_y=0.0, patrol=120.0, player_id=None):
    o = ground_creature(kind, env, name, patrol, player_id)
    oid = NEW_ID(name)
    o["id"] = oid
    o["position"] = [round(float(v), 3) for v in pos]
    o["rotation"] = [0, rot_y, 0]
    return resolve_self(o, oid)


# =============================================================================================
# 5. the player rig and weapons
# =============================================================================================
# Four rifles. Each has a body (stock and fore-end, drawn with its own material so the paint shop
# and the gameplay weapon share the colour), the metal parts, one grip position with four grips,
# four scopes and four decals; the ids of those are the customization shop's item ids.

METAL = [0.22, 0.23, 0.25, 1]
BLACK = [0.08, 0.08, 0.09, 1]
GLASS = [0.35, 0.6, 0.85, 1]

WEAPONS = [
    dict(id=0, name="HUNTER .308", blurb="Bolt-action rifle. Reliable, free for every hunter.",
         color=[0.45, 0.28, 0.14, 1], speed=45, power=55, accuracy=60, price=0, coins=False, length=1.1,
         damage=60, rate=1.0, clip=5),
    dict(id=1, name="SCOUT CARBINE", blurb="Light and fast. Quick follow-up shots.",
         color=[0.25, 0.3, 0.22, 1], speed=80, power=45, accuracy=55, price=400, coins=True, length=0.9,
         damage=45, rate=0.45, clip=8),
    dict(id=2, name="MARKSMAN 7MM", blurb="Long barrel, high-power scope. For the long shot.",
         color=[0.2, 0.22, 0.25, 1], speed=35, power=75, accuracy=90, price=1200, coins=True, length=1.3,
         damage=90, rate=1.4, clip=4),
    dict(id=3, name="MAGNUM EXPRESS", blurb="Double rifle for big game. Unlock it with a video.",
         color=[0.55, 0.4, 0.22, 1], speed=55, power=95, accuracy=70, price=2500, coins=False, length=1.05,
         damage=120, rate=1.1, clip=2),
]

PAINTS = [None, [0.62, 0.12, 0.1, 1], [0.16, 0.18, 0.2, 1], [0.3, 0.42, 0.22, 1], [0.72, 0.6, 0.4, 1],
          [0.2, 0.35, 0.6, 1]]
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


def showroom_weapon(w, id_prefix):
    """A showroom model with its PlayerCustomization (tyres = grips, spoilers = scopes, decals)."""
    body, metal, grips, scopes, decals = weapon_meshes(w)
    mat = weapon_material(w)
    gid = [NEW_ID("%sgrip%d" % (id_prefix, i)) for i in range(4)]
    sid = [NEW_ID("%sscope%d" % (id_prefix, i)) for i in range(4)]
    did = [NEW_ID("%sdecal%d" % (id_prefix, i)) for i in range(4)]
    pc = comp("PlayerCustomization", {"playerID": w["id"], "defaultColor": w["color"],
                                      "tyres": [{"name": "Grip", "Models": [ref(i) for i in gid]}],
                                      "spoilers": [ref(i) for i in sid], "decals": [ref(i) for i in did]})
    kids = [obj("Body", [renderer(body, mat)]), obj("Metal", [renderer(metal)])]
    kids += [obj("Grip%d" % i, [renderer(grips[i])], id=gid[i], active=(i == 0)) for i in range(4)]
    kids += [obj("Scope%d" % i, [renderer(scopes[i])], id=sid[i], active=False) for i in range(4)]
    kids += [obj("Decal%d" % i, [renderer(decals[i])], id=did[i], active=False) for i in range(4)]
    return obj("Rifle%d" % w["id"], [pc], [obj("Model", [], kids, scale=[1.6, 1.6, 1.6], rot=[0, 90, 0])],
               id=id_prefix + "model", active=(w["id"] == 0), pos=[0, 1.0, 0])


def player_rig(env, fog_far=300):
    """The hunter: a character controller, the view camera with the weapon, the laser sight and
    the kit's weapon. One rig serves every showroom rifle; the chosen one gives it its paint."""
    w = WEAPONS[0]
    body, metal, grips, scopes, decals = weapon_meshes(w)
    gun = obj("Gun", [], [
        obj("GunBody", [renderer(body, "materials/weapon0_body")], id="gunBody"),
        obj("GunMetal", [renderer(metal)]),
        obj("GunGrip", [renderer(grips[0])]),
        obj("GunScope", [renderer(scopes[1])]),
        obj("Muzzle", [], id="muzzle", pos=[0, 0.04, w["length"] * 0.78]),
        obj("Laser", [comp("rayGun")], pos=[0.04, 0.0, w["length"] * 0.5]),
    ], pos=[0.22, -0.22, 0.45])
    weapon = comp("Weapon", {"BulletPrefab": {"template": "templates/Bullet"}, "FirePoint": ref("muzzle"), "AimCamera": ref("playerCamera", "Camera"),
                             "LookRoot": ref("player"), "Damage": w["damage"], "HitForce": 200,
                             "BulletSpeed": 400, "Range": 900, "FireRate": 0.6, "ClipSize": 5, "Ammo": 5,
                             "ReloadTime": 1.6, "MouseLook": True, "LookSensitivity": 2.0, "NormalFOV": 60,
                             "ZoomFOV": 18, "FireSound": asset("audio/gunshot")})
    # The weapon sits on the camera: the mouse (or a drag) turns the rig about the vertical and
    # pitches the camera, and a shot goes where the crosshair points.
    cam = obj("PlayerCamera", [comp("Camera", {"fieldOfView": 60, "farClipPlane": fog_far + 200, "depth": 0}), weapon],
              [gun], id="playerCamera", tag="MainCamera", pos=[0, 1.6, 0])
    return obj("Player", [comp("CharacterController", {"radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]})],
               [cam], id="player", tag="Player")


# =============================================================================================
# 6. scenes: splash, main menu, player selection, level selection
# =============================================================================================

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
    return scene_doc("KX_Splash", services() + [
        camera_obj("Camera", [0, 1, -10], [0, 0, 0], [0.05, 0.09, 0.06, 1]),
        obj("Splash", [comp("SplashPanel")]),
        ui])


def tree(pos, h=6.0, kind="pine", color=None, trunk=(0.35, 0.24, 0.14, 1)):
    return obj("Tree", [renderer("meshes/%s" % kind, "materials/white")], pos=pos, scale=[h / 6.0] * 3)


def write_props():
    mesh_file("pine", [part("cylinder", [0, 1.0, 0], [0.35, 1.0, 0.35], [0.36, 0.25, 0.14, 1]),
                       part("cylinder", [0, 2.6, 0], [2.2, 0.9, 2.2], [0.16, 0.36, 0.18, 1]),
                       part("cylinder", [0, 3.8, 0], [1.6, 0.8, 1.6], [0.18, 0.4, 0.2, 1]),
                       part("cylinder", [0, 4.9, 0], [0.9, 0.7, 0.9], [0.2, 0.44, 0.22, 1])])
    mesh_file("pine_snow", [part("cylinder", [0, 1.0, 0], [0.35, 1.0, 0.35], [0.36, 0.25, 0.14, 1]),
                            part("cylinder", [0, 2.6, 0], [2.2, 0.9, 2.2], [0.2, 0.34, 0.26, 1]),
                            part("cylinder", [0, 3.3, 0], [1.9, 0.2, 1.9], [0.95, 0.96, 0.98, 1]),
                            part("cylinder", [0, 3.8, 0], [1.6, 0.8, 1.6], [0.22, 0.38, 0.28, 1]),
                            part("cylinder", [0, 4.5, 0], [1.3, 0.15, 1.3], [0.95, 0.96, 0.98, 1]),
                            part("cylinder", [0, 4.9, 0], [0.9, 0.7, 0.9], [0.93, 0.95, 0.97, 1])])
    mesh_file("oak", [part("cylinder", [0, 1.5, 0], [0.45, 1.5, 0.45], [0.38, 0.27, 0.16, 1]),
                      part("sphere", [0, 4.0, 0], [4.0, 3.2, 4.0], [0.28, 0.5, 0.22, 1]),
                      part("sphere", [1.2, 4.8, 0.6], [2.4, 2.0, 2.4], [0.32, 0.55, 0.25, 1])])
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
        obj("DisplayDeer", [], display_model(ground_creature("Deer", "normal", "Deer")),
            pos=[0, 0.85, 0], rot=[0, 210, 0], scale=[1.2, 1.2, 1.2]),
        camera_obj("MenuCamera", [5.5, 2.6, -6.5], [12, -40, 0], [0.55, 0.7, 0.85, 1], extra=[
            comp("CameraRotate", {"targetObject": ref("menuStand"), "targetOffset": [0, -1.2, 0],
                                  "averageDistance": 8.5, "minDistance": 5, "maxDistance": 14, "xSpeed": 60,
                                  "ySpeed": 30, "yMinLimit": 5, "yMaxLimit": 35})]),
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
        ])], id="settingsDialog")
    shop = full_panel("ShopPanel", C_SHADE, [
        panel("Window", 0, 0, 820, 540, C_PANEL, [
            label("Title", "HUNTER'S SHOP", 0, 220, 760, 70, 48, C_TEXT, bold=True),
            cash_label("Coins", -150, 140, w=240),
            cash_label("Gems", 150, 140, gems=True, w=240),
            label("HowTo", "Earn coins by completing hunts. Double a level's reward by watching a video: "
                  "that pays the coins once more and adds gems.", 0, 50, 720, 90, 24, C_DIM),
            panel("Bonus", 0, -70, 720, 120, C_PANEL2, [
                label("Caption", "DAILY BONUS", -190, 20, 300, 40, 28, C_GOLD, "MiddleLeft", True),
                label("Result", "Watch a video for a cash boost", -190, -24, 320, 40, 22, C_DIM, "MiddleLeft",
                      id="bonusLabel"),
                button("Watch", "WATCH VIDEO", 190, 0, 260, 70, [ev("shopBonus", "Reward", "testReward")], C_BLUE, 26)],
                id="shopBonus", extra=[comp("testReward", {"cashs": ref("bonusLabel", "Text")})]),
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
        obj("Picture", [rt(0, -12, 270, 160), comp("RawImage", {"color": [1, 1, 1, 1]}),
                        comp("Button", {"onClick": events([ev("promoPicture", "OpenLink", "LoadCp")])}),
                        comp("LoadCp", {"CpID": 0, "YourRawImage": ref("promoPicture", "RawImage")})],
            [obj("Badge", [rt(100, 60, 70, 30), image(C_RED)], [fill_label("Text", "NEW", 18, C_TEXT, bold=True)],
                 active=False)], id="promoPicture"),
        label("Empty", "Offline", 0, -12, 270, 40, 22, C_GREY),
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
    palette = [WEAPONS[0]["color"]] + PAINTS[1:]
    color_items, grip_items, scope_items, decal_items = [], [], [], []
    for i, c in enumerate(palette):
        color_items.append(button("Color%d" % i, None, -375 + i * 150, 0, 130, 110,
                                  [ev(C, "updateColor", "KX_Customization", i)], c, id="colorItem%d" % i, children=[
            obj("Price", [rt(0, -40, 130, 30), image(C_SHADE), text_comp("" if i == 0 else "Price:100", 18, C_TEXT)]),
            obj("Name", [rt(0, 30, 130, 30), text_comp(PAINT_NAMES[i], 16, C_TEXT, bold=True)])]))
    for lst, names, method, stem in ((grip_items, GRIP_NAMES, "updateTyres", "Grip"),
                                     (scope_items, SCOPE_NAMES, "updateSpoiler", "Scope"),
                                     (decal_items, DECAL_NAMES, "updateDecals", "Decal")):
        for i, n in enumerate(names):
            lst.append(button("%s%d" % (stem, i), None, -300 + i * 200, 0, 180, 110,
                              [ev(C, method, "KX_Customization", i)], C_PANEL2, id="%sItem%d" % (stem.lower(), i),
                              children=[
                obj("Price", [rt(0, -36, 180, 30), image(C_SHADE), text_comp("FREE" if i == 0 else "Price:100", 18, C_TEXT)]),
                obj("Name", [rt(0, 16, 180, 40), text_comp(n, 20, C_TEXT, bold=True)])]))

    def bar(name, bid, items, buy_id, buy_method, active):
        return obj(name, [rt(0, 110, 1240, 150, (0.5, 0)), image(C_DARK)], items + [
            button("Buy", "BUY 100", 0, 0, 1, 1, [ev(C, buy_method, "KX_Customization")], C_ACCENT, 26,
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
        return button(name, caption, x, TOP_Y, 230, 64,
                      [ev(C, method, "KX_Customization")] + [show(b, b == which) for b in bar_ids], C_GREEN, 26,
                      anchor=(0.5, 1))
    popup = lambda name, pid, msg, col: panel(name, 0, 40, 560, 200, col, [
        label("Text", msg, 0, 30, 520, 80, 34, C_TEXT, bold=True),
        button("Ok", "OK", 0, -55, 180, 60, [show(pid, False)], C_GREY, 26)], id=pid, active=False,
        extra=[comp("DisableAfterTime", {"time": 2.5})])
    customization = obj("Customization", [stretch(), comp("KX_Customization", {
        "defaultColor": ref("colorItem0", "Image"), "allColors": palette,
        "UI_ColorsObj": [ref("colorItem%d" % i) for i in range(len(palette))],
        "UI_TyresObj": [ref("gripItem%d" % i) for i in range(4)],
        "UI_SpoilersObj": [ref("scopeItem%d" % i) for i in range(4)],
        "UI_DecalsObj": [ref("decalItem%d" % i) for i in range(4)],
        "Players": [{"playerMat": [asset("materials/weapon%d_body" % w["id"])]} for w in WEAPONS],
        "insufficentCash": ref("noCash"), "successfullyPurchased": ref("purchased"),
        "buyColorsBtn": ref("buyColor"), "buyTyresBtn": ref("buyTyre"), "buySpoilerBtn": ref("buySpoiler"),
        "buyDecalsBtn": ref("buyDecal"), "colorBar": ref("colorBar"), "tyreBar": ref("tyreBar"),
        "cameraColorPosition": ref("camColor"), "cameraTyrePosition": ref("camTyre"),
        "cameraSpoilerPosition": ref("camSpoiler"), "cameraDecalsPosition": ref("camDecals")}),
        comp("DecalManager")], [
        label("Title", "CUSTOMIZE", 0, TOP_Y - 75, 600, 60, 44, C_TEXT, bold=True, anchor=(0.5, 1)),
        tab("PaintTab", "PAINT", -375, "colors", "colorBar"),
        tab("GripTab", "GRIP", -125, "tyres", "tyreBar"),
        tab("ScopeTab", "SCOPE", 125, "Spoilers", "scopeBar"),
        tab("DecalTab", "DECAL", 375, "Decals", "decalBar"),
        button("Back", "BACK", 110, TOP_Y, 180, 64, [ev(C, "backBtn", "KX_Customization")], C_GREY, 26, anchor=(0, 1)),
        cash_label("Coins", -150, TOP_Y, anchor=(1, 1)),
    ] + bars + [popup("NotEnoughCoins", "noCash", "NOT ENOUGH COINS", C_RED),
                popup("Purchased", "purchased", "PURCHASED!", C_GREEN)], id=C, active=False)

    info = []
    for w in WEAPONS:
        info.append(obj("Info%d" % w["id"], [rt(0, TOP_Y - 75, 700, 100, (0.5, 1))], [
            label("Name", w["name"], 0, 20, 700, 60, 46, C_TEXT, bold=True),
            label("Blurb", w["blurb"], 0, -28, 700, 36, 22, C_DIM)]))
    selection_ui = obj("SelectionUI", [stretch()], [
        button("Back", "BACK", 110, TOP_Y, 180, 64, [ev(P, "BackBtn", "KX_PlayerSelection")], C_GREY, 26, anchor=(0, 1)),
        label("Title", "CHOOSE YOUR RIFLE", 0, TOP_Y, 700, 60, 40, C_TEXT, bold=True, anchor=(0.5, 1)),
        cash_label("Coins", -150, TOP_Y, anchor=(1, 1)),
        obj("Stats", [rt(320, 40, 360, 230, (0, 0.5)), image(C_DARK)], [
            label("Caption", "STATS", 0, 90, 320, 40, 26, C_GOLD, bold=True),
            stat_bar("Speed", "SPEED", 40, "barSpeed"),
            stat_bar("Power", "POWER", -20, "barPower"),
            stat_bar("Accuracy", "ACCURACY", -80, "barAccuracy")]),
        button("Prev", "<", 60, 40, 90, 120, [ev(P, "Previous", "KX_PlayerSelection")], C_PANEL2, 60, anchor=(0, 0.5),
               id="prevBtn"),
        button("Next", ">", -60, 40, 90, 120, [ev(P, "Next", "KX_PlayerSelection")], C_PANEL2, 60, anchor=(1, 0.5),
               id="nextBtn"),
        button("Customize", "CUSTOMIZE", 200, 70, 300, 76, [ev(P, "cutmizationActive", "KX_PlayerSelection")],
               C_BLUE, 30, anchor=(0, 0)),
        obj("Price", [rt(0, 230, 520, 80, (0.5, 0)), image(C_DARK)], [
            label("Locked", "LOCKED", -170, 0, 160, 60, 28, C_RED, bold=True),
            obj("Coin", [rt(-60, 0, 40, 40), image(C_GOLD)], [fill_label("Sign", "$", 24, [0.2, 0.15, 0.05, 1], bold=True)]),
            label("Amount", "0", 60, 0, 180, 60, 36, C_GOLD, "MiddleLeft", True, id="priceText"),
            button("Video", "UNLOCK WITH VIDEO", 0, -70, 320, 56, [ev(P, "buyWithWatchVideo", "KX_PlayerSelection")],
                   C_BLUE, 22)], id="priceObject"),
        button("Buy", "BUY", 0, 70, 300, 84, [ev(P, "buyPlayer", "KX_PlayerSelection")], C_ACCENT, 38,
               anchor=(0.5, 0), id="buyBtn", caption_color=[0.12, 0.08, 0.03, 1]),
        button("Play", "SELECT", -200, 70, 300, 84, [ev(P, "PlayLevel", "KX_PlayerSelection")], C_ACCENT, 38,
               anchor=(1, 0), id="playBtn", caption_color=[0.12, 0.08, 0.03, 1]),
        obj("Volume", [rt(-200, 170, 300, 50, (1, 0))],
            slider("Slider", 40, 0, 200, 18, 1.0, [ev(P, "SetVolium", "KX_PlayerSelection")], id="volSlider") +
            [label("Caption", "VOLUME", -110, 0, 100, 40, 20, C_DIM, "MiddleRight")]),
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
        "Players": [{"playerID": w["id"], "PlayerObject": ref("w%dmodel" % w["id"]), "Speed": w["speed"],
                     "Health": w["power"], "Acceleration": w["accuracy"], "Locked": False,
                     "UnlockThroughWatchVideo": not w["coins"] and w["id"] != 0, "UnlockThroughCoins": w["coins"],
                     "CoinsPrice": w["price"], "playerStats": w["blurb"]} for w in WEAPONS],
        "mainCamera": ref("showCam"), "cameraDefaultPosition": ref("camDefault"),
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
        buttons.append(obj(str(n), [rt(x, y, 160, 160), image(info["color"]), comp("Button", {"onClick": []})], [
            fill_label("Number", str(n), 64, C_TEXT, bold=True),
            obj("Reward", [rt(0, -55, 150, 30), text_comp(reward, 20, C_GOLD, bold=True)]),
            obj("Lock", [stretch(), image([0.05, 0.05, 0.05, 0.78])], [
                obj("Shackle", [rt(0, 22, 40, 34), image(C_GREY)]),
                obj("Body", [rt(0, -4, 60, 44), image(C_DIM)]),
                obj("Text", [rt(0, -52, 150, 30), text_comp("LOCKED", 20, C_DIM, bold=True)])])]))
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
            obj("Locked", [stretch(), image([0.04, 0.04, 0.04, 0.8])], [
                label("Text", "LOCKED", 0, 30, 240, 50, 34, C_ACCENT, bold=True),
                label("Sub", "Tap to watch a video and unlock", 0, -30, 240, 60, 20, C_DIM)], id=lock_id)] if lock_id else []))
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
    ])
    controller = obj("LevelSelection", [comp("KX_LevelSelection", {
        "PreviousScene": "KX_PlayerSelection", "NextScene": "KX_Gameplay", "Locked": True,
        "PlayableLevels": 10, "PlayableLevelsSnow": 10, "PlayableLevelsDesert": 10,
        "LoadingScreen": ref("lvlLoading"), "LevelsPanel": ref("panelNormal"), "LevelsPanelSnow": ref("panelSnow"),
        "LevelsPanelDesert": ref("panelDesert"), "ModeSelection": ref("modeSelection"),
        "LevelSelection": ref("gridNormal"), "LevelSelectionSnow": ref("gridSnow"),
        "LevelSelectionDesert": ref("gridDesert"), "mode3Locked": ref("mode3Lock"), "mode4locked": ref("mode4Lock")})],
        id=L)
    return scene_doc("KX_LevelSelection", [camera_obj("Camera", [0, 1, -10], [0, 0, 0], [0.06, 0.09, 0.07, 1]),
                                           controller, ui])


# =============================================================================================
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
                   ambient=(0.4, 0.42, 0.45, 1), coin_base=100, gem_base=2),
    "snow": dict(scene="KX_Gameplay Snow", flags={"snow": True}, seed=23, ground=[0.9, 0.92, 0.95, 1],
                 sky=[0.75, 0.8, 0.86, 1], height=16, rough=0.55, trees=("pine_snow", "pine_snow"), rock="rock",
                 light=(0.92, 0.95, 1, 1), ambient=(0.5, 0.52, 0.58, 1), coin_base=120, gem_base=3),
    "desert": dict(scene="KX_Gameplay Desert", flags={"desert": True}, seed=37, ground=[0.86, 0.7, 0.46, 1],
                   sky=[0.85, 0.78, 0.62, 1], height=9, rough=0.45, trees=("cactus", "cactus"), rock="rock_sand",
                   light=(1, 0.93, 0.8, 1), ambient=(0.48, 0.42, 0.36, 1), coin_base=140, gem_base=4),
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
            "Spawner": ref(spawner_id or lid + "_quiet")})]))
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
            label("Sub", "The animals got away. Try again, hunter.", 0, 60, 600, 40, 26, C_DIM),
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
    world = [sun(e["light"], e["ambient"]),
             obj("Terrain", [comp("Terrain", {"size": [size, e["height"], size], "resolution": res, "seed": e["seed"],
                                              "roughness": e["rough"], "flatRadius": 28, "color": e["ground"]}),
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
        comp("KX_GameController", dict({
            "mixer": ref("controller", "AudioMixer"), "MainMenu": "KX_LevelSelection",
            "players": [ref("player")] * len(WEAPONS), "playableLevels": len(LEVEL_PLAN), "levels": records,
            "Game_Elements": {"levelCompleteText": ref("completeText"), "LevelComplete": ref("levelComplete"),
                              "levelFailedText": ref("failedText"), "LevelFailed": ref("levelFailed"),
                              "levelCompleteReward": ref("rewardText", "Text"), "gameCompleteRewardCoinsObj": ref("rewardRow"),
                              "doubleRewardBtn": ref("doubleBtn"), "PauseMenu": ref("pauseMenu"),
                              "LoadingScreen": ref("gameLoading"), "Timer": ref("timer"), "Timer_txt": ref("timerText", "Text"),
                              "objectivePanel": ref("objective"), "objectiveText": ref("objectiveText", "Text")},
            "LevelStartEvent": events([ev("ambience", "Play", "AudioSource")]),
            "LevelCompleteEvent": events([ev("rewardSound", "Play", "AudioSource")]),
            "LevelFailedEvent": events([show("timeUp", True)]),
            "TimerPaused": False,
            "gunsMaterial": [asset("materials/weapon%d_body" % w["id"]) for w in WEAPONS],
            "gunMesh": ref("gunBody", "MeshRenderer")}, **e["flags"]))], id="controller")
    sounds = [obj("Ambience", [comp("AudioSource", {"clip": asset("audio/deer_bleat"), "playOnAwake": False, "volume": 0.5})],
                  id="ambience"),
              obj("RewardSound", [comp("AudioSource", {"clip": asset("audio/reward_chime"), "playOnAwake": False})],
                  id="rewardSound")]
    action = obj("ActionCamera", [comp("Camera", {"fieldOfView": 50, "depth": 100}, enabled=False),
                                  comp("ActionCamera", {"Duration": 2.0, "Distance": 4, "Height": 1.2})])
    doc = scene_doc(e["scene"], world + [controller, player_rig(env), action] + sounds +
                    [obj("Levels", [], levels), gameplay_hud(), gameplay_dialogs()])
    return doc


# =============================================================================================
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
        {"expect": {"active": "/Dialogs/TimeUp", "equals": True}},
        {"click": "/Dialogs/LevelFailed/Window/Menu"},
        {"frames": 1},
        {"expect": {"scene": None, "equals": "KX_LevelSelection"}},
    ]
    doc = {"description": "Every level of %s activates with its objective, mission, countdown and opening; level 1 "
                          "completes with its reward doubled and leads to level 2; a countdown that runs out fails "
                          "the hunt. Written by tools/make_scenes.py." % e["scene"],
           "memory_mb": 1024, "steps": steps}
    write_json("content/gameplay_%s.scenario.json" % env, doc, base="tests")


# =============================================================================================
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
    rewards = {env: level_rewards(env) for env in ENVS}
    docs = {"KX_Splash": splash_scene(), "KX_MainMenu": main_menu_scene(),
            "KX_PlayerSelection": player_selection_scene(), "KX_LevelSelection": level_selection_scene(rewards)}
    for env in ENVS:
        docs[ENVS[env]["scene"]] = gameplay_scene(env)
    for name, rel in SCENE_FILES:
        write_json(rel, docs[name])
    for env in ENVS:
        gameplay_test(env)
    write_json("build.json", {"scenes": [rel for _, rel in SCENE_FILES]})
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


if __name__ == "__main__":
    sys.exit(main())
