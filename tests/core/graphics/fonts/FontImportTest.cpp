// Outline-font import on FreeType: what is imported, the metrics of the three
// import kinds, names and counts, checked against fontTools and AFM data.
#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/fonts/CodeTable.h"
#include "core/graphics/fonts/FontImport.h"
#include "core/graphics/shapes/CGraphObject.h"
#include "core/graphics/shapes/CGraphPolygon.h"
#include "core/graphics/shapes/CGraphShape.h"
#include "core/graphics/shapes/CGraphSpline.h"
#include "core/graphics/shapes/CGraphVector.h"
#include "core/persist/PathHelpers.h"
#include "platform/fonts/FontLibrary.h"
#include "platform/process/Process.h"
#include "tests/support/ResourceBounds.h"
#include "tests/support/SanitizerScale.h"
#include "tests/support/TestSupport.h"

#include <sys/stat.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kNimbusT1 = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";
constexpr const char* kNimbusAfm = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.afm";
constexpr const char* kNimbusOtf = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";

// One cmap entry of a font as fontTools reads it.
struct OracleGlyph {
    int advance = 0;
    int inkWidth = 0;  // glyf xMax - xMin, 0 without contours
    int contours = 0;
};

class FontImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qx::SetDataRoot(m_dir.file("data"));
        ClearCodeTable();
    }
    void TearDown() override
    {
        qx::SetDataRoot("");
        ClearCodeTable();
    }

    // Runs a fontTools script with the arguments; false when python3 or fontTools
    // cannot run here.
    static bool RunPython(const char* script, std::vector<std::string> args)
    {
        std::vector<std::string> argv{"/usr/bin/python3", "-c", script};
        argv.insert(argv.end(), args.begin(), args.end());
        const auto run = qx::platform::RunAndWait(argv, std::chrono::seconds(60));
        return run.started && !run.timedOut && run.exitCode == 0;
    }

    // The (3, 1) map of a TrueType file by fontTools: code -> advance, ink, contours.
    std::map<int, OracleGlyph> ReadOracle(const char* font)
    {
        const std::string out = m_dir.file("oracle.txt");
        const char* script =
            "import sys\n"
            "from fontTools.ttLib import TTFont\n"
            "f = TTFont(sys.argv[1])\n"
            "glyf = f['glyf']\n"
            "with open(sys.argv[2], 'w') as o:\n"
            "    for c, n in sorted(f['cmap'].getcmap(3, 1).cmap.items()):\n"
            "        g = glyf[n]\n"
            "        ink = g.xMax - g.xMin if g.numberOfContours != 0 else 0\n"
            "        o.write('%d %d %d %d\\n' % (c, f['hmtx'][n][0], ink, max(g.numberOfContours, 0)))\n";
        std::map<int, OracleGlyph> result;
        if (!RunPython(script, {font, out}))
            return result;
        std::ifstream in(out);
        int code = 0;
        OracleGlyph g;
        while (in >> code >> g.advance >> g.inkWidth >> g.contours)
            result[code] = g;
        return result;
    }

    std::string WriteTable(const std::vector<int>& codes)
    {
        std::vector<std::int32_t> table(qx::kCodeTableSize, 0);
        for (int c : codes)
            table[c] = 1;
        const std::string path = qx::GetDefaultCodeTablePath();
        EXPECT_EQ(WriteCodeArrayFile(table.data(), path), 0);
        return path;
    }

    qx::test::TempDir m_dir;
};

CGraphObject* GlyphOf(CCFont& font, int code)
{
    return dynamic_cast<CGraphObject*>(font.FindElement(code));
}

}  // namespace

TEST_F(FontImportTest, DejaVuWithTheDefaultTableTakesBasicLatinAsFontToolsSeesIt)
{
    const auto oracle = ReadOracle(kDejaVu);
    if (oracle.empty())
        GTEST_SKIP() << "python3-fonttools is not usable";
    std::string path;
    ASSERT_EQ(WriteDefaultCodeTable(path), 0);

    // The range index after ';' has no say in what is imported.
    auto font = ImportFontFile(std::string(kDejaVu) + ";12", nullptr);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetCellHeight(), 2048);  // units per em
    EXPECT_EQ(font->GetBaseline(), 0);
    EXPECT_EQ(font->GetCellWidth(), 3673 + 2090);  // head xMax - xMin
    EXPECT_TRUE(font->IsLoaded());

    std::vector<int> codes;
    for (const auto& entry : font->GetGlyphs())
        codes.push_back(entry.first);
    std::vector<int> expected;
    for (int c = 0; c < 128; ++c)  // the table selects 0..127; DejaVu maps 32..126 of them
        if (oracle.count(c))
            expected.push_back(c);
    ASSERT_EQ(expected.size(), 95u);
    EXPECT_EQ(codes, expected);

    for (int code : expected) {
        SCOPED_TRACE(code);
        const OracleGlyph& want = oracle.at(code);
        CGraphObject* glyph = GlyphOf(*font, code);
        ASSERT_NE(glyph, nullptr);
        EXPECT_EQ(glyph->GetWidth(), want.advance);
        EXPECT_EQ(glyph->GetHeight(), 2048);
        EXPECT_EQ(font->GetCharWidth(code), want.inkWidth == 0 ? 1 : want.inkWidth);
        ASSERT_EQ(glyph->GetShapeCount(), 1);
        CGraphShape* shape = glyph->GetShape(0);
        ASSERT_EQ(shape->GetPolygonCount(), want.contours);
        for (int i = 0; i < shape->GetPolygonCount(); ++i)
            EXPECT_TRUE(shape->GetPolygon(i)->m_bClosed) << "contour " << i;
    }
    EXPECT_EQ(font->GetCharWidth(' '), 1);  // the space has no ink
}

TEST_F(FontImportTest, FailedImportsReleaseTheFontOnceAndOtherFilesComeBackUnchanged)
{
    CPerDatabase* database = nullptr;
    // No '.': null, also for a font handed in (ASan sees a second delete).
    EXPECT_EQ(ImportFontFile("/tmp/nofontfile", database), nullptr);
    EXPECT_EQ(ImportFontFile("/tmp/nofontfile", database, std::make_unique<CCFont>()), nullptr);
    // A face that cannot be opened, with the caller's font.
    auto given = std::make_unique<CCFont>();
    given->SetMetrics(11, 2, 33);
    EXPECT_EQ(ImportFontFile(m_dir.file("missing.ttf"), database, std::move(given)), nullptr);
    EXPECT_EQ(given, nullptr);
    qx::test::WriteAll(m_dir.file("text.pfb"), "not a font\n");
    EXPECT_EQ(ImportFontFile(m_dir.file("text.pfb"), database, std::make_unique<CCFont>()), nullptr);

    // Any other extension: the font as it was.
    auto fresh = ImportFontFile(m_dir.file("stroke.fnt"), database);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetGlyphCount(), 0);
    auto mine = std::make_unique<CCFont>();
    mine->SetMetrics(11, 2, 33);
    CCFont* raw = mine.get();
    auto back = ImportFontFile(m_dir.file("x.FNT;3"), database, std::move(mine));
    EXPECT_EQ(back.get(), raw);
    EXPECT_EQ(back->GetCellHeight(), 11);

    // A successful import fills the caller's font and gives it back.
    WriteTable({0x3B1});
    auto target = std::make_unique<CCFont>();
    raw = target.get();
    auto filled = ImportFontFile(kDejaVu, database, std::move(target));
    ASSERT_EQ(filled.get(), raw);
    EXPECT_EQ(filled->GetGlyphCount(), 95 + 1);  // the file's alpha added to 0..127
}

TEST_F(FontImportTest, WithoutATableFileEveryCodeIsImported)
{
    const auto oracle = ReadOracle(kDejaVu);
    if (oracle.empty())
        GTEST_SKIP() << "python3-fonttools is not usable";
    auto font = ImportFontFile(kDejaVu, nullptr);
    ASSERT_NE(font, nullptr);
    int bmp = 0;
    for (const auto& entry : oracle)
        bmp += entry.first <= 0xFFFE ? 1 : 0;
    EXPECT_EQ(font->GetGlyphCount(), bmp);
    // Arabic combining marks carry the flag, other glyphs do not.
    ASSERT_NE(GlyphOf(*font, 0x064B), nullptr);
    EXPECT_TRUE(GlyphOf(*font, 0x064B)->IsCombiningMark());
    EXPECT_FALSE(GlyphOf(*font, 'A')->IsCombiningMark());
}

TEST_F(FontImportTest, TypeOneAndOpenTypeHeights)
{
    WriteTable({'A', 'H'});
    // The Type 1 file under a ".pfa" name: ascender - descender, which FreeType
    // takes from the FontBBox (-210 -299 1032 1075).
    const std::string pfa = m_dir.file("nimbus.pfa");
    std::filesystem::copy_file(kNimbusT1, pfa);
    auto type1 = ImportFontFile(pfa, nullptr);
    ASSERT_NE(type1, nullptr);
    EXPECT_EQ(type1->GetCellHeight(), 1075 + 299);
    EXPECT_EQ(type1->GetCellWidth(), 1032 + 210);

    // Advances and ink widths of the straight-edged letters from the AFM file.
    std::map<int, std::pair<int, int>> afm;  // code -> advance, ink width
    std::ifstream in(kNimbusAfm);
    for (std::string line; std::getline(in, line);) {
        int code = 0, wx = 0, llx = 0, lly = 0, urx = 0;
        char name[32] = {};
        if (std::sscanf(line.c_str(), "C %d ; WX %d ; N %31s ; B %d %d %d", &code, &wx, name, &llx, &lly, &urx) == 6)
            afm[code] = {wx, urx - llx};
    }
    for (int code : {'A', 'H'}) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(afm.count(code));
        CGraphObject* glyph = GlyphOf(*type1, code);
        ASSERT_NE(glyph, nullptr);
        EXPECT_EQ(glyph->GetWidth(), afm[code].first);
        EXPECT_EQ(type1->GetCharWidth(code), afm[code].second);
        EXPECT_EQ(glyph->GetHeight(), 1374);
    }

    // OpenType (CFF): the ascender, 729 in its hhea table; cubic outlines stay cubic.
    auto otf = ImportFontFile(kNimbusOtf, nullptr);
    ASSERT_NE(otf, nullptr);
    EXPECT_EQ(otf->GetCellHeight(), 729);
    ASSERT_NE(GlyphOf(*otf, 'A'), nullptr);
    EXPECT_EQ(GlyphOf(*otf, 'A')->GetWidth(), 667);
}

TEST_F(FontImportTest, SymbolFontImportsTheCharactersOfItsMicrosoftMap)
{
    // A TrueType font with one symbol (3, 0) map: 0xF041 a square, 0xF042 a
    // contour with one quadratic segment.
    const std::string ttf = m_dir.file("symbol.ttf");
    const char* script =
        "import sys\n"
        "from fontTools.fontBuilder import FontBuilder\n"
        "from fontTools.pens.ttGlyphPen import TTGlyphPen\n"
        "fb = FontBuilder(1000, isTTF=True)\n"
        "fb.setupGlyphOrder(['.notdef', 'sq', 'cv'])\n"
        "fb.setupCharacterMap({0xF041: 'sq', 0xF042: 'cv'})\n"
        "def sq():\n"
        "    p = TTGlyphPen(None); p.moveTo((100, 0)); p.lineTo((500, 0)); p.lineTo((500, 400));\n"
        "    p.lineTo((100, 400)); p.closePath(); return p.glyph()\n"
        "def cv():\n"
        "    p = TTGlyphPen(None); p.moveTo((0, 0)); p.lineTo((300, 0)); p.qCurveTo((300, 300), (0, 300));\n"
        "    p.closePath(); return p.glyph()\n"
        "empty = TTGlyphPen(None).glyph()\n"
        "fb.setupGlyf({'.notdef': empty, 'sq': sq(), 'cv': cv()})\n"
        "fb.setupHorizontalMetrics({'.notdef': (500, 0), 'sq': (600, 100), 'cv': (350, 0)})\n"
        "fb.setupHorizontalHeader(ascent=800, descent=-200)\n"
        "fb.setupNameTable({'familyName': 'Sym', 'styleName': 'Regular'})\n"
        "fb.setupOS2(); fb.setupPost()\n"
        "cmap = fb.font['cmap']\n"
        "cmap.tables = [t for t in cmap.tables if t.platformID == 3]\n"
        "cmap.tables[0].platEncID = 0\n"
        "fb.save(sys.argv[1])\n";
    if (!RunPython(script, {ttf}))
        GTEST_SKIP() << "python3-fonttools is not usable";

    EXPECT_EQ(CountGlyphsInRange(ttf, 5), 2);        // no Unicode map: only the symbol map's characters
    std::vector<std::int32_t> counts(qx::kCodeRangeCount, -7);
    EXPECT_EQ(CountGlyphsPerRange(ttf, counts.data()), 2);
    EXPECT_EQ(counts[0], 2);
    EXPECT_EQ(CountImportableGlyphs(ttf), 2);

    WriteTable({0xF042});
    auto font = ImportFontFile(ttf, nullptr);
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(font->GetGlyphCount(), 1);
    CGraphObject* glyph = GlyphOf(*font, 0xF042);
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->GetWidth(), 350);
    EXPECT_EQ(font->GetCharWidth(0xF042), 300);
    ASSERT_EQ(glyph->GetShapeCount(), 1);
    ASSERT_EQ(glyph->GetShape(0)->GetPolygonCount(), 1);
    CGraphPolygon* polygon = glyph->GetShape(0)->GetPolygon(0);
    EXPECT_TRUE(polygon->m_bClosed);
    // line, quadratic raised to a cubic, closing line
    ASSERT_EQ(polygon->GetPrimitiveCount(), 3);
    auto* spline = dynamic_cast<CGraphSpline*>(polygon->GetPrimitive(1));
    ASSERT_NE(spline, nullptr);
    EXPECT_EQ(spline->GetPoint(0), CPointF(300, 0));
    EXPECT_EQ(spline->GetPoint(1), CPointF(300, 200));  // (2q + c) / 3
    EXPECT_EQ(spline->GetPoint(2), CPointF(200, 300));  // (2q + p) / 3
    EXPECT_EQ(spline->GetPoint(3), CPointF(0, 300));
    EXPECT_NE(dynamic_cast<CGraphVector*>(polygon->GetPrimitive(2)), nullptr);
}

TEST_F(FontImportTest, AddOutlineGlyphWalksContoursIntoPolygons)
{
    // Two contours: a triangle of lines and a cubic segment closed by a line.
    FT_Vector points[] = {{0, 0}, {100, 0}, {50, 80}, {200, 0}, {210, 50}, {290, 50}, {300, 0}};
    char tags[] = {FT_CURVE_TAG_ON, FT_CURVE_TAG_ON, FT_CURVE_TAG_ON, FT_CURVE_TAG_ON,
                   FT_CURVE_TAG_CUBIC, FT_CURVE_TAG_CUBIC, FT_CURVE_TAG_ON};
    short ends[] = {2, 6};
    FT_GlyphSlotRec slot{};
    slot.format = FT_GLYPH_FORMAT_OUTLINE;
    slot.metrics.horiAdvance = 321;
    slot.outline.n_contours = 2;
    slot.outline.n_points = 7;
    slot.outline.points = points;
    slot.outline.tags = tags;
    slot.outline.contours = ends;

    CCFont font;
    AddOutlineGlyph(font, nullptr, 0x0651, 70000, 1000, slot);  // an ink width beyond 16 bits wraps
    auto* glyph = GlyphOf(font, 0x0651);
    ASSERT_NE(glyph, nullptr);
    EXPECT_TRUE(glyph->IsCombiningMark());
    EXPECT_EQ(glyph->GetWidth(), 321);
    EXPECT_EQ(glyph->GetHeight(), 1000);
    EXPECT_EQ(glyph->GetRefX(), 0);
    EXPECT_EQ(glyph->GetRefY(), 0);
    EXPECT_EQ(font.GetCharWidth(0x0651), static_cast<std::int16_t>(70000));
    ASSERT_EQ(glyph->GetShapeCount(), 1);
    CGraphShape* shape = glyph->GetShape(0);
    ASSERT_EQ(shape->GetPolygonCount(), 2);
    EXPECT_EQ(shape->GetPolygon(0)->GetPrimitiveCount(), 3);
    EXPECT_TRUE(shape->GetPolygon(0)->m_bClosed);
    CGraphPolygon* second = shape->GetPolygon(1);
    ASSERT_EQ(second->GetPrimitiveCount(), 2);
    EXPECT_TRUE(second->m_bClosed);
    auto* cubic = dynamic_cast<CGraphSpline*>(second->GetPrimitive(0));
    ASSERT_NE(cubic, nullptr);
    EXPECT_EQ(cubic->GetPoint(1), CPointF(210, 50));
    EXPECT_EQ(cubic->GetPoint(2), CPointF(290, 50));
    EXPECT_EQ(cubic->GetPoint(3), CPointF(300, 0));
}

TEST_F(FontImportTest, NamesOfFontsAndOfFilesThatAreNone)
{
    EXPECT_EQ(GetFontFamilyName(kDejaVu), "DejaVuSans");
    EXPECT_EQ(GetFontStyleName(kDejaVu), "Book");
    const std::string notFont = m_dir.file("my font.pfb");
    qx::test::WriteAll(notFont, "%!PS not really\n");
    EXPECT_EQ(GetFontFamilyName(notFont), "MY FONT");
    EXPECT_EQ(GetFontStyleName(notFont), "");
    EXPECT_EQ(GetFontFamilyName("/no/dot/here"), "/no/dot/here");

    EXPECT_TRUE(FileCanBeRead(kDejaVu));
    EXPECT_FALSE(FileCanBeRead(m_dir.file("absent.ttf")));
    EXPECT_FALSE(FileCanBeRead(m_dir.path().string()));  // a folder
}

TEST_F(FontImportTest, CountsMatchTheFontToolsCmap)
{
    const auto oracle = ReadOracle(kDejaVu);
    if (oracle.empty())
        GTEST_SKIP() << "python3-fonttools is not usable";
    std::vector<std::int32_t> counts(qx::kCodeRangeCount, -7);
    ASSERT_EQ(CountGlyphsPerRange(kDejaVu, counts.data()), qx::kCodeRangeCount);
    for (int r = 0; r < qx::kCodeRangeCount; ++r) {
        const qx::CodeRange* range = qx::GetCodeRange(r);
        int want = 0;
        for (const auto& entry : oracle)
            if (entry.first >= static_cast<int>(range->first) && entry.first <= static_cast<int>(range->last) &&
                entry.first <= 0xFFFE)
                ++want;
        EXPECT_EQ(counts[r], want) << range->name;
    }
    struct Case {
        int range;
        int expected;
    };
    for (const Case& c : {Case{5, 95}, Case{-1, counts[0]}, Case{qx::kCodeRangeCount, counts[0]},
                          Case{14, counts[14]}, Case{212, 0}}) {
        SCOPED_TRACE(c.range);
        EXPECT_EQ(CountGlyphsInRange(kDejaVu, c.range), c.expected);
    }

    // Without a table file every code counts; with one, the table as it is in memory.
    EXPECT_EQ(CountImportableGlyphs(kDejaVu), counts[0]);
    WriteTable({0x3B1, 0x3B2});
    ASSERT_GE(ReadDefaultCodeTable(), 0);
    EXPECT_EQ(CountImportableGlyphs(kDejaVu), 95 + 2);
}

TEST_F(FontImportTest, CountsOfFilesThatAreNoFonts)
{
    const std::string text = m_dir.file("notes.ttf");
    qx::test::WriteAll(text, "just some words\n");
    std::vector<std::int32_t> counts(qx::kCodeRangeCount, -7);
    struct Case {
        std::string path;
        int expected;
    };
    for (const Case& c : {Case{text, -2}, Case{m_dir.file("absent.ttf"), -3}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(CountGlyphsPerRange(c.path, counts.data()), c.expected);
        EXPECT_EQ(CountGlyphsInRange(c.path, 5), c.expected);
        EXPECT_EQ(CountImportableGlyphs(c.path), c.expected);
    }
    EXPECT_EQ(counts[0], -7);  // untouched
}

// A symbol map that claims every 32-bit code (one format-13 group 0..0xFFFFFFFF onto one
// glyph): the map is read up to the last code a text can hold, so counting, the import and
// the system-font ranges end within seconds instead of walking four billion codes.
TEST_F(FontImportTest, MapClaimingEveryCodeIsReadInBoundedTime)
{
    const std::string path = m_dir.file("every-code.ttf");
    const char* script =
        "import struct, sys\n"
        "from fontTools.ttLib import TTFont\n"
        "from fontTools.ttLib.tables.DefaultTable import DefaultTable\n"
        "f = TTFont(sys.argv[1])\n"
        "a = f.getGlyphID('A')\n"
        "sub = struct.pack('>HHIIIIII', 13, 0, 28, 0, 1, 0, 0xFFFFFFFF, a)\n"
        "t = DefaultTable('cmap')\n"
        "t.data = struct.pack('>HHHHI', 0, 1, 3, 0, 12) + sub\n"
        "f['cmap'] = t\n"
        "f.save(sys.argv[2])\n";
    if (!RunPython(script, {qx::test::SourcePath("tests/data/fonts/SymbolMapTest.ttf"), path}))
        GTEST_SKIP() << "python3-fonttools is not usable";
    // Processor time: the walk over four billion codes costs minutes of it, and a busy
    // machine stretches the wall clock, not this.
    const double limit = 5.0 * qx::test::kSanitizerScale;

    qx::test::StepCost cost = qx::test::MeasureStep([&] {
        const int inRange = CountGlyphsInRange(path, 0);
        EXPECT_GT(inRange, 0);
        EXPECT_LE(inRange, 2 * 0x10000);  // the range, and the map up to 0xFFFE
        std::vector<std::int32_t> counts(qx::kCodeRangeCount, 0);
        EXPECT_GT(CountGlyphsPerRange(path, counts.data()), 0);
        EXPECT_GT(CountImportableGlyphs(path), 0);
    });
    EXPECT_LT(cost.cpuSeconds, limit);

    // The code table takes the codes below 128 always, and U+F041 here.
    WriteTable({0xF041});
    std::unique_ptr<CCFont> font;
    cost = qx::test::MeasureStep([&] { font = ImportFontFile(path, nullptr); });
    EXPECT_LT(cost.cpuSeconds, limit);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetGlyphCount(), 129);
    EXPECT_NE(font->FindElement(0xF041), nullptr);

    // Every code chosen (no code table file): each code the map claims up to the table's
    // last one, in seconds.
    std::filesystem::remove(qx::GetDefaultCodeTablePath());
    cost = qx::test::MeasureStep([&] { font = ImportFontFile(path, nullptr); });
    EXPECT_LT(cost.cpuSeconds, limit);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetGlyphCount(), qx::kCodeTableSize);

    qx::FontLibrary library;
    cost = qx::test::MeasureStep([&] {
        std::unique_ptr<qx::FontFace> face = library.OpenFile(path);
        ASSERT_NE(face, nullptr);
        const std::vector<qx::UnicodeRange> ranges = face->GetUnicodeRanges();
        ASSERT_EQ(ranges.size(), 1u);
        EXPECT_EQ(ranges[0].first, 0u);
        EXPECT_EQ(ranges[0].count, 0x10000u);
    });
    EXPECT_LT(cost.cpuSeconds, limit);
}

// A named pipe given as the font file is refused at once.
TEST_F(FontImportTest, NamedPipeIsNoFont)
{
    const std::string fifo = m_dir.file("pipe.ttf");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(ImportFontFile(fifo, nullptr), nullptr);
    EXPECT_FALSE(FileCanBeRead(fifo));
    EXPECT_EQ(CountGlyphsInRange(fifo, 0), -3);
    qx::FontLibrary library;
    EXPECT_EQ(library.OpenFile(fifo), nullptr);
}
