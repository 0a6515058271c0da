#pragma once
#include <cstdint>
#include <string>
#include <string_view>

class CCFont;
class CGraphShape;
class CPerDatabase;

// SVG font files: an "svg" root holding, under "defs", a "font" with a
// "font-face" and one "glyph" per character ("unicode", "horiz-adv-x", and the
// outline as path data in "d" or in a "path" child). The files come from users:
// they are parsed without network access, without loading DTDs and without
// substituting entities, so an external entity is never read.
//
// The operations that read a file report a file that does not parse, a root other
// than "svg" and a file without a "font" through UniMessageBoxA, and end there.

namespace qx {
// The values of a font's "font-face" (defaults where missing or empty).
struct SvgFontFace {
    int unitsPerEm = 2048;
    int baseline = 0;
    int ascent = 2048;
    int descent = 2048 / -5;
    // ascent - descent, or unitsPerEm when that is not positive or above it.
    int height = 2048;
};

// Attribute numbers: blanks, an optional sign and the leading digits; 0 for none.
int ParseSvgInteger(std::string_view text);
// The first code point of UTF-8 text (continuation bytes not checked); -1 for
// empty text or a sequence cut short.
int FirstSvgCodePoint(std::string_view text);
}  // namespace qx

// The file parses as XML, its root is "svg" and it has a "defs" with a "font"
// below. Silent: a file that is no SVG font is simply not one.
bool IsSvgFontFile(const std::string& path);

// Clears the table (qx::kCodeTableSize entries) and marks the codes below 0xFFFF
// of the first font's glyphs with a non-empty "unicode" (a text of several
// characters by its first). The number of glyphs marked; 0 on a read failure.
int ReadSvgGlyphCodes(const std::string& path, std::int32_t* table);
// counts (qx::kCodeRangeCount entries): per code range, the glyph codes of the
// file in it; the number of ranges, or 0 on a read failure.
int CountSvgGlyphsPerRange(const std::string& path, std::int32_t* counts);

// Imports the glyphs of the first font whose codes (below 0xFFFF) the process
// code table selects, and sets the metrics: font height, baseline 0, and the
// largest advance of all glyphs as cell width. The font stays the caller's; the
// result is the font, or null when the file cannot be read (font unchanged).
CCFont* ImportSvgFont(const std::string& path, CCFont* font, CPerDatabase* database);

// One glyph: a CGraphObject with width = advance and height = the font height,
// stored under the code with the advance as its width, holding one shape read
// from the path data (empty without path data).
void AddSvgGlyph(CCFont& font, CPerDatabase* database, const qx::SvgFontFace& face, int code, int advance,
                 std::string_view pathData);

// SVG path data (y up, as in SVG fonts) into the shape, without scaling; the
// baseline is subtracted from every absolute y. Lines become CGraphVector,
// curves cubic CGraphSpline (quadratic ones raised to cubic). "Z" marks a polygon
// closed. A command letter it does not know (the arcs "A") is reported on the
// standard error output once and skipped with its numbers; stray characters are
// skipped up to the next letter.
void ParseSvgPathData(std::string_view text, CGraphShape& shape, float baseline);
