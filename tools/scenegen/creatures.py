"""Creatures: species, their meshes and hit zones, object templates, dead bodies and inline placements."""

from .common import *  # noqa: F401,F403
from .ui import *  # noqa: F401,F403
from .meshes import *  # noqa: F401,F403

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
    front_legs = []
    for lx in (-w * 0.32, w * 0.32):
        for lz in (-L * 0.38, L * 0.34):
            legs = parts if lz < 0 else front_legs
            legs.append(part("cylinder", [lx, leg / 2, lz], [0.11, leg / 2, 0.11], dark))
            legs.append(part("cube", [lx, 0.04, lz + 0.02], [0.12, 0.08, 0.14], EYE))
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
    neck_part = part("cube", [0, (H + hy) / 2, L * 0.46 + s["neck"] * 0.3], [w * 0.45, hy - H + torso_h * 0.5, 0.22], body)
    head_parts = [part("cube", [0, hy, hz], [hs * 0.8, hs * 0.7, hs * 1.3], body),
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
    m_neck = pending_mesh(stem + "_neck", [neck_part])
    m_legs = pending_mesh(stem + "_legs", front_legs)
    geo = {"cy": cy, "torso_h": torso_h, "hy": hy, "hz": hz, "hs": hs,
           "neck": (neck_part["position"], neck_part["scale"])}
    return {"body": m_body, "lungs": m_lungs, "heart": m_heart, "head": m_head, "brain": m_brain,
            "neck": m_neck, "legs": m_legs}, geo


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
        # The neck and the front legs are body shots: without these zones a shot that looks on
        # target there passed through the animal.
        zone("Neck", ZONE_BODY, meshes["neck"], box_collider(geo["neck"][0], [v * 1.05 for v in geo["neck"][1]])),
        zone("FrontLegs", ZONE_BODY, meshes["legs"], box_collider([0, leg / 2, L * 0.34 + 0.01],
                                                                  [w * 0.64 + 0.14, leg, 0.16])),
    ]


def attacked_event():
    """The hunt fails with its reason where the controller takes one, plainly otherwise."""
    with open(os.path.join(SRC, "gameplay", "KX_GameController.h"), encoding="utf-8") as f:
        reasons = "failedLevel(const std::string& reason)" in f.read()
    if reasons:
        return ev("controller", "failedLevel", "KX_GameController", "Attacked")
    return ev("controller", "failedLevel", "KX_GameController")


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
    # A hit that does not kill: a flinch, a cry and a limp.
    comps.append(comp("HitReaction", {"FlinchDegrees": 25, "LimpFactor": 0.55}))
    if s["walker"]:
        comps.append(comp(s["walker"], {"Speed": s["speed"], "PatolDistance": patrol, "AiDelayMin": 2,
                                        "AiDelayMax": 8}))
    elif player_id:
        comps.append(comp("AnimalsAttack", {"target": ref(player_id), "AnimatorObject": ref("__self__", "Animator"),
                                            "moveSpeed": s["speed"], "damping": 3, "lookAtDistance": 45,
                                            "attackRange": 30,
                                            # It stalks in from afar, any shot brings it, it runs over
                                            # the hills, and reaching the hunter ends the hunt.
                                            "stalkDistance": 160, "stalkSpeed": 3.2, "alertOnShot": True,
                                            "followGround": True, "reachDistance": 2.5,
                                            "OnReachTarget": events([attacked_event()])}))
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
