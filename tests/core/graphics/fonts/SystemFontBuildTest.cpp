/*
 * Checks how fonts are made from system faces, native outline data and logo graphics. A face
 * opened through the library is read into a table with one entry per code, the table may be
 * narrowed to chosen code ranges, and a build step with an upper code limit turns it into a font
 * whose glyphs, widths and heights are compared. Tests that open faces by family name set up the
 * private font configuration before the library, so the library is destroyed first. The outline
 * and logo tests open no face and add glyphs straight to an empty font.
 */
#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/fonts/CodeTable.h"
#include "core/graphics/fonts/FontImport.h"
#include "core/graphics/fonts/SystemFontBuild.h"
#include "core/graphics/fonts/TrueTypeGlyphs.h"
#include "core/graphics/shapes/CGraphObject.h"
#include "core/graphics/shapes/CGraphPolygon.h"
#include "core/graphics/shapes/CGraphShape.h"
#include "core/graphics/shapes/CGraphSpline.h"
#include "core/graphics/shapes/CGraphVector.h"
#include "core/persist/COStream.h"
#include "core/persist/Database.h"
#include "platform/fonts/Big5.h"
#include "platform/fonts/FontLibrary.h"
#include "tests/core/graphics/fonts/NativeOutlineData.h"
#include "tests/support/PrivateFontConfig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qx::test::PrivateFontConfig;

// The result is the index that SelectGlyphCodes takes, found by a linear search for the exact
// name; -1 means there is no such range.
int RangeIndex(std::string_view name)
{
    for (int i = 0; i < qx::kCodeRangeCount; ++i)
        if (name == qx::GetCodeRange(i)->name)
            return i;
    return -1;
}

// Gives a glyph's stored form for comparing outlines between fonts. A missing glyph, or one that
// is not a CGraphObject, gives an empty string.
std::string GlyphText(CCFont& font, int code)
{
    auto* glyph = dynamic_cast<CGraphObject*>(font.FindElement(code));
    if (!glyph)
        return {};
    COStream os;
    glyph->Store(os);
    // Without the version and the uuid, which every glyph has its own of.
    const std::string text = os.GetString();
    // The cut falls behind the second colon: "a:b:rest" leaves "rest". With fewer than two colons
    // npos + 1 wraps to 0 and the whole text is kept.
    return text.substr(text.find(':', text.find(':') + 1) + 1);
}

// A font of the face and style built from the codes 0..255 the face has.
std::unique_ptr<CCFont> BuildLatin(qx::FontLibrary& library, const char* family, int weight, bool italic)
{
    qx::FontFace* face = library.Open(family, weight, italic);
    if (!face)
        return nullptr;
    // The table has the full size although the build stops at 255, because GetFaceGlyphTable gets
    // a bare pointer and cannot know of a shorter one.
    std::vector<std::int32_t> table(qx::kCodeTableSize);
    qx::GetFaceGlyphTable(face, table.data());
    auto font = std::make_unique<CCFont>(&Database::GetDefault());
    if (qx::BuildFontFromFace(face, table.data(), 255, *font) != qx::FontBuild::Built)
        return nullptr;
    return font;
}

// The same family is asked twice, with and without its oblique file, so the italic bit has to
// follow the faces that are present and not the family name.
TEST(FontStyles, FamiliesOfferTheStylesTheyHaveFacesOf)
{
    if (!PrivateFontConfig::HasObliqueFile())
        GTEST_SKIP() << "fonts-dejavu-extra is not installed";
    {
        // The enclosing block ends this configuration, and the library opened under it, before the
        // one without the oblique file is set up.
        PrivateFontConfig fonts(true);
        EXPECT_EQ(qx::GetFamilyStyles("DejaVu Sans"), qx::kStyleRegular | qx::kStyleBold | qx::kStyleItalic);
        EXPECT_EQ(qx::GetFamilyStyles("Qx Symbol Map"), qx::kStyleRegular);
        EXPECT_EQ(qx::GetFamilyStyles("No Such Family"), 0u);

        // Each style opens its own face, so each builds another "A".
        qx::FontLibrary library;
        auto regular = BuildLatin(library, "DejaVu Sans", 400, false);
        auto bold = BuildLatin(library, "DejaVu Sans", 700, false);
        auto italic = BuildLatin(library, "DejaVu Sans", 400, true);
        ASSERT_TRUE(regular && bold && italic);
        const std::string a[] = {GlyphText(*regular, 'A'), GlyphText(*bold, 'A'), GlyphText(*italic, 'A')};
        // GlyphText returns an empty string for a missing glyph, and one empty text would still
        // differ from the two others, so the comparisons below need this check.
        EXPECT_FALSE(a[0].empty());
        EXPECT_NE(a[0], a[1]);
        EXPECT_NE(a[0], a[2]);
        EXPECT_NE(a[1], a[2]);
    }
    PrivateFontConfig withoutOblique(false);
    EXPECT_EQ(qx::GetFamilyStyles("DejaVu Sans"), qx::kStyleRegular | qx::kStyleBold);
}

TEST(FontStyles, StyleWordsAndRequests)
{
    struct Word {
        const char* text;
        bool known;
        int weight;
        bool italic;
    };
    // The words are matched without regard to case, as "bold" and "Bolditalic" show. "Oblique" is
    // no synonym for Italic, and an empty word does not fall back to Regular.
    for (const Word& w :
         {Word{"Regular", true, 400, false}, Word{"bold", true, 700, false}, Word{"Italic", true, 400, true},
          Word{"Bolditalic", true, 700, true}, Word{"Oblique", false, 0, false}, Word{"", false, 0, false}}) {
        qx::FontStyle style;
        EXPECT_EQ(qx::ParseFontStyleName(w.text, style), w.known) << w.text;
        if (w.known) {
            EXPECT_EQ(style.weight, w.weight) << w.text;
            EXPECT_EQ(style.italic, w.italic) << w.text;
        }
    }

    // The members after ok are compared for accepted requests only; in the refused rows they are
    // fillers.
    struct Request {
        const char* text;
        bool ok;
        const char* face;
        int weight;
        bool italic;
        const char* range;
        const char* name;
    };
    // The path row keeps its inner colon in the face, so style, range and name have to be split
    // off from the end of the text. The numeric form has no range field and leaves the range
    // empty. An unknown style word, a missing field or an empty face refuses the request.
    for (const Request& r :
         {Request{"DejaVu Sans:Bold:Basic Latin:Dj", true, "DejaVu Sans", 700, false, "Basic Latin", "Dj"},
          Request{"DejaVu Sans:BoldItalic:All glyphs:x", true, "DejaVu Sans", 700, true, "All glyphs", "x"},
          // The older numeric form: weight and italic flag.
          Request{"DejaVu Sans:700:1:Systemschrift", true, "DejaVu Sans", 700, true, "", "Systemschrift"},
          Request{"/tmp/a:b/font.ttf:Regular:Greek:G", true, "/tmp/a:b/font.ttf", 400, false, "Greek", "G"},
          Request{"DejaVu Sans:Heavy:Greek:G", false, "", 0, false, "", ""},
          Request{"DejaVu Sans:Bold:G", false, "", 0, false, "", ""},
          Request{":Bold:Greek:G", false, "", 0, false, "", ""}}) {
        SystemFontRequest request;
        EXPECT_EQ(ParseSystemFontRequest(r.text, request), r.ok) << r.text;
        if (!r.ok)
            continue;
        EXPECT_EQ(request.face, r.face);
        EXPECT_EQ(request.style.weight, r.weight) << r.text;
        EXPECT_EQ(request.style.italic, r.italic) << r.text;
        EXPECT_EQ(request.range, r.range);
        EXPECT_EQ(request.name, r.name);
    }
}

TEST(FontRanges, GlyphTableCountsAndSelection)
{
    PrivateFontConfig fonts(false);
    qx::FontLibrary library;
    qx::FontFace* face = library.Open("DejaVu Sans", 400, false);
    ASSERT_NE(face, nullptr);
    std::vector<std::int32_t> table(qx::kCodeTableSize);
    ASSERT_TRUE(qx::GetFaceGlyphTable(face, table.data()));
    // An entry is 1 for a code with a glyph and 0 for one without, so adding entries up counts
    // glyphs, as done for Greek below.
    EXPECT_EQ(table['A'], 1);
    EXPECT_EQ(table[0x0001], 0);

    std::vector<std::int32_t> counts(qx::kCodeRangeCount);
    qx::CountGlyphTablePerRange(table.data(), counts.data());
    // A range counts up to, not including, its last code: one-code ranges never count.
    for (int i = 0; i < qx::kCodeRangeCount; ++i) {
        if (qx::GetCodeRange(i)->first == qx::GetCodeRange(i)->last) {
            EXPECT_EQ(counts[i], 0) << qx::GetCodeRange(i)->name;
        }
    }
    const int basicLatin = RangeIndex("Basic Latin"), greek = RangeIndex("Greek");
    ASSERT_GE(greek, 0);
    // Basic Latin runs from 0x20 to 0x7E and the face has a glyph for each code, which gives 94
    // without the last code.
    EXPECT_EQ(counts[basicLatin], 0x7E - 0x20);
    EXPECT_GT(counts[greek], 0);

    // Selection counts both ends; the built font keeps to 255 whatever is selected.
    std::vector<std::int32_t> chosen(qx::kCodeTableSize);
    const int latin = qx::SelectGlyphCodes(table.data(), std::vector<int>{basicLatin}, chosen.data());
    // One more than the count above, 95, because 0x7E is now included.
    EXPECT_EQ(latin, 0x7E - 0x20 + 1);
    const int both = qx::SelectGlyphCodes(table.data(), std::vector<int>{basicLatin, greek}, chosen.data());
    // Counted by hand over 0x370 to 0x3FF with both ends, to match how the selection counts.
    int greekGlyphs = 0;
    for (std::uint32_t code = 0x370; code <= 0x3FF; ++code)
        greekGlyphs += table[code];
    EXPECT_EQ(both, latin + greekGlyphs);
    EXPECT_EQ(qx::SelectGlyphCodes(table.data(), {}, chosen.data()), 0);
    // 'A' was chosen by the calls before, so a 0 here shows that a selection clears the old
    // contents of the array instead of adding to them.
    EXPECT_EQ(chosen['A'], 0);

    // Chosen anew because the empty selection has just cleared the array.
    qx::SelectGlyphCodes(table.data(), std::vector<int>{basicLatin, greek}, chosen.data());
    CCFont font(&Database::GetDefault());
    ASSERT_EQ(qx::BuildFontFromFace(face, chosen.data(), 255, font), qx::FontBuild::Built);
    // The Greek codes lie above 255 and are left out of the build, so the 95 Latin glyphs remain.
    EXPECT_EQ(font.GetGlyphCount(), latin);
    EXPECT_EQ(font.GetGlyphs().rbegin()->first, 0x7E);
    qx::FontMetrics metrics;
    face->GetMetrics(metrics);
    EXPECT_EQ(font.GetCellHeight(), metrics.height);
    EXPECT_EQ(font.GetCellWidth(), metrics.maxCharWidth);
    // The multiplication comes before the integer division; 12 / 20 taken first would be 0.
    EXPECT_EQ(font.FindElement('A')->GetHeight(), metrics.height * 12 / 20);
}

TEST(FontRanges, SymbolAndBig5MapsGiveTheirOwnCodes)
{
    PrivateFontConfig fonts(false);
    qx::FontLibrary library;
    std::vector<std::int32_t> table(qx::kCodeTableSize);

    qx::FontFace* symbol = library.Open("Qx Symbol Map", 400, false);
    ASSERT_NE(symbol, nullptr);
    // Encoding 0 under the Microsoft platform marks a symbol map, and 4, expected further down, a
    // BIG5 map.
    EXPECT_EQ(GetFontCmapEncoding(symbol), 0);
    ASSERT_TRUE(qx::GetFaceGlyphTable(symbol, table.data()));
    // Symbol codes stay at their 0xF000 positions and are not moved down to 0x41.
    EXPECT_EQ(table[0xF041], 1);
    CCFont symbolFont(&Database::GetDefault());
    // The limit of 255 does not drop these codes although they are far above it; for the BIG5 map
    // below the same limit does drop 0x4E00 and 0x4E2D.
    ASSERT_EQ(qx::BuildFontFromFace(symbol, table.data(), 255, symbolFont), qx::FontBuild::Built);
    std::vector<int> codes;
    for (const auto& [code, glyph] : symbolFont.GetGlyphs())
        codes.push_back(code);
    EXPECT_EQ(codes, (std::vector<int>{0xF020, 0xF041, 0xF042}));
    // Extent against the ascent for a symbol map.
    qx::FontMetrics metrics;
    symbol->GetMetrics(metrics);
    EXPECT_EQ(symbolFont.FindElement(0xF041)->GetHeight(), metrics.ascent * 12 / 20);

    // A BIG5 map answers by Unicode character: U+4E00 is BIG5 0xA440 (glyph "B"), U+4E2D
    // 0xA4A4 (glyph "C", the widest); ASCII is the same in both.
    qx::FontFace* big5 = library.Open("Qx Big5 Map", 400, false);
    ASSERT_NE(big5, nullptr);
    EXPECT_EQ(GetFontCmapEncoding(big5), 4);
    // The table still holds the entries of the symbol face. The exact list expected below has none
    // of them, so the call must reset codes the new face lacks.
    ASSERT_TRUE(qx::GetFaceGlyphTable(big5, table.data()));
    std::vector<int> flagged;
    for (int code = 0; code < qx::kCodeTableSize; ++code)
        if (table[code])
            flagged.push_back(code);
    EXPECT_EQ(flagged, (std::vector<int>{0x20, 0x41, 0x42, 0x4E00, 0x4E2D}));
    CCFont big5Font(&Database::GetDefault());
    // The limit is the last code to build, hence the table size less one.
    ASSERT_EQ(qx::BuildFontFromFace(big5, table.data(), qx::kCodeTableSize - 1, big5Font), qx::FontBuild::Built);
    EXPECT_EQ(big5Font.GetGlyphCount(), 5);
    EXPECT_EQ(big5Font.GetCharWidth(0x4E00), big5Font.GetCharWidth('B'));
    EXPECT_GT(big5Font.GetCharWidth(0x4E2D), big5Font.GetCharWidth('B'));
    EXPECT_NE(big5->GetGlyphIndex(0x4E2D), 0u);
    EXPECT_NE(big5->GetGlyphIndex(0x4E2D), big5->GetGlyphIndex(0x4E00));
    EXPECT_EQ(big5->GetGlyphIndex(0x4E01), 0u);  // in BIG5, not in the font
    EXPECT_EQ(big5->GetGlyphIndex(0x00E9), 0u);  // not in BIG5 at all
    // The import page's build stops at 255.
    CCFont pageFont(&Database::GetDefault());
    ASSERT_EQ(qx::BuildFontFromFace(big5, table.data(), 255, pageFont), qx::FontBuild::Built);
    // Space, 'A' and 'B' are left of the five codes.
    EXPECT_EQ(pageFont.GetGlyphCount(), 3);
}

// The BIG5 tables of glibc's iconv, both ways.
TEST(FontRanges, Big5ThroughIconv)
{
    const struct {
        char32_t unicode;
        std::uint16_t big5;
    } rows[] = {{U'A', 0x41}, {U'\u4E00', 0xA440}, {U'\u4E2D', 0xA4A4}, {U'\u3000', 0xA140}, {U'\uFF01', 0xA149}};
    // Each pair is looked up in both directions, so a row added here has to map one to one.
    for (const auto& row : rows) {
        EXPECT_EQ(qx::UnicodeToBig5(row.unicode), row.big5) << std::hex << int(row.unicode);
        EXPECT_EQ(qx::Big5ToUnicode(row.big5), row.unicode) << std::hex << row.big5;
    }
    // Zero is the answer for a character or code without a counterpart, in both directions;
    // 0x1F600 tests a character beyond 16 bits.
    EXPECT_EQ(qx::UnicodeToBig5(U'\u00E9'), 0);  // é: not in BIG5
    EXPECT_EQ(qx::UnicodeToBig5(0x1F600), 0);
    EXPECT_EQ(qx::Big5ToUnicode(0xA3FE), 0u);  // an unassigned code
}

TEST(FontOutlines, QuadraticPiecesBecomeCubicsAndTheExtentIsTwelveTwentieths)
{
    using qx::test::Polygon;
    CCFont font(&Database::GetDefault());
    // One piece P0 (0,0), B (1,1), P3 (2,0).
    const auto data = Polygon(0, 0, {{2, {{1, 1}, {2, 0}}}});
    ASSERT_TRUE(qx::AddNativeOutlineGlyph(font, 'Q', data, 1234, 10001));
    auto* glyph = dynamic_cast<CGraphObject*>(font.FindElement('Q'));
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->GetWidth(), 1234);
    EXPECT_EQ(font.GetCharWidth('Q'), 1234);
    EXPECT_EQ(glyph->GetHeight(), 6000);  // 10001 * 12 / 20 = 6000.6, truncated
    EXPECT_FALSE(glyph->IsCombiningMark());
    const CGraphPolygon* polygon = glyph->GetShape(0)->GetPolygon(0);
    ASSERT_EQ(polygon->GetPrimitiveCount(), 1);
    auto* cubic = dynamic_cast<CGraphSpline*>(polygon->GetPrimitive(0));
    ASSERT_NE(cubic, nullptr);
    // Raising the degree puts each cubic control point two thirds of the way from its end point to
    // B: from (0,0) to (1,1) gives (2/3, 2/3), from (2,0) to (1,1) gives (4/3, 2/3).
    EXPECT_FLOAT_EQ(cubic->GetPoint(1).x, 2.0f / 3);
    EXPECT_FLOAT_EQ(cubic->GetPoint(1).y, 2.0f / 3);
    EXPECT_FLOAT_EQ(cubic->GetPoint(2).x, 4.0f / 3);
    EXPECT_FLOAT_EQ(cubic->GetPoint(2).y, 2.0f / 3);
    EXPECT_FLOAT_EQ(cubic->GetPoint(3).x, 2.0f);

    // An Arabic mark is a combining glyph; a cubic record is refused and changes nothing.
    ASSERT_TRUE(qx::AddNativeOutlineGlyph(font, 0x064B, data, 0, 10000));
    EXPECT_TRUE(font.FindElement(0x064B)->IsCombiningMark());
    const auto cubicData = Polygon(0, 0, {{3, {{1, 1}, {2, 1}, {3, 0}}}});
    EXPECT_FALSE(qx::AddNativeOutlineGlyph(font, 'R', cubicData, 100, 10000));
    // The refusal must come before anything is added, so no half-built glyph stays in the font.
    EXPECT_EQ(font.FindElement('R'), nullptr);
}

// A logo of one closed box from (x, y), w × h.
std::unique_ptr<CGraphObject> BoxLogo(float x, float y, float w, float h)
{
    auto logo = std::make_unique<CGraphObject>(&Database::GetDefault());
    auto* shape = new CGraphShape;
    logo->AddShape(shape);
    auto* polygon = new CGraphPolygon;
    shape->AddPolygon(polygon);
    polygon->AddPrimitive(new CGraphVector(x, y, x + w, y));
    polygon->AddPrimitive(new CGraphVector(x + w, y, x + w, y + h));
    // The third line runs diagonally back to the start, so the outline is a triangle. Its bounding
    // box is still w by h at (x, y), and the expected values rest on that box.
    polygon->AddPrimitive(new CGraphVector(x + w, y + h, x, y));
    polygon->m_bClosed = true;
    return logo;
}

// The margins widen the advance by percentages of the logo's width: 10 and 5.5 of 2000 add 200 and
// 110, giving 2310. The left margin also moves the reference x back, 100 - 200 = -100. The offset
// is a percentage of the height and is subtracted from the reference y: -2 of 1000 turns 50 into
// 70. The offset may be negative, the margins may not.
TEST(LogoGlyphs, MarginsAndOffsetArePercentagesOfTheLogo)
{
    struct Case {
        float left, right, offset;
        bool ok;
        int advance, refX, refY;
    };
    // Logo box (100, 50) 2000 × 1000.
    for (const Case& c :
         {Case{0, 0, 0, true, 2000, 100, 50}, Case{10, 10, 0, true, 2400, -100, 50},
          Case{10, 5.5f, -2, true, 2310, -100, 70}, Case{0, 0, 100, true, 2000, 100, -950},
          Case{101, 0, 0, false, 0, 0, 0}, Case{0, -1, 0, false, 0, 0, 0}, Case{0, 0, -100.5f, false, 0, 0, 0}}) {
        // Each case needs a fresh font: the count of 0 after a refusal and the cell height taken
        // from the logo both depend on nothing having been added before.
        CCFont font(&Database::GetDefault());
        EXPECT_EQ(qx::AddLogoGlyph(font, 'L', BoxLogo(100, 50, 2000, 1000), c.left, c.right, c.offset), c.ok)
            << c.left << " " << c.right << " " << c.offset;
        if (!c.ok) {
            EXPECT_EQ(font.GetGlyphCount(), 0);
            continue;
        }
        PPolygroup* glyph = font.FindElement('L');
        ASSERT_NE(glyph, nullptr);
        EXPECT_EQ(font.GetCharWidth('L'), c.advance);
        EXPECT_EQ(glyph->GetWidth(), c.advance);
        EXPECT_EQ(glyph->GetRefX(), c.refX);
        EXPECT_EQ(glyph->GetRefY(), c.refY);
        // Twelve twentieths of the logo height of 1000, the same rule as for outline glyphs.
        EXPECT_EQ(glyph->GetHeight(), 600);
        // A font without metrics takes the logo's height.
        EXPECT_EQ(font.GetCellHeight(), 1000);
    }
    CCFont font(&Database::GetDefault());
    // A logo without shapes has no box to take percentages of and is refused like a null one.
    EXPECT_FALSE(qx::AddLogoGlyph(font, 'E', std::make_unique<CGraphObject>(&Database::GetDefault()), 0, 0, 0));
    EXPECT_FALSE(qx::AddLogoGlyph(font, 'N', nullptr, 0, 0, 0));
}

}  // namespace
