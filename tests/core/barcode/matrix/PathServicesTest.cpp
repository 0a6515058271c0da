// The parts of the line path and of dynamic fields that the barcode path relies on.
#include "core/barcode/matrix/CIDMatrixPath.h"
#include "core/graphics/paths/CLinePath.h"
#include "core/graphics/polygroups/CPolygroup.h"
#include "core/graphics/fields/CPrompt.h"
#include "core/graphics/fields/PDynamic.h"
#include "core/graphics/paths/PPath.h"
#include "core/persist/STLpIntVector.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Owns the records, while the lists it hands out hold bare pointers to them, so a list's entries
// may be used only while this object lives. Tests name records by their number here, which is also
// their starting place in a fresh list.
struct PathRecords {
    explicit PathRecords(int n)
    {
        for (int i = 0; i < n; ++i)
            records.push_back(std::make_unique<PPath>());
    }
    std::unique_ptr<STLpIntVector> List() const
    {
        auto list = std::make_unique<STLpIntVector>();
        for (const auto& r : records)
            list->Add(r.get());
        return list;
    }
    // Turns the list's pointers back into record numbers by address, so a list holding records 1,
    // 2, 0 gives {1, 2, 0}. A pointer that belongs to no record here adds nothing, which makes the
    // result shorter than the list.
    std::vector<int> Order(const STLpIntVector& list) const
    {
        std::vector<int> order;
        for (int i = 0; i < list.Count(); ++i) {
            for (std::size_t k = 0; k < records.size(); ++k) {
                if (records[k].get() == list.GetPtrAt<PPath>(i))
                    order.push_back(static_cast<int>(k));
            }
        }
        return order;
    }
    std::vector<std::unique_ptr<PPath>> records;
};

TEST(LinePathTest, MoveRecordShiftsTheEntriesBetween)
{
    // Moving record 0 to place 3 lets records 1, 2 and 3 each step down one place, giving 1, 2, 3,
    // 0, 4; moving 4 to place 1 pushes 1 to 3 up. An index past the end, such as 99, means the
    // last place.
    struct Case {
        int record;
        int index;
        std::vector<int> order;
    } cases[] = {
        {0, 3, {1, 2, 3, 0, 4}}, {4, 1, {0, 4, 1, 2, 3}}, {1, 99, {0, 2, 3, 4, 1}},
        {2, 2, {0, 1, 2, 3, 4}},  // already there: nothing to move
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.record << " to " << c.index);
        PathRecords r(5);
        CLinePath line;
        line.SetPaths(r.List());
        line.MoveRecord(r.records[c.record].get(), c.index);
        EXPECT_EQ(r.Order(*line.GetPaths()), c.order);
    }
    PPath stranger;
    PathRecords r(3);
    CLinePath line;
    line.SetPaths(r.List());
    // A record the line does not hold must not disturb the sequence of those it does hold.
    line.MoveRecord(&stranger, 0);
    EXPECT_EQ(r.Order(*line.GetPaths()), (std::vector<int>{0, 1, 2}));
}

// Contrasts two ways of duplicating a line: CopyByKind leaves out the records and the first line,
// while Clone takes both over.
TEST(LinePathTest, CopyTakesTheSettingsWithoutRecordsOrBlock)
{
    CLinePath first;
    CLinePath line(12.5f, true, 3.0f, 0.4f, CPointF(1.0f, 2.0f), 2, CIntPair{2, 3}, CTransMatrix(1, 0, 0, 1, 5, 6),
                   7.0f, &first);
    PathRecords r(2);
    line.AddPath(r.records[0].get(), 3.0f);
    line.AddPath(r.records[1].get(), 4.0f);

    std::unique_ptr<PDrawingPath> copy = line.CopyByKind();
    // Has to be an ASSERT, because the static_cast below is valid only for a line.
    ASSERT_EQ(copy->GetPathKind(), qx::PathKind::Line);
    const auto& c = static_cast<const CLinePath&>(*copy);
    EXPECT_EQ(c.GetWidthLimit(), 12.5f);
    EXPECT_TRUE(c.IsFixedWidth());
    EXPECT_EQ(c.GetStart().x, 1.0f);
    EXPECT_EQ(c.GetAnchor(), (CIntPair{2, 3}));
    EXPECT_EQ(c.GetOutlineOffset(), 7.0f);
    EXPECT_EQ(c.GetAlignment(), 2);
    EXPECT_EQ(c.GetTransform(), line.GetTransform());
    EXPECT_EQ(c.GetRecordCount(), 0);
    EXPECT_EQ(c.GetFirst(), nullptr);
    EXPECT_TRUE(c.OwnsRecords());
    // The heights given to AddPath come along even though the copy has no records, so the two
    // counts differ here: two heights, zero records.
    EXPECT_EQ(c.GetHeightList(), (std::vector<float>{3.0f, 4.0f}));

    std::unique_ptr<PDrawingPath> clone = line.Clone();
    // The clone gets a list of its own, but its entries point to the same records, which is why
    // Order can still number them.
    EXPECT_NE(clone->GetPaths(), line.GetPaths());
    EXPECT_EQ(r.Order(*clone->GetPaths()), (std::vector<int>{0, 1}));
    EXPECT_EQ(static_cast<const CLinePath&>(*clone).GetFirst(), &first);
}

// A code's text line is copied as a line by the code path's copy.
TEST(LinePathTest, CodePathCopiesItsTextLineByClass)
{
    auto line = std::make_unique<CLinePath>(6.0f, false, 2.0f, 0.2f, CPointF(), 3, CIntPair{}, CTransMatrix(), 0.0f,
                                            nullptr);
    // The code path takes over the line, so from here on it is reachable only through
    // GetLinkedPath.
    CIDMatrixPath code(5.0f, CTransMatrix(), CPointF(), 1.0f, nullptr, std::move(line));
    CIDMatrixPath copy;
    copy.Copy(code);
    const auto* copied = dynamic_cast<const CLinePath*>(copy.GetLinkedPath());
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, code.GetLinkedPath());
    EXPECT_EQ(copied->GetWidthLimit(), 6.0f);
    EXPECT_EQ(copied->GetAlignment(), 3);
}

TEST(LinePathTest, GrowingTextRaisesTheWidthLimitUnlessFixed)
{
    for (bool fixed : {false, true}) {
        SCOPED_TRACE(fixed);
        CLinePath line(1.0f, fixed, 2.0f, 0.2f, CPointF(), 1, CIntPair{}, CTransMatrix(), 0.0f, nullptr);
        PathRecords r(1);
        line.AddPath(r.records[0].get());
        line.Update(0, 1.5f, nullptr);
        EXPECT_FLOAT_EQ(line.GetMeasuredWidth(), 3.0f);
        // The measured width of 3.0 exceeds the limit of 1.0: a free line raises its limit to 3.0,
        // a fixed one stays at 1.0. Both are marked for layout.
        EXPECT_FLOAT_EQ(line.GetWidthLimit(), fixed ? 1.0f : 3.0f);
        EXPECT_TRUE(line.NeedsLayout());
        // An explicit limit is accepted by the fixed line too, and the width then follows the
        // limit of 8.0, not the measured 3.0.
        line.SetWidthLimit(8.0f);
        EXPECT_FLOAT_EQ(line.GetWidth(), 8.0f);
    }
}

TEST(DynamicFieldTest, FirstTextIsTheDefaultAndAValueStaysAValue)
{
    struct Step {
        const char* text;
        const char* shown;
        bool usesDefault;
    } steps[] = {{"A", "A", true}, {"B", "B", false}, {"A", "A", false}};
    // One field runs through all steps, since each result depends on what was set before. The
    // third step sets "A" again: it equals the default, yet it counts as a value of its own.
    CPrompt field;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.text);
        EXPECT_EQ(field.SetValue(s.text), 1);
        EXPECT_STREQ(field.GetDisplayText(), s.shown);
        EXPECT_EQ(field.UsesDefault(), s.usesDefault);
        EXPECT_STREQ(field.GetDefault(), "A");
    }
    EXPECT_EQ(field.GetLength(), 1);
}

TEST(DynamicFieldTest, ConstantPromptAndBinaryValues)
{
    auto literal = CPrompt::MakeConstant("ABC");
    EXPECT_EQ(literal->GetType(), 'C');
    EXPECT_STREQ(literal->GetDisplayText(), "ABC");
    EXPECT_EQ(literal->GetLength(), 3);
    EXPECT_EQ(literal->GetStoreSize(), 12);
    EXPECT_FALSE(literal->GetOption());

    CPrompt binary;
    binary.SetBinary(true);
    for (const char* good : {"0A1B", ""})
        EXPECT_EQ(binary.SetValue(good), 1) << good;
    // Binary text needs pairs of upper-case hex digits: these fail for lower case, for an odd
    // length and for a letter beyond F.
    for (const char* bad : {"0a1b", "0A1", "0G"})
        EXPECT_EQ(binary.SetValue(bad), 0) << bad;
    // Neither the accepted empty text nor the rejected ones replaced the default, which the first
    // accepted value had set.
    EXPECT_STREQ(binary.GetDefault(), "0A1B");
}

// Without a font every position a text takes gets no glyph; the records it
// does not reach keep theirs.
TEST(DynamicFieldTest, GlyphLayoutPositions)
{
    // The limit counts characters, while touched counts records from the start of the list. With a
    // tab the three characters take 1 + 5 + 1 = 7 records. The second literal is split before "b"
    // because b would otherwise be read as another hex digit of the escape.
    struct Case {
        const char* text;
        int limit;
        int touched;
    } cases[] = {
        {"a\tb", 3, 7},               // a tab takes five records
        {"a\xE2\x80\xAA" "b", 3, 2},  // U+202A takes none
        {"ab", 4, 4},                 // past the text: character 0
        {"abcdefghij", 20, 8},        // the records run out
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CPolygroup glyph;
        PathRecords r(8);
        // Every record starts with the same glyph, so a null afterwards marks exactly the records
        // the layout reached.
        for (const auto& record : r.records)
            record->SetItem(&glyph);
        auto list = r.List();
        CPrompt field;
        EXPECT_TRUE(field.LayoutGlyphs(list.get(), c.text, c.limit, -1, nullptr));
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(r.records[i]->GetItem(), i < c.touched ? nullptr : &glyph) << i;
    }
}

}  // namespace
