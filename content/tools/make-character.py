#!/usr/bin/env python3
"""Writes the sample game's dressable character, so no third-party model files are needed. Run
from the repository root; the outputs are checked in under content/sample/bundles/character/:

  models/body.gltf           the bare body on the shared skeleton, with the clips "idle" (a loop)
                             and "turn" (a full turn on the spot, with two animation events)
  models/dress-model.gltf    outfit one: a dress with a ribbon of two bones the skeleton lacks
  models/tunic-model.gltf    outfit two: a tunic, with its belt a second primitive of its own
                             material, so the character combines a part of two sub-meshes
  models/hair-model.gltf     hair with a ponytail of three bones, mounted on the head
  models/wand-model.gltf     a hand item, not skinned
  models/platform-model.gltf a round stage to stand her on
  models/palette.png         one texture for all of them: each vertex samples the middle of a cell
  models/toon.mat            the material every renderer uses (the tunic's belt: belt.mat)
  Character.json         the character: skeleton, body renderer, GCharacter, BoneManager, the
                         head's collider, Animator with moves.controller
  Dress.json, Tunic.json, Hair.json, Wand.json   the parts, as GCharacter.AddPart takes them
  Platform.json          the stage
  moves.controller   idle, and turn on the trigger "Turn", back to idle at its end

Every rest rotation is the identity, so a template places a bone by its position alone: glTF's
(x, y, z) is the engine's (-x, y, z) (docs/formats.md, "Models"). The character faces +z; its
left hand is at glTF +x.
"""

import base64
import importlib.util
import json
import math
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("make_models", os.path.join(HERE, "make-models.py"))
models = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(models)

OUT = os.path.join(models.ROOT, "content/sample/bundles/character")
GENERATOR = "content/tools/make-character.py"

# Skeleton: name -> (parent, world position in glTF space).
SKELETON = {
    "Root": (None, (0, 0, 0)),
    "Hips": ("Root", (0, 0.48, 0)),
    "Spine": ("Hips", (0, 0.58, 0)),
    "Chest": ("Spine", (0, 0.70, 0)),
    "Neck": ("Chest", (0, 0.80, 0)),
    "Head": ("Neck", (0, 0.86, 0)),
    "UpperArm_L": ("Chest", (0.135, 0.76, 0)),
    "LowerArm_L": ("UpperArm_L", (0.145, 0.60, 0)),
    "Hand_L": ("LowerArm_L", (0.15, 0.46, 0)),
    "UpperArm_R": ("Chest", (-0.135, 0.76, 0)),
    "LowerArm_R": ("UpperArm_R", (-0.145, 0.60, 0)),
    "Hand_R": ("LowerArm_R", (-0.15, 0.46, 0)),
    "UpperLeg_L": ("Hips", (0.065, 0.46, 0)),
    "LowerLeg_L": ("UpperLeg_L", (0.065, 0.25, 0)),
    "Foot_L": ("LowerLeg_L", (0.065, 0.05, 0)),
    "UpperLeg_R": ("Hips", (-0.065, 0.46, 0)),
    "LowerLeg_R": ("UpperLeg_R", (-0.065, 0.25, 0)),
    "Foot_R": ("LowerLeg_R", (-0.065, 0.05, 0)),
}
HEAD_CENTRE = (0, 1.0, 0)
HEAD_RADIUS = 0.17
# Bones a part brings: the dress's ribbon hangs from the back of the waist.
RIBBON = {"Ribbon1": ("Hips", (0, 0.60, -0.125)), "Ribbon2": ("Ribbon1", (0, 0.48, -0.185)),
          "RibbonTip": ("Ribbon2", (0, 0.36, -0.235))}
# The hair's own chain, relative to the head's centre (where the character's hairRoot is).
HAIR = {"HairBase": (None, (0, 0, 0)), "Tail1": ("HairBase", (0, 0.06, -0.18)),
        "Tail2": ("Tail1", (0, -0.05, -0.23)), "Tail3": ("Tail2", (0, -0.15, -0.23)),
        "TailTip": ("Tail3", (0, -0.25, -0.21))}

# Palette cells (8 x 8 texels each in a 64 x 64 texture), by name.
PALETTE = {
    "skin": (0, (250, 214, 186)), "cheek": (1, (242, 160, 160)), "eye": (2, (40, 30, 45)),
    "white": (3, (250, 250, 250)), "hair": (4, (120, 62, 40)), "hairlight": (5, (160, 90, 55)),
    "dress": (6, (205, 45, 75)), "ribbon": (7, (250, 215, 70)), "tunic": (8, (45, 110, 190)),
    "belt": (9, (95, 60, 35)), "shoe": (10, (60, 45, 60)), "wood": (11, (150, 100, 50)),
    "star": (12, (255, 220, 60)), "sock": (13, (240, 240, 245)), "mouth": (14, (190, 70, 80)),
    "stage": (15, (196, 170, 214)), "stagerim": (16, (150, 120, 175)),
}


def cell_uv(name):
    """glTF uv of the middle of a cell (v runs down the image)."""
    index = PALETTE[name][0]
    return ((index % 8 + 0.5) / 8, (index // 8 + 0.5) / 8)


def palette_pixel(x, y):
    index = (y // 8) * 8 + x // 8
    for cell, colour in PALETTE.values():
        if cell == index:
            return colour + (255,)
    return (255, 0, 255, 255)


def sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def add(a, b):
    return tuple(x + y for x, y in zip(a, b))


def scale(a, s):
    return tuple(x * s for x in a)


def normalize(a):
    length = math.sqrt(sum(x * x for x in a)) or 1.0
    return tuple(x / length for x in a)


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


class MeshBuilder:
    """Triangles with normals, palette uvs and up to four bone weights per vertex. `bind` is a
    joint name or a function of the vertex position giving {joint name: weight}."""

    def __init__(self):
        self.positions, self.normals, self.uvs, self.binds, self.indices = [], [], [], [], []

    def vertex(self, position, normal, colour, bind):
        self.positions.append(position)
        self.normals.append(normalize(normal))
        self.uvs.append(cell_uv(colour))
        self.binds.append({bind: 1.0} if isinstance(bind, str) or bind is None else bind(position))
        return len(self.positions) - 1

    def grid(self, rows, columns, point, colour, bind, closed=True):
        """A surface of (rows + 1) x (columns + 1) points, point(r, c) -> (position, normal),
        counter-clockwise seen from where the normals point when columns run anticlockwise."""
        wrap = columns if closed else columns + 1
        base = len(self.positions)
        for r in range(rows + 1):
            for c in range(wrap):
                p, n = point(r, c)
                self.vertex(p, n, colour(r, c) if callable(colour) else colour, bind)
        for r in range(rows):
            for c in range(columns):
                a = base + r * wrap + c
                b = base + r * wrap + (c + 1) % wrap
                self.indices += [(a,), (b + wrap,), (b,), (a,), (a + wrap,), (b + wrap,)]

    def ellipsoid(self, centre, radii, colour, bind, rows=8, columns=12, top=0.0, bottom=math.pi):
        def point(r, c):
            theta = top + (bottom - top) * r / rows
            phi = 2 * math.pi * c / columns
            unit = (math.sin(theta) * math.sin(phi), math.cos(theta), math.sin(theta) * math.cos(phi))
            p = tuple(centre[i] + radii[i] * unit[i] for i in range(3))
            return p, tuple(unit[i] / radii[i] for i in range(3))
        self.grid(rows, columns, point, colour, bind)

    def tube(self, rings, colour, bind, columns=10, caps=True):
        """Rings of (centre, radius) along a path, from its start to its end."""
        def point(r, c):
            centre, radius = rings[r]
            ahead = normalize(sub(rings[min(r + 1, len(rings) - 1)][0], rings[max(r - 1, 0)][0]))
            side = normalize(cross(ahead, (0, 0, 1))) if abs(ahead[2]) < 0.9 else (1, 0, 0)
            up = cross(side, ahead)
            phi = 2 * math.pi * c / columns
            out = add(scale(side, math.cos(phi)), scale(up, math.sin(phi)))
            return add(centre, scale(out, radius)), out
        self.grid(len(rings) - 1, columns, point, colour, bind)
        if caps:
            for centre, radius, sign in ((rings[0][0], rings[0][1], -1), (rings[-1][0], rings[-1][1], 1)):
                ahead = normalize(sub(rings[-1][0], rings[0][0]))
                self.disc(centre, radius, scale(ahead, sign), colour, bind, columns)

    def disc(self, centre, radius, normal, colour, bind, columns=10):
        side = normalize(cross(normal, (0, 0, 1))) if abs(normal[2]) < 0.9 else (1, 0, 0)
        up = cross(normal, side)
        middle = self.vertex(centre, normal, colour, bind)
        ring = [self.vertex(add(centre, add(scale(side, radius * math.cos(2 * math.pi * c / columns)),
                                           scale(up, radius * math.sin(2 * math.pi * c / columns)))),
                            normal, colour, bind) for c in range(columns)]
        for c in range(columns):
            self.indices.append((middle,))
            self.indices += [(ring[c],), (ring[(c + 1) % columns],)]

    def attributes(self, buffer, joint_index):
        joints, weights = [], []
        for bind in self.binds:
            pairs = sorted(bind.items(), key=lambda kv: -kv[1])[:4]
            total = sum(w for _, w in pairs)
            pairs += [(None, 0.0)] * (4 - len(pairs))
            joints.append(tuple(joint_index[j] if j else 0 for j, _ in pairs))
            weights.append(tuple(w / total for _, w in pairs))
        return {
            "POSITION": buffer.add("3f", self.positions, "VEC3", models.FLOAT, models.ARRAY, minmax=True),
            "NORMAL": buffer.add("3f", self.normals, "VEC3", models.FLOAT, models.ARRAY),
            "TEXCOORD_0": buffer.add("2f", self.uvs, "VEC2", models.FLOAT, models.ARRAY),
            **({"JOINTS_0": buffer.add("4B", joints, "VEC4", models.UBYTE, models.ARRAY),
                "WEIGHTS_0": buffer.add("4f", weights, "VEC4", models.FLOAT, models.ARRAY)} if joint_index else {}),
        }


def blend(low_joint, high_joint, low, high):
    """Weights moving from one joint to the next between two heights."""
    def bind(p):
        t = min(max((p[1] - low) / (high - low), 0.0), 1.0)
        return {low_joint: 1 - t, high_joint: t} if low_joint != high_joint else {low_joint: 1.0}
    return bind


def chain_bind(names, heights):
    """Weights down a hanging chain: each segment on its bone, blended across each joint."""
    def bind(p):
        for i in range(1, len(names)):
            if p[1] > heights[i] + 0.02:
                return {names[i - 1]: 1.0}
            if p[1] > heights[i] - 0.02:
                t = (heights[i] + 0.02 - p[1]) / 0.04
                return {names[i - 1]: 1 - t, names[i]: t}
        return {names[-1]: 1.0}
    return bind


def torso_bind(p):
    y = p[1]
    if y < 0.58:
        return blend("Hips", "Spine", 0.50, 0.62)(p)
    return blend("Spine", "Chest", 0.62, 0.72)(p)


def limb(builder, side, radii):
    """Arm and leg of one side: each segment follows its bone, the joints blended."""
    sign = 1 if side == "L" else -1
    arm = [(0.135, 0.76), (0.145, 0.60), (0.15, 0.47)]
    builder.tube([((sign * arm[0][0], arm[0][1], 0), radii[0]), ((sign * arm[1][0], arm[1][1], 0), radii[0] * 0.9)],
                 "skin", blend("UpperArm_" + side, "LowerArm_" + side, 0.62, 0.58), columns=8)
    builder.tube([((sign * arm[1][0], arm[1][1], 0), radii[0] * 0.9), ((sign * arm[2][0], arm[2][1], 0), radii[0] * 0.8)],
                 "skin", blend("LowerArm_" + side, "Hand_" + side, 0.48, 0.46), columns=8)
    builder.ellipsoid((sign * 0.152, 0.43, 0.0), (0.032, 0.04, 0.032), "skin", "Hand_" + side, rows=5, columns=8)
    leg = [(0.065, 0.47), (0.065, 0.25), (0.065, 0.06)]
    builder.tube([((sign * leg[0][0], leg[0][1], 0), radii[1]), ((sign * leg[1][0], leg[1][1], 0), radii[1] * 0.9)],
                 "skin", blend("UpperLeg_" + side, "LowerLeg_" + side, 0.27, 0.23), columns=8)
    builder.tube([((sign * leg[1][0], leg[1][1], 0), radii[1] * 0.9), ((sign * leg[2][0], leg[2][1], 0), radii[1] * 0.75)],
                 "sock", "LowerLeg_" + side, columns=8)
    builder.ellipsoid((sign * 0.065, 0.035, 0.03), (0.045, 0.035, 0.075), "shoe", "Foot_" + side, rows=5, columns=8)


def body_mesh():
    b = MeshBuilder()
    head = "Head"
    b.ellipsoid(HEAD_CENTRE, (HEAD_RADIUS, HEAD_RADIUS * 0.95, HEAD_RADIUS), "skin", head, rows=10, columns=16)
    for sign in (1, -1):
        b.ellipsoid((sign * 0.062, 0.985, 0.152), (0.026, 0.036, 0.014), "eye", head, rows=5, columns=8)
        b.ellipsoid((sign * 0.054, 0.995, 0.163), (0.009, 0.011, 0.005), "white", head, rows=3, columns=6)
        b.ellipsoid((sign * 0.105, 0.935, 0.128), (0.026, 0.014, 0.01), "cheek", head, rows=3, columns=6)
    b.ellipsoid((0, 0.915, 0.160), (0.022, 0.008, 0.008), "mouth", head, rows=3, columns=6)
    b.tube([((0, 0.79, 0), 0.04), ((0, 0.88, 0), 0.04)], "skin", blend("Neck", "Head", 0.84, 0.88), columns=8, caps=False)
    b.tube([((0, 0.45, 0), 0.085), ((0, 0.52, 0), 0.10), ((0, 0.66, 0), 0.095), ((0, 0.78, 0), 0.11),
            ((0, 0.81, 0), 0.05)], "skin", torso_bind, columns=12)
    for side in ("L", "R"):
        limb(b, side, (0.034, 0.045))
    return b


def dress_mesh():
    b = MeshBuilder()
    b.tube([((0, 0.56, 0), 0.106), ((0, 0.66, 0), 0.101), ((0, 0.78, 0), 0.117), ((0, 0.815, 0), 0.06)],
           "dress", torso_bind, columns=12)
    # The skirt follows the hips alone: the legs' swing stays under it.
    b.tube([((0, 0.58, 0), 0.108), ((0, 0.45, 0), 0.17), ((0, 0.30, 0), 0.232)], "dress", "Hips", columns=16, caps=False)
    b.tube([((0, 0.30, 0), 0.232), ((0, 0.27, 0), 0.245)], "white", "Hips", columns=16, caps=False)
    for sign, side in ((1, "L"), (-1, "R")):
        b.ellipsoid((sign * 0.14, 0.735, 0), (0.055, 0.05, 0.055), "dress", "UpperArm_" + side, rows=5, columns=8)
    # The ribbon: a bow at the back of the waist, its tail on the part's own bones.
    b.ellipsoid((0, 0.60, -0.115), (0.07, 0.035, 0.02), "ribbon", "Hips", rows=4, columns=8)
    points = [RIBBON[n][1] for n in RIBBON]
    b.tube([(points[0], 0.025), (points[1], 0.022), (points[2], 0.016)], "ribbon",
           chain_bind(["Ribbon1", "Ribbon2"], [p[1] for p in points]), columns=6)
    return b


def tunic_mesh():
    """The cloth and the belt, as two primitives."""
    cloth, belt = MeshBuilder(), MeshBuilder()
    cloth.tube([((0, 0.56, 0), 0.108), ((0, 0.66, 0), 0.103), ((0, 0.78, 0), 0.119), ((0, 0.818, 0), 0.06)],
               "tunic", torso_bind, columns=12)
    belt.tube([((0, 0.50, 0), 0.107), ((0, 0.56, 0), 0.109)], "belt", torso_bind, columns=12, caps=False)
    cloth.tube([((0, 0.50, 0), 0.106), ((0, 0.38, 0), 0.135)], "tunic", "Hips", columns=12, caps=False)
    for sign, side in ((1, "L"), (-1, "R")):
        cloth.tube([((sign * 0.135, 0.77, 0), 0.045), ((sign * 0.145, 0.63, 0), 0.042)], "tunic",
                   "UpperArm_" + side, columns=8)
        belt.tube([((sign * 0.065, 0.44, 0), 0.056), ((sign * 0.065, 0.36, 0), 0.054)], "belt",
                  "UpperLeg_" + side, columns=8)
    return [cloth, belt]


def hair_mesh():
    b = MeshBuilder()
    r = HEAD_RADIUS + 0.015
    # A cap over the top of the head, with a fringe over the brow.
    b.ellipsoid((0, 0.035, -0.015), (r, r, r), "hair", "HairBase", rows=8, columns=16, top=0, bottom=math.pi * 0.5)
    b.ellipsoid((0, 0.078, 0.105), (0.15, 0.05, 0.08), "hairlight", "HairBase", rows=5, columns=10)
    points = [HAIR[n][1] for n in ("Tail1", "Tail2", "Tail3", "TailTip")]
    b.tube([(points[0], 0.04), (points[1], 0.055), (points[2], 0.045), (points[3], 0.012)], "hair",
           chain_bind(["Tail1", "Tail2", "Tail3"], [p[1] for p in points]), columns=10)
    return b


def wand_mesh():
    b = MeshBuilder()
    b.tube([((0, -0.03, -0.02), 0.011), ((0, 0.10, 0.17), 0.009)], "wood", None, columns=6)
    b.ellipsoid((0, 0.11, 0.185), (0.04, 0.04, 0.015), "star", None, rows=4, columns=10)
    return b


def platform_mesh():
    """The round stage she stands on, its top at y = 0."""
    b = MeshBuilder()
    b.tube([((0, -0.05, 0), 0.4), ((0, 0, 0), 0.39)], "stagerim", None, columns=32, caps=False)
    b.disc((0, 0, 0), 0.39, (0, 1, 0), "stage", None, columns=32)
    return b


def joint_nodes(skeleton, names):
    """glTF nodes of the named joints (parents first), translations relative to the parent."""
    index = {name: i for i, name in enumerate(names)}
    nodes = []
    for name in names:
        parent, world = skeleton[name]
        above = skeleton[parent][1] if parent else (0, 0, 0)
        node = {"name": name, "translation": list(sub(world, above))}
        children = [index[n] for n in names if skeleton[n][0] == name]
        if children:
            node["children"] = children
        nodes.append(node)
    return nodes


def write_model(file, mesh_name, builders, skeleton=None, joints=(), animations=None):
    """builders: one MeshBuilder, or a list of them for a mesh of several primitives."""
    buffer = models.Buffer()
    joint_index = {name: i for i, name in enumerate(joints)}
    primitives = []
    for builder in builders if isinstance(builders, list) else [builders]:
        attributes = builder.attributes(buffer, joint_index)
        indices = buffer.add("H", builder.indices, "SCALAR", models.USHORT, models.ELEMENTS)
        primitives.append({"attributes": attributes, "indices": indices})
    nodes = joint_nodes(skeleton, list(joints)) if joints else []
    mesh_node = {"name": mesh_name, "mesh": 0}
    doc = {"asset": {"version": "2.0", "generator": GENERATOR}, "scene": 0,
           "meshes": [{"name": mesh_name, "primitives": primitives}]}
    roots = [i for i, name in enumerate(joints) if skeleton[name][0] not in joint_index]
    if joints:
        inverse = [(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0) + tuple(-v for v in skeleton[n][1]) + (1,) for n in joints]
        mesh_node["skin"] = 0
        doc["skins"] = [{"name": mesh_name + "Rig", "joints": list(range(len(joints))), "skeleton": roots[0],
                         "inverseBindMatrices": buffer.add("16f", inverse, "MAT4", models.FLOAT)}]
    nodes.append(mesh_node)
    doc["nodes"] = nodes
    doc["scenes"] = [{"nodes": roots + [len(nodes) - 1]}]
    if animations:
        doc["animations"] = [animation(buffer, joint_index, *clip) for clip in animations]
    doc["bufferViews"] = buffer.views
    doc["accessors"] = buffer.accessors
    doc["buffers"] = [{"byteLength": len(buffer.data),
                       "uri": "data:application/octet-stream;base64," + base64.b64encode(buffer.data).decode()}]
    with open(os.path.join(OUT, "models", file), "w") as f:
        json.dump(doc, f, separators=(",", ":"))
        f.write("\n")


def quat(axis, degrees):
    half = math.radians(degrees) / 2
    a = normalize(axis)
    return (a[0] * math.sin(half), a[1] * math.sin(half), a[2] * math.sin(half), math.cos(half))


def animation(buffer, joint_index, name, length, tracks, events):
    """tracks: joint -> (axis, [(time, degrees)...]); events as the importer reads them."""
    samplers, channels = [], []
    for joint, (axis, keys) in tracks.items():
        times = buffer.add("f", [(t,) for t, _ in keys], "SCALAR", models.FLOAT, minmax=True)
        values = buffer.add("4f", [quat(axis, d) for _, d in keys], "VEC4", models.FLOAT)
        samplers.append({"input": times, "output": values, "interpolation": "LINEAR"})
        channels.append({"sampler": len(samplers) - 1, "target": {"node": joint_index[joint], "path": "rotation"}})
    doc = {"name": name, "samplers": samplers, "channels": channels}
    if events:
        doc["extras"] = {"events": events}
    return doc


def wave(amplitude, length, phase=0.0, steps=8):
    return [(length * i / steps, amplitude * math.sin(2 * math.pi * (i / steps + phase))) for i in range(steps + 1)]


def clips():
    idle = ("idle", 2.0, {
        "Spine": ((1, 0, 0), wave(2.5, 2.0)),
        "Head": ((0, 0, 1), wave(4.0, 2.0, 0.25)),
        "UpperArm_L": ((0, 0, 1), [(t, 4 + d) for t, d in wave(3.0, 2.0)]),
        "UpperArm_R": ((0, 0, 1), [(t, -4 - d) for t, d in wave(3.0, 2.0)]),
    }, [])
    # A full turn about y: keys every 45 degrees, so each step is the short way round.
    turn_keys = [(0.25 + 1.6 * i / 8, 360.0 * i / 8) for i in range(9)]
    turn = ("turn", 2.2, {
        "Root": ((0, 1, 0), [(0.0, 0.0)] + turn_keys + [(2.2, 360.0)]),
        "UpperArm_L": ((0, 0, 1), [(0, 4), (0.5, 35), (1.6, 35), (2.2, 4)]),
        "UpperArm_R": ((0, 0, 1), [(0, -4), (0.5, -35), (1.6, -35), (2.2, -4)]),
    }, [{"time": 1.05, "functionName": "OnCallAnim", "stringParameter": "turn_back"},
        {"time": 2.1, "functionName": "OnCallAnim", "stringParameter": "turn_done"}])
    return [idle, turn]


# --- Templates (engine space: x mirrored) -------------------------------------------------------

def engine_position(p):
    return [round(-p[0], 6) + 0.0, round(p[1], 6), round(p[2], 6)]


class Ids:
    """Template ids by name, handed out on first use, so a reference may name a later node."""

    def __init__(self):
        self.by_name = {}

    def of(self, name):
        return self.by_name.setdefault(name, len(self.by_name) + 1)

    def ref(self, name):
        return {"ref": self.of(name)}


def bone_tree(skeleton, name, ids, extra=None):
    """Template nodes of a skeleton from `name` down; extra(name) gives (components, children)."""
    parent, world = skeleton[name]
    above = skeleton[parent][1] if parent in skeleton else (0, 0, 0)
    node = {"id": ids.of(name), "name": name, "transform": {"localPosition": engine_position(sub(world, above))}}
    components, children = extra(name) if extra else ([], [])
    children = [bone_tree(skeleton, n, ids, extra) for n in skeleton if skeleton[n][0] == name] + children
    if components:
        node["components"] = components
    if children:
        node["children"] = children
    return node


def skinned(ids, name, mesh, bones, root, materials=("models/toon.mat",)):
    return {"id": ids.of(name), "name": name, "components": [
        {"type": "SkinnedMeshRenderer", "id": ids.of(name + ".renderer"),
         "fields": {"sharedMesh": mesh, "sharedMaterials": list(materials),
                    "bones": [ids.ref(b) for b in bones], "rootBone": ids.ref(root)}}]}


def spring(ids, skeleton, chain, radius, stiffness, part):
    """Swaykit.Bone components for a chain: each bone aims at the next; the last is the tip."""
    def extra(name):
        if name not in chain[:-1]:
            return [], []
        child = chain[chain.index(name) + 1]
        return [{"type": "Swaykit.Bone", "fields": {
            "child": ids.ref(child), "boneAxis": engine_position(sub(skeleton[child][1], skeleton[name][1])),
            "radius": radius, "stiffnessForce": stiffness, "dragForce": 0.2, "part": part}}], []
    return extra


def marker(ids, name, offset, components=()):
    node = {"id": ids.of(name), "name": name, "transform": {"localPosition": engine_position(offset)}}
    if components:
        node["components"] = list(components)
    return node


def collider(radius, part):
    return {"type": "Swaykit.BoneCollider", "fields": {"radius": radius, "part": part}}


def character_template(body_joints):
    ids = Ids()
    head_centre = sub(HEAD_CENTRE, SKELETON["Head"][1])
    # Mount points and the spheres that keep the hair off the head and the ribbon off the skirt.
    markers = {"Head": [("HairRoot", head_centre, []), ("FaceRoot", (0, 0.14, 0.17), []),
                        ("HeadCollider", head_centre, [collider(HEAD_RADIUS, "UP")])],
               "Hips": [("SkirtCollider", (0, -0.08, 0), [collider(0.17, "DOWN")])],
               "Hand_R": [("HandRoot_R", (0, -0.03, 0), [])], "Hand_L": [("HandRoot_L", (0, -0.03, 0), [])],
               "Neck": [("NeckRoot", (0, 0.02, 0), [])], "Chest": [("WingRoot", (0, 0, -0.12), [])]}

    def extra(name):
        return [], [marker(ids, n, offset, parts) for n, offset, parts in markers.get(name, [])]

    root_id = ids.of("Character")
    skeleton = bone_tree(SKELETON, "Root", ids, extra)
    body = skinned(ids, "Body", "models/body.gltf/body.mesh", body_joints, "Root")
    return {"format": 1, "root": {
        "id": root_id, "name": "Character",
        "components": [
            {"type": "Animator", "fields": {"runtimeAnimatorController": "moves.controller"}},
            {"type": "GCharacter", "fields": {
                "boneRoot": ids.ref("Root"), "faceRoot": ids.ref("FaceRoot"), "hairRoot": ids.ref("HairRoot"),
                "wingRoot": ids.ref("WingRoot"), "neckRoot": ids.ref("NeckRoot"),
                "handRoots": [ids.ref("HandRoot_R"), ids.ref("HandRoot_L")],
                "rootSMR": ids.ref("Body.renderer")}},
            {"type": "Swaykit.BoneManager", "fields": {"isWindActive": True, "windVec": [0.0005, 0, 0]}}],
        "children": [skeleton, body]}}


def part_template(name, mesh, skeleton, joints, chain=None, materials=("models/toon.mat",)):
    """A skinned part: the bones its renderer uses (named like the character's), a chain of its
    own with spring bones, and the renderer."""
    ids = Ids()
    root_id = ids.of(name)
    bones = {n: skeleton[n] for n in joints + (chain or [])}
    extra = spring(ids, skeleton, chain, 0.02, 0.06, "DOWN") if chain else None
    top = [n for n in bones if bones[n][0] not in bones]
    trees = [bone_tree(bones, n, ids, extra) for n in top]
    renderer = skinned(ids, name + "Mesh", mesh, joints, top[0], materials)
    return {"format": 1, "root": {"id": root_id, "name": name, "children": trees + [renderer]}}


def hair_template(joints):
    ids = Ids()
    root_id = ids.of("Hair")
    tree = bone_tree(HAIR, "HairBase", ids, spring(ids, HAIR, ["Tail1", "Tail2", "Tail3", "TailTip"], 0.03, 0.08, "UP"))
    renderer = skinned(ids, "HairMesh", "models/hair-model.gltf/hair.mesh", joints, "HairBase")
    return {"format": 1, "root": {"id": root_id, "name": "Hair", "children": [tree, renderer]}}


def wand_template():
    return {"format": 1, "root": {"name": "Wand", "children": [{"name": "WandMesh", "components": [
        {"type": "MeshFilter", "fields": {"sharedMesh": "models/wand-model.gltf/wand.mesh"}},
        {"type": "MeshRenderer", "fields": {"sharedMaterials": ["models/toon.mat"]}}]}]}}


def platform_template():
    return {"format": 1, "root": {"name": "Platform", "components": [
        {"type": "MeshFilter", "fields": {"sharedMesh": "models/platform-model.gltf/platform.mesh"}},
        {"type": "MeshRenderer", "fields": {"sharedMaterials": ["models/toon.mat"]}}]}}


def controller():
    return {"format": "tv-animator-controller", "version": 1,
            "parameters": [{"name": "Turn", "type": "trigger"}],
            "states": [{"name": "idle", "clip": "models/body.gltf/idle.clip", "loop": True,
                        "transitions": [{"to": "turn", "duration": 0.2,
                                         "conditions": [{"parameter": "Turn", "mode": "if"}]}]},
                       {"name": "turn", "clip": "models/body.gltf/turn.clip", "loop": False,
                        "transitions": [{"to": "idle", "exitTime": 1, "duration": 0.25}]}],
            "defaultState": "idle"}


def write_json(name, doc):
    text = json.dumps(doc, indent=1)
    # Short lists of numbers and references on one line each.
    text = re.sub(r"\[\s+([-0-9.e,\s]+?)\s+\]", lambda m: "[" + re.sub(r",\s+", ", ", m.group(1)) + "]", text)
    text = re.sub(r"\{\s+(\"ref\": \d+)\s+\}", r"{\1}", text)
    with open(os.path.join(OUT, name), "w") as f:
        f.write(text + "\n")


def main():
    os.makedirs(os.path.join(OUT, "models"), exist_ok=True)
    body_joints = list(SKELETON)
    dress_joints = ["Root", "Hips", "Spine", "Chest", "UpperArm_L", "UpperArm_R", "Ribbon1", "Ribbon2"]
    dress_skeleton = {**SKELETON, **RIBBON}
    tunic_joints = ["Root", "Hips", "Spine", "Chest", "UpperArm_L", "UpperArm_R", "UpperLeg_L", "UpperLeg_R"]
    hair_joints = ["HairBase", "Tail1", "Tail2", "Tail3"]
    write_model("body.gltf", "Body", body_mesh(), SKELETON, body_joints, clips())
    write_model("dress-model.gltf", "Dress", dress_mesh(), dress_skeleton, dress_joints)
    write_model("tunic-model.gltf", "Tunic", tunic_mesh(), SKELETON, tunic_joints)
    write_model("hair-model.gltf", "Hair", hair_mesh(), HAIR, hair_joints)
    write_model("wand-model.gltf", "Wand", wand_mesh())
    write_model("platform-model.gltf", "Platform", platform_mesh())
    with open(os.path.join(OUT, "models/palette.png"), "wb") as f:
        f.write(models.png(64, 64, palette_pixel))
    for material in ("toon", "belt"):
        write_json("models/" + material + ".mat", {"format": "tv-material", "version": 1, "shader": "Simple/Lit",
                                                   "properties": {"_MainTex": {"texture": "models/palette.png"},
                                                                  "_Color": [1, 1, 1, 1]}})
    write_json("Character.json", character_template(body_joints))
    write_json("Dress.json", part_template("Dress", "models/dress-model.gltf/dress.mesh", dress_skeleton, dress_joints,
                                           chain=["Ribbon1", "Ribbon2", "RibbonTip"]))
    write_json("Tunic.json", part_template("Tunic", "models/tunic-model.gltf/tunic.mesh", SKELETON, tunic_joints,
                                           materials=("models/toon.mat", "models/belt.mat")))
    write_json("Hair.json", hair_template(hair_joints))
    write_json("Wand.json", wand_template())
    write_json("Platform.json", platform_template())
    write_json("moves.controller", controller())
    write_json("bundle.json", {"dependencies": []})


if __name__ == "__main__":
    main()
