#!/usr/bin/python3
"""Rewrites an SVG file into the subset the SVG import reads, and lists what its logo
conversion must give for it.

normalise.py INPUT OUTDIR writes OUTDIR/normalised.svg and OUTDIR/expected.txt.

The normalised file holds one path per subpath of every shape (python3-svgelements reads
the shapes, arcs and quadratic curves become cubics, H/V/S/T lines and cubics), with
absolute M, L, C and Z only and numbers written "%.4f"; the composed transform of the
shape stands as one "matrix(...)" on each path; styles, the viewBox and the root's size
are dropped. expected.txt lists, from the numbers as written, each subpath as one line
"closed" or "open" followed by its segments, "V x0 y0 x1 y1" or "S x0 y0 ... x3 y3",
mapped by the matrix with y negated, in micrometres (a Z is the segment back to the start).
"""
import re
import sys

from svgelements import (SVG, Arc, Close, CubicBezier, Line, Move, Path, QuadraticBezier,
                         Shape)


def fixed(value):
    return "%.4f" % value


def as_written(value):
    return float(fixed(value))


def strip_root_size(text):
    """The root without viewBox, width and height: user units stay as they are."""
    match = re.search(r"<svg\b[^>]*>", text)
    if not match:
        return text
    root = re.sub(r'\s(viewBox|width|height)\s*=\s*("[^"]*"|\'[^\']*\')', "", match.group(0))
    return text[:match.start()] + root + text[match.end():]


def cubic_of_quadratic(segment):
    p0, q, p3 = segment.start, segment.control, segment.end
    c1 = p0 + (q - p0) * (2.0 / 3.0)
    c2 = p3 + (q - p3) * (2.0 / 3.0)
    return [(p0, c1, c2, p3)]


def subpaths(segments):
    """Lists of ('L', p0, p1) and ('C', p0, p1, p2, p3), each ending with 'Z' or not."""
    result = []
    current = None
    start = None
    point = None
    for segment in segments:
        if isinstance(segment, Move):
            current = {"start": segment.end, "parts": [], "closed": False}
            result.append(current)
            start = point = segment.end
            continue
        if current is None or current["closed"]:
            current = {"start": point if point is not None else segment.start, "parts": [], "closed": False}
            result.append(current)
            start = current["start"]
        if isinstance(segment, Close):
            current["parts"].append(("Z",))
            current["closed"] = True
            point = start
        elif isinstance(segment, Line):
            current["parts"].append(("L", segment.end))
            point = segment.end
        elif isinstance(segment, CubicBezier):
            current["parts"].append(("C", segment.control1, segment.control2, segment.end))
            point = segment.end
        elif isinstance(segment, QuadraticBezier):
            for _, c1, c2, p3 in cubic_of_quadratic(segment):
                current["parts"].append(("C", c1, c2, p3))
            point = segment.end
        elif isinstance(segment, Arc):
            for cubic in segment.as_cubic_curves():
                current["parts"].append(("C", cubic.control1, cubic.control2, cubic.end))
            point = segment.end
    return [s for s in result if any(part[0] != "Z" for part in s["parts"]) or s["parts"]]


def main():
    source, folder = sys.argv[1], sys.argv[2]
    with open(source, encoding="utf-8") as handle:
        text = strip_root_size(handle.read())
    with open(folder + "/stripped.svg", "w", encoding="utf-8") as handle:
        handle.write(text)
    document = SVG.parse(folder + "/stripped.svg", reify=False)
    paths = []
    expected = []
    for element in document.elements():
        if not isinstance(element, Shape):
            continue
        matrix = element.transform
        m = [float("%.9g" % v) for v in (matrix.a, matrix.b, matrix.c, matrix.d, matrix.e, matrix.f)]
        if isinstance(element, Path):
            segments = list(element.segments(transformed=False))
        else:
            segments = list(Path(element).segments(transformed=False))

        def mapped(point):
            x, y = as_written(point[0]), as_written(point[1])
            return ((m[0] * x + m[2] * y + m[4]) * 1000.0, -(m[1] * x + m[3] * y + m[5]) * 1000.0)

        for sub in subpaths(segments):
            if not sub["parts"] or sub["start"] is None:
                continue
            data = ["M%s %s" % (fixed(sub["start"][0]), fixed(sub["start"][1]))]
            line = ["closed" if sub["closed"] else "open"]
            point = sub["start"]
            for part in sub["parts"]:
                if part[0] == "Z":
                    data.append("Z")
                    a, b = mapped(point), mapped(sub["start"])
                    line.append("V %.3f %.3f %.3f %.3f" % (a[0], a[1], b[0], b[1]))
                    point = sub["start"]
                elif part[0] == "L":
                    data.append("L%s %s" % (fixed(part[1][0]), fixed(part[1][1])))
                    a, b = mapped(point), mapped(part[1])
                    line.append("V %.3f %.3f %.3f %.3f" % (a[0], a[1], b[0], b[1]))
                    point = part[1]
                else:
                    data.append("C%s %s %s %s %s %s" % tuple(fixed(v) for p in part[1:] for v in (p[0], p[1])))
                    points = [mapped(p) for p in (point,) + part[1:]]
                    line.append("S " + " ".join("%.3f %.3f" % p for p in points))
                    point = part[3]
            paths.append('<path transform="matrix(%s)" d="%s"/>' % (",".join("%.9g" % v for v in m), " ".join(data)))
            expected.append(" ".join(line))
    with open(folder + "/normalised.svg", "w", encoding="utf-8") as handle:
        handle.write('<svg xmlns="http://www.w3.org/2000/svg">\n' + "\n".join(paths) + "\n</svg>\n")
    with open(folder + "/expected.txt", "w", encoding="utf-8") as handle:
        handle.write("\n".join(expected) + "\n")


if __name__ == "__main__":
    main()
