"""Writing generated files, object ids, references and component records: the base of every other module."""

import copy
import json
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ASSETS = os.path.join(ROOT, "assets")
SRC = os.path.join(ROOT, "src")


OUTPUT = {}  # path under the repository -> file text; written (or compared) at the end


def write_json(rel, doc, base="assets"):
    OUTPUT[base + "/" + rel] = json.dumps(doc, indent=1, ensure_ascii=False) + "\n"


def write_bytes(rel, data, base="assets"):
    """A binary file (a picture), compared byte for byte like the text ones."""
    OUTPUT[base + "/" + rel] = bytes(data)


def flush_output(check):
    """Writes every generated file, or with `check` reports those that differ from the disk."""
    stale = []
    for rel, text in sorted(OUTPUT.items()):
        path = os.path.join(ROOT, rel)
        binary = isinstance(text, bytes)
        if check:
            try:
                with open(path, "rb") if binary else open(path, encoding="utf-8") as f:
                    same = f.read() == text
            except OSError:
                same = False
            if not same:
                stale.append(rel)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") if binary else open(path, "w", encoding="utf-8") as f:
            f.write(text)
    # Files left in the generated folders by an earlier version of this script.
    for folder in ("assets/scenes", "assets/templates", "assets/materials", "assets/meshes", "assets/textures",
                   "assets/models"):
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
