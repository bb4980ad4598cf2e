"""Meshes and materials: low-poly models built from primitives, and the collider records that go with them."""

from .common import *  # noqa: F401,F403
from .ui import *  # noqa: F401,F403

def part(prim, pos, scale, color=None, rot=None, surface=None):
    """One primitive of a mesh file; surface "bark" or "leaves" asks the renderer for that detail."""
    p = {"primitive": prim, "position": [round(v, 4) for v in pos], "scale": [round(v, 4) for v in scale]}
    if rot:
        p["rotation"] = list(rot)
    if color:
        p["color"] = list(color)
    if surface:
        p["surface"] = surface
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
