#!/usr/bin/python3
"""Writes the drawings a CAD producer makes, for the DXF readers' tests.

Usage: producer_drawings.py FOLDER

Writes r12.dxf, r2000.dxf and r2018.dxf (ASCII) and r12-bin.dxf, r2000-bin.dxf and r2018-bin.dxf
(binary) into FOLDER, all with the same model-space content (LWPOLYLINE and MTEXT from R2000 on,
3DLINE in R12 only), and prints one line per file. Exits 2 when the ezdxf package is missing.
"""
import os
import struct
import sys

try:
    import ezdxf
except ImportError:
    sys.stderr.write("python3-ezdxf is not installed (scripts/packages.txt lists it)\n")
    sys.exit(2)


def drawing(version):
    doc = ezdxf.new(dxfversion=version, setup=True)
    doc.header["$INSUNITS"] = 6
    doc.layers.new("Road", dxfattribs={"color": 3, "linetype": "DASHED"})
    doc.layers.new("Kerb", dxfattribs={"color": 1, "linetype": "CONTINUOUS"})
    doc.layers.new("L3D", dxfattribs={"color": 5})
    doc.layers.new("Hidden", dxfattribs={"color": 2})
    msp = doc.modelspace()

    # The R12 3DLINE: a LINE on layer L3D renamed after writing (no producer writes 3DLINE today).
    if version == "R12":
        msp.add_line((0, 0, 1), (10, 0, 2), dxfattribs={"layer": "L3D"})
    msp.add_line((1, 2, 3), (4, 5, 6), dxfattribs={"layer": "Road"})
    msp.add_arc((10, 20), 5, 0, 90, dxfattribs={"layer": "Kerb"})
    msp.add_circle((30, 40, 1), 2.5, dxfattribs={"layer": "Kerb"})
    msp.add_point((100, 200, 5), dxfattribs={"layer": "Road"})
    if version != "R12":
        msp.add_lwpolyline([(0, 0, 0.5, 0.5, 0.25), (10, 0, 0.5, 0.5, 0), (10, 10, 0.5, 0.5, 0)],
                           format="xyseb", close=True, dxfattribs={"layer": "Road", "const_width": 0.5})
        msp.add_lwpolyline([(1, 2, 0.5), (3, 4, 0)], format="xyb",
                           dxfattribs={"layer": "Road", "elevation": 3, "extrusion": (0, 0, -1)})
    poly = msp.add_polyline2d([(0, 0), (5, 0), (5, 5)], dxfattribs={"layer": "Kerb"})
    poly.vertices[0].dxf.bulge = 0.5
    msp.add_3dface([(0, 0, 1), (1, 0, 2), (1, 1, 3)], dxfattribs={"layer": "Road"})
    msp.add_3dface([(1, 0, 2), (2, 0, 2), (2, 1, 3), (1, 1, 3)], dxfattribs={"layer": "Road"})
    msp.add_text("label", dxfattribs={"insert": (7, 8), "height": 1.5, "layer": "Road"})
    if version != "R12":
        msp.add_mtext("words\\Pmore", dxfattribs={"insert": (7, 9), "layer": "Road"})

    block = doc.blocks.new("PIPE", base_point=(1, 1))
    block.add_line((1, 1), (2, 1))
    block.add_line((1, 1), (1, 3))
    block.add_attdef("DEPTH:N0.00", (1, 1), dxfattribs={"height": 0.5})
    insert = msp.add_blockref("PIPE", (100, 200), dxfattribs={"xscale": 2, "yscale": 3})
    insert.add_attrib("DEPTH:N0.00", "1.25", (100, 200))

    # Passed over by the importer: paper space and invisible entities.
    paper = doc.layout()
    paper.add_line((0, 0), (50, 50))
    paper.add_circle((5, 5), 1)
    msp.add_line((0, 0), (9, 9), dxfattribs={"layer": "Hidden"})
    msp.add_3dface([(0, 0), (1, 0), (1, 1)], dxfattribs={"layer": "Hidden"})
    return doc


def rename_first_line(data, ascii_form):
    """The first LINE of the ENTITIES section (on layer L3D) becomes a 3DLINE."""
    start = data.index(b"ENTITIES")
    pattern = b"\nLINE\r\n" if b"\r\n" in data[:64] else b"\nLINE\n"
    if not ascii_form:
        pattern = b"\x00LINE\x00"
    at = data.index(pattern, start)
    if b"L3D" not in data[at:at + 80]:
        raise SystemExit("the 3DLINE's LINE was not found")
    replacement = pattern.replace(b"LINE", b"3DLINE")
    return data[:at] + replacement + data[at + len(pattern):]


def make_invisible(data, ascii_form, r12):
    """Entities on layer Hidden get group 60 = 1 (invisible) after their layer group: the package
    keeps the flag but does not write it."""
    if ascii_form:
        newline = b"\r\n" if b"\r\n" in data[:64] else b"\n"
        layer = b"  8" + newline + b"Hidden" + newline
        return data.replace(layer, layer + b" 60" + newline + b"1" + newline)
    code = (lambda c: struct.pack("<B", c)) if r12 else (lambda c: struct.pack("<h", c))
    layer = code(8) + b"Hidden\x00"
    return data.replace(layer, layer + code(60) + struct.pack("<h", 1))


def main():
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 1
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for version, stem in (("R12", "r12"), ("R2000", "r2000"), ("R2018", "r2018")):
        doc = drawing(version)
        for fmt, name in (("asc", stem + ".dxf"), ("bin", stem + "-bin.dxf")):
            path = os.path.join(folder, name)
            doc.saveas(path, fmt=fmt)
            with open(path, "rb") as f:
                data = f.read()
            data = make_invisible(data, fmt == "asc", version == "R12")
            if version == "R12":
                data = rename_first_line(data, fmt == "asc")
            with open(path, "wb") as f:
                f.write(data)
            print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
