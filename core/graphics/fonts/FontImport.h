#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/graphics/fonts/SystemFontBuild.h"
#include "platform/fonts/FontLibrary.h"

class CCFont;
class CPerDatabase;
struct FT_GlyphSlotRec_;

// Font files turned into fonts of vector glyphs: TrueType and OpenType (".ttf",
// ".otf") and Type 1 (".pfa", ".pfb") through FreeType, SVG fonts (".svg")
// through SvgFontImport.h. Only the codes the code table selects are taken (see
// CodeTable.h). Glyphs are CGraphObject items of lines and cubic splines in
// font units; a font's width table holds each glyph's ink width, the glyph's
// own width its advance.
//
// Every call opens and releases its own FreeType library, so calls on other
// threads do not share FreeType state; the code table of the process is shared
// and belongs to the user-interface thread. Nothing here throws.

// Imports "path" or "path;range". The range index is accepted for the callers'
// sake and does not limit the import: the code table file "_system.ccl" of the
// temp folder decides (every code 0..0xFFFE when that file cannot be read).
// Without a font a new one on the database is made. The metrics: ".ttf" the
// units per em, ".otf" the ascender, ".pfa"/".pfb" ascender - descender, cell
// width the face's bounding-box width, baseline 0.
//
// The font passed in belongs to the import from then on; the result is that font
// (or the new one) filled, unchanged for an extension that is no font format,
// and null when the path has no '.', the face cannot be opened, or an SVG font
// file cannot be read. A font that is not returned has been deleted once, here.
std::unique_ptr<CCFont> ImportFontFile(std::string_view spec, CPerDatabase* database,
                                       std::unique_ptr<CCFont> font = nullptr);

// A new stroke font on the database from a TrueType, OpenType or Type 1 font
// file (or an SVG font); none on failure. ImportFontFile without a given font.
std::unique_ptr<CCFont> ImportTrueTypeFont(std::string_view fileName, CPerDatabase* database);

// The "ttf" request of the database object: "<face or file>:<style>:<range>:<name>". The
// style is a word ("Regular", "Bold", "Italic", "BoldItalic", ASCII case ignored); the older
// form "<face>:<weight>:<italic 1 or 0>:<name>" is read too. The range text only says what
// the user chose: the codes come from the code table file (below). The face or file field
// ends at the third colon from the end, so a file path may hold colons.
struct SystemFontRequest {
    std::string face;
    qx::FontStyle style;
    std::string range;
    std::string name;
};
bool ParseSystemFontRequest(std::string_view description, SystemFontRequest& out);
// The path names an existing regular file (the request's first field then names a file).
bool IsExistingFontFile(const std::string& path);

// Draws the glyphs of the installed face of that style into the font (its glyphs replaced):
// the codes "_system.ccl" of the temp folder lists when that file can be read, else those
// the process code table selects, else 32..255 (see SystemFontBuild.h for what each
// character map gives). False when the face cannot be opened or no glyph was drawn.
bool ImportSystemFont(const SystemFontRequest& request, CCFont& font,
                      qx::FontLibrary& library = qx::FontLibrary::Shared());
bool ImportSystemFont(std::string_view description, CCFont& font);

// Stores the outline loaded into the glyph slot (unscaled) as the glyph of the
// code: width = the slot's advance, height = heightValue, the font's width
// entry = inkWidth as a 16-bit number. Quadratic segments become cubic splines;
// a contour ends closed when its last segment ends where its first began.
void AddOutlineGlyph(CCFont& font, CPerDatabase* database, int code, int inkWidth, int heightValue,
                     const FT_GlyphSlotRec_& slot);

// The name an imported font is offered under: the face's PostScript name; else
// the file name without folder and extension in upper case (ASCII letters), or
// the family name when that file name is not plain ASCII; "UNAVAILABLE" for an
// empty result. A file FreeType cannot open gives the file name form.
std::string GetFontFamilyName(const std::string& path);
// The style name of face 0; empty when the file cannot be opened.
std::string GetFontStyleName(const std::string& path);

// Results below zero: -1 FreeType cannot start, -2 the file is no font (and no
// SVG font where one is counted), -3 any other failure to open it.

// The codes of the range (an index outside the ranges means range 0, all codes)
// that have a glyph; a face with a symbol or BIG5 Microsoft map adds every
// character of that map. An SVG font file gives its distinct codes below 0xFFFF.
int CountGlyphsInRange(const std::string& path, int rangeIndex);
// counts (qx::kCodeRangeCount entries, may be null): per range, the codes with a
// glyph; the result is the number of ranges. When no code has a glyph, the
// first Microsoft map's characters make the first count and the result. An SVG
// font file leaves counts alone and gives the codes it shares with the code table.
int CountGlyphsPerRange(const std::string& path, std::int32_t* counts);
// How many characters ImportFontFile would take. Without a code table file, an
// SVG font's own codes are written as that file, and other fonts count with every
// code selected in the process table.
int CountImportableGlyphs(const std::string& path);
// The path names a regular file that can be opened for reading.
bool FileCanBeRead(const std::string& path);
