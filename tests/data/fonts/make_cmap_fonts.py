#!/usr/bin/python3
"""Writes the two tiny TrueType fonts of the font-import tests into this folder:

- SymbolMapTest.ttf: one Microsoft (3, 0) symbol character map, the characters
  0xF041 ("A"), 0xF042 ("B") and 0xF020 (space);
- Big5MapTest.ttf: one Microsoft (3, 4) character map, the codes 0x20, 0x41, 0x42 and the
  two-byte codes 0xA440 (U+4E00, drawn as "B") and 0xA4A4 (U+4E2D, its own glyph "C").

Each glyph is a box with one quadratic piece on top; the family names are
"Qx Symbol Map" and "Qx Big5 Map". Run with python3-fonttools:
    python3 make_cmap_fonts.py
"""
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib.tables._c_m_a_p import cmap_format_4

HERE = os.path.dirname(os.path.abspath(__file__))


def box_glyph(width, height):
    pen = TTGlyphPen(None)
    pen.moveTo((50, 0))
    pen.lineTo((width - 50, 0))
    pen.lineTo((width - 50, height))
    pen.qCurveTo((width // 2, height + 200), (50, height))
    pen.closePath()
    return pen.glyph()


def empty_glyph():
    return TTGlyphPen(None).glyph()


def build(path, family, platform_encoding, mapping):
    names = [".notdef", "A", "B", "space", "C"]
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(names)
    # The character map is set by hand below; a Unicode one first fills the required tables.
    fb.setupCharacterMap({0x41: "A"})
    glyphs = {".notdef": box_glyph(500, 600), "A": box_glyph(600, 700), "B": box_glyph(700, 500),
              "space": empty_glyph(), "C": box_glyph(800, 400)}
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({".notdef": (500, 50), "A": (600, 50), "B": (700, 50), "space": (300, 0),
                               "C": (800, 50)})
    fb.setupHorizontalHeader(ascent=900, descent=-200)
    fb.setupNameTable({"familyName": family, "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=900, sTypoDescender=-200, usWinAscent=900, usWinDescent=200)
    fb.setupPost()
    subtable = cmap_format_4(4)
    subtable.platformID = 3
    subtable.platEncID = platform_encoding
    subtable.language = 0
    subtable.cmap = mapping
    fb.font["cmap"].tables = [subtable]
    fb.save(path)


def main():
    build(os.path.join(HERE, "SymbolMapTest.ttf"), "Qx Symbol Map", 0,
          {0xF020: "space", 0xF041: "A", 0xF042: "B"})
    build(os.path.join(HERE, "Big5MapTest.ttf"), "Qx Big5 Map", 4,
          {0x20: "space", 0x41: "A", 0x42: "B", 0xA440: "B", 0xA4A4: "C"})
    return 0


if __name__ == "__main__":
    sys.exit(main())
