// The built-in content of a new database: its stroke font marks what Western European
// text holds, and marks it alike before and after the database is saved and read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/graphics/fonts/BuiltinStrokeFont.h"
#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/polygroups/CPolygroup.h"
#include "core/model/CParameterSet.h"
#include "core/model/CProductConf.h"
#include "core/model/MessageCatalogue.h"
#include "core/orders/COrder.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/Utf.h"
#include "core/templatetext/CTemplate.h"
#include "server/connection/DefaultDatabase.h"
#include "tests/support/CallLogDC.h"

namespace {

using qx::test::CCallLogDC;

// The point counts of the contours drawn, in order.
std::vector<int> DrawnContours(const CCallLogDC& dc)
{
    std::vector<int> counts;
    for (const auto& call : dc.CallsNamed("MoveTo")) {
        const std::size_t last = call.text.rfind(' ');
        counts.push_back(std::stoi(call.text.substr(last + 1)));
    }
    return counts;
}

// The glyph's points, contour by contour.
std::vector<std::int32_t> GlyphPoints(CCFont& font, int code)
{
    std::vector<std::int32_t> points;
    auto* glyph = dynamic_cast<CPolygroup*>(font.GetElement(code));
    for (int i = 0; glyph && i < glyph->GetContourCount(); ++i) {
        const auto contour = glyph->GetContour(i);
        for (int j = 0; j < contour->Count(); ++j)
            points.push_back(*contour->GetAt(j));
    }
    return points;
}

std::vector<int> GlyphContours(CCFont& font, int code)
{
    std::vector<int> counts;
    auto* glyph = dynamic_cast<CPolygroup*>(font.GetElement(code));
    for (int i = 0; glyph && i < glyph->GetContourCount(); ++i)
        counts.push_back(glyph->GetContour(i)->Count());
    return counts;
}

class DefaultDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(qx::InstallMessageCatalogue());
        std::string error;
        ASSERT_TRUE(qx::FillDefaultDatabase(db, &error)) << error;
        font = dynamic_cast<CCFont*>(db.GetEntry("Font", qx::kDefaultFontName));
        ASSERT_NE(font, nullptr);
        auto* conf = new CProductConf(&db);
        ASSERT_TRUE(db.InsertEntry(conf, "Product", "C"));
        // One index level for "Paper", as a delivered controller's set has.
        auto* paper = dynamic_cast<CParameterSet*>(db.GetEntry("PSet", "Paper"));
        ASSERT_NE(paper, nullptr);
        ASSERT_TRUE(paper->SetParameter(paper->NewParameter(), 1));
    }

    // The contours an order of the text in the default font draws.
    std::vector<int> Mark(const std::string& text)
    {
        const std::string body = "FONT(\"STAND-1L\") HEIGHT(10) \"" + text + "\"";
        auto* templ = new CTemplate(&db, body.c_str(), static_cast<int>(body.size()));
        const std::string name = "T" + std::to_string(++made);
        EXPECT_TRUE(db.InsertEntry(templ, "Template", name.c_str()));
        auto* order = new COrder(&db);
        order->SetTemplateName(name.c_str());
        order->SetParameterName("Paper");
        order->SetConfigName("C");
        EXPECT_TRUE(db.InsertEntry(order, "Order", ("O" + name).c_str()));
        std::string error;
        EXPECT_EQ(order->Assign(false, false, 0, true), 1) << (order->GetAttribute("LastError", error), error);
        CCallLogDC dc;
        EXPECT_TRUE(order->Draw(&dc));
        return DrawnContours(dc);
    }

    CPerDatabase db;
    CCFont* font = nullptr;
    int made = 0;
};

// Every character of the line is marked with its own glyph (none falls back to '?'),
// the en dash with Hershey's dash.
TEST_F(DefaultDatabaseTest, MarksEveryGlyphOfAGermanLine)
{
    const std::string line = "Hamburg 2026 \u2013 Gr\u00F6\u00DFe & Co. {#1}";
    std::u16string wide;
    ASSERT_TRUE(qx::DecodeUtf8(line.c_str(), wide));
    std::vector<int> expected;
    for (const char16_t c : wide) {
        const std::vector<int> contours = GlyphContours(*font, c);
        if (c != u' ') {
            EXPECT_FALSE(contours.empty()) << "U+" << std::hex << int(c);
            EXPECT_NE(font->GetElement(c), nullptr);
        }
        expected.insert(expected.end(), contours.begin(), contours.end());
    }
    EXPECT_EQ(GlyphContours(*font, 0x2013), GlyphContours(*font, '-'));
    EXPECT_EQ(Mark(line), expected);
}

// The codes a template may hold in Western European text: printable ASCII, Latin-1
// (no-break space the only one without ink), dashes, quotes and the euro sign; small
// letters are not capitals, an accented letter is its letter and more.
TEST_F(DefaultDatabaseTest, GlyphsForAsciiAndLatinOne)
{
    std::vector<int> codes;
    for (int code = 32; code < 127; ++code)
        codes.push_back(code);
    for (int code = 0xA0; code <= 0xFF; ++code)
        codes.push_back(code);
    for (int code : {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x201E, 0x20AC, 0x152, 0x153, 0x160, 0x17D})
        codes.push_back(code);
    for (int code : codes) {
        SCOPED_TRACE(code);
        auto* glyph = dynamic_cast<CPolygroup*>(font->FindElement(code));
        ASSERT_NE(glyph, nullptr);
        EXPECT_EQ(glyph->IsEmpty(), code == ' ' || code == 0xA0);
        EXPECT_GT(font->GetCharWidth(code), 0);
    }
    for (char c = 'a'; c <= 'z'; ++c)
        EXPECT_NE(GlyphPoints(*font, c), GlyphPoints(*font, c - 'a' + 'A')) << c;
    const struct {
        int accented, base;
    } pairs[] = {{0xF6, 'o'}, {0xD6, 'O'}, {0xE9, 'e'}, {0xC7, 'C'}, {0xF1, 'n'}, {0xC5, 'A'}, {0xFF, 'y'}};
    for (const auto& pair : pairs) {
        const std::vector<int> base = GlyphContours(*font, pair.base);
        const std::vector<int> accented = GlyphContours(*font, pair.accented);
        ASSERT_GT(accented.size(), base.size()) << pair.accented;
        EXPECT_EQ(std::vector<int>(accented.begin(), accented.begin() + base.size()), base) << pair.accented;
    }
    // Unknown codes fall back to '?', which the font has.
    EXPECT_EQ(font->FindElement(0x4E00), nullptr);
    EXPECT_NE(font->FindElement('?'), nullptr);
}

// The font a database file holds reads back as the font was made, so a text marks the
// same before and after the database is saved and opened again.
TEST_F(DefaultDatabaseTest, FontReadsBackAsItWasMade)
{
    COStream written;
    font->Store(written);
    CPerDatabase other;
    CCFont restored(&other);
    const std::string bytes = written.GetString();
    CIStream in(bytes);
    restored.Restore(in);
    ASSERT_TRUE(restored.IsLoaded());
    COStream again;
    restored.Store(again);
    EXPECT_EQ(again.GetString(), bytes);
    EXPECT_NEAR(restored.GetSizeFactor(), font->GetSizeFactor(), 1e-5);  // as the record writes it
    for (int code : qx::BuiltinStrokeFontCodes()) {
        const PPolygroup* made = font->FindElement(code);
        const PPolygroup* read = restored.FindElement(code);
        ASSERT_TRUE(made && read) << code;
        EXPECT_EQ(made->GetRefY(), read->GetRefY()) << code;
        EXPECT_EQ(made->GetHeight(), read->GetHeight()) << code;
        EXPECT_EQ(made->GetWidth(), read->GetWidth()) << code;
    }
}

}  // namespace
