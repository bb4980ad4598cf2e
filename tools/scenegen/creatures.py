"""Creatures: species, their meshes and hit zones, object templates, dead bodies and inline placements."""

from .common import *  # noqa: F401,F403
from .ui import *  # noqa: F401,F403
from .meshes import *  # noqa: F401,F403
from .models import bird_model, bird_zones, glb_bytes, quadruped, quadruped_zones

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



# Each zone names its creature's health component. Looking it up from the zone would search from the
# top of the zone's hierarchy, which for a creature placed inside a level is the level's root.
SELF_HEALTH = {"ref": "__self__", "component": "DamageManager"}

# Hit zones by name: (zone code, damage multiplier, tag). The neck and the legs are body shots.
ZONE_RULES = {
    "Body": (ZONE_BODY, 1.0, None), "Lungs": (ZONE_LUNGS, 1.5, None), "Heart": (ZONE_HEART, 2.5, None),
    "Head": (ZONE_HEAD, 2.0, "Head"), "Brain": (ZONE_BRAIN, 4.0, None), "Neck": (ZONE_BODY, 1.0, None),
    "FrontLegL": (ZONE_BODY, 1.0, None), "FrontLegR": (ZONE_BODY, 1.0, None),
    "HindLegL": (ZONE_BODY, 1.0, None), "HindLegR": (ZONE_BODY, 1.0, None),
    "WingL": (ZONE_BODY, 1.0, None), "WingR": (ZONE_BODY, 1.0, None),
}
ZONE_ORDER = ["Body", "Lungs", "Heart", "Head", "Brain", "Neck", "FrontLegL", "FrontLegR", "HindLegL", "HindLegR",
              "WingL", "WingR"]


_MODELS = {}


def creature_model(kind, env):
    """Writes models/<kind>_<env>.glb once; returns its asset name and its hit zones
    {name: (bone, centre, size)} measured on the model's rest pose."""
    key = (kind, env)
    if key not in _MODELS:
        display, body, accent = ENV_CREATURES[env][kind]
        if kind == "Bird":
            sk, mb, colors, clips = bird_model(env, (body, accent))
            zones = bird_zones(sk, mb)
        else:
            sk, mb, colors, clips, dims = quadruped(kind, env, SPECIES[kind], (body, accent))
            zones = quadruped_zones(sk, mb, SPECIES[kind], dims)
        name = "%s_%s" % (kind.lower(), env)
        write_bytes("models/%s.glb" % name, glb_bytes(sk, mb, colors, clips, name))
        _MODELS[key] = ("models/" + name, zones)
    return _MODELS[key]


def model_components(model, states=None, fade=None):
    f = {}
    if states is not None:
        f["states"] = states
    if fade is not None:
        f["fade"] = fade
    return [comp("SkinnedMeshRenderer", {"model": asset(model)}), comp("Animator", f or None)]


def zone_objects(zones, live):
    """One child per hit zone, placed around the model's rest pose and kept on its bone. A dead
    body's parts carry the same names (the pose copy and the kill view find them by name) but no
    collider."""
    kids = []
    for name in ZONE_ORDER:
        if name not in zones:
            continue
        bone, centre, size = zones[name]
        code, mult, tag = ZONE_RULES[name]
        comps = [comp("FollowBone", {"bone": bone})]
        if live:
            comps = [box_collider([0, 0, 0], size),
                     comp("Hit_Body", {"Suffix": code, "DamageMult": mult, "Sounds": [asset("audio/hit_thud")],
                                       "damageManage": SELF_HEALTH})] + comps
        kids.append(obj(name, comps, tag=tag, pos=centre))
    return kids


DEATH_STATES = [{"clip": "Death", "loop": False}]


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
    model, zones = creature_model(kind, env)
    if for_dead:
        # The dead body starts in the pose of the kill (copied onto its bones) and falls onto its side.
        return obj(name_override or display + " (dead)", [comp("DeadBody_")] + model_components(model, DEATH_STATES, 0.15),
                   zone_objects(zones, live=False))
    radius = min(0.45, s["w"] * 0.5)
    height = max(s["H"], radius * 2 + 0.1)
    comps = [comp("CharacterController", {"radius": radius, "height": height, "center": [0, height / 2, 0],
                                          "slopeLimit": 50, "stepOffset": 0.3})]
    # Damege walkers end every frame with "Walk" false, walking or standing, so their gait is the
    # clip they fall back to.
    states = None
    if s["walker"] == "Damege":
        states = [{"clip": "Attack", "when": "Attack"}, {"clip": "Run", "when": "Run"}, {"clip": "Idle", "when": "Idle"},
                  {"clip": "Walk"}]
    comps += model_components(model, states)
    comps += [comp("AudioSource", {"clip": asset(s["call"]), "playOnAwake": False, "volume": 0.8}),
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
    return obj(name_override or display, comps, zone_objects(zones, live=True), tag="Enemy", layer=CREATURE_LAYER)


BIRD_STATES = [{"clip": "Fly", "when": "flySpeed", "speedBy": "flySpeed"}, {"clip": "Glide"}]


def bird(env, name, home_id, ring_id, pos, land=False, delay=0.0, dead=False):
    model, zones = creature_model("Bird", env)
    if dead:
        return obj(name, [comp("DeadBody_")] + model_components(model, DEATH_STATES, 0.1), zone_objects(zones, live=False))
    comps = [comp("Rigidbody", {"mass": 2, "useGravity": False})]
    comps += model_components(model, BIRD_STATES, 0.3)
    comps += [comp("AudioSource", {"clip": asset("audio/bird_chirp"), "playOnAwake": False, "volume": 0.6}),
              comp("DamageManager", {"hp": 30, "GiveScore": 15, "DeadBodyLifeTime": 30,
                                     "deadbody": [{"template": "templates/Bird_%s_Dead" % env}]}),
              comp("Flying1", {"idleSpeed": 6, "turnSpeed": 90, "switchSeconds": 1.5, "idleRatio": 0.3,
                               "animSpeedMinMax": [0.6, 1.4], "moveSpeedMinMax": [7, 12],
                               "changeAnimEveryFromTo": [2, 6], "changeTargetEveryFromTo": [1.5, 4],
                               "homeTarget": ref(home_id), "flyingTarget": ref(ring_id),
                               "radiusMinMax": [12, 30], "yMinMax": [pos[1] - 8, pos[1] + 12],
                               "returnToBase": bool(land), "randomBaseOffset": 0.5, "delayStart": delay})]
    return obj(name, comps, zone_objects(zones, live=True), tag="Enemy", pos=pos, layer=CREATURE_LAYER)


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


def display_model(kind, env):
    """The components of a creature's model without its behaviours or zones (a menu decoration)."""
    model, _ = creature_model(kind, env)
    return model_components(model)


def inline_creature(kind, env, name, pos, rot_y=0.0, patrol=120.0, player_id=None):
    o = ground_creature(kind, env, name, patrol, player_id)
    oid = NEW_ID(name)
    o["id"] = oid
    o["position"] = [round(float(v), 3) for v in pos]
    o["rotation"] = [0, rot_y, 0]
    return resolve_self(o, oid)
