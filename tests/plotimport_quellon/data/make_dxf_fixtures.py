#!/usr/bin/python3
"""Writes the DXF fixtures of the Quellon tests (run once; the files are committed).

Needs python3-ezdxf (Debian). The same drawing is written as R2000 (with subclass markers),
as R12 (without), as a two-dimensional R2000 copy whose LINE entities carry no z codes, and
as a CRLF copy of the R2000 file.
"""
import os
import re

import ezdxf

HERE = os.path.dirname(os.path.abspath(__file__))
# A label longer than any line buffer, with entity names where a 64-byte split would land.
LONG_TEXT = "A" * 63 + "LINE" + "B" * 59 + "CIRCLE" + "C" * 60


def drawing(version):
    doc = ezdxf.new(version)
    doc.layers.add("LINES")
    msp = doc.modelspace()
    msp.add_line((0, 0, 0), (10, 0, 0), dxfattribs={"layer": "LINES"})
    msp.add_line((10, 0, 0), (20, 5, 0))
    msp.add_circle((5, 5), 2)
    msp.add_arc((0, 0), 10, 0, 90)
    msp.add_arc((30, 0), 5, 350, 10)
    msp.add_text("ARCHIVE", dxfattribs={"layer": "LINES"})
    msp.add_text(LONG_TEXT)
    if version != "R12":
        msp.add_lwpolyline([(0, 0), (5, 0), (5, 5)])
        msp.add_lwpolyline([(10, 10), (15, 10), (15, 15)], close=True)
        msp.add_lwpolyline([(20, 20, 0, 0, 1.0), (25, 20)], format="xyseb")
        msp.add_lwpolyline([(40, 40)])
    return doc


def text_of(doc):
    path = os.path.join(HERE, ".tmp.dxf")
    doc.saveas(path)
    with open(path, "rb") as f:
        data = f.read()
    os.remove(path)
    return data


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def without_line_z(data):
    """Drops the group codes 30 and 31 of every LINE entity."""
    text = data.decode("ascii")
    def strip(match):
        return re.sub(r"\n 3[01]\n[^\n]*", "", match.group(0))
    return re.sub(r"\n  0\nLINE\n.*?(?=\n  0\n)", strip, text, flags=re.S).encode("ascii")


r2000 = text_of(drawing("R2000")).replace(b"\r\n", b"\n")
write("r2000.dxf", r2000)
write("r2000_crlf.dxf", r2000.replace(b"\n", b"\r\n"))
write("r2000_2d.dxf", without_line_z(r2000))
write("r12.dxf", text_of(drawing("R12")).replace(b"\r\n", b"\n"))
