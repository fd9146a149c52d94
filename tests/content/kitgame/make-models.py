#!/usr/bin/env python3
"""Writes the kit game's small glTF models into bundles/kit/models/ and its three pictures into
bundles/kit/ (run from the repository root; the output is checked in). Everything is boxes: a
body on a five-bone skeleton with a looping "wave" clip whose top calls OnCallAnim, a vest on the
same bone names, a ponytail of three bones hanging from the head, a wand, a ground quad, a flat
disc that casts the blob shadow and a sign with a lightmap uv set."""

import base64
import json
import math
import struct
import zlib
from pathlib import Path

OUT = Path("tests/content/kitgame/bundles/kit/models")
PICTURES = OUT.parent


def png(name, width, height, pixel):
    """pixel(x, y) gives (r, g, b) or (r, g, b, a); y counts from the top row."""
    channels = len(pixel(0, 0))
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 6 if channels == 4 else 2, 0, 0, 0)
    (PICTURES / name).write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                                  chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


class Gltf:
    def __init__(self):
        self.doc = {"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": []}], "nodes": [],
                    "meshes": [], "accessors": [], "bufferViews": []}
        self.data = bytearray()

    def accessor(self, fmt, kind, rows, component, minmax=False, target=None):
        while len(self.data) % 4:
            self.data.append(0)
        start = len(self.data)
        for row in rows:
            self.data += struct.pack("<" + fmt * (len(row) if isinstance(row, tuple) else 1),
                                     *(row if isinstance(row, tuple) else (row,)))
        view = {"buffer": 0, "byteOffset": start, "byteLength": len(self.data) - start}
        if target:
            view["target"] = target
        self.doc["bufferViews"].append(view)
        acc = {"bufferView": len(self.doc["bufferViews"]) - 1, "componentType": component,
               "count": len(rows), "type": kind}
        if minmax:
            acc["min"] = [min(r[i] for r in rows) for i in range(3)]
            acc["max"] = [max(r[i] for r in rows) for i in range(3)]
        self.doc["accessors"].append(acc)
        return len(self.doc["accessors"]) - 1

    def node(self, name, translation=(0, 0, 0), children=(), **extra):
        n = {"name": name}
        if any(translation):
            n["translation"] = list(translation)
        if children:
            n["children"] = list(children)
        n.update(extra)
        self.doc["nodes"].append(n)
        return len(self.doc["nodes"]) - 1

    def mesh(self, name, boxes, skinned, uv2=False):
        """boxes: (centre, half size, joint); every vertex of a box on its joint alone."""
        pos, nrm, uv, idx, joints, weights = [], [], [], [], [], []
        faces = [((1, 0, 0), (0, 1, 0), (0, 0, 1)), ((-1, 0, 0), (0, 0, 1), (0, 1, 0)),
                 ((0, 1, 0), (0, 0, 1), (1, 0, 0)), ((0, -1, 0), (1, 0, 0), (0, 0, 1)),
                 ((0, 0, 1), (1, 0, 0), (0, 1, 0)), ((0, 0, -1), (0, 1, 0), (1, 0, 0))]
        for centre, half, joint in boxes:
            for n, a, b in faces:
                base = len(pos)
                for sa, sb in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
                    p = tuple(centre[i] + half[i] * (n[i] + sa * a[i] + sb * b[i]) for i in range(3))
                    pos.append(p)
                    nrm.append(tuple(float(c) for c in n))
                    uv.append((0.5 + 0.5 * sa, 0.5 + 0.5 * sb))
                    joints.append((joint, 0, 0, 0))
                    weights.append((1.0, 0.0, 0.0, 0.0))
                idx += [base, base + 1, base + 2, base, base + 2, base + 3]
        attrs = {"POSITION": self.accessor("f", "VEC3", pos, 5126, True, 34962),
                 "NORMAL": self.accessor("f", "VEC3", nrm, 5126, target=34962),
                 "TEXCOORD_0": self.accessor("f", "VEC2", uv, 5126, target=34962)}
        if uv2:
            # The lightmap set: each box's faces side by side across the map.
            attrs["TEXCOORD_1"] = self.accessor("f", "VEC2", [((i // 4) / (len(pos) // 4) + u / (len(pos) // 4), v)
                                                            for i, (u, v) in enumerate(uv)], 5126, target=34962)
        if skinned:
            attrs["JOINTS_0"] = self.accessor("H", "VEC4", joints, 5123, target=34962)
            attrs["WEIGHTS_0"] = self.accessor("f", "VEC4", weights, 5126, target=34962)
        ind = self.accessor("I", "SCALAR", idx, 5125, target=34963)
        self.doc["meshes"].append({"name": name, "primitives": [{"attributes": attrs, "indices": ind}]})
        return len(self.doc["meshes"]) - 1

    def skin(self, name, joints, world):
        """world: each joint's world translation (no rotations at rest)."""
        mats = [(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -w[0], -w[1], -w[2], 1) for w in world]
        ibm = self.accessor("f", "MAT4", mats, 5126)
        self.doc.setdefault("skins", []).append({"name": name, "joints": joints, "skeleton": joints[0],
                                                 "inverseBindMatrices": ibm})
        return len(self.doc["skins"]) - 1

    def write(self, name, roots):
        self.doc["scenes"][0]["nodes"] = roots
        self.doc["buffers"] = [{"byteLength": len(self.data), "uri": "data:application/octet-stream;base64,"
                                + base64.b64encode(bytes(self.data)).decode()}]
        (OUT / name).write_text(json.dumps(self.doc, indent=1) + "\n")


def body():
    g = Gltf()
    # Root > Hips > Spine > Head, with HandR off the spine: world heights 0, 0.5, 0.8, 1.1.
    head = g.node("Head", (0, 0.3, 0))
    hand = g.node("HandR", (0.32, 0.15, 0))
    spine = g.node("Spine", (0, 0.3, 0), [head, hand])
    hips = g.node("Hips", (0, 0.5, 0), [spine])
    root = g.node("Root", (0, 0, 0), [hips])
    world = [(0, 0, 0), (0, 0.5, 0), (0, 0.8, 0), (0, 1.1, 0), (0.32, 0.95, 0)]
    skin = g.skin("KidRig", [root, hips, spine, head, hand], world)
    mesh = g.mesh("body", [((0, 0.25, 0), (0.06, 0.25, 0.06), 1),      # legs
                           ((0, 0.72, 0), (0.16, 0.22, 0.1), 2),       # torso
                           ((0.22, 0.9, 0), (0.12, 0.04, 0.04), 4),    # arm to the hand
                           ((0, 1.22, 0), (0.12, 0.12, 0.12), 3)], True)
    skinned = g.node("Body", mesh=mesh, skin=skin)
    # The wave: the spine turns 30 degrees about y and back, once a second, calling OnCallAnim at
    # the top of each swing.
    times = [0.0, 0.5, 1.0]
    rots = [(0, 0, 0, 1), (0, math.sin(math.radians(15)), 0, math.cos(math.radians(15))), (0, 0, 0, 1)]
    t = g.accessor("f", "SCALAR", times, 5126)
    g.doc["accessors"][t]["min"] = [0.0]
    g.doc["accessors"][t]["max"] = [1.0]
    r = g.accessor("f", "VEC4", rots, 5126)
    g.doc["animations"] = [{"name": "wave", "samplers": [{"input": t, "output": r}],
                            "channels": [{"sampler": 0, "target": {"node": spine, "path": "rotation"}}],
                            "extras": {"events": [{"time": 0.5, "functionName": "OnCallAnim",
                                                   "stringParameter": "wave_top"}]}}]
    g.write("kid.gltf", [root, skinned])


def ponytail():
    g = Gltf()
    c = g.node("TailC", (0, -0.12, -0.02))
    b = g.node("TailB", (0, -0.12, -0.02), [c])
    a = g.node("TailA", (0, 0.05, -0.14), [b])
    head = g.node("Head", (0, 1.1, 0), [a])
    skin = g.skin("TailRig", [head, a, b, c],
                  [(0, 1.1, 0), (0, 1.15, -0.14), (0, 1.03, -0.16), (0, 0.91, -0.18)])
    mesh = g.mesh("ponytail", [((0, 1.34, 0), (0.13, 0.03, 0.13), 0),
                               ((0, 1.1, -0.15), (0.04, 0.06, 0.04), 1),
                               ((0, 0.98, -0.17), (0.035, 0.06, 0.035), 2),
                               ((0, 0.86, -0.19), (0.03, 0.06, 0.03), 3)], True)
    skinned = g.node("Ponytail", mesh=mesh, skin=skin)
    g.write("ponytail.gltf", [head, skinned])


def vest():
    # An UPPER garment on the body's own bone names, so Combine maps it onto the kid's skeleton.
    g = Gltf()
    spine = g.node("Spine", (0, 0.3, 0))
    hips = g.node("Hips", (0, 0.5, 0), [spine])
    root = g.node("Root", (0, 0, 0), [hips])
    skin = g.skin("VestRig", [root, hips, spine], [(0, 0, 0), (0, 0.5, 0), (0, 0.8, 0)])
    mesh = g.mesh("vest", [((0, 0.78, 0), (0.175, 0.14, 0.115), 2), ((0, 0.55, 0), (0.17, 0.06, 0.11), 1)], True)
    g.write("vest.gltf", [root, g.node("Vest", mesh=mesh, skin=skin)])


def prop(name, boxes, uv2=False):
    g = Gltf()
    mesh = g.mesh(name, boxes, False, uv2)
    g.write(name + ".gltf", [g.node(name.capitalize(), mesh=mesh)])


if __name__ == "__main__":
    OUT.mkdir(parents=True, exist_ok=True)
    body()
    ponytail()
    vest()
    prop("wand", [((0, 0, 0.12), (0.015, 0.015, 0.12), 0), ((0, 0, 0.25), (0.035, 0.035, 0.035), 0)])
    prop("ground", [((0, -0.01, 0), (2.0, 0.01, 2.0), 0)])
    prop("sign", [((0, 0.5, 0), (0.4, 0.25, 0.03), 0)], uv2=True)
    prop("disc", [((0, 0, 0), (0.25, 0.005, 0.25), 0)])
    # The watermark: an opaque orange bar between half-transparent rows, which are not copied.
    png("mark.png", 16, 8, lambda x, y: (255, 140, 0, 255 if 2 <= y < 6 else 128))
    png("checker.png", 8, 8, lambda x, y: (60, 160, 60) if (x // 2 + y // 2) % 2 else (200, 230, 120))
    png("sign-light.png", 4, 4, lambda x, y: (255, 120 + 30 * x, 60))
