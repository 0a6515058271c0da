/*
 * Reads a TrueType face's character map and turns its native outlines into shapes. One half finds
 * the Microsoft records in the big-endian "cmap" table, converts a format 4 subtable to words and
 * looks up glyph indexes in it; the other walks little-endian polygon records and builds lines and
 * cubic splines. GetGlyphShape joins the two: the kind of map decides whether the face is asked by
 * glyph index or by character code. Lookups by segment need the word form that ReadCmapFormat4
 * delivers, not the raw table bytes.
 */
#include "core/graphics/fonts/TrueTypeGlyphs.h"

#include "core/graphics/shapes/CGraphPolygon.h"
#include "core/graphics/shapes/CGraphShape.h"
#include "core/graphics/shapes/CGraphSpline.h"
#include "core/graphics/shapes/CGraphVector.h"
#include "core/graphics/fonts/CodeTable.h"
#include "core/persist/Utf.h"

#include <new>

namespace {

constexpr std::uint16_t kMicrosoftPlatform = 3;
constexpr std::uint16_t kSymbolEncoding = 0;
constexpr std::uint16_t kUnicodeEncoding = 1;
constexpr std::uint16_t kBig5Encoding = 4;
constexpr std::size_t kMaxFaceName = 31;

// No range check is made here: the caller must know that at + 1 lies inside the table. The bytes
// 0x01 0x02 give 0x0102.
std::uint16_t Be16(std::span<const std::uint8_t> b, std::size_t at)
{
    return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
}

std::uint32_t Be32(std::span<const std::uint8_t> b, std::size_t at)
{
    return (std::uint32_t{Be16(b, at)} << 16) | Be16(b, at + 2);
}

std::uint32_t Le32(const std::uint8_t* p)
{
    // The bytes are widened before the shift, because a top byte of 0x80 or more shifted by 24
    // does not fit a signed int.
    return p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}

std::uint16_t Le16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Takes the new primitive into the polygon; false when either allocation failed.
bool Append(CGraphPolygon& polygon, CGraphPrimitive* primitive)
{
    return primitive && polygon.AddPrimitive(primitive);
}

// Two signed 16.16 numbers, x and then y: 0x00018000 is 98304 / 65536 = 1.5, and 0xFFFF8000 is
// -0.5.
CPointF FixedPoint(const std::uint8_t* p)
{
    return {static_cast<float>(static_cast<std::int32_t>(Le32(p)) / 65536.0),
            static_cast<float>(static_cast<std::int32_t>(Le32(p + 4)) / 65536.0)};
}

bool CmapOf(qx::FontFace* face, std::vector<std::uint8_t>& table)
{
    return face && face->GetTable(qx::kCmapTag, table);
}

}  // namespace

bool qx::ReadCmapFormat4(std::span<const std::uint8_t> cmapTable, std::vector<std::uint16_t>& subtable)
{
    subtable.clear();
    if (cmapTable.size() < 4)
        return false;
    const std::size_t records = Be16(cmapTable, 2);
    std::size_t offset = 0;
    bool found = false;
    for (std::size_t i = 0; i < records; ++i) {
        // A header of 4 bytes is followed by records of 8: platform, encoding and a 32-bit offset.
        // Record 2 starts at 4 + 16 = 20.
        const std::size_t at = 4 + 8 * i;
        if (at + 8 > cmapTable.size())
            return false;  // a record that cannot be read ends the search
        const std::uint16_t platform = Be16(cmapTable, at);
        const std::uint16_t encoding = Be16(cmapTable, at + 2);
        // The search goes on after a match, so the last matching record supplies the offset.
        if (platform == kMicrosoftPlatform && (encoding == kUnicodeEncoding || encoding == kSymbolEncoding)) {
            offset = Be32(cmapTable, at + 4);
            found = true;
        }
    }
    // The offset is compared with the size first, since the subtraction would wrap for a larger
    // one. A format 4 subtable begins with 14 bytes of fixed fields.
    if (!found || offset >= cmapTable.size() || cmapTable.size() - offset < 14)
        return false;
    const auto bytes = cmapTable.subspan(offset);
    if (Be16(bytes, 0) != 4)
        return false;
    return SwapCmapSubtable(bytes, subtable);
}

int GetFontCmapEncoding(std::span<const std::uint8_t> cmapTable)
{
    if (cmapTable.size() < 4)
        return -1;
    const std::size_t records = Be16(cmapTable, 2);
    for (std::size_t i = 0; i < records; ++i) {
        const std::size_t at = 4 + 8 * i;
        if (at + 8 > cmapTable.size())
            return -1;
        const std::uint16_t encoding = Be16(cmapTable, at + 2);
        // The first matching record decides, so the order of the records matters when a face has
        // several of these maps.
        if (Be16(cmapTable, at) == kMicrosoftPlatform &&
            (encoding == kUnicodeEncoding || encoding == kSymbolEncoding || encoding == kBig5Encoding))
            return encoding;
    }
    return -1;
}

int GetFontCmapEncoding(qx::FontFace* face)
{
    std::vector<std::uint8_t> table;
    return CmapOf(face, table) ? GetFontCmapEncoding(table) : -1;
}

std::uint16_t GetCmapGlyphIndex(std::span<const std::uint16_t> subtable, std::uint32_t code)
{
    const auto ends = GetCmapSegmentEnds(subtable);
    const auto starts = GetCmapSegmentStarts(subtable);
    const auto deltas = GetCmapDeltas(subtable);
    const auto offsets = GetCmapRangeOffsets(subtable);
    // A format 4 map holds 16-bit codes only, so larger codes have no glyph.
    if (code > 0xFFFF || offsets.empty())
        return 0;
    std::size_t segment = 0;
    // Segments are sorted by end code, so the first one whose end reaches the code is the only
    // candidate. With segments 0x20-0x7E and 0xA0-0xFF, code 0x90 stops at the second, lies below
    // its start and has no glyph.
    while (segment < ends.size() && ends[segment] < code)
        ++segment;
    if (segment == ends.size() || starts[segment] > code)
        return 0;
    const std::uint16_t delta = deltas[segment];
    const std::uint16_t rangeOffset = offsets[segment];
    // The sum is taken modulo 65536, which lets a delta act as a negative number: code 65 with
    // delta 0xFFE3 (-29) gives glyph 36.
    if (rangeOffset == 0)
        return static_cast<std::uint16_t>(code + delta);
    // Counted in words from the range-offset entry itself.
    const std::size_t entry = static_cast<std::size_t>(offsets.data() - subtable.data()) + segment;
    // The offset is in bytes, hence the halving. For entry 40, range offset 8 and the third code
    // of the segment, the glyph stands at word 40 + 4 + 2 = 46.
    const std::size_t at = entry + rangeOffset / 2 + (code - starts[segment]);
    if (at >= subtable.size())
        return 0;
    const std::uint16_t glyph = subtable[at];
    // A stored 0 means no glyph, so the delta must not be added to it.
    return glyph == 0 ? 0 : static_cast<std::uint16_t>(glyph + delta);
}

std::uint16_t GetCmapGlyphIndex(qx::FontFace* face, std::uint32_t code)
{
    // Table and subtable are read anew on every call. ClearCodesWithoutGlyph reads them once and
    // uses the overload above for its whole loop.
    std::vector<std::uint8_t> table;
    std::vector<std::uint16_t> subtable;
    if (!CmapOf(face, table) || !qx::ReadCmapFormat4(table, subtable))
        return 0;
    return GetCmapGlyphIndex(subtable, code);
}

bool ClearCodesWithoutGlyph(qx::FontFace* face, std::int32_t* codeTable)
{
    if (!face || !codeTable)
        return false;
    std::vector<std::uint8_t> table;
    std::vector<std::uint16_t> subtable;
    // A BIG5 map is not indexed by Unicode code, so the face is asked for each character instead
    // of the format 4 lookup below.
    if (CmapOf(face, table) && GetFontCmapEncoding(table) == kBig5Encoding) {
        for (std::uint32_t code = 0; code < 0xFFFF; ++code)
            if (codeTable[code] == 1 && face->GetGlyphIndex(code) == 0)
                codeTable[code] = 0;
        return true;
    }
    if (!table.empty())
        qx::ReadCmapFormat4(table, subtable);
    // Only entries equal to 1 are tested; an entry with another non-zero value stays as it is.
    for (std::uint32_t code = 0; code < 0xFFFF; ++code)
        if (codeTable[code] == 1 && GetCmapGlyphIndex(subtable, code) == 0)
            codeTable[code] = 0;
    return true;
}

bool MarkGlyphSetCodes(const std::vector<qx::UnicodeRange>* glyphSet, std::int32_t* codeTable)
{
    if (!glyphSet || !codeTable)
        return false;
    // The end is added up in 64 bits: in 32 bits, first 0x20 with count 0xFFFFFFFF would wrap to
    // 0x1F and mark nothing.
    for (const auto& range : *glyphSet)
        for (std::uint64_t code = range.first; code < std::uint64_t{range.first} + range.count && code < 0xFFFF; ++code)
            codeTable[code] = 1;
    return true;
}

std::unique_ptr<qx::LogFont> MakeSystemLogFont(std::string_view faceName)
{
    auto font = std::make_unique<qx::LogFont>();
    auto wide = Utf8ToWide(faceName);
    // A name that cannot be converted leaves the default face name; a longer one is cut to 31
    // characters.
    if (wide)
        font->faceName = wide->substr(0, kMaxFaceName);
    return font;
}

std::unique_ptr<CGraphShape> GetGlyphShape(const qx::LogFont* font, int code, qx::GlyphMetrics& metrics,
                                           qx::FontLibrary& library)
{
    if (!font || code < 0)
        return nullptr;
    const auto name = WideToUtf8(font->faceName);
    qx::FontFace* face = name ? library.Open(*name) : nullptr;
    qx::FontMetrics text;
    if (!face || !face->GetMetrics(text))
        return nullptr;
    std::uint32_t glyph = 0;
    bool byIndex = false;
    switch (GetFontCmapEncoding(face)) {
    case kUnicodeEncoding:
        // Only this case yields an index, so byIndex is set here alone; the other two hand the
        // code itself to the face.
        glyph = GetCmapGlyphIndex(face, static_cast<std::uint32_t>(code));
        byIndex = true;
        break;
    case kSymbolEncoding:
        glyph = static_cast<std::uint32_t>(code);
        break;
    case kBig5Encoding:
        // By character: the face asks its BIG5 map with the character's BIG5 code.
        glyph = static_cast<std::uint32_t>(code);
        break;
    default:
        return nullptr;
    }
    std::vector<std::uint8_t> outline;
    // Zero covers both a character without a glyph and the code 0.
    if (glyph == 0 || !face->GetNativeOutline(glyph, byIndex, metrics, outline))
        return nullptr;
    // Replaces the glyph's own box height with a value that is the same for the whole face: height
    // 1200 with internal leading 200 gives 1000.
    metrics.blackBoxY = static_cast<std::uint32_t>(text.height - text.internalLeading);
    return ConvertNativeOutline(outline.size(), outline.data());
}

std::unique_ptr<CGraphShape> ConvertNativeOutline(std::size_t size, const std::uint8_t* data)
{
    constexpr std::size_t kHeaderBytes = 16;
    constexpr std::size_t kPointBytes = 8;
    // No data with size 0 is valid and gives an empty shape, as for a space; null data with a size
    // gives null.
    if (!data && size != 0)
        return nullptr;
    std::unique_ptr<CGraphShape> shape(new (std::nothrow) CGraphShape);
    if (!shape)
        return nullptr;
    std::size_t pos = 0;
    while (size - pos >= kHeaderBytes) {
        const std::size_t polygonSize = Le32(data + pos);
        // A size below the header, such as 0, would keep pos from moving on. The upper bound keeps
        // size - pos from wrapping.
        if (polygonSize < kHeaderBytes || polygonSize > size - pos)
            return nullptr;
        auto* polygon = new (std::nothrow) CGraphPolygon;
        if (!polygon || !shape->AddPolygon(polygon))
            return nullptr;
        CPointF current = FixedPoint(data + pos + 8);
        const std::size_t end = pos + polygonSize;
        std::size_t at = pos + kHeaderBytes;
        // A curve record is a 2-byte type, a 2-byte count and that many points, so 3 points take 4
        // + 24 = 28 bytes. The count is checked against the rest of this polygon, not of the whole
        // data.
        while (end - at >= 4) {
            const std::uint16_t type = Le16(data + at);
            const std::size_t count = Le16(data + at + 2);
            at += 4;
            if (count * kPointBytes > end - at)
                return nullptr;
            const std::uint8_t* points = data + at;
            if (type == 1) {
                for (std::size_t k = 0; k < count; ++k) {
                    const CPointF p = FixedPoint(points + k * kPointBytes);
                    if (!Append(*polygon, new (std::nothrow) CGraphVector(current, p)))
                        return nullptr;
                    current = p;
                }
            } else if (type == 2) {
                // Every point but the last is a control point, and the curve passes halfway
                // between two neighbouring ones: controls (0,10) and (10,10) meet at (5,10). The
                // last point ends the run, so a count of 1 draws nothing.
                for (std::size_t k = 0; k + 1 < count; ++k) {
                    const CPointF b = FixedPoint(points + k * kPointBytes);
                    const CPointF next = FixedPoint(points + (k + 1) * kPointBytes);
                    const CPointF c = k + 2 == count ? next : CPointF((b.x + next.x) / 2, (b.y + next.y) / 2);
                    // Raises the quadratic piece to a cubic without changing its form: from (0,0)
                    // over (3,6) to (6,0) the controls are (2,4) and (4,4).
                    const CPointF c1((2 * b.x + current.x) / 3, (2 * b.y + current.y) / 3);
                    const CPointF c2((2 * b.x + c.x) / 3, (2 * b.y + c.y) / 3);
                    if (!Append(*polygon, new (std::nothrow) CGraphSpline(current, c1, c2, c)))
                        return nullptr;
                    current = c;
                }
            } else {
                return nullptr;  // cubic curves are not taken
            }
            at += count * kPointBytes;
        }
        // Contours in this format are closed implicitly. No line back to the start point is added;
        // the flag stands for it.
        polygon->m_bClosed = true;
        pos = end;
    }
    return shape;
}
