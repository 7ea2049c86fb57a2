#!/usr/bin/env python3
"""Writes the machine models of the 3D simulation view into files/: one engine scene file (.irr)
per machine kind, built of plain boxes and cylinders in text meshes (.obj with their .mtl), and the
compactor's animated body (a text .x mesh whose animation turns the drum once from the first frame
to the last). The archive tool packs every file of files/ into "3dRender.dat".

The scene files keep the node ids the machine objects look for: part nodes, invisible marker nodes
whose positions give joint points and model dimensions, the camera mount (id 101) under the part
that carries it, and nodes the objects discard after loading. Markers and discards sit below the
model's top part, so that they leave the scene with the model, even when a load fails. Models are in metres with X to the
right, Y up and Z forwards; every part is modelled in place in the model's frame, so the joint
markers are the pivot points in that frame.

Run it in this folder after changing a model; the files it writes are kept in the repository."""

import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "files")


def fmt(v):
    return "%.6f" % v


# ---- Text meshes ----

class Buffer:
    """One material of a mesh: its faces become one mesh buffer when the engine loads the mesh."""

    def __init__(self, mesh, name, colour):
        self.mesh = mesh
        self.name = name.replace(" ", "_")  # the mesh reader takes a material name as one word
        self.colour = colour  # (r, g, b), 0..255
        self.faces = []  # lists of (vertex index, texture coordinate index)

    def quad(self, a, b, c, d):
        m = self.mesh
        corners = [m.vertex(p) for p in (a, b, c, d)]
        uvs = [m.uv(t) for t in ((0, 0), (1, 0), (1, 1), (0, 1))]
        self.faces.append(list(zip(corners, uvs)))

    def box(self, lo, hi):
        x0, y0, z0 = lo
        x1, y1, z1 = hi
        p = [(x0, y0, z0), (x1, y0, z0), (x1, y1, z0), (x0, y1, z0),
             (x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)]
        for a, b, c, d in ((0, 3, 2, 1), (4, 5, 6, 7), (0, 4, 7, 3), (1, 2, 6, 5), (3, 7, 6, 2), (0, 1, 5, 4)):
            self.quad(p[a], p[b], p[c], p[d])
        return self

    def cylinder(self, centre, radius, half, axis, sides=16):
        """A closed cylinder about `centre` along axis 0 (X) or 2 (Z), `half` its half length."""
        def point(angle, side):
            u = radius * math.cos(angle)
            v = radius * math.sin(angle)
            cx, cy, cz = centre
            if axis == 0:
                return (cx + side * half, cy + v, cz + u)
            return (cx + u, cy + v, cz + side * half)
        for i in range(sides):
            a0 = 2 * math.pi * i / sides
            a1 = 2 * math.pi * (i + 1) / sides
            self.quad(point(a0, -1), point(a1, -1), point(a1, 1), point(a0, 1))
            # The end caps as thin wedges from the axis.
            self.quad(centre_on(centre, axis, -half), point(a0, -1), point(a1, -1), centre_on(centre, axis, -half))
            self.quad(centre_on(centre, axis, half), point(a1, 1), point(a0, 1), centre_on(centre, axis, half))
        return self


def centre_on(centre, axis, offset):
    cx, cy, cz = centre
    return (cx + offset, cy, cz) if axis == 0 else (cx, cy, cz + offset)


class Mesh:
    def __init__(self, name):
        self.name = name
        self.vertices = []
        self.index = {}
        self.uvs = []
        self.uv_index = {}
        self.buffers = []

    def buffer(self, name, colour):
        b = Buffer(self, name, colour)
        self.buffers.append(b)
        return b

    def vertex(self, p):
        key = tuple(round(c, 6) for c in p)
        if key not in self.index:
            self.index[key] = len(self.vertices) + 1
            self.vertices.append(key)
        return self.index[key]

    def uv(self, t):
        if t not in self.uv_index:
            self.uv_index[t] = len(self.uvs) + 1
            self.uvs.append(t)
        return self.uv_index[t]

    def write(self):
        # The engine's text mesh reader mirrors X (it takes the files as right-handed), so X is
        # written mirrored here and the model comes out as built.
        lines = ["# %s: written by make_machine_scenes.py" % self.name, "mtllib %s.mtl" % self.name]
        lines += ["v %s %s %s" % (fmt(-x), fmt(y), fmt(z)) for x, y, z in self.vertices]
        lines += ["vt %s %s" % (fmt(u), fmt(v)) for u, v in self.uvs]
        for b in self.buffers:
            lines.append("usemtl %s" % b.name)
            for face in b.faces:
                lines.append("f " + " ".join("%d/%d" % corner for corner in face))
        write_text(self.name + ".obj", lines)
        mtl = []
        for b in self.buffers:
            r, g, bl = (c / 255.0 for c in b.colour)
            mtl += ["newmtl %s" % b.name, "Ka %s %s %s" % (fmt(r), fmt(g), fmt(bl)),
                    "Kd %s %s %s" % (fmt(r), fmt(g), fmt(bl)), "Ks 0 0 0", "d 1", "illum 1", ""]
        write_text(self.name + ".mtl", mtl)
        return self.name + ".obj"


def write_text(name, lines):
    with open(os.path.join(OUT, name), "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


# ---- Scene files ----

class Node:
    def __init__(self, kind, ident, name, position=(0, 0, 0), mesh=None, materials=0):
        self.kind = kind
        self.ident = ident
        self.name = name
        self.position = position
        self.mesh = mesh
        self.materials = materials
        self.children = []

    def add(self, node):
        self.children.append(node)
        return node

    def lines(self, depth):
        pad = "\t" * depth
        out = [pad + '<node type="%s">' % self.kind, pad + "\t<attributes>"]
        a = pad + "\t\t"
        out += [a + '<string name="Name" value="%s" />' % self.name,
                a + '<int name="Id" value="%d" />' % self.ident,
                a + '<vector3d name="Position" value="%s, %s, %s" />' % tuple(fmt(c) for c in self.position),
                a + '<vector3d name="Rotation" value="0.000000, 0.000000, 0.000000" />',
                a + '<vector3d name="Scale" value="1.000000, 1.000000, 1.000000" />',
                a + '<bool name="Visible" value="true" />',
                a + '<enum name="AutomaticCulling" value="box" />',
                a + '<int name="DebugDataVisible" value="0" />',
                a + '<bool name="IsDebugObject" value="false" />']
        if self.kind == "mesh":
            out += [a + '<string name="Mesh" value="%s" />' % self.mesh,
                    a + '<bool name="ReadOnlyMaterials" value="false" />']
        if self.kind == "animatedMesh":
            out += [a + '<string name="Mesh" value="%s" />' % self.mesh,
                    a + '<bool name="Looping" value="true" />',
                    a + '<bool name="ReadOnlyMaterials" value="false" />',
                    a + '<float name="FramesPerSecond" value="0.000000" />']
        out.append(pad + "\t</attributes>")
        if self.materials:
            out.append(pad + "\t<materials>")
            for _ in range(self.materials):
                out += material_lines(pad + "\t\t")
            out.append(pad + "\t</materials>")
        for child in self.children:
            out += child.lines(depth + 1)
        out.append(pad + "</node>")
        return out


def material_lines(pad):
    """An unlit solid material drawing its vertices' colours, culling nothing."""
    a = pad + "\t"
    return [pad + "<attributes>",
            a + '<enum name="Type" value="solid" />',
            a + '<color name="Ambient" value="ffffffff" />',
            a + '<color name="Diffuse" value="ffffffff" />',
            a + '<color name="Emissive" value="00000000" />',
            a + '<color name="Specular" value="ffffffff" />',
            a + '<float name="Shininess" value="0.000000" />',
            a + '<float name="Param1" value="0.000000" />',
            a + '<float name="Param2" value="0.000000" />',
            a + '<texture name="Texture1" value="" />',
            a + '<texture name="Texture2" value="" />',
            a + '<texture name="Texture3" value="" />',
            a + '<texture name="Texture4" value="" />',
            a + '<bool name="Wireframe" value="false" />',
            a + '<bool name="PointCloud" value="false" />',
            a + '<bool name="GouraudShading" value="true" />',
            a + '<bool name="Lighting" value="false" />',
            a + '<bool name="ZWriteEnable" value="true" />',
            a + '<int name="ZBuffer" value="1" />',
            a + '<bool name="BackfaceCulling" value="false" />',
            a + '<bool name="FrontfaceCulling" value="false" />',
            a + '<bool name="FogEnable" value="false" />',
            a + '<bool name="NormalizeNormals" value="false" />',
            a + '<bool name="UseMipMaps" value="true" />',
            a + '<int name="AntiAliasing" value="0" />',
            a + '<int name="ColorMask" value="15" />',
            a + '<int name="ColorMaterial" value="1" />',
            a + '<int name="BlendOperation" value="0" />',
            a + '<int name="PolygonOffsetFactor" value="0" />',
            a + '<enum name="PolygonOffsetDirection" value="Front" />',
            pad + "</attributes>"]


def mesh_node(ident, name, mesh, position=(0, 0, 0)):
    return Node("mesh", ident, name, position, mesh.write(), len(mesh.buffers))


def empty(ident, name, position=(0, 0, 0)):
    return Node("empty", ident, name, position)


def write_scene(name, nodes):
    lines = ['<?xml version="1.0"?>', "<!-- written by make_machine_scenes.py -->", "<irr_scene>"]
    for node in nodes:
        lines += node.lines(1)
    lines.append("</irr_scene>")
    write_text(name, lines)


def discards(idents):
    return [empty(i, "discard%d" % i) for i in idents]


# Colours of the models' parts (r, g, b): each kind's body its own, so pictures tell them apart.
# Every channel is one of 0x00, 0x42, 0x84, 0xC6, 0xFF, which a 16-bit colour buffer (five bits a
# channel) keeps exactly, so a picture shows a part in its own colour.
YELLOW = (0xFF, 0xC6, 0x00)
ORANGE = (0xFF, 0x84, 0x00)
GREY = (0x84, 0x84, 0x84)
DARK = (0x42, 0x42, 0x42)
STEEL = (0xC6, 0xC6, 0xC6)
GLASS = (0x42, 0x84, 0xC6)
WHITE = (0xFF, 0xFF, 0xFF)
RED = (0xC6, 0x00, 0x00)
AMBER = (0xFF, 0x84, 0x42)
OCHRE = (0xC6, 0x84, 0x00)


# ---- The kinds ----

def bulldozer():
    # The blade spans markers 11 and 12 (4 m at the model's size); the sensor sits on the blade.
    m = Mesh("bulldozer_body")
    m.buffer("body", YELLOW).box((-1.2, 0.4, -2.6), (1.2, 2.2, 1.4))
    tracks = m.buffer("tracks", DARK)
    tracks.box((-1.6, 0.0, -2.8), (-1.2, 0.8, 1.6))
    tracks.box((1.2, 0.0, -2.8), (1.6, 0.8, 1.6))
    m.buffer("blade", ORANGE).box((-2.0, 0.0, 2.0), (2.0, 1.2, 2.4))
    body = mesh_node(0, "body", m)
    body.add(empty(101, "camera mount", (0.0, 2.6, -0.6)))
    markers = [empty(11, "blade left", (-2.0, 0.0, 2.2)), empty(12, "blade right", (2.0, 0.0, 2.2))]
    body.children += markers + discards((21, 22, 23))
    write_scene("bulldozer_scene.irr", [body])


def motor_grader():
    frame = Mesh("grader_frame")
    frame.buffer("frame", YELLOW).box((-1.2, 0.5, -4.0), (1.2, 2.4, -1.0))
    frame.buffer("moldboard", STEEL).box((-1.8, 0.0, 0.0), (1.8, 0.6, 0.3))
    frame.buffer("rear wheels", DARK).box((-1.3, 0.0, -4.2), (1.3, 1.2, -2.4))
    front = Mesh("grader_front")
    front.buffer("beam", YELLOW).box((-0.3, 0.8, -1.0), (0.3, 1.2, 3.0))
    # The tyres of the front section: the second buffer, whose height sizes the tread scroll.
    tyres = front.buffer("front wheels", DARK)
    tyres.cylinder((-1.0, 0.6, 3.0), 0.6, 0.25, 0)
    tyres.cylinder((1.0, 0.6, 3.0), 0.6, 0.25, 0)
    body = mesh_node(0, "main frame", frame)
    body.add(mesh_node(1, "front section", front))
    body.add(empty(101, "camera mount", (0.0, 2.8, -2.0)))
    markers = [empty(11, "moldboard left", (-1.8, 0.0, 0.1)), empty(12, "moldboard right", (1.8, 0.0, 0.1))]
    body.children += markers + discards((21, 22))
    write_scene("grader_scene.irr", [body])


def excavator():
    # m0 track bottom and m1 boom pivot (2 m apart); the boom 5 m from m2 (= m1) to m3, the stick
    # 3 m from m4 (= m3) to m5, the bucket 1 m long (m6 to m7) and 1.2 m wide (m8 to m9).
    m1 = (0.0, 2.0, 0.8)
    m3 = (0.0, 2.0, 5.8)
    m5 = (0.0, 2.0, 8.8)
    upper = Mesh("excavator_upper")
    upper.buffer("house", YELLOW).box((-1.4, 1.0, -2.0), (1.4, 2.6, 1.0))
    tracks = Mesh("excavator_tracks")
    tracks.buffer("tracks", DARK).box((-1.7, 0.0, -2.2), (-0.9, 0.9, 2.2))
    tracks.buffers[0].box((0.9, 0.0, -2.2), (1.7, 0.9, 2.2))
    boom = Mesh("excavator_boom")
    boom.buffer("boom", YELLOW).box((-0.3, 1.7, 0.8), (0.3, 2.3, 5.8))
    stick = Mesh("excavator_stick")
    stick.buffer("stick", ORANGE).box((-0.2, 1.8, 5.8), (0.2, 2.2, 8.8))
    bucket = Mesh("excavator_bucket")
    bucket.buffer("bucket", STEEL).box((-0.6, 1.2, 8.8), (0.6, 2.0, 9.8))
    body = mesh_node(11, "upper structure", upper)
    body.add(mesh_node(12, "tracks", tracks))
    body.add(empty(101, "camera mount", (0.6, 3.0, -0.4)))
    parts = [body, mesh_node(13, "boom", boom), mesh_node(14, "stick", stick), mesh_node(15, "bucket", bucket)]
    extras = [empty(i, "extra%d" % i) for i in (1, 2, 3, 4)]
    positions = [(0.0, 0.0, 0.8), m1, m1, m3, m3, m5, m5, (0.0, 2.0, 9.8), (-0.6, 2.0, 9.8), (0.6, 2.0, 9.8)]
    markers = [empty(21 + i, "m%d" % i, p) for i, p in enumerate(positions)]
    body.children += markers + discards((41, 42, 43))
    write_scene("excavator_scene.irr", parts + extras)


def range_pole():
    # The pole 2 m from marker 11 (its foot) to 12 (its top); marker 13 below the foot by the
    # pole's length puts the top, where the sensor is, at the model's origin.
    pole = Mesh("rangepole_pole")
    pole.buffer("pole", ORANGE).box((-0.02, 0.0, -0.02), (0.02, 2.0, 0.02))
    top = Mesh("rangepole_top")
    top.buffer("receiver", GREY).cylinder((0.0, 0.05, 0.0), 0.1, 0.05, 2)
    part0 = mesh_node(0, "pole", pole)
    part0.add(mesh_node(1, "top piece", top, (0.0, 2.0, 0.0)))
    part0.add(empty(101, "camera mount", (0.0, 1.6, -1.0)))
    markers = [empty(11, "foot", (0.0, 0.0, 0.0)), empty(12, "top", (0.0, 2.0, 0.0)),
               empty(13, "hang", (0.0, -2.0, 0.0))]
    part0.children += markers + discards((21, 22))
    write_scene("rangepole_scene.irr", [part0])


def light_truck():
    # Seven materials: wheel faces (0, 2, 5) turn, treads (1, 3, 6) scroll, the body (4) stays.
    # Marker 11 the front-right-bottom corner of the body, 12 the opposite corner.
    m = Mesh("lighttruck_body")
    wheels = [(1.0, 1.6), (-1.0, 1.6), (1.0, -1.6)]
    faces = [m.buffer("wheel face %d" % i, DARK) for i in range(3)]
    treads = [m.buffer("tread %d" % i, GREY) for i in range(2)]
    m.buffer("body", WHITE).box((-1.0, 0.4, -2.5), (1.0, 1.8, 2.5))
    treads.append(m.buffer("tread 2", GREY))
    # The first buffer holds a whole wheel: its height is the wheel's diameter.
    faces[0].cylinder((wheels[0][0], 0.4, wheels[0][1]), 0.4, 0.12, 0)
    faces[1].cylinder((wheels[1][0], 0.4, wheels[1][1]), 0.4, 0.12, 0)
    faces[2].cylinder((wheels[2][0], 0.4, wheels[2][1]), 0.4, 0.12, 0)
    treads[0].cylinder((-1.0, 0.4, -1.6), 0.4, 0.12, 0)
    treads[1].box((-1.1, 0.0, 1.3), (-0.9, 0.1, 1.9))
    treads[2].box((0.9, 0.0, -1.9), (1.1, 0.1, -1.3))
    # Engine order of the buffers: 0, 1, 2 wheel faces, 3, 4 treads, 5 body, 6 tread: put the
    # faces at 0, 2, 5 and treads at 1, 3, 6 as the wheel animation wants.
    m.buffers = [faces[0], treads[0], faces[1], treads[1], m.buffers[5], faces[2], treads[2]]
    part0 = mesh_node(0, "truck", m)
    part0.add(empty(101, "camera mount", (0.4, 2.0, 0.2)))
    markers = [empty(11, "front right bottom", (1.0, 0.0, 2.5)), empty(12, "rear left top", (-1.0, 1.8, -2.5))]
    part0.children += markers + discards((21, 22))
    write_scene("lighttruck_scene.irr", [part0])


def snow_groomer():
    # The tracks first: their length sizes the scroll. The blade spans markers 11 and 12 (4 m).
    m = Mesh("snowgroomer_body")
    tracks = m.buffer("tracks", DARK)
    tracks.box((-2.0, 0.0, -2.5), (-0.8, 0.8, 2.5))
    tracks.box((0.8, 0.0, -2.5), (2.0, 0.8, 2.5))
    m.buffer("cab", RED).box((-1.0, 0.8, -1.5), (1.0, 2.6, 1.5))
    m.buffer("blade", STEEL).box((-2.0, 0.0, 2.8), (2.0, 1.0, 3.1))
    part0 = mesh_node(0, "groomer", m)
    part0.add(empty(101, "camera mount", (0.0, 3.0, -0.5)))
    markers = [empty(11, "blade left", (-2.0, 0.0, 3.0)), empty(12, "blade right", (2.0, 0.0, 3.0)),
               empty(13, "reference", (0.0, 0.0, 3.0)), empty(14, "tiller", (0.0, 0.3, -3.0))]
    part0.children += markers + discards((21, 22, 23, 24, 25))
    write_scene("SnowGroomer_scene.irr", [part0])


def wheel_loader():
    # m0 boom pivot (its own height is the boom pivot height), m1 bucket pivot, m2 and m3 the
    # bucket's edge ends, m4 and m5 the axles; m6 and m7 are kept for the scene's author.
    m0 = (0.0, 2.0, 0.6)
    m1 = (0.0, 1.0, 3.6)
    m2 = (-1.25, 0.6, 4.6)
    m3 = (1.25, 0.6, 4.6)
    m4 = (0.0, 0.7, 2.2)
    m5 = (0.0, 0.7, -1.2)
    meshes = {}
    meshes[0] = Mesh("wheelloader_frame")
    meshes[0].buffer("frame", YELLOW).box((-1.0, 0.5, -2.0), (1.0, 1.5, 2.6))
    meshes[1] = Mesh("wheelloader_boom")
    meshes[1].buffer("boom", YELLOW).box((-0.8, 0.9, 0.6), (0.8, 2.1, 3.6))
    meshes[2] = Mesh("wheelloader_bucket")
    meshes[2].buffer("bucket", STEEL).box((-1.25, 0.6, 3.6), (1.25, 1.6, 4.6))
    meshes[3] = Mesh("wheelloader_front_wheels")
    meshes[3].buffer("front wheels", DARK).cylinder(m4, 0.7, 1.3, 0)
    meshes[4] = Mesh("wheelloader_cab")
    meshes[4].buffer("cab", GLASS).box((-0.7, 1.5, -1.0), (0.7, 3.2, 0.4))
    meshes[5] = Mesh("wheelloader_rear_wheels")
    meshes[5].buffer("rear wheels", DARK).cylinder(m5, 0.7, 1.3, 0)
    meshes[6] = Mesh("wheelloader_engine")
    meshes[6].buffer("engine", YELLOW).box((-0.9, 1.5, -2.0), (0.9, 2.4, -1.1))
    parts = [mesh_node(i, "part%d" % i, meshes[i]) for i in range(7)]
    parts[4].add(empty(101, "camera mount", (0.0, 3.4, -0.3)))
    positions = [m0, m1, m2, m3, m4, m5, (0.0, 0.0, 0.0), (0.0, 0.0, 0.0)]
    markers = [empty(11 + i, "m%d" % i, p) for i, p in enumerate(positions)]
    parts[0].children += markers + discards((21, 22))
    write_scene("WheelLoader_Scene.irr", parts)


def asphalt_paver():
    # The screed spans markers 12 and 13 (3 m); marker 11 gives the screed's height.
    body = Mesh("asphaltpaver_body")
    body.buffer("body", AMBER).box((-1.3, 0.5, -2.0), (1.3, 2.2, 2.0))
    body.buffer("screed", STEEL).box((-1.5, 0.0, -2.8), (1.5, 0.5, -2.2))
    tracks = Mesh("asphaltpaver_tracks")
    t = tracks.buffer("tracks", DARK)
    t.box((-1.3, 0.0, -1.8), (-0.8, 0.6, 1.8))
    t.box((0.8, 0.0, -1.8), (1.3, 0.6, 1.8))
    part0 = mesh_node(0, "paver", body)
    part0.add(mesh_node(1, "tracks", tracks))
    part0.add(empty(101, "camera mount", (0.0, 2.6, -0.5)))
    markers = [empty(11, "screed height", (0.0, 0.1, -2.5)), empty(12, "screed left", (-1.5, 0.0, -2.5)),
               empty(13, "screed right", (1.5, 0.0, -2.5))]
    part0.children += markers + discards((21, 22))
    write_scene("AsphaltPaver_scene.irr", [part0])


# ---- The compactor: a body whose animation turns its drum ----

DRUM_FRAMES = 36  # key frames of one drum turn; the last equals the first
DRUM_CENTRE = (0.0, 0.75, 1.5)
DRUM_RADIUS = 0.75


def x_mesh_lines(name, buffer, indent, origin=(0.0, 0.0, 0.0)):
    """A mesh of the .x text format from one Buffer (quads as two triangles, its colour), its
    vertices taken relative to `origin` (the frame that carries it)."""
    m = buffer.mesh
    verts = []
    tris = []
    for face in buffer.faces:
        base = len(verts)
        for vi, _ in face:
            x, y, z = m.vertices[vi - 1]
            verts.append((x - origin[0], y - origin[1], z - origin[2]))
        tris.append((base, base + 1, base + 2))
        tris.append((base, base + 2, base + 3))
    r, g, b = (c / 255.0 for c in buffer.colour)
    p = indent
    out = [p + "Mesh %s {" % name, p + " %d;" % len(verts)]
    out += [p + " %s;%s;%s;%s" % (fmt(x), fmt(y), fmt(z), "," if i + 1 < len(verts) else ";")
            for i, (x, y, z) in enumerate(verts)]
    out.append(p + " %d;" % len(tris))
    out += [p + " 3;%d,%d,%d;%s" % (a, bb, c, "," if i + 1 < len(tris) else ";") for i, (a, bb, c) in enumerate(tris)]
    out += [p + " MeshMaterialList {", p + "  1;", p + "  %d;" % len(tris)]
    out += [p + "  0%s" % ("," if i + 1 < len(tris) else ";") for i in range(len(tris))]
    out += [p + "  Material {", p + "   %s;%s;%s;1.000000;;" % (fmt(r), fmt(g), fmt(b)), p + "   0.000000;",
            p + "   0.000000;0.000000;0.000000;;", p + "   %s;%s;%s;;" % (fmt(r), fmt(g), fmt(b)), p + "  }",
            p + " }"]
    out += [p + " MeshVertexColors {", p + "  %d;" % len(verts)]
    out += [p + "  %d;%s;%s;%s;1.000000;;%s" % (i, fmt(r), fmt(g), fmt(b), "," if i + 1 < len(verts) else ";")
            for i in range(len(verts))]
    out += [p + " }", p + "}"]
    return out


def matrix_lines(translation, indent):
    x, y, z = translation
    return [indent + "FrameTransformMatrix {",
            indent + " 1.000000,0.000000,0.000000,0.000000,0.000000,1.000000,0.000000,0.000000,"
            "0.000000,0.000000,1.000000,0.000000,%s,%s,%s,1.000000;;" % (fmt(x), fmt(y), fmt(z)),
            indent + "}"]


def compactor():
    shapes = Mesh("compactor_shapes")  # only a store of faces; never written as a mesh file
    body = shapes.buffer("body", OCHRE)
    body.box((-1.0, 0.6, -3.0), (1.0, 1.8, 0.4))
    body.box((-0.6, 1.8, -2.4), (0.6, 3.0, -0.8))
    drum = shapes.buffer("drum", STEEL)
    drum.cylinder(DRUM_CENTRE, DRUM_RADIUS, 1.0, 0, sides=12)
    # A stripe on the drum so that its turn shows.
    stripe = shapes.buffer("stripe", DARK)
    stripe.box((-1.02, DRUM_CENTRE[1] + DRUM_RADIUS - 0.05, 1.4), (1.02, DRUM_CENTRE[1] + DRUM_RADIUS + 0.02, 1.6))
    # The .x reader keeps X and mirrors nothing; the frame hierarchy carries the drum's turn.
    lines = ["xof 0302txt 0032", "// written by make_machine_scenes.py", "Frame Body {"]
    lines += matrix_lines((0, 0, 0), " ")
    lines += x_mesh_lines("body", body, " ")
    lines += [" Frame Drum {"]
    lines += matrix_lines(DRUM_CENTRE, "  ")
    lines += x_mesh_lines("drum", drum, "  ", DRUM_CENTRE)
    lines += x_mesh_lines("stripe", stripe, "  ", DRUM_CENTRE)
    lines += [" }", "}"]
    # One key per frame: a rotation about X by a whole turn over DRUM_FRAMES frames, as
    # quaternions (w, x, y, z). The engine counts frames up to the last key and ends one before
    # it, so a key past the whole turn makes the end frame the whole turn: the first pose again.
    keys = []
    for k in range(DRUM_FRAMES + 2):
        a = 2 * math.pi * k / DRUM_FRAMES
        keys.append("  %d;4;%s,%s,0.000000,0.000000;;%s" % (k, fmt(math.cos(a / 2)), fmt(math.sin(a / 2)),
                                                             "," if k <= DRUM_FRAMES else ";"))
    lines += ["AnimationSet Roll {", " Animation {", "  {Drum}", "  AnimationKey {", "   0;",
              "   %d;" % (DRUM_FRAMES + 2)] + ["  " + k for k in keys] + ["  }", " }", "}"]
    write_text("compactor_body.x", lines)
    part0 = Node("animatedMesh", 0, "compactor", (0, 0, 0), "compactor_body.x", 3)
    markers = [empty(11, "drum left", (-1.0, 0.0, 1.5)), empty(12, "drum right", (1.0, 0.0, 1.5))]
    part0.children += [empty(101, "camera mount", (0.0, 3.4, -1.6))] + markers + discards((21, 22))
    write_scene("Compactor_Scene.irr", [part0])


def main():
    os.makedirs(OUT, exist_ok=True)
    for make in (bulldozer, motor_grader, excavator, range_pole, light_truck, snow_groomer, wheel_loader,
                 asphalt_paver, compactor):
        make()


if __name__ == "__main__":
    main()
