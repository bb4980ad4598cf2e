"""Animal models: smooth skinned meshes with skeletons and clips, written as glTF 2.0 binaries (.glb).

Bodies are swept ellipses along spines (torso, neck, head, legs, tail, wings), each vertex weighted
to the nearest bones of its part; clips are keyed joint rotations (gait cycles, grazing, lunges, wing
flaps, a fall onto the side). glTF space: right-handed, +y up, the animal faces +z, its left is +x.
A modeller's .glb with the same joint names and clip names replaces any of these files as is.
Standard library only (struct + json).
"""

import json
import math
import struct

# ---------------------------------------------------------------------------------------------
# small vector helpers
# ---------------------------------------------------------------------------------------------


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def mul(a, k):
    return (a[0] * k, a[1] * k, a[2] * k)


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def norm(a):
    n = math.sqrt(dot(a, a))
    return (a[0] / n, a[1] / n, a[2] / n) if n > 1e-9 else (0.0, 0.0, 0.0)


def lerp(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def quat_axis(axis, deg):
    h = math.radians(deg) / 2
    s = math.sin(h)
    return (axis[0] * s, axis[1] * s, axis[2] * s, math.cos(h))


def quat_mul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (aw * bx + ax * bw + ay * bz - az * by,
            aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw,
            aw * bw - ax * bx - ay * by - az * bz)


def rot(x=0.0, y=0.0, z=0.0):
    """Rotation about x, then y, then z (degrees). rot(x=a): a > 0 turns +y toward +z."""
    q = quat_axis((1, 0, 0), x)
    q = quat_mul(quat_axis((0, 1, 0), y), q)
    return quat_mul(quat_axis((0, 0, 1), z), q)


def seg_dist(p, a, b):
    ab = sub(b, a)
    L = dot(ab, ab)
    t = 0.0 if L < 1e-12 else max(0.0, min(1.0, dot(sub(p, a), ab) / L))
    d = sub(p, add(a, mul(ab, t)))
    return math.sqrt(dot(d, d))


# ---------------------------------------------------------------------------------------------
# skeletons and meshes
# ---------------------------------------------------------------------------------------------


class Skeleton:
    def __init__(self):
        self.names, self.parents, self.heads, self.tails = [], [], [], []

    def bone(self, name, parent, head, tail=None):
        self.names.append(name)
        self.parents.append(self.names.index(parent) if parent else -1)
        self.heads.append(tuple(head))
        self.tails.append(tuple(tail) if tail else tuple(head))
        return name

    def index(self, name):
        return self.names.index(name)


class MeshBuilder:
    """Triangles grouped by material; every vertex carries up to four joint weights."""

    def __init__(self, skeleton):
        self.sk = skeleton
        self.prims = {}  # material -> dict(pos, nrm, jnt, wgt, idx)

    def _weights(self, p, bones, rigid):
        if rigid or len(bones) == 1:
            return [(self.sk.index(bones[0]), 1.0)]
        scored = []
        for b in bones:
            i = self.sk.index(b)
            d = seg_dist(p, self.sk.heads[i], self.sk.tails[i])
            scored.append((1.0 / (d + 0.03) ** 4, i))
        scored.sort(reverse=True)
        top = scored[:3]
        s = sum(w for w, _ in top)
        return [(i, w / s) for w, i in top]

    def add_grid(self, rings, normals, bones, material, rigid=False, closed=True):
        """rings: list of rings, each a list of points (same count); a triangle's material is
        material(ring_t, around_t) or a name."""
        n = len(rings[0])
        verts = []
        for r, ring in enumerate(rings):
            row = []
            for k, p in enumerate(ring):
                row.append((p, normals[r][k], self._weights(p, bones, rigid)))
            verts.append(row)
        cols = n if closed else n - 1
        for r in range(len(rings) - 1):
            for k in range(cols):
                k2 = (k + 1) % n
                tri_t = (r + 0.5) / max(1, len(rings) - 1)
                around = (k + 0.5) / n
                mat = material(tri_t, around) if callable(material) else material
                quad = [verts[r][k], verts[r + 1][k], verts[r + 1][k2], verts[r][k2]]
                self._tri(mat, quad[0], quad[1], quad[2])
                self._tri(mat, quad[0], quad[2], quad[3])

    def _tri(self, mat, a, b, c):
        pa, pb, pc = a[0], b[0], c[0]
        face = cross(sub(pb, pa), sub(pc, pa))
        if dot(face, face) < 1e-14:
            return
        avg = add(add(a[1], b[1]), c[1])
        if dot(face, avg) < 0:  # counter-clockwise seen from outside, as glTF wants
            b, c = c, b
        p = self.prims.setdefault(mat, dict(pos=[], nrm=[], jnt=[], wgt=[], idx=[], keys={}))
        for v in (a, b, c):
            key = (tuple(round(x, 5) for x in v[0]), tuple(round(x, 3) for x in v[1]))
            i = p["keys"].get(key)
            if i is None:
                i = len(p["pos"])
                p["keys"][key] = i
                p["pos"].append(v[0])
                p["nrm"].append(v[1])
                js = [j for j, _ in v[2]] + [0] * (4 - len(v[2]))
                ws = [w for _, w in v[2]] + [0.0] * (4 - len(v[2]))
                p["jnt"].append(js)
                p["wgt"].append(ws)
            p["idx"].append(i)

    def tube(self, path, radii, bones, material, segs=14, caps=(True, True), up=(0, 1, 0), rigid=False,
             twist=0.0):
        """An ellipse (rx across, ry along `up`) swept along a polyline, with rounded caps."""
        pts, rad = list(path), list(radii)
        frames = []
        for i in range(len(pts)):
            a = pts[max(i - 1, 0)]
            b = pts[min(i + 1, len(pts) - 1)]
            t = norm(sub(b, a))
            side = norm(cross(up, t))
            if dot(side, side) < 0.5:
                side = norm(cross((0, 0, 1), t))
            n = cross(t, side)
            frames.append((t, side, n))
        # Rounded caps: extra rings that shrink toward a pole.
        ring_defs = []
        if caps[0]:
            t, s, n = frames[0]
            for phi in (90, 65, 40, 18):
                c, si = math.cos(math.radians(phi)), math.sin(math.radians(phi))
                r0 = rad[0]
                ring_defs.append((sub(pts[0], mul(t, r0[1] * si * 0.9)), (r0[0] * max(c, 0.02), r0[1] * max(c, 0.02)),
                                  frames[0], -si))
        for i in range(len(pts)):
            ring_defs.append((pts[i], rad[i], frames[i], 0.0))
        if caps[1]:
            t, s, n = frames[-1]
            for phi in (18, 40, 65, 90):
                c, si = math.cos(math.radians(phi)), math.sin(math.radians(phi))
                r1 = rad[-1]
                ring_defs.append((add(pts[-1], mul(t, r1[1] * si * 0.9)), (r1[0] * max(c, 0.02), r1[1] * max(c, 0.02)),
                                  frames[-1], si))
        rings, normals = [], []
        for centre, (rx, ry), (t, side, n), bend in ring_defs:
            ring, nring = [], []
            for k in range(segs):
                a = 2 * math.pi * k / segs + math.radians(twist)
                ca, sa = math.cos(a), math.sin(a)
                ring.append(add(centre, add(mul(side, ca * rx), mul(n, sa * ry))))
                nn = norm(add(mul(side, ca / max(rx, 1e-4)), mul(n, sa / max(ry, 1e-4))))
                nn = norm(add(mul(nn, math.sqrt(max(0.0, 1 - bend * bend))), mul(t, bend)))
                nring.append(nn)
            rings.append(ring)
            normals.append(nring)
        self.add_grid(rings, normals, bones, material, rigid=rigid)

    def blob(self, centre, radii, bone, material, segs=10, axis=(0, 0, 1)):
        """A small ellipsoid (eyes, noses, warts) fixed to one bone."""
        a = sub(centre, mul(axis, radii[2]))
        b = add(centre, mul(axis, radii[2]))
        self.tube([lerp(a, b, 0.35), lerp(a, b, 0.65)], [(radii[0], radii[1])] * 2, [bone], material,
                  segs=segs, rigid=True)


# ---------------------------------------------------------------------------------------------
# the .glb writer
# ---------------------------------------------------------------------------------------------


def glb_bytes(skeleton, builder, colors, clips, name):
    bin_parts = []
    views, accessors = [], []

    def blob(data, target=None):
        while sum(len(b) for b in bin_parts) % 4:
            bin_parts.append(b"\0")
        off = sum(len(b) for b in bin_parts)
        bin_parts.append(data)
        v = {"buffer": 0, "byteOffset": off, "byteLength": len(data)}
        if target:
            v["target"] = target
        views.append(v)
        return len(views) - 1

    def accessor(fmt, rows, comp, typ, target=None, minmax=False):
        data = b"".join(struct.pack("<" + fmt, *r) if isinstance(r, (list, tuple)) else struct.pack("<" + fmt, r)
                        for r in rows)
        a = {"bufferView": blob(data, target), "componentType": comp, "count": len(rows), "type": typ}
        if minmax:
            a["min"] = [min(r[i] for r in rows) for i in range(len(rows[0]))]
            a["max"] = [max(r[i] for r in rows) for i in range(len(rows[0]))]
        accessors.append(a)
        return len(accessors) - 1

    FLOAT, USHORT, UINT = 5126, 5123, 5125
    ARRAY, ELEMENTS = 34962, 34963
    n = len(skeleton.names)
    nodes = []
    for i, nm in enumerate(skeleton.names):
        p = skeleton.parents[i]
        base = skeleton.heads[p] if p >= 0 else (0, 0, 0)
        nodes.append({"name": nm, "translation": [round(v, 5) for v in sub(skeleton.heads[i], base)]})
    for i in range(n):
        kids = [j for j in range(n) if skeleton.parents[j] == i]
        if kids:
            nodes[i]["children"] = kids
    ibm = []
    for i in range(n):
        h = skeleton.heads[i]
        ibm.append([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -h[0], -h[1], -h[2], 1])
    ibm_acc = accessor("16f", ibm, FLOAT, "MAT4")
    materials, prims = [], []
    for mat in sorted(builder.prims):
        p = builder.prims[mat]
        materials.append({"name": mat, "pbrMetallicRoughness": {"baseColorFactor": list(colors[mat]),
                                                                "metallicFactor": 0.0, "roughnessFactor": 0.9}})
        attrs = {"POSITION": accessor("3f", p["pos"], FLOAT, "VEC3", ARRAY, minmax=True),
                 "NORMAL": accessor("3f", p["nrm"], FLOAT, "VEC3", ARRAY),
                 "JOINTS_0": accessor("4H", p["jnt"], USHORT, "VEC4", ARRAY),
                 "WEIGHTS_0": accessor("4f", p["wgt"], FLOAT, "VEC4", ARRAY)}
        idx = accessor("I", p["idx"], UINT, "SCALAR", ELEMENTS)
        prims.append({"attributes": attrs, "indices": idx, "material": len(materials) - 1, "mode": 4})
    mesh_node = len(nodes)
    nodes.append({"name": name, "mesh": 0, "skin": 0})
    roots = [i for i in range(n) if skeleton.parents[i] < 0]
    animations = []
    for clip in clips:
        samplers, channels = [], []
        times = clip["times"]
        t_acc = accessor("f", times, FLOAT, "SCALAR", minmax=False)
        accessors[t_acc]["min"] = [min(times)]
        accessors[t_acc]["max"] = [max(times)]
        for joint, keys in clip["rotations"].items():
            samplers.append({"input": t_acc, "output": accessor("4f", keys, FLOAT, "VEC4"), "interpolation": "LINEAR"})
            channels.append({"sampler": len(samplers) - 1, "target": {"node": skeleton.index(joint), "path": "rotation"}})
        for joint, keys in clip.get("translations", {}).items():
            samplers.append({"input": t_acc, "output": accessor("3f", keys, FLOAT, "VEC3"), "interpolation": "LINEAR"})
            channels.append({"sampler": len(samplers) - 1, "target": {"node": skeleton.index(joint), "path": "translation"}})
        animations.append({"name": clip["name"], "samplers": samplers, "channels": channels})
    binary = b"".join(bin_parts)
    while len(binary) % 4:
        binary += b"\0"
    doc = {"asset": {"version": "2.0", "generator": "kxhunt scenegen"},
           "scene": 0, "scenes": [{"nodes": roots + [mesh_node]}],
           "nodes": nodes, "meshes": [{"name": name, "primitives": prims}], "materials": materials,
           "skins": [{"joints": list(range(n)), "inverseBindMatrices": ibm_acc, "skeleton": roots[0]}],
           "animations": animations, "accessors": accessors, "bufferViews": views,
           "buffers": [{"byteLength": len(binary)}]}
    js = json.dumps(doc, separators=(",", ":")).encode()
    while len(js) % 4:
        js += b" "
    total = 12 + 8 + len(js) + 8 + len(binary)
    return (struct.pack("<III", 0x46546C67, 2, total) + struct.pack("<I4s", len(js), b"JSON") + js +
            struct.pack("<I4s", len(binary), b"BIN\0") + binary)


# ---------------------------------------------------------------------------------------------
# clips
# ---------------------------------------------------------------------------------------------


def make_clip(sk, name, length, keys, pose):
    """pose(t in [0, 1]) -> (rotations {joint: quat}, offsets {joint: vec3} from the rest place);
    sampled at keys + 1 evenly spaced times so the last key closes a loop."""
    times = [round(length * k / keys, 5) for k in range(keys + 1)]
    rots, trans = {}, {}
    for k in range(keys + 1):
        r, tr = pose(k / keys)
        for j, q in r.items():
            rots.setdefault(j, []).append(tuple(round(v, 6) for v in q))
        for j, v in tr.items():
            i = sk.index(j)
            p = sk.parents[i]
            rest = sub(sk.heads[i], sk.heads[p] if p >= 0 else (0, 0, 0))
            trans.setdefault(j, []).append(tuple(round(x, 5) for x in add(rest, v)))
    for ch in list(rots.values()) + list(trans.values()):
        assert len(ch) == len(times), name
    return {"name": name, "times": times, "rotations": rots, "translations": trans}


def wave(t, phase=0.0):
    return math.sin(2 * math.pi * (t + phase))


# ---------------------------------------------------------------------------------------------
# four-legged animals
# ---------------------------------------------------------------------------------------------
# Shape of each look beyond the species' size (SPECIES in creatures): head gear, ears, tail, body
# build and where the markings go.
LOOKS = {
    ("Deer", "normal"): dict(gear="antlers", ears=("side", 0.62), tail="short", leg_r=0.034, markings=("belly", "throat", "rump")),
    ("Deer", "snow"): dict(gear="reindeer", ears=("side", 0.45), tail="short", leg_r=0.042, build=1.12, markings=("belly", "mane", "rump")),
    ("Deer", "desert"): dict(gear="horns", ears=("side", 0.7), tail="short", leg_r=0.03, build=0.92, markings=("belly", "stripe", "rump")),
    ("Boar", "normal"): dict(gear="tusks", ears=("up", 0.35), tail="thin", leg_r=0.045, snout=True, mane=True, markings=("saddle",)),
    ("Boar", "snow"): dict(gear="muskox", ears=("side", 0.15), tail=None, leg_r=0.06, shaggy=True, build=1.2, markings=("skirt", "saddle")),
    ("Boar", "desert"): dict(gear="warthog", ears=("side", 0.4), tail="thin", leg_r=0.04, snout=True, mane=True, warts=True, markings=("belly",)),
    ("Wolf", "normal"): dict(gear=None, ears=("up", 0.3), tail="bushy", leg_r=0.034, dog=True, markings=("belly", "muzzle", "saddle")),
    ("Wolf", "snow"): dict(gear=None, ears=("up", 0.27), tail="bushy", leg_r=0.036, dog=True, build=1.05, markings=("saddle",)),
    ("Wolf", "desert"): dict(gear=None, ears=("up", 0.42), tail="bushy", leg_r=0.028, dog=True, build=0.85, markings=("belly", "muzzle", "saddle")),
}

HORN_IVORY = (0.88, 0.84, 0.72, 1)
HOOF = (0.12, 0.1, 0.09, 1)
EYE_BLACK = (0.03, 0.03, 0.03, 1)
NOSE = (0.1, 0.08, 0.08, 1)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3)) + (1,)


def quadruped_skeleton(L, H, leg, w, neck_len, hs, dims):
    sk = Skeleton()
    th = H - leg
    cy = leg + th / 2
    hy, hz = dims["hy"], dims["hz"]
    sk.bone("root", None, (0, 0, 0))
    sk.bone("hips", "root", (0, cy, -L * 0.3), (0, cy, 0))
    sk.bone("spine", "hips", (0, cy, 0), (0, cy, L * 0.25))
    sk.bone("chest", "spine", (0, cy, L * 0.25), (0, cy + th * 0.15, L * 0.45))
    sk.bone("neck", "chest", (0, cy + th * 0.2, L * 0.42), (0, hy - hs * 0.1, hz - hs * 0.45))
    sk.bone("head", "neck", (0, hy - hs * 0.1, hz - hs * 0.45), (0, hy - hs * 0.1, hz + hs * 0.7))
    sk.bone("tail", "hips", (0, cy + th * 0.3, -L * 0.5), (0, cy - th * 0.2, -L * 0.5 - 0.2))
    for side, sx in (("L", w * 0.27), ("R", -w * 0.27)):
        zh, zf = -L * 0.36, L * 0.34
        sk.bone("hindleg." + side, "hips", (sx, cy, zh), (sx, leg * 0.6, zh + leg * 0.06))
        sk.bone("hindshin." + side, "hindleg." + side, (sx, leg * 0.6, zh + leg * 0.06), (sx, leg * 0.28, zh - leg * 0.12))
        sk.bone("hindfoot." + side, "hindshin." + side, (sx, leg * 0.28, zh - leg * 0.12), (sx, 0.0, zh - leg * 0.06))
        sk.bone("foreleg." + side, "chest", (sx, cy, zf), (sx, leg * 0.62, zf - leg * 0.04))
        sk.bone("foreshin." + side, "foreleg." + side, (sx, leg * 0.62, zf - leg * 0.04), (sx, leg * 0.3, zf + leg * 0.01))
        sk.bone("forefoot." + side, "foreshin." + side, (sx, leg * 0.3, zf + leg * 0.01), (sx, 0.0, zf + leg * 0.03))
    return sk


def quadruped(kind, env, s, colors_in):
    """(skeleton, mesh builder, colours, clips, zones) of one look. s: the species' sizes."""
    look = LOOKS[(kind, env)]
    build = look.get("build", 1.0)
    L, H, leg, hs = s["L"], s["H"], s["leg"], s["head"]
    w = s["w"] * build
    neck_len = s["neck"]
    th = H - leg
    cy = leg + th / 2
    body, accent = colors_in
    dark = mix(body, (0.05, 0.04, 0.03), 0.45)
    colors = {"body": body, "accent": accent, "dark": dark, "hoof": HOOF, "eye": EYE_BLACK, "nose": NOSE,
              "horn": HORN_IVORY, "antler": (0.55, 0.45, 0.33, 1), "black": (0.08, 0.07, 0.07, 1),
              "boss": (0.42, 0.38, 0.32, 1)}
    dog = look.get("dog")
    # Head place: deer hold it high on a long neck, boars low and forward, dogs level.
    if kind == "Deer":
        hy, hz = H + neck_len * 0.62, L * 0.5 + neck_len * 0.42 + hs * 0.4
    elif kind == "Boar":
        hy, hz = cy + th * 0.05, L * 0.5 + hs * 0.55
        if look.get("shaggy"):
            hy -= th * 0.15
    else:
        hy, hz = H + neck_len * 0.25, L * 0.5 + neck_len * 0.45 + hs * 0.3
    dims = {"hy": hy, "hz": hz}
    sk = quadruped_skeleton(L, H, leg, w, neck_len, hs, dims)
    mb = MeshBuilder(sk)
    marks = look.get("markings", ())

    def torso_paint(t, a):
        v = math.sin(2 * math.pi * a)
        if "skirt" in marks and v < 0.1:
            return "dark"
        if "belly" in marks and v < -0.55:
            return "accent"
        if "stripe" in marks and -0.55 <= v < -0.3:
            return "dark"
        if "rump" in marks and t < 0.12 and v > -0.2:
            return "accent"
        if "saddle" in marks and v > 0.72 and 0.2 < t < 0.85:
            return "dark" if kind != "Wolf" or env != "snow" else "accent"
        return "body"

    # Torso: rump to chest, deeper at the chest, tucked up at the waist for the dogs.
    zs = [-0.5, -0.36, -0.15, 0.08, 0.3, 0.45, 0.5]
    rx = [0.78, 0.96, 1.0, 1.0, 0.96, 0.82, 0.6]
    ry = [0.8, 0.96, 0.98, 1.0, 1.06, 0.98, 0.72]
    yoff = [0.04, 0.02, 0.0, 0.0, 0.0, 0.02, 0.06]
    if kind == "Deer":  # round haunch, tucked flank, deep chest
        ry = [0.82, 1.0, 0.86, 0.94, 1.14, 1.02, 0.72]
        yoff = [0.06, 0.04, 0.06, 0.0, -0.06, -0.02, 0.06]
    if dog:
        ry = [0.78, 0.88, 0.78, 0.86, 1.05, 0.98, 0.72]
        yoff = [0.06, 0.06, 0.12, 0.06, 0.0, 0.02, 0.06]
    if kind == "Boar":
        rx = [0.7, 0.9, 1.0, 1.02, 1.0, 0.9, 0.7]
        ry = [0.72, 0.9, 1.0, 1.06, 1.12, 1.08, 0.85]
        yoff = [0.06, 0.02, -0.02, 0.0, 0.04, 0.06, 0.06]
    if look.get("shaggy"):
        ry = [0.9, 1.1, 1.2, 1.25, 1.3, 1.2, 0.9]
        yoff = [-0.04, -0.1, -0.14, -0.12, -0.06, 0.0, 0.04]
    path = [(0, cy + yoff[i] * th, L * zs[i]) for i in range(len(zs))]
    radii = [(w * 0.5 * rx[i], th * 0.5 * ry[i]) for i in range(len(zs))]
    mb.tube(path, radii, ["hips", "spine", "chest"], torso_paint, segs=20)
    if look.get("shaggy"):  # the shoulder hump under the long coat
        mb.tube([(0, cy + th * 0.25, L * 0.12), (0, cy + th * 0.42, L * 0.3), (0, cy + th * 0.3, L * 0.42)],
                [(w * 0.3, th * 0.25), (w * 0.34, th * 0.3), (w * 0.28, th * 0.22)], ["spine", "chest"], "accent", segs=14)
    if look.get("mane"):
        mb.tube([(0, cy + th * 0.42, -L * 0.05), (0, cy + th * 0.55, L * 0.3), (0, hy + hs * 0.3, hz - hs * 0.5)],
                [(0.025, 0.04), (0.035, 0.07), (0.025, 0.05)], ["spine", "chest", "neck"], "dark", segs=8)

    # Neck: from inside the chest up to the back of the skull.
    n0 = (0, cy + th * 0.12, L * 0.36)
    n2 = (0, hy - hs * 0.05, hz - hs * 0.5)
    n1 = lerp(n0, n2, 0.5)
    n1 = (0, n1[1] + (0.04 if kind == "Deer" else 0.0), n1[2] - (0.03 if kind == "Deer" else 0.0))
    neck_r0 = (w * 0.36, th * 0.44) if kind != "Boar" else (w * 0.42, th * 0.42)
    neck_r2 = (hs * 0.32, hs * 0.36) if kind != "Boar" else (hs * 0.4, hs * 0.42)

    def neck_paint(t, a):
        v = math.sin(2 * math.pi * a)
        if "mane" in marks and t > 0.25:
            return "accent"
        if "throat" in marks and v < -0.4 and t > 0.3:
            return "accent"
        if "saddle" in marks and v > 0.6 and kind == "Wolf":
            return "dark" if env != "snow" else "accent"
        return "body"
    mb.tube([n0, n1, n2], [neck_r0, lerp(neck_r0, neck_r2, 0.55), neck_r2], ["chest", "neck", "head"], neck_paint, segs=16)

    # Head: skull to muzzle; deer and antelope taper to a fine nose, dogs to a long muzzle,
    # pigs to a flat snout disc.
    tilt = -0.35 if kind == "Deer" else (-0.45 if kind == "Boar" else -0.12)
    if look.get("shaggy"):
        tilt = -0.7
    hpath, hrad = [], []
    prof = [(-0.5, 0.38, 0.36), (-0.2, 0.37, 0.36), (0.15, 0.28, 0.28), (0.45, 0.2, 0.2), (0.72, 0.14, 0.14)]
    if dog:
        prof = [(-0.5, 0.4, 0.36), (-0.2, 0.4, 0.36), (0.1, 0.26, 0.24), (0.45, 0.16, 0.15), (0.8, 0.11, 0.1)]
    if kind == "Boar":
        prof = [(-0.5, 0.42, 0.44), (-0.15, 0.4, 0.42), (0.2, 0.32, 0.32), (0.5, 0.26, 0.25), (0.7, 0.24, 0.22)]
    if look.get("shaggy"):  # a broad, short face hanging low
        prof = [(-0.5, 0.45, 0.44), (-0.15, 0.44, 0.42), (0.15, 0.36, 0.34), (0.4, 0.3, 0.28), (0.55, 0.26, 0.22)]
    for zf, rxf, ryf in prof:
        hpath.append((0, hy + zf * tilt * hs + (0.06 * hs if zf < 0 else 0), hz + zf * hs))
        hrad.append((hs * rxf, hs * ryf))

    def head_paint(t, a):
        v = math.sin(2 * math.pi * a)
        if "muzzle" in marks and t > 0.45 and v < 0.2:
            return "accent"
        if kind == "Deer" and t > 0.8:
            return "dark"
        return "body"
    mb.tube(hpath, hrad, ["head"], head_paint, segs=16, rigid=True)
    tip = hpath[-1]
    if look.get("snout"):
        mb.blob(add(tip, (0, 0, hs * 0.1)), (hs * 0.17, hs * 0.16, hs * 0.05), "head", "nose")
    else:
        mb.blob(add(tip, (0, hs * 0.02, hs * 0.08)), (hs * 0.1, hs * 0.08, hs * 0.06), "head", "nose")
    eye_y = hy + hs * 0.1 + (-0.2 * tilt * hs)
    for sx in (1, -1):
        mb.blob((sx * hs * 0.33, eye_y, hz - hs * 0.15), (hs * 0.06, hs * 0.06, hs * 0.05), "head", "eye",
                axis=(sx, 0, 0))

    # Ears: flat tapered blades.
    style, size = look["ears"]
    for sx in (1, -1):
        base = (sx * hs * 0.26, hy + hs * 0.32, hz - hs * 0.42)
        if style == "side":
            path = [base, add(base, (sx * hs * size * 0.5, hs * size * 0.25, -hs * 0.05)),
                    add(base, (sx * hs * size, hs * size * 0.4, -hs * 0.12))]
            up = (0, 0, 1)
        else:
            path = [base, add(base, (sx * hs * 0.06, hs * size * 0.55, -hs * 0.04)),
                    add(base, (sx * hs * 0.1, hs * size, -hs * 0.08))]
            up = (0, 0, 1)
        er = hs * (0.16 if style == "side" else 0.14) * (1 + size * 0.5)
        mb.tube(path, [(er, er * 0.3), (er * 0.8, er * 0.28), (er * 0.12, er * 0.08)], ["head"], "body" if kind != "Wolf" or env != "desert" else "dark",
                segs=8, rigid=True, up=up, caps=(False, True))

    # Head gear.
    gear = look.get("gear")
    top = (0, hy + hs * 0.34, hz - hs * 0.32)
    if gear in ("antlers", "reindeer"):
        k = 1.0 if gear == "antlers" else 1.35
        for sx in (1, -1):
            b0 = add(top, (sx * hs * 0.14, 0, 0))
            beam = [b0, add(b0, (sx * 0.1 * k, 0.16 * k, -0.06 * k)), add(b0, (sx * 0.2 * k, 0.32 * k, -0.06 * k)),
                    add(b0, (sx * 0.24 * k, 0.48 * k, 0.03 * k)), add(b0, (sx * 0.2 * k, 0.6 * k, 0.12 * k))]
            mb.tube(beam, [(0.022 * k, 0.022 * k), (0.02 * k, 0.02 * k), (0.017 * k, 0.017 * k), (0.013 * k, 0.013 * k),
                           (0.007 * k, 0.007 * k)], ["head"], "antler", segs=7, rigid=True)
            for i, (dz, dy) in enumerate(((0.14, 0.12), (0.12, 0.14), (0.1, 0.12))):
                a = beam[i + 1]
                tine = [a, add(a, (sx * 0.01, dy * k * 0.6, dz * k * 0.6)), add(a, (sx * 0.015, dy * k, dz * k))]
                mb.tube(tine, [(0.014 * k, 0.014 * k), (0.01 * k, 0.01 * k), (0.005 * k, 0.005 * k)], ["head"], "antler",
                        segs=6, rigid=True)
            if gear == "reindeer":  # the brow tine over the face
                a = beam[0]
                brow = [a, add(a, (-sx * 0.02, 0.08, 0.1)), add(a, (-sx * 0.04, 0.06, 0.2))]
                mb.tube(brow, [(0.015, 0.015), (0.013, 0.02), (0.006, 0.02)], ["head"], "antler", segs=6, rigid=True)
    elif gear == "horns":
        for sx in (1, -1):
            b0 = add(top, (sx * hs * 0.12, 0, 0.02))
            horn = [b0, add(b0, (sx * 0.02, 0.14, -0.05)), add(b0, (sx * 0.04, 0.28, -0.12)), add(b0, (sx * 0.05, 0.38, -0.22))]
            mb.tube(horn, [(0.02, 0.02), (0.016, 0.016), (0.011, 0.011), (0.004, 0.004)], ["head"], "black", segs=7, rigid=True)
    elif gear in ("tusks", "warthog"):
        k = 1.0 if gear == "tusks" else 2.0
        for sx in (1, -1):
            b0 = (sx * hs * 0.16, tip[1] - hs * 0.05, tip[2] - hs * 0.12)
            tusk = [b0, add(b0, (sx * 0.03 * k, 0.02 * k, 0.02 * k)), add(b0, (sx * 0.045 * k, 0.06 * k, 0.0))]
            mb.tube(tusk, [(0.013 * k ** 0.5, 0.013 * k ** 0.5), (0.01 * k ** 0.5, 0.01 * k ** 0.5), (0.003, 0.003)],
                    ["head"], "horn", segs=7, rigid=True)
    elif gear == "muskox":
        mb.tube([add(top, (hs * 0.3, 0.0, 0)), add(top, (-hs * 0.3, 0.0, 0))], [(0.06, 0.05), (0.06, 0.05)], ["head"],
                "boss", segs=10, rigid=True, up=(0, 1, 0))
        for sx in (1, -1):
            b0 = add(top, (sx * hs * 0.3, 0, 0))
            horn = [b0, add(b0, (sx * 0.08, -0.06, -0.01)), add(b0, (sx * 0.11, -0.18, 0.02)),
                    add(b0, (sx * 0.14, -0.2, 0.1)), add(b0, (sx * 0.17, -0.1, 0.14))]
            mb.tube(horn, [(0.045, 0.04), (0.035, 0.032), (0.028, 0.026), (0.018, 0.017), (0.006, 0.006)], ["head"],
                    "boss", segs=8, rigid=True)
    if look.get("warts"):
        for sx in (1, -1):
            mb.blob((sx * hs * 0.3, hy - hs * 0.05, hz + hs * 0.2), (hs * 0.07, hs * 0.09, hs * 0.06), "head", "dark",
                    axis=(sx, 0, 0))

    # Legs.
    lr = look["leg_r"] * (1.2 if kind == "Boar" else 1.0)
    for side in ("L", "R"):
        for front in (False, True):
            pre = "fore" if front else "hind"
            names = [pre + "leg." + side, pre + "shin." + side, pre + "foot." + side]
            heads = [sk.heads[sk.index(n)] for n in names]
            end = sk.tails[sk.index(names[2])]
            # The tops stay inside the torso, so the legs grow out of it instead of standing on it.
            top_r = (w * (0.13 if front else 0.17), th * (0.26 if front else 0.32))
            pts = [add(heads[0], (0, -th * 0.05, 0)), lerp(heads[0], heads[1], 0.5), heads[1], heads[2],
                   lerp(heads[2], end, 0.7), add(end, (0, lr * 0.9, 0))]
            rads = [top_r, (top_r[0] * 0.7, top_r[1] * 0.55), (lr * 1.5, lr * 1.6), (lr * 1.15, lr * 1.2),
                    (lr, lr), (lr * 1.1, lr * 1.25)]

            def leg_paint(t, a):
                if t > 0.76:
                    return "hoof"
                if "skirt" in marks and t < 0.45:
                    return "dark"
                if kind == "Wolf" and env == "desert" and t > 0.55:
                    return "accent"
                return "body"
            mb.tube(pts, rads, names if not front else names, leg_paint, segs=12, up=(0, 0, 1))

    # Tail.
    tail = look.get("tail")
    t0 = (0, cy + th * 0.3, -L * 0.5 - 0.02)
    if tail == "short":
        mb.tube([t0, add(t0, (0, -0.05, -0.06)), add(t0, (0, -0.12, -0.08))], [(0.04, 0.03), (0.045, 0.035), (0.02, 0.02)],
                ["tail"], lambda t, a: "accent" if math.sin(2 * math.pi * a) < 0 else "body", segs=10)
    elif tail == "thin":
        mb.tube([t0, add(t0, (0, -0.1, -0.05)), add(t0, (0, -0.22, -0.07))], [(0.012, 0.012), (0.01, 0.01), (0.02, 0.02)],
                ["tail"], lambda t, a: "dark" if t > 0.6 else "body", segs=7)
    elif tail == "bushy":
        lt = L * 0.42
        mb.tube([add(t0, (0, 0, 0.04)), add(t0, (0, -lt * 0.25, -lt * 0.3)), add(t0, (0, -lt * 0.6, -lt * 0.55)),
                 add(t0, (0, -lt * 0.95, -lt * 0.62))],
                [(0.035, 0.035), (0.06, 0.065), (0.065, 0.07), (0.03, 0.03)], ["tail"],
                lambda t, a: ("accent" if env != "snow" else "body") if t > 0.75 else "body", segs=10)

    clips = quadruped_clips(sk, kind, dog, w, th, cy)
    return sk, mb, colors, clips, dims


def legs_pose(r, gait_phase, swing, knee, kind):
    """Leg rotations at a gait phase per leg (0..1): swing forward and back, the lower leg folding
    while the foot is carried forward."""
    for name, ph in gait_phase.items():
        s = wave(ph)
        c = math.cos(2 * math.pi * ph)
        lift = max(0.0, c)  # carried forward in the half where the swing is moving forward
        front = name.startswith("fore")
        side = name.split(".")[1]
        r[name] = rot(x=-swing * s)
        shin = ("foreshin." if front else "hindshin.") + side
        foot = ("forefoot." if front else "hindfoot.") + side
        if front:
            r[shin] = rot(x=knee * lift)
            r[foot] = rot(x=knee * 0.6 * lift)
        else:
            r[shin] = rot(x=-knee * 0.6 * lift)
            r[foot] = rot(x=knee * 0.8 * lift)


def quadruped_clips(sk, kind, dog, w, th, cy):
    legs = ["hindleg.L", "foreleg.L", "hindleg.R", "foreleg.R"]

    def walk(t):
        r = {}
        legs_pose(r, {"hindleg.L": t, "foreleg.L": t + 0.25, "hindleg.R": t + 0.5, "foreleg.R": t + 0.75}, 24, 38, kind)
        r["neck"] = rot(x=3 * wave(t * 2))
        r["head"] = rot(x=-3 * wave(t * 2))
        r["tail"] = rot(y=8 * wave(t))
        r["hips"] = rot(z=2.5 * wave(t))
        r["spine"] = rot(y=2 * wave(t))
        return r, {"hips": (0, 0.012 * wave(t * 2), 0)}

    def run(t):
        r = {}
        legs_pose(r, {"hindleg.L": t, "hindleg.R": t + 0.08, "foreleg.L": t + 0.5, "foreleg.R": t + 0.58}, 42, 60, kind)
        r["spine"] = rot(x=7 * wave(t + 0.25))
        r["chest"] = rot(x=-5 * wave(t + 0.25))
        r["neck"] = rot(x=(12 if kind == "Deer" else 6) + 6 * wave(t))
        r["head"] = rot(x=-8 - 4 * wave(t))
        r["tail"] = rot(x=-20 + 10 * wave(t))
        return r, {"hips": (0, 0.05 * abs(wave(t)), 0)}

    def idle(t):
        # Looks about, lowers the head to graze (dogs sniff), flicks the tail.
        r = {}
        graze = max(0.0, math.sin(2 * math.pi * t)) ** 2
        look = math.sin(4 * math.pi * t + 1.0)
        down = 55 if kind == "Deer" else (20 if kind == "Boar" else 30)
        r["neck"] = rot(x=down * graze, y=14 * look * (1 - graze))
        r["head"] = rot(x=10 * graze, y=10 * look * (1 - graze))
        r["tail"] = rot(y=14 * math.sin(12 * math.pi * t))
        r["chest"] = rot(x=1.5 * math.sin(8 * math.pi * t))
        for n in legs:
            r[n] = rot()
        return r, {}

    def attack(t):
        # Lunge: crouch, then throw the head and forequarters forward.
        r = {}
        k = math.sin(math.pi * t) ** 2
        r["hips"] = rot(x=-6 * k)
        r["chest"] = rot(x=8 * k)
        if kind == "Deer":
            r["neck"] = rot(x=50 * k)
            r["head"] = rot(x=20 * k)
        elif kind == "Boar":
            r["neck"] = rot(x=15 * k)
            r["head"] = rot(x=-20 * k + 25 * math.sin(2 * math.pi * t) * k)
        else:
            r["neck"] = rot(x=-10 * k)
            r["head"] = rot(x=-22 * k)
        for side in "LR":
            r["foreleg." + side] = rot(x=-30 * k)
            r["foreshin." + side] = rot(x=20 * k)
            r["hindleg." + side] = rot(x=18 * k)
        return r, {"hips": (0, -0.04 * k, 0.1 * k)}

    def death(t):
        # Legs give way and the body rolls onto its side; the neck and head sag to the ground.
        r = {}
        k = min(1.0, t / 0.7)
        e = k * k * (3 - 2 * k)
        r["root"] = rot(z=-88 * e)
        r["neck"] = rot(x=-8 * e, z=12 * e)
        r["head"] = rot(x=10 * e, z=8 * e)
        for side, sgn in (("L", 1), ("R", -1)):
            r["foreleg." + side] = rot(x=-18 * e, z=sgn * 6 * e)
            r["foreshin." + side] = rot(x=35 * e)
            r["hindleg." + side] = rot(x=14 * e, z=sgn * 4 * e)
            r["hindshin." + side] = rot(x=-25 * e)
        r["tail"] = rot(x=15 * e)
        return r, {"root": (0, w * 0.5 * e * 0.95, 0)}

    return [make_clip(sk, "Walk", 0.9, 16, walk), make_clip(sk, "Run", 0.5, 12, run),
            make_clip(sk, "Idle", 6.0, 48, idle), make_clip(sk, "Attack", 0.8, 12, attack),
            make_clip(sk, "Death", 1.0, 10, death)]


# ---------------------------------------------------------------------------------------------
# birds
# ---------------------------------------------------------------------------------------------

BIRD_LOOKS = {
    "normal": dict(span=0.8, body=0.3, head=0.11, beak=(0.1, (0.12, 0.11, 0.1, 1)), neck=0.05, tail=0.2),   # crow
    "snow": dict(span=0.72, body=0.32, head=0.16, beak=(0.04, (0.2, 0.18, 0.16, 1)), neck=0.0, tail=0.14, owl=True),
    "desert": dict(span=1.05, body=0.36, head=0.1, beak=(0.09, (0.75, 0.7, 0.6, 1)), neck=0.16, tail=0.2, ruff=True),
}


def bird_model(env, colors_in):
    look = BIRD_LOOKS[env]
    body, accent = colors_in
    colors = {"body": body, "accent": accent, "dark": mix(body, (0, 0, 0), 0.5), "eye": EYE_BLACK,
              "beak": look["beak"][1], "bare": (0.72, 0.55, 0.5, 1) if env == "desert" else accent, "eyering": (0.95, 0.8, 0.2, 1)}
    bl, hs, span = look["body"], look["head"], look["span"]
    sk = Skeleton()
    sk.bone("root", None, (0, 0, 0))
    sk.bone("body", "root", (0, 0, -bl * 0.3), (0, 0, bl * 0.4))
    sk.bone("neck", "body", (0, 0.02, bl * 0.4), (0, 0.05, bl * 0.45 + look["neck"]))
    sk.bone("head", "neck", (0, 0.05, bl * 0.45 + look["neck"]), (0, 0.05, bl * 0.45 + look["neck"] + hs))
    sk.bone("tail", "body", (0, 0.0, -bl * 0.5), (0, 0.0, -bl * 0.5 - look["tail"]))
    for side, sx in (("L", 1), ("R", -1)):
        sk.bone("wing." + side, "body", (sx * bl * 0.2, 0.04, bl * 0.12), (sx * span * 0.45, 0.04, bl * 0.05))
        sk.bone("wingtip." + side, "wing." + side, (sx * span * 0.45, 0.04, bl * 0.05), (sx * span, 0.04, -bl * 0.1))
    mb = MeshBuilder(sk)
    # Body: a plump teardrop.
    mb.tube([(0, 0.0, -bl * 0.5), (0, 0.01, -bl * 0.25), (0, 0.02, 0.05), (0, 0.02, bl * 0.3), (0, 0.03, bl * 0.45)],
            [(bl * 0.12, bl * 0.1), (bl * 0.22, bl * 0.2), (bl * 0.28, bl * 0.27), (bl * 0.24, bl * 0.24), (bl * 0.16, bl * 0.17)],
            ["body", "tail", "neck"], lambda t, a: "accent" if (env != "normal" and math.sin(2 * math.pi * a) < -0.4) else "body", segs=14)
    hz = bl * 0.45 + look["neck"]
    if look["neck"] > 0.05:
        mb.tube([(0, 0.03, bl * 0.35), (0, 0.05, hz)], [(bl * 0.12, bl * 0.12), (hs * 0.4, hs * 0.4)], ["body", "neck", "head"],
                "bare" if look.get("ruff") else "body", segs=10)
    if look.get("ruff"):
        mb.tube([(0, 0.03, bl * 0.3), (0, 0.04, bl * 0.42)], [(bl * 0.2, bl * 0.2), (bl * 0.17, bl * 0.17)], ["neck"], "accent", segs=12)
    mb.tube([(0, 0.06, hz - hs * 0.2), (0, 0.06, hz + hs * 0.25)], [(hs * 0.48, hs * 0.48), (hs * 0.4, hs * 0.38)], ["head"],
            "bare" if look.get("ruff") else "body", segs=12, rigid=True)
    bk = look["beak"][0]
    b0 = (0, 0.05, hz + hs * 0.4)
    mb.tube([b0, add(b0, (0, -bk * 0.15, bk * 0.5)), add(b0, (0, -bk * 0.35, bk))],
            [(hs * 0.16, hs * 0.14), (hs * 0.1, hs * 0.09), (0.004, 0.004)], ["head"], "beak", segs=8, rigid=True)
    for sx in (1, -1):
        eye_mat = "eyering" if look.get("owl") else "eye"
        mb.blob((sx * hs * 0.36, 0.08, hz + hs * (0.2 if look.get("owl") else 0.15)), (hs * 0.08, hs * 0.08, hs * 0.06), "head",
                eye_mat, axis=(sx * 0.5, 0, 0.86))
        if look.get("owl"):
            mb.blob((sx * hs * 0.38, 0.08, hz + hs * 0.25), (hs * 0.04, hs * 0.04, hs * 0.03), "head", "eye", axis=(sx * 0.5, 0, 0.86))
    # Wings: flat tapering blades, the primaries a darker edge.
    for side, sx in (("L", 1), ("R", -1)):
        path = [(sx * bl * 0.12, 0.04, bl * 0.1), (sx * span * 0.25, 0.05, bl * 0.1), (sx * span * 0.5, 0.05, bl * 0.05),
                (sx * span * 0.78, 0.04, -bl * 0.05), (sx * span, 0.03, -bl * 0.18)]
        chord = [bl * 0.45, bl * 0.55, bl * 0.55, bl * 0.42, bl * 0.12]
        mb.tube(path, [(c * 0.5, 0.012) for c in chord], ["wing." + side, "wingtip." + side],
                lambda t, a: "dark" if (t > 0.65 and env != "snow") else ("accent" if env == "desert" and math.cos(2 * math.pi * a) < -0.3 else "body"),
                segs=10, up=(0, 1, 0))
    # Tail fan.
    tl = look["tail"]
    mb.tube([(0, 0.0, -bl * 0.4), (0, 0.0, -bl * 0.4 - tl * 0.6), (0, -0.01, -bl * 0.4 - tl)],
            [(bl * 0.1, 0.012), (bl * 0.16, 0.01), (bl * 0.2, 0.008)], ["tail"], "body" if env != "desert" else "dark", segs=8)

    def fly(t):
        f = wave(t)
        return {"wing.L": rot(z=38 * f), "wing.R": rot(z=-38 * f),
                "wingtip.L": rot(z=22 * wave(t - 0.12)), "wingtip.R": rot(z=-22 * wave(t - 0.12)),
                "body": rot(x=-3 * f), "head": rot(x=3 * f), "tail": rot(x=6 * f)}, {"body": (0, -0.02 * f, 0)}

    def glide(t):
        f = wave(t)
        return {"wing.L": rot(z=8 + 3 * f), "wing.R": rot(z=-8 - 3 * f), "wingtip.L": rot(z=-4), "wingtip.R": rot(z=4),
                "head": rot(y=15 * wave(t * 2)), "tail": rot(y=5 * f)}, {}

    def death(t):
        k = min(1.0, t / 0.6)
        e = k * k * (3 - 2 * k)
        # Wings fold back along the body as it rolls over.
        return {"root": rot(z=-80 * e), "wing.L": rot(y=70 * e, z=-10 * e), "wing.R": rot(y=-70 * e, z=10 * e),
                "wingtip.L": rot(y=60 * e), "wingtip.R": rot(y=-60 * e), "neck": rot(x=20 * e), "head": rot(x=25 * e, z=20 * e)}, \
            {"root": (0, bl * 0.2 * e, 0)}

    clips = [make_clip(sk, "Fly", 0.42, 12, fly), make_clip(sk, "Glide", 3.0, 12, glide), make_clip(sk, "Death", 0.8, 8, death)]
    return sk, mb, colors, clips


# ---------------------------------------------------------------------------------------------
# hit zones from the mesh
# ---------------------------------------------------------------------------------------------


def dominant_bones(sk, mb):
    """Every rest-pose vertex with the name of the bone that moves it most."""
    out = []
    for p in mb.prims.values():
        for pos, j, w in zip(p["pos"], p["jnt"], p["wgt"]):
            k = max(range(4), key=lambda c: w[c])
            out.append((pos, sk.names[j[k]]))
    return out


def box_of(points, pad=0.015):
    lo = [min(p[i] for p in points) - pad for i in range(3)]
    hi = [max(p[i] for p in points) + pad for i in range(3)]
    return lo, hi


def engine_box(lo, hi):
    """glTF-space bounds to an engine-space (x mirrored) centre and size."""
    centre = [-(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2]
    size = [hi[i] - lo[i] for i in range(3)]
    return [round(v, 4) for v in centre], [round(v, 4) for v in size]


def quadruped_zones(sk, mb, s, dims):
    """Zone name -> (bone, centre, size) in the creature's space. Antlers, horns and ears carry no
    zone (a shot there is not a hit on the animal); everything else of the body does."""
    L, H, leg = s["L"], s["H"], s["leg"]
    th = H - leg
    cy = leg + th / 2
    verts = dominant_bones(sk, mb)
    hy, hz, hs = dims["hy"], dims["hz"], s["head"]
    groups = {}

    def put(zone, p):
        groups.setdefault(zone, []).append(p)
    torso = []
    for p, b in verts:
        if b in ("hips", "spine", "chest"):
            torso.append(p)
        elif b == "tail":
            put("Body", p)
        elif b == "neck":
            put("Neck", p)
        elif b == "head":
            # Head gear and ears stand off the skull.
            if abs(p[0]) > hs * 0.5 or p[1] > hy + hs * 0.45:
                continue
            put("Head", p)
        else:
            side = b.split(".")[1]
            front = b.startswith("fore")
            # The upper legs inside the torso belong to the torso's zones.
            if p[1] > cy - th * 0.3:
                torso.append(p)
                continue
            put(("FrontLeg" if front else "HindLeg") + side, p)
    # The torso is cut along its length where the bones meet: hindquarters, lungs, heart.
    lo, hi = box_of(torso)
    cuts = [lo[2], sk.heads[sk.index("spine")][2], sk.heads[sk.index("chest")][2], hi[2]]
    for name, z0, z1 in (("Body", cuts[0], cuts[1]), ("Lungs", cuts[1], cuts[2]), ("Heart", cuts[2], cuts[3])):
        groups.setdefault(name, []).extend([(lo[0] + 0.015, lo[1] + 0.015, z0 + 0.015), (hi[0] - 0.015, hi[1] - 0.015, z1 - 0.015)])
    zones = {}
    for name, pts in groups.items():
        zones[name] = box_of(pts)
    # The top of the skull is the brain; the head box keeps what is below it.
    lo, hi = zones["Head"]
    cut = hi[1] - (hi[1] - lo[1]) * 0.32
    zback = lo[2] + (hi[2] - lo[2]) * 0.55
    zones["Brain"] = ([lo[0] + 0.01, cut, lo[2]], [hi[0] - 0.01, hi[1], zback])
    zones["Head"] = (lo, [hi[0], cut, hi[2]])
    bones = {"Body": "hips", "Lungs": "spine", "Heart": "chest", "Neck": "neck", "Head": "head", "Brain": "head",
             "FrontLegL": "foreleg.L", "FrontLegR": "foreleg.R", "HindLegL": "hindleg.L", "HindLegR": "hindleg.R"}
    out = {}
    for name, (lo, hi) in zones.items():
        c, sz = engine_box(lo, hi)
        out[name] = (bones[name], c, sz)
    return out


def bird_zones(sk, mb):
    groups = {}
    for p, b in dominant_bones(sk, mb):
        zone = {"body": "Body", "tail": "Body", "neck": "Head", "head": "Head"}.get(b)
        if not zone:
            zone = "WingL" if b.endswith(".L") else "WingR"
        groups.setdefault(zone, []).append(p)
    bones = {"Body": "body", "Head": "head", "WingL": "wing.L", "WingR": "wing.R"}
    out = {}
    for name, pts in groups.items():
        lo, hi = box_of(pts, 0.02)
        c, sz = engine_box(lo, hi)
        out[name] = (bones[name], c, sz)
    return out
