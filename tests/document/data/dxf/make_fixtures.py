#!/usr/bin/python3
# Writes the ezdxf-made DXF fixtures of the importer tests (Debian package python3-ezdxf).
# The files are committed; the tests do not need ezdxf. Run from this folder.
import ezdxf


def drawing(version, name):
    doc = ezdxf.new(version)
    msp = doc.modelspace()
    msp.add_line((0, 0), (10, 0))
    msp.add_circle((20, 5), 5)
    msp.add_arc((40, 0), 5, 0, 90)
    # open, closed and with a half-circle bulge on the second vertex
    msp.add_polyline2d([(0, 20), (10, 20), (10, 30)])
    msp.add_polyline2d([(20, 20), (30, 20), (30, 30), (20, 30)], close=True)
    msp.add_polyline2d([(40, 20, 0), (50, 20, 1), (50, 30, 0)], format="xyb")
    # passed over by the importer
    msp.add_text("LINE", dxfattribs={"layer": "LINE"})
    if version != "R12":
        msp.add_lwpolyline([(0, 50), (10, 50)])
        msp.add_ellipse((0, 60), major_axis=(5, 0), ratio=0.5)
    doc.saveas(name)


drawing("R12", "ezdxf_r12.dxf")
drawing("R2000", "ezdxf_r2000.dxf")
