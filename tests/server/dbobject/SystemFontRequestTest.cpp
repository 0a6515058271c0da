/*
 * Imports fonts through the database object holder and compares the resulting glyphs as stored
 * text. The code table file has to be written before Import, because the glyphs drawn follow the
 * codes in it. The helpers then turn the held object into a CCFont and one of its glyphs into text
 * that can be compared between fonts. The second test needs no import: it adds glyphs from a
 * stored graphic record, with the character and its percentages packed into the property name.
 */
#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/fonts/CodeTable.h"
#include "core/graphics/shapes/CGraphObject.h"
#include "core/graphics/shapes/CGraphPolygon.h"
#include "core/graphics/shapes/CGraphShape.h"
#include "core/graphics/shapes/CGraphVector.h"
#include "core/persist/COStream.h"
#include "core/persist/Database.h"
#include "tests/server/dbobject/DbObjectFixture.h"
#include "tests/support/PrivateFontConfig.h"

#include <fstream>

namespace {

// The "ttf" request of the database object over the fixture fonts, with the code table
// file the import page leaves behind.
class SystemFontRequestTest : public qx::test::DbObjectFixture {
protected:
    void WriteCodeTable(const std::string& lines)
    {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // Import needs it. Binary mode keeps the mixed CRLF and LF endings as given, and an empty
        // string leaves an empty file.
        std::ofstream(qx::GetDefaultCodeTablePath(), std::ios::binary) << lines;
    }
    CCFont* Import(const std::string& description)
    {
        // Null stands for a refused creation, a refused import and an object that is no CCFont
        // alike.
        if (!m_pHolder->CreateDbObject("CFont") || !m_pHolder->Import("ttf", description))
            return nullptr;
        return dynamic_cast<CCFont*>(m_pHolder->GetObject());
    }
    static std::string GlyphText(CCFont& font, int code)
    {
        auto* glyph = dynamic_cast<CGraphObject*>(font.FindElement(code));
        if (!glyph)
            return {};
        COStream os;
        glyph->Store(os);
        // Without the version and the uuid, which every glyph has its own of.
        const std::string text = os.GetString();
        // Cuts after the second colon, so "a:b:rest" gives "rest". With fewer than two colons find
        // returns npos, npos + 1 wraps to 0 and the whole text stays.
        return text.substr(text.find(':', text.find(':') + 1) + 1);
    }
    std::string Property(const char* name) const
    {
        std::string value;
        m_pHolder->GetProperty(name, value);
        return value;
    }

    qx::test::PrivateFontConfig m_fonts{false};
};

TEST_F(SystemFontRequestTest, FaceStyleRangeAndNameTakeTheCodesOfTheTable)
{
    WriteCodeTable("0041\r\n0042\n03b1\r\n");
    CCFont* bold = Import("DejaVu Sans:Bold:Basic Latin:Dj");
    ASSERT_NE(bold, nullptr);
    EXPECT_EQ(Property("Category"), "Font");
    EXPECT_EQ(Property("DbName"), "Dj");
    std::vector<int> codes;
    for (const auto& [code, glyph] : bold->GetGlyphs())
        codes.push_back(code);
    // 0x3B1 lies outside Basic Latin and is still drawn: the table decides the codes, not the
    // range in the description.
    EXPECT_EQ(codes, (std::vector<int>{'A', 'B', 0x3B1}));
    // Kept as text, because the next Import asks the holder for a new CFont.
    const std::string boldA = GlyphText(*bold, 'A');
    // The dump the file manager takes over holds the same font.
    COStream os;
    bold->Store(os);
    EXPECT_EQ(Dump(), "CFont:" + os.GetString());

    CCFont* regular = Import("DejaVu Sans:Regular:Basic Latin:Dj");
    ASSERT_NE(regular, nullptr);
    EXPECT_NE(GlyphText(*regular, 'A'), boldA);
    // The older numeric form still reads, with the same face.
    CCFont* numeric = Import("DejaVu Sans:700:0:Dj");
    ASSERT_NE(numeric, nullptr);
    EXPECT_EQ(GlyphText(*numeric, 'A'), boldA);

    // A file path in place of the face reads that file, whatever style it is given.
    CCFont* file = Import(std::string(qx::test::PrivateFontConfig::kDejaVuFolder) + "DejaVuSans-Bold.ttf:Bold:Greek:F");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(Property("DbName"), "F");
    // The table written at the start still applies. It lists 0x3B1 but not 0x3B2, so naming the
    // Greek range adds no further letter.
    EXPECT_NE(file->FindElement(0x3B1), nullptr);
    EXPECT_EQ(file->FindElement(0x3B2), nullptr);

    // An empty table draws nothing: a refusal, not an empty font.
    WriteCodeTable("");
    EXPECT_EQ(Import("DejaVu Sans:Bold:Basic Latin:Dj"), nullptr);
    for (const char* bad : {"DejaVu Sans:Heavy:Basic Latin:Dj", "DejaVu Sans:Bold:Dj", "/no/such.ttf"}) {
        // With a code in the table, the refusal must come from the description: an unknown style,
        // too few fields, or a file that does not exist.
        WriteCodeTable("0041\r\n");
        EXPECT_EQ(Import(bad), nullptr) << bad;
    }
}

TEST_F(SystemFontRequestTest, GlyphRecordNamesCarryPercentages)
{
    // A logo record: one box (0, 0) - (2000, 1000).
    CGraphObject logo(&Database::GetDefault());
    auto* shape = new CGraphShape;
    logo.AddShape(shape);
    auto* polygon = new CGraphPolygon;
    shape->AddPolygon(polygon);
    polygon->AddPrimitive(new CGraphVector(0, 0, 2000, 0));
    polygon->AddPrimitive(new CGraphVector(2000, 0, 2000, 1000));
    polygon->AddPrimitive(new CGraphVector(2000, 1000, 0, 0));
    COStream os;
    logo.Store(os);
    const std::string record = os.GetString();

    ASSERT_TRUE(m_pHolder->CreateDbObject("CFont"));
    struct Case {
        const char* name;
        bool ok;
        int code, advance;
    };
    // The first two percentages widen the 2000 of the record: 10.00 and 10.00 give 2000 * 1.20 =
    // 2400, 10.00 and 5.50 give 2000 * 1.155 = 2310. The third, -2.00, leaves the advance alone.
    // The character may be the separator itself or a UTF-8 sequence.
    for (const Case& c :
         {Case{"Glyph:A:0.00:0.00:0.00", true, 'A', 2000}, Case{"Glyph:B:10.00:10.00:0.00", true, 'B', 2400},
          Case{"Glyph:::10.00:5.50:-2.00", true, ':', 2310}, Case{"Glyph:\xc3\xa4:0.00:0.00:0.00", true, 0xE4, 2000},
          Case{"Glyph:C:101.00:0.00:0.00", false, 'C', 0}, Case{"Glyph:C:0:0", false, 'C', 0},
          Case{"Glyph::0.00:0.00:0.00", false, 0, 0}, Case{"Glyph:C:x:0:0", false, 'C', 0}}) {
        EXPECT_EQ(m_pHolder->SetPropertyFromBuffer(c.name, record.data(), record.size()), c.ok) << c.name;
        auto* font = dynamic_cast<CCFont*>(m_pHolder->GetObject());
        if (c.ok) {
            EXPECT_EQ(font->GetCharWidth(c.code), c.advance) << c.name;
        } else if (c.code != 0) {
            // One font serves all cases, so a refused name must leave no glyph in it. Code 0 marks
            // the case that names no character to look up.
            EXPECT_EQ(font->FindElement(c.code), nullptr) << c.name;
        }
    }
}

}  // namespace
