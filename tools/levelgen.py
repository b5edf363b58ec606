#!/usr/bin/env python3
"""Generates the level scenes (assets/scenes/SimpleSceneGD.yaml, 2..5), the
prototype scene SampleScene and the theme materials from the layouts below.

A track is a polyline of road segments on the four headings (+z Top, +x Right,
-x Left, -z Bottom). Every layout starts at the origin heading +z and ends at
(0, 0, FINISH_Z) heading +z, where the shared finish plaza (finish line, stop
zone, camera rails, confetti) waits, so one closing shot serves every level.
Features are placed by distance along a segment and by lateral offset from its
centre line (positive: the runner's right-hand side).

Run it after changing a layout:  python3 tools/levelgen.py
Then check the result:           build/release/citydash check
An assets folder given as argument is written instead of assets/ (the
generated-files check of scripts/test compares such a copy with the tree).

    python3 tools/levelgen.py DIR --repeat N

writes DIR with a level 1 scene of N times its objects for the benchmarks:
N - 1 more copies of the first layout, switched on, side by side far off the
track (no rail: the opponent keeps its own). Such a scene is never shipped;
the build makes it in its own folder (bench/CMakeLists.txt).
"""

import math
import os
import random
import sys

def parse_args(argv):
    root, repeat = None, 1
    rest = list(argv)
    while rest:
        arg = rest.pop(0)
        if arg == "--repeat":
            if not rest or not rest[0].isdigit() or int(rest[0]) < 1:
                sys.exit("levelgen: --repeat needs a whole number of at least 1")
            repeat = int(rest.pop(0))
        elif root is None:
            root = arg
        else:
            sys.exit("levelgen: unexpected argument " + arg)
    return root or os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets"), repeat


ROOT, REPEAT = parse_args(sys.argv[1:])
REPEAT_SPACING = 400.0  # apart across the track, well past the fog
ROAD_W = 4.0          # road width; the runners' lateral range is +-1.5
FINISH_Z = 200.0
HERO_X = -0.6         # where the hero starts across the road
ENEMY_X = 0.6

# heading name -> (direction x, direction z, StateRotation name)
HEADINGS = {
    "Top": (0.0, 1.0),
    "Right": (1.0, 0.0),
    "Left": (-1.0, 0.0),
    "Bottom": (0.0, -1.0),
}


def right_of(h):
    # The runner's right-hand side for a heading (+z -> +x, +x -> -z).
    dx, dz = HEADINGS[h]
    return (dz, -dx)


# Level layouts: (vertices from the origin to the plaza, features).
# A feature: (segment index, distance from the segment start, kind, lateral).
#   wall:   a climbable wall across the road ("Vertical")
#   rope:   a rope over the lateral span lateral +- 0.9 (slows to 0.5)
#   pad:    an "Accelerate" pad, off the line of a runner that never steers (the
#           autopilot steers onto it; the opponent's rail passes on the other side)
#   water:  a stretch of water; lateral is its length along the road
#   thresh: a decorative threshold arch
# Jump chains, "jumps": (segment index, distance of the first pad, pad count,
# hurdle). Pads stand JUMP_ARC apart on the centre line; each flight comes down
# on the next pad and the last one on the road. What the chain clears is a
# wall under its last arc (one of the features, or with hurdle True one of its
# own there), a wall of that height where the last arc comes down (hurdle a
# number: the hero lands on its face and climbs), or with hurdle "gap" a hole in the middle of the road from the
# first pad to the landing, with a strip left on each side for the opponent.
LEVELS = [
    {
        "name": "Level1",
        "vertices": [(0, 0), (0, 50), (16, 50), (16, 120), (0, 120), (0, FINISH_Z)],
        "features": [
            (0, 18, "rope", None), (0, 34, "wall", 0), (1, 8, "pad", 1.1),
            (2, 20, "rope", None), (2, 44, "thresh", 0), (2, 52, "rope", None),
            (4, 30, "wall", 0), (4, 55, "rope", None), (4, 62, "water", 7),
        ],
        "jumps": [(0, 30, 1, False), (2, 28, 2, "gap"), (4, 10, 3, False)],
    },
    {
        "name": "Level2",
        "vertices": [(0, 0), (0, 40), (-16, 40), (-16, 100), (16, 100), (16, 150), (0, 150), (0, FINISH_Z)],
        "features": [
            (0, 22, "rope", None), (1, 8, "rope", None), (2, 15, "wall", 0), (2, 35, "rope", None),
            (3, 16, "pad", 1.1), (4, 12, "rope", None), (4, 30, "wall", 0), (6, 20, "rope", None),
            (6, 36, "thresh", 0), (3, 4, "water", 6),
        ],
        "jumps": [(2, 11, 1, False), (2, 44, 1, 2.6), (4, 18, 2, False)],
    },
    {
        "name": "Level3",
        "vertices": [(0, 0), (0, 60), (20, 60), (20, 35), (40, 35), (40, 120), (0, 120), (0, FINISH_Z)],
        "features": [
            (0, 20, "rope", None), (0, 40, "wall", 0), (2, 12, "rope", None), (4, 15, "rope", None),
            (4, 40, "wall", 0), (4, 60, "pad", -1.1), (5, 16, "rope", None), (6, 30, "rope", None),
            (6, 76, "thresh", 0), (4, 22, "water", 9),
        ],
        "jumps": [(0, 28, 2, False), (6, 36, 4, True)],
    },
]


def heading_of(a, b):
    dx, dz = b[0] - a[0], b[1] - a[1]
    if dx == 0 and dz > 0:
        return "Top"
    if dx == 0 and dz < 0:
        return "Bottom"
    if dz == 0 and dx > 0:
        return "Right"
    if dz == 0 and dx < 0:
        return "Left"
    raise ValueError(f"segment {a} -> {b} is not on one of the four headings")


class Ids:
    def __init__(self):
        self.next = 1

    def __call__(self):
        i = self.next
        self.next += 1
        return i


def vec(*v):
    return [round(float(x), 3) for x in v]


def box(obj_id, name, pos, scale, material, tag=None, collider=True, trigger=False, extra=None, children=None,
        ids=None, rotation=None):
    o = {"id": obj_id, "name": name, "position": vec(*pos), "scale": vec(*scale)}
    if rotation:
        o["rotation"] = vec(*rotation)
    if tag:
        o["tag"] = tag
    comps = [{"type": "MeshRenderer", "mesh": "box", "materials": [material]}] if material else []
    if collider:
        c = {"type": "BoxCollider"}
        if trigger:
            c["isTrigger"] = True
        comps.append(c)
    comps += extra or []
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def visual(ids, material):
    # Props bounce their child named "Visual" when a runner touches them; the
    # root keeps the shape and the trigger, so the collider never moves.
    return {"id": ids(), "name": "Visual", "components": [{"type": "MeshRenderer", "mesh": "box", "materials": [material]}]}


class Track:
    """The geometry of one level: segments, the hero's line without steering,
    the opponent's rail and the features."""

    def __init__(self, layout):
        self.layout = layout
        v = layout["vertices"]
        self.segments = []
        for a, b in zip(v, v[1:]):
            self.segments.append({"a": a, "b": b, "h": heading_of(a, b), "len": abs(b[0] - a[0]) + abs(b[1] - a[1])})

    def point(self, seg, dist, lateral):
        s = self.segments[seg]
        dx, dz = HEADINGS[s["h"]]
        rx, rz = right_of(s["h"])
        return (s["a"][0] + dx * dist + rx * lateral, s["a"][1] + dz * dist + rz * lateral)

    def idle_laterals(self):
        # Where a runner that never steers runs on each segment: its start
        # lateral, then after each turn the clamp puts it at the near edge.
        lats = [HERO_X]
        for i in range(1, len(self.segments)):
            prev, cur = self.segments[i - 1], self.segments[i]
            # The runner enters the turn trigger on the old heading's near side:
            # along the new lateral axis it sits at -1.5 x (old heading . new right).
            pdx, pdz = HEADINGS[prev["h"]]
            rx, rz = right_of(cur["h"])
            lats.append(-1.5 * (pdx * rx + pdz * rz))
        return lats


def prop_sound(name):
    # Played by the prop animator's bounce state when a runner arrives.
    return {"type": "AudioSource", "sound": name}


def sound_objects(ids, hud_children):
    """The music of the colour theme, and the sound controls under the settings panel."""
    music = {"id": ids(), "name": "Music", "components": [{"type": "ThemeMusic", "tracks": ["music1", "music2", "music3"]}]}
    panel, text = ids(), ids()
    caption = label(ids, "SoundLabel", "SOUND", (130, 36), 20, amin=(0, 0), amax=(1, 1))
    caption["components"][1]["id"] = text
    mute = rect(ids, "SoundMute", (0.5, 0.5), (0.5, 0.5), (0, 0), (130, 36),
                [{"type": "Image", "color": "#2D6CDF", "cornerRadius": 10},
                 {"type": "Button", "target": panel, "component": "SoundSettings", "method": "ToggleMute"}],
                [caption])
    hud_children.append(rect(ids, "Sound", (1, 0), (1, 0), (-130, 40), (240, 50),
                             [{"type": "Image", "color": PANEL_COLOUR, "cornerRadius": 12},
                              {"type": "SoundSettings", "label": text}],
                             [button(ids, "VolumeMinus", "-", panel, "SoundSettings", "VolumeDown", pos=(-92, 0),
                                     size=(40, 36)),
                              mute,
                              button(ids, "VolumePlus", "+", panel, "SoundSettings", "VolumeUp", pos=(92, 0),
                                     size=(40, 36))]))
    hud_children[-1]["id"] = panel
    return music


def rope_span(track, seg):
    # A rope covers the idle line of its segment; the gap is on the other side.
    lat = track.idle_laterals()[seg]
    centre = max(-0.9, min(0.9, lat))
    return centre


def build_level(track, ids, mats, rng, active):
    layout = track.layout
    children = []
    # Roads, with a stripe as the detail child, and the turn pieces.
    for i, s in enumerate(track.segments):
        (ax, az), (bx, bz) = s["a"], s["b"]
        cx, cz = (ax + bx) / 2, (az + bz) / 2
        along = s["len"] - ROAD_W  # corners are pieces of their own
        start_cut = ROAD_W / 2 if i > 0 else 0.0
        dx, dz = HEADINGS[s["h"]]
        length = s["len"] - start_cut - ROAD_W / 2
        mid = start_cut + length / 2
        px, pz = ax + dx * mid, az + dz * mid
        if any(seg == i and kind == "gap" for seg, _, _, kind in layout.get("jumps", [])):
            # A road with a hole is laid in plain pieces round it.
            sx, sz = (ROAD_W, length) if s["h"] in ("Top", "Bottom") else (length, ROAD_W)
            stripe = box(ids(), "Stripe", (0, 0.51, 0), (0.08 if dz else 0.98, 0.02, 0.98 if dz else 0.08),
                         mats["road_detail"], collider=False)
            road = box(ids(), f"Road{i}", (px, -0.5, pz), (sx, 1, sz), mats["road"], tag="Ground", children=[stripe])
            children += road_with_gaps(track, ids, mats, i, start_cut, start_cut + length, road)
        else:
            children.append(stretched_road(ids, i, (px, -0.5, pz), s["h"], length, mats))
        del cx, cz, along
    for i in range(1, len(track.segments)):
        vx, vz = track.segments[i]["a"]
        new = track.segments[i]["h"]
        corner = box(ids(), f"Bend{i}", (vx, -0.5, vz), (ROAD_W, 1, ROAD_W), None, tag="Ground",
                     extra=[{"type": "MeshRenderer", "mesh": "box", "materials": [mats["road_detail"], mats["road"]]},
                            {"type": "Bend"}])
        children.append(corner)
        children.append(box(ids(), f"Turn{i}{new}", (vx, 1.0, vz), (ROAD_W, 2.5, ROAD_W), None, trigger=True,
                            extra=[{"type": "OnTrigger", "stateRotation": new}]))
    # Features.
    for seg, dist, kind, lateral in layout["features"]:
        s = track.segments[seg]
        horizontal = s["h"] in ("Right", "Left")
        if kind == "wall":
            x, z = track.point(seg, dist, 0)
            children.append(fading_wall(ids, f"Wall{seg}_{dist}", (x, 0.7, z), horizontal, mats))
        elif kind == "rope":
            lat = rope_span(track, seg)
            x, z = track.point(seg, dist, lat)
            scale = (0.3, 1.6, 1.8) if horizontal else (1.8, 1.6, 0.3)
            anim = {"type": "Animator", "controller": "animators/Prop.yaml"}
            children.append(box(ids(), f"Rope{seg}_{dist}", (x, 0.8, z), scale, None, tag="Rope",
                                trigger=True, extra=[anim, prop_sound("rope")], children=[visual(ids, mats["rope"])]))
        elif kind == "pad":
            x, z = track.point(seg, dist, lateral)
            scale = (1.2, 0.1, 1.2)
            anim = {"type": "Animator", "controller": "animators/Prop.yaml"}
            children.append(box(ids(), f"Pad{seg}_{dist}", (x, 0.05, z), scale, None, tag="Accelerate",
                                trigger=True, extra=[anim, prop_sound("turbo"), {"type": "Accelerate"}],
                                children=[visual(ids, mats["pad"])]))
        elif kind == "water":
            children.append(water_stretch(ids, track, seg, dist, lateral))
        elif kind == "thresh":
            x, z = track.point(seg, dist, 0)
            yaw = 90 if horizontal else 0
            arch = {"id": ids(), "name": f"Threshold{seg}_{dist}", "position": vec(x, 0, z), "rotation": vec(0, yaw, 0),
                    "components": [{"type": "Threshold"}],
                    "children": [
                        {"id": ids(), "name": "Arch", "position": vec(0, 3.2, 0), "scale": vec(ROAD_W + 1, 0.4, 0.4),
                         "components": [{"type": "SkinnedMeshRenderer", "mesh": "box",
                                         "materials": [mats["road"], mats["road_detail"]]}]},
                        {"id": ids(), "name": "PostL", "position": vec(-(ROAD_W / 2 + 0.3), 1.5, 0), "scale": vec(0.3, 3, 0.3),
                         "components": [{"type": "MeshRenderer", "mesh": "box", "materials": [mats["road_detail"]]}]},
                        {"id": ids(), "name": "PostR", "position": vec(ROAD_W / 2 + 0.3, 1.5, 0), "scale": vec(0.3, 3, 0.3),
                         "components": [{"type": "MeshRenderer", "mesh": "box", "materials": [mats["road_detail"]]}]},
                    ]}
            children.append(arch)
    children += jump_chains(track, ids)
    # City blocks along both sides, kept off every road.
    rects = []
    for s in track.segments:
        (ax, az), (bx, bz) = s["a"], s["b"]
        rects.append((min(ax, bx) - ROAD_W, max(ax, bx) + ROAD_W, min(az, bz) - ROAD_W, max(az, bz) + ROAD_W))
    rects.append((-ROAD_W * 2, ROAD_W * 2, FINISH_Z - 2, FINISH_Z + 40))  # the plaza
    for i, s in enumerate(track.segments):
        d = 3.0
        while d < s["len"] - 3:
            for side in (-1, 1):
                lat = side * rng.uniform(6.5, 9.0)
                x, z = track.point(i, d, lat)
                w, h = rng.uniform(2.5, 4.5), rng.uniform(3.0, 16.0)
                if any(x0 - w / 2 < x < x1 + w / 2 and z0 - w / 2 < z < z1 + w / 2 for x0, x1, z0, z1 in rects):
                    continue
                children.append(box(ids(), f"Block{i}_{int(d)}_{side}", (x, h / 2, z), (w, h, w), mats["city"], tag="City",
                                    collider=False))
            d += rng.uniform(5.0, 8.0)
    # The opponent's rail: along the centre, round the ropes through their gaps.
    rail_nodes = []
    ropes = {}
    turbos = {}
    for seg, dist, kind, lateral in layout["features"]:
        if kind == "rope":
            ropes.setdefault(seg, []).append(dist)
        if kind == "pad":
            turbos.setdefault(seg, []).append((dist, lateral))
    for i, s in enumerate(track.segments):
        start = 0 if i == 0 else ROAD_W / 2 + 0.5
        d = start
        while d < s["len"] - 1.0:
            lat = 0.0
            for rd in ropes.get(i, []):
                if abs(d - rd) < 4.0:
                    span = rope_span(track, i)
                    lat = 1.35 if span < 0 else -1.35
            lat = rail_round_pads(track, i, d, lat)
            lat = rail_round_turbo(turbos.get(i, []), d, lat)
            rail_nodes.append(track.point(i, d, lat))
            d += 2.0
        rail_nodes.append(track.point(i, s["len"], 0.0))
    rail_children = []
    base = rail_nodes[0]
    for n, (x, z) in enumerate(rail_nodes[1:]):
        rail_children.append({"id": ids(), "name": f"Node{n + 1}", "position": vec(x - base[0], 0, z - base[1])})
    children.append({"id": ids(), "name": "EnemyRail", "position": vec(base[0], 0, base[1]),
                     "components": [{"type": "Rail", "isEnemy": True}], "children": rail_children})
    return {"id": ids(), "name": layout["name"], "active": active, "children": children}



# --- Jump chains ----------------------------------------------------------------

JUMP_ARC = 8.0     # the runner prefab's jump path lands this far ahead
PAD_TOP = 0.4      # a flight leaving the bed must clear the road with the runner's 0.3 ground ray
PAD_W = 1.4
HURDLE_H = 1.4
WALL_LANDING = 6.0  # where a chain's tall wall stands behind its last pad


def chain_pads(start, count):
    return [start + k * JUMP_ARC for k in range(count)]


def rail_round_pads(track, seg, dist, lat):
    # The opponent does not jump: its rail swings round a chain, on the side a
    # nearby rope already sent it to.
    for s, start, count, kind in track.layout.get("jumps", []):
        end = gap_span(start, count)[1] + 2.0 if kind == "gap" else chain_pads(start, count)[-1] + 3.0
        if s == seg and start - 4.0 < dist < end:
            return lat if lat != 0.0 else 1.35
    return lat


def trampoline(ids, name, x, z, yaw, post=False):
    # The root is the bed's top: the jump logic snaps the runner onto the
    # pad's position, and the flight leaves from there.
    anim = ids()
    effects = []
    for k, (count, speed, colours) in enumerate(((24, 4, ["#FFFFFF", "#7CF5FF"]), (36, 5, ["#FFD23F", "#FFFFFF"]),
                                                 (60, 7, ["#FF4D6D", "#FFD23F", "#5E60CE"]))):
        effects.append({"id": ids(), "name": f"Effect{k}", "active": False, "position": vec(0, 0.1, 0),
                        "components": [{"type": "ParticleSystem", "looping": False, "duration": 0.4,
                                        "emissionRate": 0, "burstCount": count, "lifetime": 0.7, "speed": speed,
                                        "speedJitter": 0.5, "spread": 55, "direction": [0, 1, 0], "gravity": 0.5,
                                        "size": 0.12, "palette": colours, "maxParticles": count, "seed": 21 + k}]})
    bed = {"id": ids(), "name": "Visual", "position": vec(0, -0.05, 0),
           "components": [{"type": "MeshRenderer", "mesh": "box", "materials": ["materials/Trampoline.yaml"]}],
           "scale": vec(PAD_W, 0.1, PAD_W)}
    frame = {"id": ids(), "name": "Frame", "position": vec(0, -(PAD_TOP + 0.1) / 2, 0),
             "scale": vec(PAD_W + 0.12, PAD_TOP - 0.1, PAD_W + 0.12),
             "components": [{"type": "MeshRenderer", "mesh": "box", "materials": ["materials/Default.yaml"]}]}
    extra = []
    if post:
        # A pad standing in a hole rests on a post down out of sight.
        extra.append({"id": ids(), "name": "Post", "position": vec(0, -3.2, 0), "scale": vec(0.3, 5.8, 0.3),
                      "components": [{"type": "MeshRenderer", "mesh": "box", "materials": ["materials/Default.yaml"]}]})
    return {"id": ids(), "name": name, "tag": "Jump", "position": vec(x, PAD_TOP, z), "rotation": vec(0, yaw, 0),
            "components": [{"type": "BoxCollider", "center": vec(0, -PAD_TOP / 2, 0), "size": vec(PAD_W, PAD_TOP, PAD_W)},
                           {"type": "Animator", "id": anim, "controller": "animators/Prop.yaml"},
                           {"type": "Tramoline", "anim": anim, "_fx": [e["id"] for e in effects]}],
            "children": [bed, frame] + extra + effects}


def jump_chains(track, ids):
    out = []
    for seg, start, count, hurdle in track.layout.get("jumps", []):
        s = track.segments[seg]
        horizontal = s["h"] in ("Right", "Left")
        yaw = {"Top": 0, "Right": 90, "Left": -90, "Bottom": 180}[s["h"]]
        pads = chain_pads(start, count)
        for k, d in enumerate(pads):
            x, z = track.point(seg, d, 0)
            out.append(trampoline(ids, f"Trampoline{seg}_{int(start)}_{k + 1}", x, z, yaw, post=hurdle == "gap" and k > 0))
        if hurdle is True or isinstance(hurdle, float):
            # A tall wall stands where the last arc comes down: the flight runs
            # into its face and the hero climbs on from there.
            height, d = (HURDLE_H, pads[-1] + JUMP_ARC / 2) if hurdle is True else (hurdle, pads[-1] + WALL_LANDING)
            x, z = track.point(seg, d, 0)
            scale = (0.6, height, ROAD_W) if horizontal else (ROAD_W, height, 0.6)
            out.append(box(ids(), f"Hurdle{seg}_{int(d)}", (x, height / 2, z), scale, "materials/Wall.yaml",
                           tag="Vertical"))
    return out


HOLE_W = 1.6


def gap_span(start, count):
    pads = chain_pads(start, count)
    return pads[0] + PAD_W / 2, pads[-1] + JUMP_ARC - 1.0


def road_with_gaps(track, ids, mats, seg, begin, end, road):
    # A gap chain's hole cuts the road into the part before it, the part
    # behind it and a strip on either side.
    gaps = [gap_span(start, count) for s, start, count, kind in track.layout.get("jumps", [])
            if s == seg and kind == "gap"]
    if not gaps:
        return [road]
    (g0, g1), = gaps
    h = track.segments[seg]["h"]
    along_z = h in ("Top", "Bottom")

    def piece(name, d0, d1, lateral, width, stripe):
        x, z = track.point(seg, (d0 + d1) / 2, lateral)
        size = (width, 1, d1 - d0) if along_z else (d1 - d0, 1, width)
        kids = None
        if stripe:
            kids = [box(ids(), "Stripe", (0, 0.51, 0), (0.08 if along_z else 0.98, 0.02, 0.98 if along_z else 0.08),
                        mats["road_detail"], collider=False)]
        return box(ids(), name, (x, -0.5, z), size, mats["road"], tag="Ground", children=kids)

    side = (ROAD_W - HOLE_W) / 2
    return [piece(f"Road{seg}", begin, g0, 0, ROAD_W, True), piece(f"Road{seg}Far", g1, end, 0, ROAD_W, True),
            piece(f"Road{seg}Left", g0, g1, -(HOLE_W + side) / 2, side, False),
            piece(f"Road{seg}Right", g0, g1, (HOLE_W + side) / 2, side, False)]


def write_jump_materials():
    with open(os.path.join(ROOT, "materials", "Trampoline.yaml"), "w") as f:
        f.write("# A trampoline's bed (written by tools/levelgen.py).\n")
        f.write('color: "#2FD3A2"\nshader: lit\n')


# --- Shared objects of a level scene ------------------------------------------

THEMES = {
    1: {"road": "#3B4250", "detail": "#F2F2F2", "city": "#9AA8C8"},
    2: {"road": "#5A3D55", "detail": "#FFE0EA", "city": "#F4A6B8"},
    3: {"road": "#2C2447", "detail": "#E7D4FF", "city": "#8E5BD6"},
}


def write_materials():
    for n, t in THEMES.items():
        for key, name in (("road", "Road"), ("detail", "RoadDetail"), ("city", "City")):
            path = os.path.join(ROOT, "materials", f"Theme{n}{name}.yaml")
            with open(path, "w") as f:
                f.write(f"# Theme {n}: {name.lower()} colour (written by tools/levelgen.py).\n")
                f.write(f'color: "{t[key]}"\nshader: lit\n')
    extra = {"Rope": ("#E8C36A", "A rope across part of the road."),
             "Pad": ("#FF7A1A", "A turbo pad on the road."),
             "Finish": ("#FFFFFF", "The finish banner."),
             "Plaza": ("#6B7385", "The finish plaza."),
             "Confetti": ("#FFFFFF", "Confetti particles; the palette colours them.")}
    for name, (colour, what) in extra.items():
        with open(os.path.join(ROOT, "materials", f"{name}.yaml"), "w") as f:
            f.write(f"# {what} (written by tools/levelgen.py)\ncolor: \"{colour}\"\nshader: lit\n")


def material_set(theme=1):
    return {"road": f"materials/Theme{theme}Road.yaml", "road_detail": f"materials/Theme{theme}RoadDetail.yaml",
            "city": f"materials/Theme{theme}City.yaml", "wall": "materials/Wall.yaml", "rope": "materials/Rope.yaml",
            "pad": "materials/Pad.yaml"}


def rect(ids, name, amin, amax, pos, size, comps=None, children=None, pivot=None, active=True):
    rt = {"type": "RectTransform", "anchorMin": vec(*amin), "anchorMax": vec(*amax), "anchoredPosition": vec(*pos),
          "sizeDelta": vec(*size)}
    if pivot:
        rt["pivot"] = vec(*pivot)
    o = {"id": ids(), "name": name}
    if not active:
        o["active"] = False
    o["components"] = [rt] + (comps or [])
    if children:
        o["children"] = children
    return o


OUTLINE = [0.0, 0.0, 0.0, 0.9]


def label(ids, name, text, size, font, colour="#FFFFFF", amin=(0.5, 0.5), amax=(0.5, 0.5), pos=(0, 0), align="Center",
          extra=None, outline=True):
    # A free label gets a dark rim, so it reads on the sky, the banner and the road alike; a button's caption
    # sits on the button's own dark face.
    text_id = ids()
    # A LevelButton among the extras shows this label's own text.
    for e in extra or []:
        if e.get("type") == "LevelButton":
            e["text"] = text_id
    return rect(ids, name, amin, amax, pos, size,
                [dict({"type": "Text", "id": text_id, "text": text, "fontSize": font, "color": colour, "alignment": align},
                      **({"outline": OUTLINE} if outline else {}))]
                + (extra or []))


def button(ids, name, caption, target, component, method, argument=None, amin=(0.5, 0.5), pos=(0, 0), size=(160, 56),
           colour=[0.1, 0.12, 0.18, 0.8], font=22, button_id=None):
    b = {"type": "Button", "target": target, "component": component, "method": method}
    if argument is not None:
        b["argument"] = argument
    if button_id:
        b["id"] = button_id
    return rect(ids, name, amin, amin, pos, size,
                [{"type": "Image", "color": colour, "cornerRadius": 10}, b],
                [label(ids, "Caption", caption, size, font, amin=(0, 0), amax=(1, 1), outline=False)])


PANEL_COLOUR = [0.05, 0.07, 0.12, 0.7]


def backed(o, colour=(0.02, 0.03, 0.08, 0.55)):
    """Puts a dark rounded backing behind a label, so it reads on the bright sky and the white finish banner."""
    o["components"].insert(1, {"type": "Image", "color": list(colour), "cornerRadius": 10, "raycastTarget": False})
    return o


def you_marker(ids, hero_id):
    """"YOU" over the hero's head until the race is a few seconds old; YouMarker places it."""
    o = label(ids, "YouMarker", "YOU", (120, 40), 30, "#FFD23F", amin=(0, 0), amax=(0, 0),
              extra=[{"type": "YouMarker", "target": hero_id}])
    o["components"][0]["pivot"] = vec(0.5, 0)
    return o


def blob_shadow(ids, name, body=None, radius=0.5):
    """A flat dark disc that BlobShadow lays on the ground under `body` (or under its parent)."""
    shadow = {"type": "BlobShadow", "radius": radius}
    if body is not None:
        shadow["body"] = body
    return {"id": ids(), "name": name, "scale": vec(2 * radius, 0.01, 2 * radius),
            "components": [{"type": "MeshRenderer", "mesh": "cylinder", "materials": ["materials/Shadow.yaml"]},
                           shadow]}


def theme_button(ids, n, buttons_id, pos):
    """A colour theme's swatch, ringed in white so that a swatch as bright as the sky behind it still shows."""
    colour = THEME_SKIES[n - 1]
    ring = rect(ids, f"Theme{n}", (0.5, 0.5), (0.5, 0.5), pos, (48, 40),
                [{"type": "Image", "color": "#FFFFFF", "cornerRadius": 10},
                 {"type": "Button", "target": buttons_id, "component": "Buttons", "method": f"Col{n}"}],
                [rect(ids, "Swatch", (0, 0), (1, 1), (0, 0), (-6, -6),
                      [{"type": "Image", "color": colour, "cornerRadius": 8, "raycastTarget": False}])])
    return ring


THEME_SKIES = ("#41EEFF", "#FDB2C3", "#B860FD")


def hud_readout(ids, name, text, pos, obj_id=None):
    # A label that the HUD toggle shows and hides with the buttons. Its inert
    # button is only the handle the registry and the toggle know it by: it
    # answers no press. The label and its backing sit on a child, out of the
    # fading that an inert button's own face gets.
    value = backed(label(ids, "Value", text, (0, 0), 22, amin=(0, 0), amax=(1, 1)))
    o = rect(ids, name, (0, 1), (0, 1), pos, (110, 44), [{"type": "Button", "interactable": False}], [value])
    if obj_id:
        o["id"] = obj_id
    return o


def scene_link_button(ids, name, caption, scene, **kw):
    # A button that loads a scene by name through a SceneLink of its own.
    o = button(ids, name, caption, None, "SceneLink", "Load", scene, **kw)
    o["components"][2]["target"] = o["id"]
    o["components"].append({"type": "SceneLink"})
    return o


# --- The debug panel: floating widgets, their toggles, the safe area ----------

DEBUG_WIDGETS = {"Base": "prefabs/DebugWidgetBase.yaml", "FpsOnly": "prefabs/DebugWidgetFps.yaml"}


def inside_safe_area(ids, children):
    """A rectangle fitted to the screen's safe area (clear of notches), holding children."""
    return rect(ids, "SafeArea", (0, 0), (1, 1), (0, 0), (0, 0), [{"type": "SafeArea"}], children)


def debug_widget(kind):
    """The floating widget of one kind, a prefab with its own canvas: it is spawned without a parent."""
    ids = Ids()
    root, panel = ids(), ids()
    if kind == "Base":
        size, default = (280, 214), (160, 150)
        texts = {k: ids() for k in ("fps", "memory", "warnings", "errors", "version", "purchases")}

        def readout(key, name, text, pos, comps, size=(250, 26), font=18, colour="#FFFFFF", align="Left"):
            o = label(ids, name, text, size, font, colour=colour, pos=pos, align=align)
            o["components"][1]["id"] = texts[key]
            o["components"] += comps
            return o

        def action(name, caption, component, method, pos):
            b = button(ids, name, caption, None, component, method, pos=pos, size=(118, 34), font=16,
                       colour=[0.2, 0.22, 0.3, 0.95])
            b["components"][2]["target"] = b["id"]
            b["components"].append({"type": component})
            if component == "ForceCrashButton":
                # It asks before it crashes, in its caption.
                b["components"][-1]["caption"] = b["children"][0]["components"][1]["id"]
            return b

        contents = [
            readout("fps", "Fps", "FPS:", (0, 84), [{"type": "FPSCounter", "counter": texts["fps"]}]),
            readout("memory", "Memory", "", (0, 58), [{"type": "UsedMemory", "_currentUsedMemory": texts["memory"]}],
                    colour="#9FB3C8"),
            readout("warnings", "Warnings", "0", (-60, 32), [], size=(120, 26), colour="#FFD23F"),
            readout("errors", "Errors", "0", (60, 32), [], size=(120, 26), colour="#FF4D6D"),
            readout("version", "Version", "", (0, -2), [{"type": "ProjectVersion", "_version": texts["version"]}],
                    size=(250, 40), font=15, colour="#DDE6FF"),
            readout("purchases", "Purchases", "", (0, -36), [{"type": "PurchasesInfoController",
                                                              "Text": texts["purchases"], "FontSize": 13}],
                    font=13, colour="#9FB3C8"),
            action("CleanMemory", "clean memory", "CleanMemoryButton", "CleanMemory", (-63, -78)),
            action("ForceCrash", "crash", "ForceCrashButton", "OnClick", (63, -78)),
        ]
        panel_comps = [{"type": "Image", "color": [0.03, 0.05, 0.1, 0.78], "cornerRadius": 10},
                       {"type": "LogNotification", "_warning": texts["warnings"], "_error": texts["errors"]}]
    else:
        size, default = (130, 40), (85, 40)
        fps = ids()
        o = label(ids, "Fps", "FPS:", (120, 30), 18, align="Center")
        o["components"][1]["id"] = fps
        o["components"].append({"type": "FPSCounter", "counter": fps})
        contents = [o]
        panel_comps = [{"type": "Image", "color": [0.03, 0.05, 0.1, 0.78], "cornerRadius": 10}]
    panel_obj = rect(ids, "Panel", (0, 0), (0, 0), default, size, panel_comps, contents)
    panel_obj["id"] = panel
    safe = inside_safe_area(ids, [panel_obj])
    return {"objects": [{"id": root, "name": f"DebugWidget{kind}",
                         "components": [{"type": "Canvas", "sortingOrder": 5},
                                        {"type": "PanelWidget", "_widgetType": kind, "_panel": panel,
                                         "_defaultPosition": vec(default[0], default[1], 0), "_tab": "GameEvents"}],
                         "children": [safe]}]}


def write_debug_widgets():
    for kind, path in DEBUG_WIDGETS.items():
        out = [f"# The {kind} debug widget (written by tools/levelgen.py): drag it anywhere; a tap opens the console."]
        emit(debug_widget(kind), 0, out)
        with open(os.path.join(ROOT, path), "w") as f:
            f.write("\n".join(out) + "\n")


def debug_panel_hud(ids):
    """The HUD's debug panel: the entry that ShowButtons toggles, with a toggle per widget kind."""
    panel, group, hint = ids(), ids(), ids()
    toggles = []
    for n, (kind, caption) in enumerate((("Base", "debug"), ("FpsOnly", "fps"))):
        toggle_id, mark = ids(), ids()
        t = rect(ids, f"{kind}Toggle", (0.5, 0.5), (0.5, 0.5), (0, 22 - n * 44), (100, 38),
                 [{"type": "Image", "color": [0.1, 0.12, 0.18, 0.8], "cornerRadius": 8},
                  {"type": "Toggle", "id": toggle_id, "group": group, "graphic": mark},
                  {"type": "EnableDebugPanelWidget", "_widgetType": kind, "_panel": {"prefab": DEBUG_WIDGETS[kind]}}],
                 [rect(ids, "Check", (0, 0.5), (0, 0.5), (14, 0), (14, 14),
                       [{"type": "Image", "color": "#3BCEAC", "cornerRadius": 3}]),
                  label(ids, "Caption", caption, (70, 30), 18, pos=(10, 0))])
        t["children"][0]["id"] = mark
        toggles.append((toggle_id, t))
    o = rect(ids, "DebugPanel", (0, 1), (0, 1), (70, -226), (110, 96),
             [{"type": "Image", "color": [0.05, 0.07, 0.12, 0.55], "cornerRadius": 10},
              {"type": "ToggleGroup", "id": group, "allowSwitchOff": True},
              {"type": "SelectWidgetByToggleGroup", "_toggles": [i for i, _ in toggles]},
              {"type": "DebugPanelButton", "_button": hint}],
             [t for _, t in toggles] + [label(ids, "ConsoleHint", "tap the widget for the console", (260, 26), 16,
                                               "#DDE6FF", pos=(185, 0), align="Left")])
    o["id"] = panel
    o["children"][-1]["id"] = hint
    return o


def build_scene(scene_name, layouts, seed):
    ids = Ids()
    rng = random.Random(seed)
    objects = []
    I = {k: ids() for k in ("env", "registry", "buttons", "hero", "enemy", "heroLook", "enemyLook", "cam1", "cam2",
                             "cam3", "rig1", "rig2", "railWin", "railLose", "confetti", "finish", "stop", "finishMesh",
                             "hud", "tap", "winPanel", "turboMenu", "levelCount", "jumpX", "turboButton", "levelButton",
                             "settings", "taps")}
    objects.append({"id": I["env"], "name": "Environment",
                    "components": [{"type": "RenderSettings", "fogColor": "#41EEFF", "fogStart": 25, "fogEnd": 140,
                                    "ambient": [0.45, 0.47, 0.55], "lightDirection": [-0.35, -1.0, 0.55]}]})
    # The levels, level 1 first.
    level_ids = []
    for n, layout in enumerate(layouts):
        level = build_level(Track(layout), ids, material_set(1), rng, active=(n == 0))
        level_ids.append(level["id"])
        objects.append(level)
    # The finish plaza, shared by every level.
    plaza_len = 40
    objects.append(box(ids(), "Plaza", (0, -0.5, FINISH_Z + plaza_len / 2 - 2), (ROAD_W * 2, 1, plaza_len),
                       "materials/Plaza.yaml", tag="Ground"))
    finish_component = {"type": "Finish", "Victory": False}
    objects.append(box(I["finish"], "FinishLine", (0, 1.5, FINISH_Z + 6), (ROAD_W * 2, 3, 1), None, trigger=True,
                       extra=[finish_component]))
    objects.append({"id": I["finishMesh"], "name": "FinishBanner", "position": vec(0, 3.4, FINISH_Z + 6),
                    "scale": vec(ROAD_W * 2 + 1, 0.6, 0.2),
                    "components": [{"type": "MeshRenderer", "mesh": "box",
                                    "materials": ["materials/Theme1Road.yaml", "materials/Finish.yaml"]},
                                   {"type": "FinishMesh"}]})
    objects.append(box(I["stop"], "StopZone", (0, 1.5, FINISH_Z + 22), (ROAD_W * 2, 3, 2), None, trigger=True,
                       extra=[{"type": "StopOnFinish"}]))
    # Camera rails of the closing shot: round the stop zone (a win) and the line (a loss).
    def camera_rail(rid, name, points):
        base = points[0]
        kids = [{"id": ids(), "name": f"Node{k}", "position": vec(p[0] - base[0], p[1] - base[1], p[2] - base[2])}
                for k, p in enumerate(points[1:], 1)]
        return {"id": rid, "name": name, "position": vec(*base),
                "components": [{"type": "Rail", "isEnemy": False}], "children": kids}
    z = FINISH_Z
    # Node 0 of each rail sits where the follow rig holds the camera when the
    # shot starts (behind the hero at the stop zone, or at the line), so the
    # hand-over does not cut.
    objects.append(camera_rail(I["railWin"], "CameraRailWin",
                               [(0, 4.4, z + 14.5), (-4, 4, z + 18), (-7, 3.5, z + 23), (-5, 3, z + 28), (0, 2.6, z + 30),
                                (5, 3, z + 28)]))
    objects.append(camera_rail(I["railLose"], "CameraRailLose",
                               [(0, 4.4, z - 1.5), (4, 4, z + 3), (7, 3.5, z + 12), (5, 3, z + 20), (0, 2.8, z + 24),
                                (-5, 3, z + 21)]))
    objects.append({"id": I["confetti"], "name": "Confetti", "active": False, "position": vec(0, 4, FINISH_Z + 16),
                    "components": [{"type": "ParticleSystem", "looping": False, "duration": 3, "emissionRate": 90,
                                    "burstCount": 160, "lifetime": 3.2, "speed": 7, "speedJitter": 0.5, "spread": 70,
                                    "direction": [0, 1, 0], "gravity": 0.35, "size": 0.18,
                                    "palette": ["#FF4D6D", "#FFD23F", "#3BCEAC", "#5E60CE", "#FFFFFF"],
                                    "maxParticles": 600, "seed": 7}]})
    # The runners: look targets first, then hero and opponent.
    objects.append({"id": I["heroLook"], "name": "HeroLook", "position": vec(HERO_X, 1, 2)})
    objects.append({"id": I["enemyLook"], "name": "EnemyLook", "position": vec(ENEMY_X, 1, 2)})
    objects.append({"id": I["hero"], "prefab": "prefabs/Runner.yaml", "name": "Hero", "position": vec(HERO_X, 0.1, 2),
                    "components": [{"type": "MoveHero", "forvardSpeed": 8, "enemy": I["enemy"],
                                    "objectLook": I["heroLook"], "isEnemy": False, "JumpX": I["jumpX"]}]})
    objects.append({"id": I["enemy"], "prefab": "prefabs/Runner.yaml", "name": "Opponent",
                    "position": vec(ENEMY_X, 0.1, 2),
                    "components": [{"type": "MoveHero", "forvardSpeed": 7.6, "enemy": I["hero"],
                                    "objectLook": I["enemyLook"], "isEnemy": True},
                                   {"type": "Mover", "speed": 4},
                                   # Only the hero jumps; the rail takes the opponent round the pads.
                                   {"type": "Jumping", "enabled": False},
                                   {"type": "ParabolaController", "enabled": False}],
                    # The opponent wears the rival's shirt on the mannequin's body parts.
                    "overrides": [{"path": p, "components": [{"type": "MeshRenderer",
                                                               "materials": ["materials/Rival.yaml"]}]}
                                  for p in ("Model/Hips/Spine/SpineMesh", "Model/Hips/Spine/Chest/ChestMesh",
                                            "Model/Hips/Spine/Chest/LeftUpperArm/LeftUpperArmMesh",
                                            "Model/Hips/Spine/Chest/RightUpperArm/RightUpperArmMesh")]})
    # Cameras: one per colour theme, each able to fly the closing shot.
    for key, name, bg, active in (("cam1", "MainCamera", "#41EEFF", True), ("cam2", "MainCameraCol2", "#FDB2C3", False),
                                  ("cam3", "MainCameraCol3", "#B860FD", False)):
        objects.append({"id": I[key], "name": name, "tag": "MainCamera", "active": active,
                        "position": vec(HERO_X, 4, -5), "rotation": vec(18, 0, 0),
                        "components": [{"type": "Camera", "fieldOfView": 60, "farClip": 400, "background": bg},
                                       {"type": "CameraBrain", "blendTime": 0.6},
                                       {"type": "MoverCamera", "rail": I["railWin"], "rail2": I["railLose"],
                                        "lookAt": I["hero"], "mode": "Catmull", "speed": 3.5}]})
    objects.append({"id": I["rig1"], "name": "MainCamRig",
                    "components": [{"type": "CameraRig", "kind": "Follow", "priority": 10, "follow": I["heroLook"],
                                    "lookAt": I["heroLook"], "offset": [0, 4.2, -7.5], "offsetInTargetSpace": True,
                                    "damping": 6, "fieldOfView": 60}]})
    objects.append({"id": I["rig2"], "name": "SecondCamRig", "active": False,
                    "components": [{"type": "CameraRig", "kind": "Cinematic", "priority": 10, "follow": I["heroLook"],
                                    "lookAt": I["heroLook"], "offset": [2.2, 5.5, -10], "offsetInTargetSpace": True,
                                    "damping": 3, "fieldOfView": 52}]})
    # The HUD. A player sees the level, tap to play, the result panel, the
    # sound switch and the settings button; the developer controls (the left
    # column, the developer settings, the debug panel and widget) start
    # switched off and come out with developer mode (DeveloperTools).
    B = I["buttons"]
    hud_children = [
        rect(ids, "TapToPlay", (0, 0), (1, 1), (0, 0), (0, 0),
             [{"type": "Image", "color": [0, 0, 0, 0.35]},
              {"type": "Button", "target": B, "component": "Buttons", "method": "StartTheGame"}],
             [label(ids, "Title", "TAP TO PLAY", (700, 90), 64, pos=(0, 40)),
              label(ids, "Hint", "drag left and right to steer", (700, 40), 26, "#DDE6FF", pos=(0, -30))]),
        you_marker(ids, I["hero"]),
        backed(label(ids, "LevelLabel", "Level 1", (300, 50), 34, amin=(0.5, 1), amax=(0.5, 1), pos=(0, -40),
                     extra=[{"type": "LevelButton"}])),
        label(ids, "LevelCount", "", (10, 10), 8, colour=[1, 1, 1, 0], amin=(0, 0), amax=(0, 0), pos=(5, 5), outline=False),
        hud_readout(ids, "JumpXButton", "JumpX 0", pos=(70, -40), obj_id=I["jumpX"]),
        hud_readout(ids, "TurboButton", "TURBO", pos=(70, -92)),
        button(ids, "LevelButton", "NEXT", B, "Buttons", "Restart", amin=(0, 1), pos=(70, -146), size=(110, 48)),
    ]
    for o in hud_children[4:]:
        o["active"] = False
    settings_texts = {k: ids() for k in ("level", "cam", "sensa")}
    S = I["settings"]
    def text_obj(tid, name, text, pos, colour="#FFFFFF"):
        o = label(ids, name, text, (220, 34), 22, pos=pos, colour=colour)
        o["components"][1]["id"] = tid
        return o
    settings = rect(ids, "Settings", (1, 1), (1, 1), (-130, -94), (240, 40),
                    [{"type": "Image", "color": PANEL_COLOUR, "cornerRadius": 12},
                     {"type": "OnLevelButton", "textLevel": settings_texts["level"],
                      "Cam": settings_texts["cam"], "Sensa": settings_texts["sensa"]}],
                    [text_obj(settings_texts["cam"], "CamMode", "Cam", (0, 0)),
                     button(ids, "CamSwitch", "camera", S, "OnLevelButton", "ChangeCam", pos=(0, -40),
                            size=(200, 36), font=18),
                     label(ids, "SensitivityName", "sensitivity", (220, 30), 18, "#DDE6FF", pos=(0, -80)),
                     text_obj(settings_texts["sensa"], "Sensitivity", "0.5", (0, -116)),
                     button(ids, "SensMinus", "-", S, "OnLevelButton", "MouseMinus", pos=(-70, -116),
                            size=(40, 36)),
                     button(ids, "SensPlus", "+", S, "OnLevelButton", "MousePlus", pos=(70, -116), size=(40, 36)),
                     label(ids, "ThemeName", "theme", (220, 30), 18, "#DDE6FF", pos=(0, -156)),
                     theme_button(ids, 1, B, (-60, -194)), theme_button(ids, 2, B, (0, -194)),
                     theme_button(ids, 3, B, (60, -194))])
    settings["id"] = S
    dev_settings = rect(ids, "DevSettings", (1, 1), (1, 1), (-130, -400), (240, 40),
                        [{"type": "Image", "color": PANEL_COLOUR, "cornerRadius": 12}],
                        [text_obj(settings_texts["level"], "SettingsLevel", "Level 1", (0, 0), "#FFD23F"),
                         button(ids, "LevelMinus", "level -", S, "OnLevelButton", "OnClick", "false",
                                pos=(-55, -40), size=(95, 36), font=18),
                         button(ids, "LevelPlus", "level +", S, "OnLevelButton", "OnClick", "true",
                                pos=(55, -40), size=(95, 36), font=18),
                         button(ids, "RestartLevel", "restart", S, "OnLevelButton", "OnRestartLevel",
                                pos=(-55, -84), size=(95, 36), font=18),
                         scene_link_button(ids, "Prototype", "prototype", "SampleScene", pos=(55, -84),
                                           size=(95, 36), font=18),
                         reset_best_button(ids, S, (-55, -128))],
                        active=False)
    menu = rect(ids, "SettingsMenu", (0, 0), (1, 1), (0, 0), (0, 0), [], [settings, dev_settings], active=False)
    switch = button(ids, "SettingsButton", "settings", None, "PanelSwitch", "Toggle", amin=(1, 1), pos=(-70, -40),
                    size=(120, 48))
    switch["components"][2]["target"] = switch["id"]
    switch["components"].append({"type": "PanelSwitch", "panel": menu["id"]})
    hud_children += [switch, menu]
    objects.append(sound_objects(ids, hud_children))
    hud_children.append(turbo_label(ids))
    win_text = ids()
    win_label = label(ids, "Result", "", (600, 90), 72, pos=(0, 60))
    win_label["components"][1]["id"] = win_text
    hud_children.append(rect(ids, "WinPannel", (0, 0), (1, 1), (0, 0), (0, 0),
                             [{"type": "Image", "color": [0.02, 0.03, 0.08, 0.6]}, {"type": "winPannel"}],
                             [win_label, best_time_label(ids, finish_component),
                              button(ids, "NextLevel", "NEXT LEVEL", None, "winPannel", "Win", pos=(0, -60),
                                     size=(260, 70), font=30)],
                             active=False))
    debug_panel = debug_panel_hud(ids)
    debug_panel["active"] = False
    hud_children.append(debug_panel)
    # Name the ids the registry needs, then fix the win panel button's target.
    hud = {"id": I["hud"], "name": "HUD", "components": [{"type": "Canvas", "sortingOrder": 0}, {"type": "HudScale"}],
           "children": [inside_safe_area(ids, hud_children)]}
    by_name = {}
    def index(o):
        by_name[o["name"]] = o
        for c in o.get("children", []):
            index(c)
    index(hud)
    by_name["NextLevel"]["components"][2]["target"] = by_name["WinPannel"]["id"]
    objects.append(ad_controls(ids, by_name))
    objects.append(hud)
    widget = {"id": ids(), "prefab": DEBUG_WIDGETS["Base"], "name": "DebugWidgetBase", "active": False}
    objects.append(widget)
    objects.append({"id": I["taps"], "name": "TouchMarkers", "position": vec(0, 1, 4),
                    "components": [{"type": "TapToStart", "tap": {"prefab": "prefabs/Tap.yaml"},
                                    "swipe": {"prefab": "prefabs/Swipe.yaml"}}]})
    developer = [by_name[n]["id"] for n in ("JumpXButton", "TurboButton", "LevelButton", "DevSettings", "DebugPanel")]
    objects.append({"id": B, "name": "Buttons",
                    "components": [{"type": "Buttons"}, {"type": "DeveloperTools", "objects": developer + [widget["id"]]}]})
    objects.append(splash_pooler(ids))
    registry = {
        "type": "GameAssets",
        "_player": I["hero"], "_enemy": I["enemy"], "_winPannel": by_name["WinPannel"]["id"],
        "_turboMenu": by_name["TurboMenu"]["id"], "_turbo": by_name["TurboButton"]["id"], "_buttons": B,
        "_jumpXButton": by_name["JumpXButton"]["id"], "_turboButton": by_name["TurboButton"]["id"],
        "_levelButton": by_name["LevelButton"]["id"], "_tapToPlay": by_name["TapToPlay"]["id"],
        "_character": f"{I['hero']}/7", "_characterAnim": f"{I['hero']}/3", "_trampoline": None,
        "_sceneObjects": None, "_mainCamera": I["cam1"], "_mainCam2": I["cam2"], "_mainCam3": I["cam3"],
        "_mainCamRig": I["rig1"], "_secondCamRig": I["rig2"], "_levels": level_ids,
        "_level": by_name["LevelCount"]["id"], "_roadPrefab": None,
        "_confetti": I["confetti"], "_finishLine": I["finish"], "_finishPlace": I["stop"],
    }
    for n in (1, 2, 3):
        registry[f"_mat{n}"] = f"materials/Theme{n}Road.yaml"
        registry[f"_roadmat{n}"] = f"materials/Theme{n}RoadDetail.yaml"
        registry[f"_citymat{n}"] = f"materials/Theme{n}City.yaml"
    objects.insert(1, {"id": I["registry"], "name": "GameAssets", "components": [registry]})
    ghost_switch(ids, by_name, B)
    fit_settings_panel(by_name)
    if scene_name == "SimpleSceneGD":
        objects += repeated_levels(layouts[0], ids, seed)
    return {"scene": scene_name, "objects": objects}


def repeated_levels(layout, ids, seed):
    """The benchmark's copies of the first layout (--repeat), made after every
    other object so that the scene's own objects keep their ids and order."""
    copies = []
    for k in range(1, REPEAT):
        level = build_level(Track(layout), ids, material_set(1), random.Random(seed * 1000 + k), active=True)
        level["name"] = f"{layout['name']}Copy{k}"
        level["children"] = [c for c in level["children"] if c.get("name") != "EnemyRail"]
        copies.append({"id": ids(), "name": f"Repeat{k}", "position": vec(REPEAT_SPACING * k, 0, 0),
                       "children": [level]})
    return copies


def best_time_label(ids, finish_component):
    """The result panel's best-time line under "YOU WIN"; the finish writes it."""
    o = label(ids, "BestTime", "", (600, 44), 32, "#DDE6FF", pos=(0, 0))
    finish_component["bestText"] = o["components"][1]["id"]
    return o


def reset_best_button(ids, settings_id, pos):
    """The developer settings' button that forgets every level's best time."""
    return button(ids, "ResetBest", "reset best", settings_id, "OnLevelButton", "OnResetBest", pos=pos,
                  size=(95, 36), font=18)


# --- The prototype scene ----------------------------------------------------

PROTO_END_Z = 100.0
PROTO_HERO_X = -2.0   # the wall-jump controller's line, left of the opponent's lanes
PROTO_WALL_Z = 32.0


def build_sample_scene():
    """"SampleScene": a short straight track where the early controllers run.
    The wall-jump controller (PlayerMove) takes the left half: a kerb it steps
    up, a "Vertical" wall across the whole track, props that vanish at its
    touch, a "piece" trigger and the end of its track. The scripted opponent
    (Enemy) races on the right half and changes lanes through its triggers."""
    ids = Ids()
    I = {k: ids() for k in ("env", "registry", "player", "cc", "move", "flight", "rayPoint", "model", "path",
                             "target", "camLook", "enemy", "enemyAnim", "enemyRay", "cam", "rig1", "rig2", "hud",
                             "ball")}
    mats = material_set(1)
    objects = []
    objects.append({"id": I["env"], "name": "Environment",
                    "components": [{"type": "RenderSettings", "fogColor": "#41EEFF", "fogStart": 30, "fogEnd": 160,
                                    "ambient": [0.45, 0.47, 0.55], "lightDirection": [-0.35, -1.0, 0.55]}]})
    # The registry names the hero for the opponent, and the two camera rigs
    # that a game state arriving from the race switches.
    objects.append({"id": I["registry"], "name": "GameAssets",
                    "components": [{"type": "GameAssets", "_player": I["player"], "_mainCamera": I["cam"],
                                    "_mainCamRig": I["rig1"], "_secondCamRig": I["rig2"]}]})
    length = PROTO_END_Z + 12
    objects.append(box(ids(), "Ground", (0, -0.5, length / 2 - 6), (ROAD_W * 2.5, 1, length), mats["road"],
                       tag="Ground", children=[box(ids(), "Stripe", (0, 0.51, 0), (0.01, 0.02, 0.98),
                                                   mats["road_detail"], collider=False)]))
    # The kerb is lower than the controller's stepOffset (0.3): it steps up and down again.
    objects.append(box(ids(), "Kerb", (PROTO_HERO_X - 0.75, 0.125, 14), (4.5, 0.25, 6), mats["road_detail"],
                       tag="Ground"))
    objects.append(box(ids(), "Wall", (0, 1, PROTO_WALL_Z), (ROAD_W * 2.5, 2, 0.8), mats["wall"], tag="Vertical"))
    # The opponent's lanes: left (x 1.25) early on, back right (x 0) after the wall.
    for name, kind, z in (("LaneLeft", "EnemyLeft", 8), ("LaneRight", "EnemyRight", 48)):
        objects.append(box(ids(), name, (0.6, 1, z), (3, 2, 6), None, trigger=True, extra=[{"type": kind}]))
    for n, z in enumerate((60, 66), 1):
        objects.append(box(ids(), f"Crate{n}", (PROTO_HERO_X, 0.3, z), (0.6, 0.6, 0.6), "materials/Pad.yaml",
                           extra=[{"type": "EmptyObject"}]))
    objects.append(box(ids(), "Piece", (PROTO_HERO_X, 1, 76), (2, 2, 1), None, tag="piece", trigger=True))
    objects.append(box(ids(), "TrackEnd", (PROTO_HERO_X - 0.75, 0.75, PROTO_END_Z + 0.25), (4.5, 1.5, 0.5),
                       mats["wall"], tag="City"))
    # A block to slide with A and D.
    objects.append(box(ids(), "SlideBlock", (3.5, 0.4, 4), (0.8, 0.8, 0.8), "materials/Red.yaml", collider=False,
                       extra=[{"type": "TestMove"}]))
    objects.append({"id": I["target"], "name": "Target", "position": vec(PROTO_HERO_X, 0, 400)})
    # Every collision of the wall-jump controller launches its parabola flight.
    # The flight flies a ball of its own over the wall: flown by the controller's
    # object, each touch of the kerb or the ground would pull it back to where
    # the touch began, so it would never get anywhere.
    path = [(3.5, 2.5, PROTO_WALL_Z - 6), (3.5, 5.5, PROTO_WALL_Z), (3.5, 2.5, PROTO_WALL_Z + 6)]
    objects.append({"id": I["path"], "name": "JumpPath", "position": vec(*path[0]),
                    "children": [{"id": ids(), "name": str(n + 1), "position": vec(*(a - b for a, b in zip(p, path[0])))}
                                 for n, p in enumerate(path)]})
    objects.append({"id": I["ball"], "name": "JumpBall", "position": vec(*path[0]), "scale": vec(0.5, 0.5, 0.5),
                    "components": [{"type": "MeshRenderer", "mesh": "sphere", "materials": ["materials/Crown.yaml"]},
                                   {"type": "ParabolaController", "id": I["flight"], "Speed": 6,
                                    "ParabolaRoot": I["path"], "Ray": I["ball"]}]})
    # The wall-jump controller.
    objects.append({
        "id": I["player"], "name": "Player", "tag": "Player", "position": vec(PROTO_HERO_X, 0.02, 0),
        "components": [
            {"type": "CharacterController", "id": I["cc"], "radius": 0.4, "height": 2.0, "center": [0, 1, 0],
             "stepOffset": 0.3, "skinWidth": 0.02},
            # Nothing in the controller sets an animator trigger: the mannequin just runs.
            {"type": "Animator", "controller": "animators/Runner.yaml", "startState": "Run"},
            {"type": "PlayerMove", "id": I["move"], "parabola": I["flight"], "hero": I["model"],
             "target": I["target"], "speed": 100, "from": [0, 0, 0], "right": [0, 35, 0], "left": [0, -35, 0],
             "movementSpeed": 10, "rayPoint": I["rayPoint"], "jumpSpeed": 8, "gravity": 20},
        ],
        "children": [
            # Low inside the capsule: once it clears a wall top, the rest is a step.
            {"id": I["rayPoint"], "name": "RayPoint", "position": vec(0, 0.15, 0.3)},
            {"id": I["camLook"], "name": "CameraLook", "position": vec(0, 1.5, 4)},
            {"id": I["model"], "prefab": "prefabs/Mannequin.yaml", "name": "Hero"},
        ]})
    # The scripted opponent, in the rival's shirt.
    objects.append({
        "id": I["enemy"], "name": "Opponent", "tag": "Enemy", "position": vec(0, 0.1, 0),
        "components": [
            {"type": "Rigidbody", "mass": 1, "freezeRotation": True},
            {"type": "CapsuleCollider", "center": [0, 1, 0], "radius": 0.4, "height": 2.2},
            {"type": "Animator", "id": I["enemyAnim"], "controller": "animators/Runner.yaml"},
            {"type": "Enemy", "upSpeed": 1.2, "anima": I["enemyAnim"], "ray": I["enemyRay"]},
        ],
        "children": [
            # Inside the capsule and low, so the climb ends with the feet near the top.
            {"id": I["enemyRay"], "name": "EnemyRay", "position": vec(0, 0.05, 0.2)},
            {"id": ids(), "prefab": "prefabs/Mannequin.yaml", "name": "Model", "position": vec(0, -0.1, 0),
             "overrides": [{"path": p, "components": [{"type": "MeshRenderer", "materials": ["materials/Rival.yaml"]}]}
                           for p in ("Hips/Spine/SpineMesh", "Hips/Spine/Chest/ChestMesh",
                                     "Hips/Spine/Chest/LeftUpperArm/LeftUpperArmMesh",
                                     "Hips/Spine/Chest/RightUpperArm/RightUpperArmMesh")]},
        ]})
    # Shadows under the two runners and the flying ball, top-level: the ball is scaled.
    objects += [blob_shadow(ids, "PlayerShadow", I["player"]), blob_shadow(ids, "OpponentShadow", I["enemy"]),
                blob_shadow(ids, "BallShadow", I["ball"], radius=0.3)]
    objects.append({"id": I["cam"], "name": "Main Camera", "tag": "MainCamera",
                    "position": vec(PROTO_HERO_X, 3.5, -6), "rotation": vec(12, 0, 0),
                    "components": [{"type": "Camera", "fieldOfView": 60, "farClip": 400, "background": "#41EEFF"},
                                   {"type": "CameraBrain", "blendTime": 0.6}]})
    objects.append({"id": I["rig1"], "name": "MainCamRig",
                    "components": [{"type": "CameraRig", "kind": "Follow", "priority": 10, "follow": I["player"],
                                    "lookAt": I["camLook"], "offset": [0, 3.5, -6], "damping": 6,
                                    "fieldOfView": 60}]})
    objects.append({"id": I["rig2"], "name": "SecondCamRig", "active": False,
                    "components": [{"type": "CameraRig", "kind": "Cinematic", "priority": 10, "follow": I["player"],
                                    "lookAt": I["camLook"], "offset": [3, 5, -9], "damping": 3,
                                    "fieldOfView": 52}]})
    hud = [
        label(ids, "Hint", "drag: shift the runner   R / Q: turn   Space or JUMP: jump   A / D: slide the red block",
              (1100, 34), 20, "#DDE6FF", amin=(0.5, 1), amax=(0.5, 1), pos=(0, -28)),
        button(ids, "Restart", "restart", I["player"], "PlayerMove", "Restart", amin=(0, 1), pos=(90, -80),
               size=(150, 48)),
        scene_link_button(ids, "BackToRace", "race", "SimpleSceneGD", amin=(0, 1), pos=(90, -140), size=(150, 48)),
        rect(ids, "JumpButton", (1, 0), (1, 0), (-90, 90), (120, 120),
             [{"type": "Image", "color": [0.1, 0.12, 0.18, 0.8], "cornerRadius": 60},
              {"type": "InputButton", "buttonName": "Jump"}],
             [label(ids, "Caption", "JUMP", (120, 120), 26, amin=(0, 0), amax=(1, 1))]),
        # A drag that starts here mainly to the right says hello.
        rect(ids, "DragPad", (0, 0), (0, 0), (110, 90), (180, 120),
             [{"type": "Image", "color": [1, 1, 1, 0.18], "cornerRadius": 12}, {"type": "PlayerMovement"}],
             [label(ids, "Caption", "drag right", (180, 120), 20, amin=(0, 0), amax=(1, 1))]),
    ]
    objects.append({"id": I["hud"], "name": "HUD",
                    "components": [{"type": "Canvas", "sortingOrder": 0}, {"type": "HudScale"}],
                    "children": [inside_safe_area(ids, hud)]})
    return {"scene": "SampleScene", "objects": objects}


def fit_panel_to_children(panel, padding=12):
    """Grows a panel downwards until its lowest child fits, keeping its top and its children where they are on
    screen (children sit relative to the panel's centre, which moves down by half the growth)."""
    rt = panel["components"][0]
    lowest = min(c["components"][0]["anchoredPosition"][1] - c["components"][0]["sizeDelta"][1] / 2
                 for c in panel["children"])
    grow = max(0.0, -lowest + padding - rt["sizeDelta"][1] / 2)
    rt["anchoredPosition"][1] -= grow / 2
    rt["sizeDelta"][1] += grow
    for child in panel["children"]:
        child["components"][0]["anchoredPosition"][1] += grow / 2
    return rt


def fit_settings_panel(by_name):
    """Grows the settings panel to its lowest row and hangs the developer settings under it, grown to theirs."""
    rt = fit_panel_to_children(by_name["Settings"])
    bottom = rt["anchoredPosition"][1] - rt["sizeDelta"][1] / 2
    dev = by_name["DevSettings"]
    dev_rt = dev["components"][0]
    # Move the developer panel (its rows with it) so that its top sits 10 under the settings panel.
    top = dev_rt["anchoredPosition"][1] + dev_rt["sizeDelta"][1] / 2
    dev_rt["anchoredPosition"][1] += bottom - 10 - top
    fit_panel_to_children(dev)


def ghost_switch(ids, by_name, buttons_id):
    """The settings panel's last row: the switch for the ghost of the level's best run (its caption says which
    way it is) and the HUD toggle that brings the developer controls out."""
    settings = by_name["Settings"]
    row = min(child["components"][0]["anchoredPosition"][1] for child in settings["children"]) - 46
    switch = button(ids, "GhostSwitch", "ghost on", settings["id"], "OnLevelButton", "ToggleGhost", pos=(-55, row),
                    size=(95, 36), font=18)
    developer = button(ids, "ShowButtons", "developer", buttons_id, "Buttons", "ShowButtons", pos=(55, row),
                       size=(95, 36), font=18)
    settings["children"] += [switch, developer]
    settings["components"][2]["Ghost"] = switch["children"][0]["components"][1]["id"]
    return developer


def ad_controls(ids, by_name):
    """The ads object lives in the boot scene, out of this scene's reach: a scene-side front asks it for an
    interstitial on the result panel's next-level button, and the developer settings get a rewarded video and the
    ad network's self-check."""
    front = ids()
    next_button = by_name["NextLevel"]["components"][2]
    next_button["id"] = ids()
    dev = by_name["DevSettings"]
    # One more row of buttons under the lowest one.
    row = min(child["components"][0]["anchoredPosition"][1] for child in dev["children"]) - 44
    dev["children"] += [
        button(ids, "AdVideo", "ad video", front, "AdButtons", "ShowRewardedVideo", pos=(-55, row), size=(95, 36),
               font=18),
        button(ids, "CheckAds", "check ads", front, "ValidateButton", "Validate", pos=(55, row), size=(95, 36),
               font=18),
    ]
    return {"id": front, "name": "AdButtons",
            "components": [{"type": "AdButtons", "interstitialButton": next_button["id"]}, {"type": "ValidateButton"}]}


# --- A small YAML writer (block style, so error lines point at one value) ----

def scalar(v):
    if v is None:
        return "~"
    if isinstance(v, bool):
        return "true" if v else "false"
    if isinstance(v, (int, float)):
        return repr(v) if isinstance(v, float) else str(v)
    s = str(v)
    if s == "" or any(c in s for c in ":#{}[],&*!|>'\"%@`") or s.strip() != s or s in ("true", "false", "~", "null") \
            or s[0].isdigit() or s[0] == "-":
        return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'
    return s


def flow(v):
    if isinstance(v, list):
        return "[" + ", ".join(flow(x) for x in v) + "]"
    if isinstance(v, dict):
        return "{" + ", ".join(f"{k}: {flow(x)}" for k, x in v.items()) + "}"
    return scalar(v)


def emit(v, indent, out):
    pad = "  " * indent
    if isinstance(v, dict):
        for k, x in v.items():
            if isinstance(x, (dict, list)) and x and not (isinstance(x, list) and all(not isinstance(e, (dict, list)) for e in x)) \
                    and not (isinstance(x, dict) and len(x) == 1 and "prefab" in x):
                out.append(f"{pad}{k}:")
                emit(x, indent + 1, out)
            else:
                out.append(f"{pad}{k}: {flow(x)}")
    elif isinstance(v, list):
        for x in v:
            if isinstance(x, dict):
                sub = []
                emit(x, indent + 1, sub)
                first = sub[0].lstrip()
                out.append(f"{pad}- {first}")
                out.extend(sub[1:])
            else:
                out.append(f"{pad}- {flow(x)}")


def write_scene(name, doc):
    out = [f"# {name}: written by tools/levelgen.py from its track layouts; edit the layouts, not this file."]
    emit(doc, 0, out)
    with open(os.path.join(ROOT, "scenes", f"{name}.yaml"), "w") as f:
        f.write("\n".join(out) + "\n")


def write_markers():
    for name, colours in (("Tap", ["#FFFFFF", "#41EEFF"]), ("Swipe", ["#FFD23F", "#FF4D6D"])):
        doc = {"objects": [{"id": 1, "name": f"{name}Marker",
                            "components": [{"type": "ParticleSystem", "looping": False, "duration": 0.5,
                                            "emissionRate": 0, "burstCount": 24, "lifetime": 0.6, "speed": 3,
                                            "spread": 180, "size": 0.12, "palette": colours, "maxParticles": 32}]}]}
        out = [f"# A marker spawned where a {name.lower()} ends: one burst of sparks (written by tools/levelgen.py)."]
        emit(doc, 0, out)
        with open(os.path.join(ROOT, "prefabs", f"{name}.yaml"), "w") as f:
            f.write("\n".join(out) + "\n")


# --- Track elements: water, splashes, turbo pads, fading walls -----------------

SPLASH_POOL = 8       # splashes seen at once; the oldest is reused


def stretched_road(ids, i, pos, heading, length, mats):
    # The road's length is a stretch that follows its helper, so the road's
    # texture keeps its scale however long the segment is. The base carries
    # the width and turns the stretch onto the heading.
    yaw = {"Top": 0, "Right": 90, "Left": -90, "Bottom": 180}[heading]
    helper = ids()
    stripe = box(ids(), "Stripe", (0, 0.51, 0), (0.08, 0.02, 0.98), mats["road_detail"], collider=False)
    road = box(ids(), f"Road{i}", (0, 0, 0), (1, 1, length), mats["road"], tag="Ground", children=[stripe],
               extra=[{"type": "ScaleUV", "_helper": helper}])
    return {"id": ids(), "name": f"RoadBase{i}", "position": vec(*pos), "rotation": vec(0, yaw, 0),
            "scale": vec(ROAD_W, 1, 1), "children": [road, {"id": helper, "name": "Length", "position": vec(0, 0, length)}]}


WALL_H = 1.4
WALL_T = 0.6
WALL_REACH = 1.0      # how far in front of and behind a wall its fade trigger reaches


def fading_wall(ids, name, pos, horizontal, mats):
    # The root is the fader with its trigger; the climbable mesh below it is a
    # stretch across the road. The trigger reaches as far as the runner's
    # wall-ahead ray and is tall enough to hold the whole climb and hop, so the
    # rays, which leave out a volume they start in, meet the wall as before.
    depth = WALL_T + 2 * WALL_REACH
    size = (depth, 3.2, ROAD_W) if horizontal else (ROAD_W, 3.2, depth)
    helper = ids()
    mesh = {"id": ids(), "name": "Mesh", "tag": "Vertical", "scale": vec(1, 1, ROAD_W),
            "components": [{"type": "MeshRenderer", "mesh": "box", "materials": [mats["wall"]]},
                           {"type": "BoxCollider"}, {"type": "ScaleUV", "_helper": helper}]}
    span = {"id": ids(), "name": "Span", "rotation": vec(0, 0 if horizontal else 90, 0),
            "scale": vec(WALL_T, WALL_H, 1),
            "children": [mesh, {"id": helper, "name": "Width", "position": vec(0, 0, ROAD_W)}]}
    return {"id": ids(), "name": name, "position": vec(*pos),
            "components": [{"type": "BoxCollider", "isTrigger": True, "center": vec(0, 0.9, 0), "size": vec(*size)},
                           {"type": "WallFader", "_wallFade": "materials/WallFade.yaml"}],
            "children": [span]}


def rail_round_turbo(turbos, d, lat):
    # A turbo sticks to whoever takes it, so the opponent's rail passes the
    # turbo pads on the other side of the road and leaves them to the hero's line.
    for pd, pad_lat in turbos:
        if abs(d - pd) < 3.0:
            return -1.35 if pad_lat >= 0 else 1.35
    return lat


def water_stretch(ids, track, seg, dist, length):
    # Runners wade from the near edge to the far edge; the surface is a thin
    # sheet on the road, the trigger the whole depth a runner stands in.
    s = track.segments[seg]
    x, z = track.point(seg, dist + length / 2, 0)
    horizontal = s["h"] in ("Right", "Left")
    size = (length, 2.0, ROAD_W) if horizontal else (ROAD_W, 2.0, length)
    surface = {"id": ids(), "name": "Surface", "position": vec(0, -0.97, 0), "scale": vec(size[0], 0.04, size[2]),
               "components": [{"type": "MeshRenderer", "mesh": "box", "materials": ["materials/Water.yaml"]}]}
    return {"id": ids(), "name": f"Water{seg}_{dist}", "tag": "Water", "position": vec(x, 1.0, z),
            "components": [{"type": "BoxCollider", "isTrigger": True, "size": vec(*size)}, {"type": "Water"}],
            "children": [surface]}


def turbo_label(ids):
    # The pads switch the label component on and off; its object stays active.
    o = label(ids, "TurboMenu", "", (200, 40), 30, "#FFB020", amin=(0.5, 1), amax=(0.5, 1), pos=(0, -95))
    o["components"][1]["enabled"] = False
    return o


def splash_pooler(ids):
    return {"id": ids(), "name": "ObjectPooler",
            "components": [{"type": "ObjectPooler",
                            "pools": [{"tag": "WaterSplash", "prefab": {"prefab": "prefabs/WaterSplash.yaml"},
                                       "size": SPLASH_POOL}]}]}


def write_track_assets():
    doc = {"objects": [{"id": 1, "name": "WaterSplash",
                        "components": [{"type": "ParticleSystem", "playOnAwake": False, "looping": False,
                                        "duration": 0.2, "emissionRate": 0, "burstCount": 14, "lifetime": 0.45,
                                        "speed": 2.6, "speedJitter": 0.4, "spread": 35, "gravity": 0.6,
                                        "shapeRadius": 0.12, "size": 0.09, "round": True,
                                        "palette": ["#FFFFFF", "#BFEFFF", "#7FD6FF"], "maxParticles": 16}]}]}
    out = ["# A splash at a wading runner's foot (written by tools/levelgen.py); the scene's ObjectPooler",
           "# makes its copies when the level starts."]
    emit(doc, 0, out)
    with open(os.path.join(ROOT, "prefabs", "WaterSplash.yaml"), "w") as f:
        f.write("\n".join(out) + "\n")
    with open(os.path.join(ROOT, "materials", "Shadow.yaml"), "w") as f:
        f.write("# The blob shadow under runners (written by tools/levelgen.py): black, see-through.\n"
                "color: \"#000000\"\nshader: fading\nfloats:\n  _Opaque: 0.35\n")
    with open(os.path.join(ROOT, "materials", "Water.yaml"), "w") as f:
        f.write("# Water across the road (written by tools/levelgen.py).\ncolor: \"#2F8FE0\"\nshader: lit\n")


if __name__ == "__main__":
    write_materials()
    write_jump_materials()
    write_markers()
    write_track_assets()
    write_debug_widgets()
    rotations = {"SimpleSceneGD": [0, 1, 2], "2": [1, 2, 0], "3": [2, 0, 1], "4": [0, 2, 1], "5": [1, 0, 2]}
    for seed, (name, order) in enumerate(rotations.items()):
        layouts = [dict(LEVELS[i], name=f"Level{k + 1}") for k, i in enumerate(order)]
        write_scene(name, build_scene(name, layouts, seed + 11))
    write_scene("SampleScene", build_sample_scene())
    print("levelgen: wrote", ", ".join(rotations), "and SampleScene")
