#!/usr/bin/python3
"""Reference geometry of DXF drawings, read by ezdxf, for the converter's oracle test.

Usage: dxf_oracle.py ROOT...
Walks each ROOT for DXF files whose entities (in ENTITIES and BLOCKS) are only LINE, CIRCLE, ARC
and INSERT, and prints for each one:
    FILE <path>
    L x1 y1 x2 y2      every LINE, block inserts resolved, in drawing coordinates
    C cx cy r          every CIRCLE, likewise
    ERROR <text>       instead, when ezdxf cannot read the file
    END
Numbers are written with repr(), whatever the locale.
"""
import os
import sys

import ezdxf
from ezdxf.disassemble import recursive_decompose

ALLOWED = {"LINE", "CIRCLE", "ARC", "INSERT"}
STRUCTURE = {"BLOCK", "ENDBLK", "ENDSEC", "SEQEND", "VERTEX", "ATTRIB", "EOF"}


def entity_kinds(path):
    with open(path, "rb") as f:
        lines = f.read().decode("latin-1").splitlines()
    kinds, section = set(), None
    for i in range(0, len(lines) - 1, 2):
        code, value = lines[i].strip(), lines[i + 1]
        if code != "0":
            continue
        if value == "SECTION":
            section = lines[i + 3] if i + 3 < len(lines) else None
        elif section in ("ENTITIES", "BLOCKS") and value not in STRUCTURE:
            kinds.add(value)
    return kinds


def main(roots):
    out = sys.stdout
    walks = [w for root in roots for w in sorted(os.walk(root))]
    for folder, _, files in walks:
        for name in sorted(files):
            if not name.lower().endswith(".dxf"):
                continue
            path = os.path.join(folder, name)
            kinds = entity_kinds(path)
            if not kinds or not kinds <= ALLOWED:
                continue
            out.write("FILE %s\n" % path)
            try:
                doc = ezdxf.readfile(path)
                items = []
                for e in recursive_decompose(doc.modelspace()):
                    kind = e.dxftype()
                    if kind == "LINE":
                        s, t = e.dxf.start, e.dxf.end
                        items.append("L %r %r %r %r" % (s.x, s.y, t.x, t.y))
                    elif kind == "CIRCLE":
                        c = e.dxf.center
                        items.append("C %r %r %r" % (c.x, c.y, e.dxf.radius))
                out.write("".join(item + "\n" for item in items))
            except Exception as error:  # the oracle's own failure: the file is skipped
                out.write("ERROR %s\n" % str(error).replace("\n", " "))
            out.write("END\n")


if __name__ == "__main__":
    main(sys.argv[1:])
