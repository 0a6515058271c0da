/*
 * Builds a font's glyphs from an installed face in two stages. First a table of code flags is
 * filled from the face's ranges and narrowed by its character map or by chosen ranges; then the
 * build walks the flagged codes, fetches each outline and stores it as a glyph object. The tables
 * belong to the caller, and a non-zero entry selects its code. A logo enters a font by another
 * way, placed by its measured box instead of by a face's metrics.
 */
#include "core/graphics/fonts/SystemFontBuild.h"

#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/fonts/CodeTable.h"
#include "core/graphics/fonts/TrueTypeGlyphs.h"
#include "core/graphics/shapes/CGraphObject.h"
#include "core/graphics/shapes/CGraphShape.h"
#include "core/persist/Bidi.h"
#include "platform/fonts/FontLibrary.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace qx {

namespace {

constexpr int kSymbolMap = 0;
constexpr int kUnicodeMap = 1;
constexpr int kBig5Map = 4;
constexpr std::uint32_t kFirstSymbolCode = 0xF000;
constexpr std::uint32_t kLastSymbolCode = 0xF0FE;
constexpr float kExtentCurveStep = 10.0f;  // fine enough for a box

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

bool ParseFontStyleName(std::string_view word, FontStyle& style)
{
    // The order of kFontStyleNames carries the meaning: odd indexes are bold and indexes from 2
    // are italic, so "BoldItalic" at 3 gives 700 and italic.
    for (int i = 0; i < 4; ++i) {
        if (EqualsIgnoringAsciiCase(word, kFontStyleNames[i])) {
            style.weight = (i & 1) != 0 ? 700 : 400;
            style.italic = i >= 2;
            return true;
        }
    }
    return false;
}

bool GetFaceGlyphTable(FontFace* face, std::int32_t* table)
{
    if (!face || !table)
        return false;
    // The clearing must come first: MarkGlyphSetCodes only sets flags, and ClearCodesWithoutGlyph
    // only drops those equal to 1.
    std::fill_n(table, kCodeTableSize, 0);
    const std::vector<UnicodeRange> ranges = face->GetUnicodeRanges();
    MarkGlyphSetCodes(&ranges, table);
    return ClearCodesWithoutGlyph(face, table);
}

void CountGlyphTablePerRange(const std::int32_t* table, std::int32_t* counts)
{
    if (!table || !counts)
        return;
    for (int i = 0; i < kCodeRangeCount; ++i) {
        const CodeRange* range = GetCodeRange(i);
        counts[i] = 0;
        // The end is cut to the table size so that a range reaching past it does not index beyond
        // the table. A range 0x20 to 0x7F counts the codes 0x20 to 0x7E.
        const std::uint32_t end = std::min<std::uint32_t>(range->last, kCodeTableSize);
        for (std::uint32_t code = range->first; code < end; ++code)
            counts[i] += table[code] != 0 ? 1 : 0;
    }
}

int SelectGlyphCodes(const std::int32_t* table, std::span<const int> ranges, std::int32_t* out)
{
    // out is wiped before table is read, so the two must be different arrays.
    if (out)
        std::fill_n(out, kCodeTableSize, 0);
    if (!table)
        return 0;
    int count = 0;
    for (int code = 0; code < kCodeTableSize; ++code) {
        if (table[code] == 0)
            continue;
        // A code in several overlapping ranges is counted once. An index without a range matches
        // nothing, and an empty list of ranges selects no code.
        const bool inRange = std::any_of(ranges.begin(), ranges.end(), [code](int index) {
            const CodeRange* range = GetCodeRange(index);
            return range && static_cast<std::uint32_t>(code) >= range->first &&
                   static_cast<std::uint32_t>(code) <= range->last;
        });
        if (!inRange)
            continue;
        ++count;
        if (out)
            out[code] = 1;
    }
    return count;
}

bool AddNativeOutlineGlyph(CCFont& font, int code, std::span<const std::uint8_t> outline, int advance,
                           int referenceHeight)
{
    // The outline is converted before the font is touched, so a failure leaves no half-made glyph
    // behind.
    std::unique_ptr<CGraphShape> shape = ConvertNativeOutline(outline.size(), outline.data());
    if (!shape)
        return false;
    auto glyph = std::make_unique<CGraphObject>(font.GetDatabase());
    // The range check comes before the cast, which would otherwise cut a code such as 0x1064B to
    // 0x064B and test another character.
    glyph->SetCombiningMark(code >= 0 && code <= 0xFFFF && IsArabicMark(static_cast<char16_t>(code)));
    glyph->SetRefPoint(0, 0);
    glyph->SetWidth(advance);
    glyph->SetHeight(NominalGlyphHeight(referenceHeight));
    if (!glyph->AddShape(shape.release(), 1))
        return false;
    font.SetElement(code, std::move(glyph), advance);
    return true;
}

bool AddLogoGlyph(CCFont& font, int code, std::unique_ptr<CGraphObject> logo, float leftMargin, float rightMargin,
                  float baselineOffset)
{
    // Both comparisons are false for NaN, so such a margin or offset is refused as well.
    auto within = [](float value, float low, float high) { return value >= low && value <= high; };
    if (!logo || code < 0 || !within(leftMargin, 0.0f, 100.0f) || !within(rightMargin, 0.0f, 100.0f) ||
        !within(baselineOffset, -100.0f, 100.0f))
        return false;
    double left = logo->GetRefX(), bottom = logo->GetRefY();
    double width = logo->GetWidth(), height = logo->GetHeight();
    float xMin = 0.0f, xMax = 0.0f, yMin = 0.0f, yMax = 0.0f;
    // The contours are calculated only to measure them, and are reset before the logo goes into
    // the font.
    logo->CalcShapes(nullptr, kExtentCurveStep, 0.0f, 0.0f);
    logo->GetBoundingBox(xMin, xMax, yMin, yMax, 0.0f, true, true, nullptr);
    logo->ResetShapes();
    if (xMax > xMin && yMax > yMin) {
        left = xMin;
        bottom = yMin;
        width = static_cast<double>(xMax) - xMin;
        height = static_cast<double>(yMax) - yMin;
    }
    // Written as a negated test so that NaN sizes are refused too.
    if (!(width > 0.0) || !(height > 0.0))
        return false;
    // With left 0, width 200 and margins 10 and 5, x is -20 and the advance 200 × 115 / 100 = 230.
    // With bottom 0, height 100 and offset 25, y is -25, so the logo stands 25 above the baseline.
    const double x = left - width * leftMargin / 100.0;
    const double y = bottom - height * baselineOffset / 100.0;
    const double advance = width * (100.0 + leftMargin + rightMargin) / 100.0;
    // A height of 1 would be truncated to an em of 0; the em is kept at 1 or more.
    const auto em = std::max<std::int32_t>(1, NominalGlyphHeight(static_cast<std::int32_t>(height)));
    if (font.GetCellHeight() == 0)
        font.SetMetrics(static_cast<int>(height), 0, static_cast<int>(advance));
    // Taken before the move empties the unique_ptr, and used again only once the font has accepted
    // the glyph.
    CGraphObject* glyph = logo.get();
    if (!font.AddGlyph(code, std::move(logo), static_cast<float>(x), static_cast<float>(advance),
                       static_cast<float>(y)))
        return false;
    glyph->SetHeight(em);
    font.SetLoaded(true);
    return true;
}

FontBuild BuildFontFromFace(FontFace* face, const std::int32_t* codes, int lastUnicodeCode, CCFont& font)
{
    FontMetrics metrics;
    if (!face || !codes || !face->GetMetrics(metrics))
        return FontBuild::NoMetrics;
    // Only the metrics are replaced here. Glyphs the font already holds are not cleared, so a
    // caller that wants a fresh font clears it first.
    font.SetMetrics(metrics.height, 0, metrics.maxCharWidth);
    const int encoding = GetFontCmapEncoding(face);
    std::uint32_t first = 0, last = 0;
    bool byIndex = false;
    // Symbol faces scale by the ascent, Unicode and BIG5 faces by the full text height: a height
    // of 10000 gives glyphs 6000 high.
    int referenceHeight = metrics.ascent;
    if (encoding == kUnicodeMap || encoding == kBig5Map) {
        // A BIG5 map is asked by Unicode character like a Unicode map: the face finds
        // each character's BIG5 code.
        last = static_cast<std::uint32_t>(std::clamp(lastUnicodeCode, -1, kCodeTableSize - 1));
        referenceHeight = metrics.height;
        // A negative limit selects nothing and has to end here: -1 as an unsigned last code is the
        // largest value, and the loop would run far beyond the table.
        if (lastUnicodeCode < 0)
            return FontBuild::Built;
    } else if (encoding == kSymbolMap) {
        first = kFirstSymbolCode;
        last = kLastSymbolCode;
        byIndex = true;
    } else {
        return FontBuild::Built;
    }
    std::vector<std::uint8_t> outline;
    for (std::uint32_t code = first; code <= last; ++code) {
        if (codes[code] == 0)
            continue;
        std::uint32_t glyph = code;
        // Symbol codes are first turned into glyph indexes. Index 0 stands for a missing glyph and
        // is passed over.
        if (byIndex && (glyph = GetCmapGlyphIndex(face, code)) == 0)
            continue;
        GlyphMetrics glyphMetrics;
        if (!face->GetNativeOutline(glyph, byIndex, glyphMetrics, outline))
            continue;  // no glyph for the code
        // One bad outline ends the build. The glyphs stored before it remain in the font, and the
        // loaded flag is not set.
        if (!AddNativeOutlineGlyph(font, static_cast<int>(code), outline, glyphMetrics.cellIncX, referenceHeight))
            return FontBuild::BadOutline;
    }
    font.SetLoaded(true);
    return FontBuild::Built;
}

}  // namespace qx
