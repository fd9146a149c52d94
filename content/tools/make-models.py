#!/usr/bin/env python3
"""Writes the glTF models the sample game and the tests use, so no third-party model files are
needed. Run from the repository root; the outputs are checked in beside this script's targets:

  content/sample/bundles/scene3d/models/crate.gltf   a textured cube (normals, uv, one buffer
  content/sample/bundles/scene3d/models/crate-wood.png embedded as a data: URI) and its texture
  tests/content/models/bar.gltf                      a skinned bar of two bones, with an
  tests/content/models/bar.bin                       external buffer and a "bend" animation
  tests/content/models/bar.glb                       the same bar as one binary file

glTF space is right-handed with +y up and the front facing +z; triangles wind counter-clockwise
seen from their front.
"""

import base64
import json
import math
import os
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def png(width, height, pixel):
    """An RGBA PNG whose first row is the top of the image."""
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def crate_pixel(x, y):
    """Planks of wood inside a dark frame, with a diagonal brace; a red mark in the top-left
    corner shows which way up the texture lands."""
    if x < 8 and y < 8:
        return (200, 30, 30, 255)
    if x < 4 or y < 4 or x >= 60 or y >= 60:
        return (70, 45, 25, 255)
    if abs(x - y) < 3:
        return (110, 70, 35, 255)
    grain = 150 + (y // 8 % 2) * 20 + ((x * 7 + y * 3) % 11)
    return (grain, int(grain * 0.7), int(grain * 0.4), 255)


class Buffer:
    """Accessors packed into one buffer, each view aligned to 4 bytes."""

    def __init__(self):
        self.data = bytearray()
        self.views = []
        self.accessors = []

    def add(self, fmt, rows, kind, component, target=None, minmax=False):
        while len(self.data) % 4:
            self.data.append(0)
        start = len(self.data)
        for row in rows:
            self.data += struct.pack("<" + fmt, *row)
        view = {"buffer": 0, "byteOffset": start, "byteLength": len(self.data) - start}
        if target:
            view["target"] = target
        self.views.append(view)
        accessor = {"bufferView": len(self.views) - 1, "componentType": component, "count": len(rows), "type": kind}
        if minmax:
            accessor["min"] = [min(r[i] for r in rows) for i in range(len(rows[0]))]
            accessor["max"] = [max(r[i] for r in rows) for i in range(len(rows[0]))]
        self.accessors.append(accessor)
        return len(self.accessors) - 1


FLOAT, USHORT, UBYTE = 5126, 5123, 5121
ARRAY, ELEMENTS = 34962, 34963


def cube(buffer):
    """A unit cube: four corners per face so each face has its own normal and full uv square."""
    faces = [((1, 0, 0), (0, 0, -1), (0, 1, 0)), ((-1, 0, 0), (0, 0, 1), (0, 1, 0)),
             ((0, 1, 0), (1, 0, 0), (0, 0, -1)), ((0, -1, 0), (1, 0, 0), (0, 0, 1)),
             ((0, 0, 1), (1, 0, 0), (0, 1, 0)), ((0, 0, -1), (-1, 0, 0), (0, 1, 0))]
    positions, normals, uvs, indices = [], [], [], []
    for normal, right, up in faces:
        base = len(positions)
        for u, v in ((0, 0), (1, 0), (1, 1), (0, 1)):
            # Seen from outside: right along +u, up along +v; glTF v runs down the image.
            p = [0.5 * normal[i] + (u - 0.5) * right[i] + (v - 0.5) * up[i] for i in range(3)]
            positions.append(p)
            normals.append(normal)
            uvs.append((u, 1 - v))
        indices += [(base,), (base + 1,), (base + 2,), (base,), (base + 2,), (base + 3,)]
    return {
        "POSITION": buffer.add("3f", positions, "VEC3", FLOAT, ARRAY, minmax=True),
        "NORMAL": buffer.add("3f", normals, "VEC3", FLOAT, ARRAY),
        "TEXCOORD_0": buffer.add("2f", uvs, "VEC2", FLOAT, ARRAY),
    }, buffer.add("H", indices, "SCALAR", USHORT, ELEMENTS)


def write_crate():
    folder = os.path.join(ROOT, "content/sample/bundles/scene3d/models")
    os.makedirs(folder, exist_ok=True)
    buffer = Buffer()
    attributes, indices = cube(buffer)
    doc = {
        "asset": {"version": "2.0", "generator": "content/tools/make-models.py"},
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": [{"name": "Crate", "mesh": 0}],
        "meshes": [{"name": "Crate", "primitives": [{"attributes": attributes, "indices": indices, "material": 0}]}],
        "materials": [{"name": "Crate", "pbrMetallicRoughness": {"baseColorTexture": {"index": 0}}}],
        "textures": [{"source": 0}],
        "images": [{"uri": "crate-wood.png"}],
        "buffers": [{"byteLength": len(buffer.data),
                     "uri": "data:application/octet-stream;base64," + base64.b64encode(buffer.data).decode()}],
        "bufferViews": buffer.views,
        "accessors": buffer.accessors,
    }
    with open(os.path.join(folder, "crate.gltf"), "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")
    with open(os.path.join(folder, "crate-wood.png"), "wb") as f:
        f.write(png(64, 64, crate_pixel))


def bar(buffer):
    """A bar 0.5 wide and 2 tall standing on the origin, in four rings: the lower half follows
    bone "Lower", the upper half bone "Upper" (which starts at y = 1), blended at the middle."""
    positions, joints, weights, indices = [], [], [], []
    rings = [0.0, 0.5, 1.0, 1.5, 2.0]
    corners = [(-0.25, 0.25), (0.25, 0.25), (0.25, -0.25), (-0.25, -0.25)]
    for y in rings:
        for x, z in corners:
            positions.append((x, y, z))
            upper = 0.0 if y < 1.0 else (0.5 if y == 1.0 else 1.0)
            joints.append((0, 1, 0, 0))
            weights.append((1 - upper, upper, 0, 0))
    for ring in range(len(rings) - 1):
        for side in range(4):
            a = ring * 4 + side
            b = ring * 4 + (side + 1) % 4
            c, d = a + 4, b + 4
            # Outward faces, counter-clockwise seen from outside.
            indices += [(a,), (b,), (d,), (a,), (d,), (c,)]
    attributes = {
        "POSITION": buffer.add("3f", positions, "VEC3", FLOAT, ARRAY, minmax=True),
        "JOINTS_0": buffer.add("4B", joints, "VEC4", UBYTE, ARRAY),
        "WEIGHTS_0": buffer.add("4f", weights, "VEC4", FLOAT, ARRAY),
    }
    return attributes, buffer.add("H", indices, "SCALAR", USHORT, ELEMENTS)


def bar_document(buffer):
    attributes, indices = bar(buffer)
    # Inverse bind matrices: Lower at the origin, Upper at y = 1 (column-major).
    inverse_bind = buffer.add("16f", [(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1),
                                      (1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1)], "MAT4", FLOAT)
    half = math.sqrt(0.5)
    times = buffer.add("f", [(0.0,), (1.0,)], "SCALAR", FLOAT, minmax=True)
    # Upper turns 90 degrees about +z: in glTF's right-handed space, from +y towards -x.
    turn = buffer.add("4f", [(0, 0, 0, 1), (0, 0, half, half)], "VEC4", FLOAT)
    return {
        "asset": {"version": "2.0", "generator": "content/tools/make-models.py"},
        "scene": 0,
        "scenes": [{"nodes": [0, 1]}],
        "nodes": [
            {"name": "Bar", "mesh": 0, "skin": 0},
            {"name": "Lower", "children": [2]},
            {"name": "Upper", "translation": [0, 1, 0]},
        ],
        "meshes": [{"name": "Bar", "primitives": [{"attributes": attributes, "indices": indices}]}],
        "skins": [{"name": "Rig", "joints": [1, 2], "skeleton": 1, "inverseBindMatrices": inverse_bind}],
        "animations": [{"name": "bend", "samplers": [{"input": times, "output": turn, "interpolation": "LINEAR"}],
                        "channels": [{"sampler": 0, "target": {"node": 2, "path": "rotation"}}]}],
        "bufferViews": buffer.views,
        "accessors": buffer.accessors,
    }


def write_bar():
    folder = os.path.join(ROOT, "tests/content/models")
    os.makedirs(folder, exist_ok=True)
    buffer = Buffer()
    doc = bar_document(buffer)
    doc["buffers"] = [{"byteLength": len(buffer.data), "uri": "bar.bin"}]
    with open(os.path.join(folder, "bar.gltf"), "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")
    with open(os.path.join(folder, "bar.bin"), "wb") as f:
        f.write(buffer.data)
    # The binary container: a JSON chunk and a BIN chunk, each padded to 4 bytes.
    doc["buffers"] = [{"byteLength": len(buffer.data)}]
    text = json.dumps(doc).encode()
    text += b" " * (-len(text) % 4)
    data = bytes(buffer.data) + b"\0" * (-len(buffer.data) % 4)
    body = struct.pack("<I4s", len(text), b"JSON") + text + struct.pack("<I4s", len(data), b"BIN\0") + data
    with open(os.path.join(folder, "bar.glb"), "wb") as f:
        f.write(struct.pack("<4sII", b"glTF", 2, 12 + len(body)) + body)


if __name__ == "__main__":
    write_crate()
    write_bar()
