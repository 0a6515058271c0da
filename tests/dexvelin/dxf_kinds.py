#!/usr/bin/python3
"""What each DXF drawing holds, read by ezdxf, for the converter's report of what it left out.

Usage: dxf_kinds.py ROOT...
Walks each ROOT for DXF files and prints for each one:
    FILE <path>
    K <kind> <count>   every kind of graphic entity in the drawing (model and paper space and
                       every block) that the converter does not draw, with how many; an
                       insert's ATTRIB texts count, attribute definitions and viewports not
    G                  when the drawing, with its block inserts resolved, holds a LINE, ARC,
                       CIRCLE, POLYLINE or SPLINE with a size
    ERROR <text>       instead, when ezdxf cannot read the file
    END
"""
import collections
import math
import os
import sys

import ezdxf
from ezdxf.disassemble import recursive_decompose
from ezdxf.entities import DXFGraphic

DRAWN = {"LINE", "SOLID", "TEXT", "CIRCLE", "ARC", "INSERT", "DIMENSION", "POLYLINE", "SPLINE"}
NO_GEOMETRY = {"ATTDEF", "VIEWPORT", "VERTEX", "SEQEND", "BLOCK", "ENDBLK"}


def has_size(e):
    kind = e.dxftype()
    if kind == "LINE":
        return e.dxf.start != e.dxf.end
    if kind in ("ARC", "CIRCLE"):
        return e.dxf.radius > 0
    if kind == "POLYLINE":
        points = [v.dxf.location for v in e.vertices]
        return len(points) >= 2 and any(p != points[0] for p in points)
    if kind == "SPLINE":
        for points in (list(e.fit_points), list(e.control_points)):
            if len(points) >= 2 and any(tuple(p) != tuple(points[0]) for p in points):
                return True
    return False


def main(roots):
    out = sys.stdout
    walks = [w for root in roots for w in sorted(os.walk(root))]
    for folder, _, files in walks:
        for name in sorted(files):
            if not name.lower().endswith(".dxf"):
                continue
            path = os.path.join(folder, name)
            out.write("FILE %s\n" % path)
            try:
                doc = ezdxf.readfile(path)
                kinds = collections.Counter()
                for e in doc.entitydb.values():
                    if not isinstance(e, DXFGraphic) or e.is_virtual:
                        continue
                    kind = e.dxftype()
                    if kind not in DRAWN and kind not in NO_GEOMETRY:
                        kinds[kind] += 1
                for kind in sorted(kinds):
                    out.write("K %s %d\n" % (kind, kinds[kind]))
                for layout in [doc.modelspace()] + [doc.layouts.get(name) for name in doc.layouts.names() if name != "Model"]:
                    if any(has_size(e) for e in recursive_decompose(layout)):
                        out.write("G\n")
                        break
            except Exception as error:  # ezdxf's own refusals, of whatever kind
                out.write("ERROR %s\n" % str(error).replace("\n", " "))
            out.write("END\n")


if __name__ == "__main__":
    main(sys.argv[1:])
