#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

class CCFont;
class CGraphObject;
#include <memory>
namespace qx {
class FontFace;
}

// Fonts built from an installed face's outlines, as the TrueType import page and the
// server's "ttf" request build them: the codes a glyph table selects, one CGraphObject
// glyph per code in units of the face's 10000 cell, quadratic pieces as cubic splines.
//
// Which codes become glyphs depends on the face's character map (GetFontCmapEncoding):
// a Unicode map (1) takes the selected codes up to a limit (the import page stops at 255,
// the single-byte code page the old system read through; codes 0..255 are read as
// U+0000..U+00FF, Latin-1); a BIG5 map (4) the same, each character looked up by its
// BIG5 code (glibc's iconv, platform/fonts/Big5.h); a symbol map (0) the selected codes
// 0xF000..0xF0FE by glyph index; any other none.

namespace qx {

// The four style words of the import and their weight and slant.
struct FontStyle {
    int weight = 400;
    bool italic = false;
};
inline constexpr const char* kFontStyleNames[] = {"Regular", "Bold", "Italic", "BoldItalic"};
// "Regular" 400, "Bold" 700, "Italic" 400 italic, "BoldItalic" 700 italic (ASCII case
// ignored); false for any other word.
bool ParseFontStyleName(std::string_view word, FontStyle& style);

// Flags (1) every code below 0xFFFF that the face's Unicode ranges cover and its character
// map gives a glyph; clears the rest. False for a null face or table.
bool GetFaceGlyphTable(FontFace* face, std::int32_t* table);

// counts (kCodeRangeCount entries): per range, the flagged codes from its first code up to,
// not including, its last (so a range of one code counts none).
void CountGlyphTablePerRange(const std::int32_t* table, std::int32_t* counts);
// The flagged codes that lie, both ends included, in at least one of the ranges; with out
// (kCodeTableSize entries) those codes are flagged there and every other code cleared.
int SelectGlyphCodes(const std::int32_t* table, std::span<const int> ranges, std::int32_t* out = nullptr);

// The outcome of a build.
enum class FontBuild {
    Built,       // the font holds the glyphs (possibly none)
    NoMetrics,   // the face or its metrics could not be read: no font
    BadOutline,  // an outline could not be converted: the font is unusable
};

// Fills the font from the face: metrics (cell height = text height, cell width = the
// widest character), then the glyphs of the selected codes (codes: kCodeTableSize flags).
// lastUnicodeCode limits a Unicode map's codes.
FontBuild BuildFontFromFace(FontFace* face, const std::int32_t* codes, int lastUnicodeCode, CCFont& font);

// One glyph from native outline data (FontFace::GetNativeOutline's layout): a CGraphObject
// of width = advance and height = referenceHeight × 12 / 20 (truncated), marked as a
// combining mark for Arabic marks, stored under the code with the advance. False (font
// unchanged) for outline data that does not convert.
bool AddNativeOutlineGlyph(CCFont& font, int code, std::span<const std::uint8_t> outline, int advance,
                           int referenceHeight);

// A logo entered as the glyph of a code. Its extent is the box of its contours (the logo's
// own box when it has none). Margins are percentages (0..100) of the extent's width, the
// baseline offset a percentage (-100..100) of its height, positive upwards; with offset 0
// the logo stands on the baseline. The advance is width × (100 + left + right) / 100, and
// the pen stands the left margin before the logo's left edge. The logo fills the font's cell:
// its em height is 12/20 of its height, as for glyphs built from outlines; a font without a
// cell height takes the logo's height as its own. False (font unchanged) for a null or
// empty logo or numbers outside their ranges.
bool AddLogoGlyph(CCFont& font, int code, std::unique_ptr<CGraphObject> logo, float leftMargin, float rightMargin,
                  float baselineOffset);

}  // namespace qx
