#pragma once
#include "core/graphics/fonts/CmapFormat4.h"
#include "platform/fonts/FontLibrary.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CGraphShape;

// TrueType glyphs of system fonts: the character map of a face's 'cmap' table
// and glyph outlines turned into vector shapes. The face comes from
// platform/fonts (fontconfig and FreeType) where the old system selected a font
// into a device context. Failures come back as -1, 0, false or null.

namespace qx {
// The logical font of a face name (the old platform's font description); only
// the face name chooses the face, the rest is kept for what it says.
struct LogFont {
    std::int32_t height = 10000;  // cell height
    std::int32_t width = 0;
    std::int32_t escapement = 0;
    std::int32_t orientation = 0;
    std::int32_t weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    std::uint8_t charSet = 1;  // default
    std::uint8_t outPrecision = 0;
    std::uint8_t clipPrecision = 0;
    std::uint8_t quality = 2;  // proof
    std::uint8_t pitchAndFamily = 0;
    std::u16string faceName;   // at most 31 code units
};

// The format-4 subtable lookups use: the last (3, 1) or (3, 0) record's, in
// machine order. False when there is none, it is no format-4 subtable, or a
// record or the subtable header lies beyond the table.
bool ReadCmapFormat4(std::span<const std::uint8_t> cmapTable, std::vector<std::uint16_t>& subtable);
}  // namespace qx

// Encoding (1 Unicode BMP, 0 symbol, 4 BIG5) of the first Microsoft-platform
// record with one of those encodings; -1 when none or the table is unreadable.
int GetFontCmapEncoding(std::span<const std::uint8_t> cmapTable);
int GetFontCmapEncoding(qx::FontFace* face);

// Glyph index of a code by the format-4 lookup; 0 when the font has none.
std::uint16_t GetCmapGlyphIndex(std::span<const std::uint16_t> subtable, std::uint32_t code);
std::uint16_t GetCmapGlyphIndex(qx::FontFace* face, std::uint32_t code);

// Clears every mark (value 1) of a code table (qx::kCodeTableSize entries) whose
// code the face has no glyph for (a BIG5 map asked through the code's BIG5 code).
// False for a null face or table.
bool ClearCodesWithoutGlyph(qx::FontFace* face, std::int32_t* codeTable);
// Marks 1 every code below 0xFFFF of the ranges. False for null arguments.
bool MarkGlyphSetCodes(const std::vector<qx::UnicodeRange>* glyphSet, std::int32_t* codeTable);

// The logical font of a face name (UTF-8), cut to 31 UTF-16 code units.
std::unique_ptr<qx::LogFont> MakeSystemLogFont(std::string_view faceName);

// The outline of a code in the face of the logical font, at cell height 10000;
// metrics get the glyph's box, with the black-box height replaced by the em
// height. Null when the face, its metrics or the glyph are missing.
std::unique_ptr<CGraphShape> GetGlyphShape(const qx::LogFont* font, int code, qx::GlyphMetrics& metrics,
                                           qx::FontLibrary& library = qx::FontLibrary::Shared());

// Native outline data (see qx::FontFace::GetNativeOutline) as a shape: lines
// become vectors, quadratic B-splines cubic splines; every polygon is closed.
// Null for cubic records and for data whose sizes do not fit.
std::unique_ptr<CGraphShape> ConvertNativeOutline(std::size_t size, const std::uint8_t* data);
