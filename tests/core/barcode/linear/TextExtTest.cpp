/*
 * Checks how a barcode places readable text next to its bars: glyph scale and position, reuse of
 * text records, the list that combines segments with text, and the record a check digit shares
 * with a text line. A bare barcode without strokes gets a small hand-made font; the tests place
 * glyphs and then read back records, transforms and counters. The font owns the glyphs and the
 * barcode points to them, so each test creates the font first and lets it outlive the barcode.
 */
#include "core/barcode/CBarcodeTextExt.h"
#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/paths/CLinePath.h"

#include "tests/core/barcode/BarcodeTestKit.h"

#include <gtest/gtest.h>

using qx::test::ItemOf;
using qx::test::StrokesOf;

namespace {

// The least symbology on the text extension: a fixed width and no strokes of
// its own; the tests drive segments and glyphs directly.
class CTextBarcode : public CBarcodeTextExt {
public:
    CTextBarcode() : CBarcodeTextExt("1234") { SetData("1234", 4); }
    // Frees the records still held at the end. After ReleasePaths the lists are gone, and whoever
    // took the records must delete them.
    ~CTextBarcode() override { DestroyRecords(); }
    float GetWidth(bool) override { return 20000.0f; }
    bool CheckData(bool) const override { return true; }
    std::unique_ptr<CBarcode> Clone() const override { return nullptr; }
    std::unique_ptr<CBarcode> CopyByClass() const override { return nullptr; }
    void Generate(bool) override {}
    using CBarcodeTextExt::PlaceDigitGlyph;
    using CBarcodeTextExt::ResetTextCounter;
};

// Knows just 1, 2 and ?, so another character counts as a missing glyph. The height of 600 is the
// divisor in the expected vertical scale. The caller keeps the font alive while a barcode uses it,
// since SetFont gets a bare pointer.
std::unique_ptr<CCFont> Font(int advance)
{
    auto font = std::make_unique<CCFont>();
    font->SetMetrics(1000, 200, advance);
    for (int c : {'1', '2', '?'}) {
        auto glyph = std::make_unique<CPolygroup>(nullptr, 5);
        glyph->BeginContour(0, 0, 2);
        glyph->AddPoint(0, 400);
        glyph->SetWidth(advance);
        glyph->SetHeight(600);
        font->SetElement(c, std::move(glyph), advance);
    }
    font->SetLoaded(true);
    return font;
}

// Goes by the counter because after a reset the list can be longer than the number of glyphs in
// use. At least one glyph must have been placed, as a counter of 0 would give index -1.
CTransMatrix LastTransform(const CBarcodeTextExt& barcode)
{
    const STLpIntVector* texts = barcode.GetTextRecords();
    return *texts->GetPtrAt<PPath>(barcode.GetTextCounter() - 1)->GetMatrix();
}

}  // namespace

TEST(TextExt, AdvanceCapsTheGlyphWidth)
{
    // Advance 80 font units: natural advance 80 x 8.77 x 1.14 = 799.8 at scale 1.
    auto font = Font(80);
    const float natural = 80 * 8.77f * 1.14f;
    // The smaller of the previous and the natural advance wins. With 500 the scale shrinks to
    // 9.9978 x 500 / 799.8 = 6.25, so 80 units fill exactly 500. With 2000 the scale stays at 8.77
    // x 1.14 = 9.9978 and the stored advance drops to 799.8.
    const struct {
        float previous;
        float widthScale;
        float advanceAfter;
    } cases[] = {
        {500.0f, static_cast<float>(9.997800396394723 * 500.0 / natural), 500.0f},
        {2000.0f, static_cast<float>(9.997800396394723), natural},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.previous);
        CTextBarcode barcode;
        barcode.SetFont(font.get());
        barcode.SetAdvance(c.previous);
        barcode.AddTextGlyph('1', CPointF(0.0f, -100.0f), 300.0f);
        ASSERT_EQ(barcode.GetTextCounter(), 1);
        EXPECT_NEAR(LastTransform(barcode).a11, c.widthScale, 1e-4);
        EXPECT_FLOAT_EQ(barcode.GetAdvance(), c.advanceAfter);
        // Height: 8.77 x size / cell height x 1.14.
        EXPECT_NEAR(LastTransform(barcode).a22, 8.77f * 300.0f / 600.0f * 1.14f, 1e-4);
    }
}

TEST(TextExt, TextAboveTheBarsAnchorsAtTheTopEdge)
{
    auto font = Font(80);
    // A y of 0 still counts as below. For y = 250 the anchor is -fy and the lift is 8.77 x 250 -
    // 8.77 x 100 x 1.14 = 1192.7; for y = -250 the anchor is fy and the lift is -2192.5.
    const struct {
        float y;
        bool above;
    } cases[] = {{250.0f, true}, {0.0f, false}, {-250.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        CTextBarcode barcode;
        barcode.SetFont(font.get());
        // Far beyond the natural advance, so the cap leaves the glyph width alone.
        barcode.SetAdvance(1e6f);
        int fx, fy, fw, fh;
        barcode.GetFrame(fx, fy, fw, fh);
        // With fy at 0 both anchors would be equal and the cases could not be told apart.
        ASSERT_NE(fy, 0);
        const float size = 100.0f;
        barcode.AddTextGlyph('2', CPointF(40.0f, c.y), size);
        const CTransMatrix& t = LastTransform(barcode);
        EXPECT_FLOAT_EQ(t.tx, static_cast<float>(fx) + 40.0f);
        const float anchor = c.above ? -static_cast<float>(fy) : static_cast<float>(fy);
        const float lift = 8.77f * c.y - (c.above ? 8.77f * size * 1.14f : 0.0f);
        EXPECT_NEAR(t.ty, anchor + lift, 0.05f);
    }
}

TEST(TextExt, APlacementResetsTheStrokeDirection)
{
    auto font = Font(80);
    CTextBarcode barcode;
    barcode.SetFont(font.get());
    barcode.ComputeLineLayout(false);
    barcode.NewSegment(0.0f);
    barcode.AddStroke(CPointF(10.0f, 0.0f), 100.0f);  // from the far end; the next would run back
    // Strokes alternate in direction, and placing a glyph starts the alternation afresh. Without
    // that reset the second stroke would have y1 below y2.
    barcode.AddTextGlyph('1', CPointF(0.0f, 0.0f), 10.0f);
    barcode.AddStroke(CPointF(20.0f, 0.0f), 100.0f);
    const auto strokes = StrokesOf(ItemOf(qx::test::Records(barcode).at(0)));
    ASSERT_EQ(strokes.size(), 2u);
    EXPECT_GT(strokes[0].y1, strokes[0].y2);
    EXPECT_GT(strokes[1].y1, strokes[1].y2);
}

TEST(TextExt, WithoutAFontOrAGlyphNothingIsPlaced)
{
    auto font = Font(80);
    CTextBarcode noFont;
    noFont.AddTextGlyph('1', CPointF(0.0f, 0.0f), 10.0f);
    noFont.PlaceDigitGlyph('1', CPointF(0.0f, 0.0f), 10.0f);
    EXPECT_EQ(noFont.GetTextCounter(), 0);
    // A refused placement does not even create the list, so readers must expect null here.
    EXPECT_EQ(noFont.GetTextRecords(), nullptr);

    CTextBarcode noGlyph;
    noGlyph.SetFont(font.get());
    noGlyph.SetAdvance(1e6f);
    noGlyph.AddTextGlyph('x', CPointF(0.0f, 0.0f), 10.0f);
    EXPECT_EQ(noGlyph.GetTextCounter(), 0);
    // The digit placement falls back to the font's '?'.
    noGlyph.SetTextPitch(500.0f);
    noGlyph.PlaceDigitGlyph('x', CPointF(0.0f, 0.0f), 10.0f);
    ASSERT_EQ(noGlyph.GetTextCounter(), 1);
    EXPECT_EQ(noGlyph.GetTextRecords()->GetPtrAt<PPath>(0)->GetItem(), font->FindElement('?'));
}

TEST(TextExt, TextRecordsAreReusedByIndex)
{
    auto font = Font(80);
    CTextBarcode barcode;
    barcode.SetFont(font.get());
    barcode.SetAdvance(1e6f);
    for (int i = 0; i < 3; ++i)
        barcode.AddTextGlyph('1', CPointF(100.0f * static_cast<float>(i), 0.0f), 10.0f);
    std::vector<PPath*> first;
    for (int i = 0; i < 3; ++i)
        first.push_back(barcode.GetTextRecords()->GetPtrAt<PPath>(i));
    // The reset keeps the records, and the next placements overwrite them from index 0. Two new
    // glyphs after three old ones leave the third record with its old 1, so the counter, not
    // Count(), tells how many are current.
    barcode.ResetTextCounter();
    barcode.AddTextGlyph('2', CPointF(0.0f, 0.0f), 10.0f);
    barcode.AddTextGlyph('2', CPointF(100.0f, 0.0f), 10.0f);
    ASSERT_EQ(barcode.GetTextRecords()->Count(), 3);
    EXPECT_EQ(barcode.GetTextRecords()->GetPtrAt<PPath>(0), first[0]);
    EXPECT_EQ(first[0]->GetItem(), font->FindElement('2'));
    EXPECT_EQ(first[1]->GetItem(), font->FindElement('2'));
    EXPECT_EQ(first[2]->GetItem(), font->FindElement('1'));
}

TEST(TextExt, TheCombinedListIsBuiltOnceUntilDropped)
{
    auto font = Font(80);
    CTextBarcode barcode;
    barcode.SetFont(font.get());
    barcode.SetAdvance(1e6f);
    EXPECT_EQ(barcode.GetPaths(), nullptr);  // no segments yet
    barcode.EnsureSegments(2);
    barcode.AddTextGlyph('1', CPointF(0.0f, 0.0f), 10.0f);
    STLpIntVector* combined = barcode.GetPaths();
    ASSERT_NE(combined, nullptr);
    ASSERT_EQ(combined->Count(), 3);
    EXPECT_EQ(combined->GetPtrAt<PPath>(2), barcode.GetTextRecords()->GetPtrAt<PPath>(0));

    // Segments made later (a longer value) join at the end: the records listed before
    // keep their places, which whoever holds them counts on.
    barcode.EnsureSegments(4);
    EXPECT_EQ(barcode.GetPaths(), combined);
    ASSERT_EQ(combined->Count(), 5);
    EXPECT_EQ(combined->GetPtrAt<PPath>(2), barcode.GetTextRecords()->GetPtrAt<PPath>(0));
    EXPECT_EQ(combined->GetPtrAt<PPath>(3), barcode.GetSegments()->GetPtrAt<PPath>(2));
    EXPECT_EQ(combined->GetPtrAt<PPath>(4), barcode.GetSegments()->GetPtrAt<PPath>(3));

    // Dropping: the records stay with their holder (here: this test).
    std::vector<PPath*> records;
    // Gathered before the release, because afterwards the getters return null and the records
    // could not be reached.
    for (int i = 0; i < barcode.GetSegments()->Count(); ++i)
        records.push_back(barcode.GetSegments()->GetPtrAt<PPath>(i));
    records.push_back(barcode.GetTextRecords()->GetPtrAt<PPath>(0));
    barcode.ReleasePaths();
    EXPECT_EQ(barcode.GetPaths(), nullptr);
    EXPECT_EQ(barcode.GetTextRecords(), nullptr);
    EXPECT_EQ(barcode.GetTextCounter(), 0);
    for (PPath* record : records)
        delete record;
}

TEST(TextExt, SetPathsReplacesSegmentsAndTextRecordsByIndex)
{
    auto font = Font(80);
    CTextBarcode barcode;
    barcode.SetUuid("{0000-UUID}");
    barcode.SetFont(font.get());
    barcode.SetAdvance(1e6f);
    barcode.EnsureSegments(2);
    barcode.AddTextGlyph('1', CPointF(0.0f, 0.0f), 10.0f);
    barcode.AddTextGlyph('2', CPointF(0.0f, 0.0f), 10.0f);
    STLpIntVector* combined = barcode.GetPaths();
    ASSERT_EQ(combined->Count(), 4);

    auto copies = std::make_unique<STLpIntVector>(4);
    std::vector<PPath*> given;
    for (int i = 0; i < 4; ++i) {
        // Released from its unique_ptr because the list stores bare pointers; ownership goes to
        // the barcode with SetPaths.
        given.push_back(combined->GetPtrAt<PPath>(i)->Clone().release());
        copies->Add(given.back());
    }
    // As the barcode path hands them: segment copies start without an item
    // (the old segments' items go with the old records).
    given[0]->SetItem(nullptr);
    given[1]->SetItem(nullptr);
    barcode.SetPaths(std::move(copies));  // the old records are deleted (ASan)
    // The list is split by the existing counts: with two segments and two text records, indexes 0
    // and 1 become segments, 2 and 3 text. The barcode takes the given pointers themselves, not
    // copies of them.
    EXPECT_EQ(barcode.GetSegments()->GetPtrAt<PPath>(0), given[0]);
    EXPECT_EQ(barcode.GetSegments()->GetPtrAt<PPath>(1), given[1]);
    EXPECT_EQ(barcode.GetTextRecords()->GetPtrAt<PPath>(0), given[2]);
    EXPECT_EQ(barcode.GetTextRecords()->GetPtrAt<PPath>(1), given[3]);
    EXPECT_EQ(barcode.GetPaths()->Count(), 4);
    EXPECT_EQ(given[3]->GetTexts()[0], "{0000-UUID}");
    // Glyphs stay with the font.
    EXPECT_EQ(given[3]->GetItem(), font->FindElement('2'));
}

TEST(TextExt, CheckDigitGlyphJoinsTheTextLineOnce)
{
    auto font = Font(80);
    CLinePath line;
    CTextBarcode barcode;
    barcode.SetFont(font.get());
    barcode.SetTextPath(&line);
    barcode.AddCheckDigitGlyph('1', 4);
    ASSERT_NE(line.GetPaths(), nullptr);
    ASSERT_EQ(line.GetPaths()->Count(), 1);
    PPath* record = line.GetPaths()->GetPtrAt<PPath>(0);
    // The same record sits in both lists, so a glyph changed through the barcode also changes in
    // the line.
    EXPECT_EQ(record, barcode.GetTextRecords()->GetPtrAt<PPath>(0));
    EXPECT_EQ(barcode.GetTextCounter(), 1);

    // A second check digit swaps the glyph on the existing record; appending again would list it
    // twice in the line.
    barcode.AddCheckDigitGlyph('2', 4);
    EXPECT_EQ(line.GetPaths()->Count(), 1);
    EXPECT_EQ(record->GetItem(), font->FindElement('2'));
    // Detached while both objects exist: the barcode, declared after the line, is destroyed first
    // and frees its records.
    barcode.SetTextPath(nullptr);
}
