#include "core/graphics/paths/CLinePath.h"
#include "core/graphics/polygroups/CPolygroup.h"
#include "core/graphics/paths/PPath.h"
#include "core/persist/STLpIntVector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr float kEps = 1e-4f;

// A stroke glyph of em 1000, advance 1000, origin and baseline 0, ink x
// 100..900 and y 0..700: at height 10 its ink is 8 mm wide and 7 mm high.
std::unique_ptr<CPolygroup> MakeGlyph(int advance = 1000, int inkLeft = 100, int inkRight = 900)
{
    auto glyph = std::make_unique<CPolygroup>(nullptr, 4);
    glyph->BeginContour(inkLeft, 0);
    glyph->AddPoint(inkRight, 700);
    glyph->SetWidth(advance);
    glyph->SetHeight(1000);
    glyph->SetRefPoint(0, 0);
    return glyph;
}

// Glyph records on lines; the records and glyphs outlive the lines.
class LineKit {
public:
    PPath* Record(PPolygroup* item)
    {
        m_Records.push_back(std::make_unique<PPath>());
        m_Records.back()->Init(CTransMatrix(), item, ParamRef::Index(1), 1, 0, 1, false, false, nullptr, 0,
                               ParamRef());
        return m_Records.back().get();
    }
    // A line of `glyphs` test glyphs (null entries: records without item).
    CLinePath& Line(float limit, int alignment, const std::vector<PPolygroup*>& items, bool fixed = false,
                    CIntPair anchor = {}, CLinePath* first = nullptr, CPointF start = {},
                    const CTransMatrix& transform = CTransMatrix())
    {
        m_Lines.push_back(std::make_unique<CLinePath>(limit, fixed, 10.0f, 0.0f, start, alignment, anchor,
                                                      transform, 0.0f, first));
        CLinePath& line = *m_Lines.back();
        for (PPolygroup* item : items)
            line.AddPath(Record(item));
        return line;
    }
    PPolygroup* Glyph()
    {
        m_Glyphs.push_back(MakeGlyph());
        return m_Glyphs.back().get();
    }
    std::vector<PPolygroup*> Glyphs(int n)
    {
        std::vector<PPolygroup*> out;
        for (int i = 0; i < n; ++i)
            out.push_back(Glyph());
        return out;
    }

private:
    std::vector<std::unique_ptr<CPolygroup>> m_Glyphs;
    std::vector<std::unique_ptr<PPath>> m_Records;
    std::vector<std::unique_ptr<CLinePath>> m_Lines;
};

struct Span {
    float left;
    float right;
};

// The ink of record i in mm, from its transform.
Span InkOf(const CLinePath& line, int i)
{
    const PPath* record = line.GetPaths()->GetPtrAt<PPath>(i);
    const auto* glyph = static_cast<const CPolygroup*>(record->GetItem());
    int32_t x0, x1, y0, y1;
    glyph->GetBoundingBox(x0, x1, y0, y1, true, true);
    CPointF a(static_cast<float>(x0), 0.0f), b(static_cast<float>(x1), 0.0f);
    record->GetMatrix()->Transform(a);
    record->GetMatrix()->Transform(b);
    return {std::min(a.x, b.x), std::max(a.x, b.x)};
}

// Two lines laid out alike: limit, measure, placement, offsets and every
// record's transform and offset, exactly.
void ExpectSameLine(const CLinePath& a, const CLinePath& b)
{
    EXPECT_EQ(a.GetWidthLimit(), b.GetWidthLimit());
    EXPECT_EQ(a.GetMeasuredWidth(), b.GetMeasuredWidth());
    EXPECT_EQ(a.GetEndPoint(), b.GetEndPoint());
    EXPECT_EQ(a.GetBlockOffset(), b.GetBlockOffset());
    EXPECT_EQ(a.GetTop(), b.GetTop());
    EXPECT_EQ(a.GetBottom(), b.GetBottom());
    EXPECT_EQ(a.IsPlaced(), b.IsPlaced());
    ASSERT_EQ(a.GetRecordCount(), b.GetRecordCount());
    for (int i = 0; i < a.GetRecordCount(); ++i) {
        const PPath* p = a.GetPaths()->GetPtrAt<PPath>(i);
        const PPath* q = b.GetPaths()->GetPtrAt<PPath>(i);
        EXPECT_EQ(*p->GetMatrix(), *q->GetMatrix()) << "record " << i;
        EXPECT_EQ(p->GetOffset(), q->GetOffset()) << "record " << i;
    }
}

Span InkOfLine(const CLinePath& line)
{
    Span all{1e9f, -1e9f};
    for (int i = 0; i < line.GetRecordCount(); ++i) {
        if (line.GetPaths()->GetPtrAt<PPath>(i)->GetItem() == nullptr)
            continue;
        const Span s = InkOf(line, i);
        all.left = std::min(all.left, s.left);
        all.right = std::max(all.right, s.right);
    }
    return all;
}

TEST(LinePathLayout, PlacementsWithinTheWidthLimit)
{
    struct Case {
        const char* name;
        int alignment;
        float limit;
        int glyphs;
        Span ink;
    } cases[] = {
        {"RIGHT without limit is LEFT", CLinePath::kRight, 0.0f, 2, {0.0f, 18.0f}},
        {"RIGHT one glyph", CLinePath::kRight, 50.0f, 1, {42.0f, 50.0f}},
        {"RIGHT two glyphs", CLinePath::kRight, 50.0f, 2, {32.0f, 50.0f}},
        {"RIGHT compressed", CLinePath::kRight, 9.0f, 2, {0.0f, 9.0f}},
        {"CENTER", CLinePath::kCenter, 50.0f, 2, {16.0f, 34.0f}},
        {"FIT stretched", CLinePath::kFit, 36.0f, 2, {0.0f, 36.0f}},
        {"FIT squeezed", CLinePath::kFit, 9.0f, 2, {0.0f, 9.0f}},
        {"BLOCK one glyph", CLinePath::kBlock, 50.0f, 1, {0.0f, 8.0f}},
        {"BLOCK three glyphs", CLinePath::kBlock, 50.0f, 3, {0.0f, 50.0f}},
        {"LEFT compressed", CLinePath::kLeft, 9.0f, 2, {0.0f, 9.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineKit kit;
        CLinePath& line = kit.Line(c.limit, c.alignment, kit.Glyphs(c.glyphs), true);
        line.Layout(1, 0.0f);
        const Span ink = InkOfLine(line);
        EXPECT_NEAR(ink.left, c.ink.left, kEps);
        EXPECT_NEAR(ink.right, c.ink.right, kEps);
        EXPECT_NEAR(line.GetTop(), 7.0f, kEps);
        EXPECT_NEAR(line.GetBottom(), 0.0f, kEps);
        EXPECT_EQ(line.GetMeasuredState(), PDrawingPath::kStateMeasured);
        if (c.glyphs == 2) {
            EXPECT_NEAR(line.GetMeasuredWidth(), 18.0f, kEps);
        }
        if (c.alignment == CLinePath::kBlock && c.glyphs == 3) {
            const Span middle = InkOf(line, 1);
            EXPECT_NEAR(middle.left, 21.0f, kEps);
            EXPECT_NEAR(middle.right, 29.0f, kEps);
        }
    }
}

TEST(LinePathLayout, NoDivisionByZeroReachesATransform)
{
    // FIT on a line that measures 0 (its glyph has no advance) and BLOCK on a
    // single glyph: finite transforms, factor 1.
    LineKit kit;
    auto zero = MakeGlyph(0);
    CLinePath& fit = kit.Line(20.0f, CLinePath::kFit, {zero.get()}, true);
    fit.Layout(1, 0.0f);
    EXPECT_EQ(fit.GetMeasuredWidth(), 0.0f);
    const auto m = fit.GetPaths()->GetPtrAt<PPath>(0)->GetMatrix();
    for (float v : {m->a11, m->a12, m->a21, m->a22, m->tx, m->ty})
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_NEAR(m->a11, 0.01f, 1e-7f);  // height 10 / em 1000, not stretched

    CLinePath& block = kit.Line(20.0f, CLinePath::kBlock, kit.Glyphs(1), true);
    block.Layout(1, 0.0f);
    EXPECT_NEAR(block.GetEndPoint().x, 8.0f, kEps);  // the last glyph's ink end, no gap
}

TEST(LinePathLayout, ModeZeroGrowsTheLimitUnlessFixed)
{
    for (bool fixed : {false, true}) {
        SCOPED_TRACE(fixed ? "fixed width" : "free width");
        LineKit kit;
        CLinePath& line = kit.Line(5.0f, CLinePath::kLeft, kit.Glyphs(1), fixed);
        line.Layout(0, 1.8f);
        EXPECT_NEAR(line.GetMeasuredWidth(), 18.0f, kEps);
        EXPECT_EQ(line.GetMeasuredState(), PDrawingPath::kStateChanged);
        EXPECT_NEAR(line.GetWidthLimit(), fixed ? 5.0f : 18.0f, kEps);
    }
}

TEST(LinePathLayout, ModesMeasureOnlyWhenAsked)
{
    LineKit kit;
    CLinePath& line = kit.Line(0.0f, CLinePath::kLeft, kit.Glyphs(2), true);
    line.Layout(1, 0.0f);
    line.Layout(0, 0.5f);  // the text grew by half a height
    EXPECT_NEAR(line.GetMeasuredWidth(), 23.0f, kEps);
    line.Layout(3, 0.0f);  // changed: measured again
    EXPECT_NEAR(line.GetMeasuredWidth(), 18.0f, kEps);
    line.Layout(0, 0.5f);
    line.Layout(4, 0.0f);  // only places
    EXPECT_NEAR(line.GetMeasuredWidth(), 23.0f, kEps);
    line.Layout(2, 0.0f);
    EXPECT_NEAR(line.GetMeasuredWidth(), 18.0f, kEps);
}

TEST(LinePathLayout, EmptyAndItemlessRecords)
{
    LineKit kit;
    // Records without item after the last glyph keep it from being the last:
    // on a LEFT line the pen then moves by its advance.
    CLinePath& trailing = kit.Line(0.0f, CLinePath::kLeft, {kit.Glyph(), kit.Glyph(), nullptr}, true);
    EXPECT_EQ(trailing.GetGlyphCount(), 2);
    trailing.Layout(1, 0.0f);
    EXPECT_NEAR(trailing.GetEndPoint().x, 19.0f, kEps);
    EXPECT_NEAR(InkOf(trailing, 1).right, 18.0f, kEps);

    // A trailing space (no ink) is measured by its advance.
    CPolygroup space(nullptr, 4);
    space.SetWidth(500);
    space.SetHeight(1000);
    CLinePath& spaced = kit.Line(0.0f, CLinePath::kLeft, {kit.Glyph(), &space}, true);
    spaced.Layout(1, 0.0f);
    EXPECT_NEAR(spaced.GetMeasuredWidth(), 14.0f, kEps);

    CLinePath& none = kit.Line(0.0f, CLinePath::kLeft, {nullptr, nullptr}, true);
    EXPECT_EQ(none.GetGlyphCount(), 0);
    none.Layout(1, 0.0f);
    EXPECT_EQ(none.GetMeasuredWidth(), 0.0f);

    // Height 0 without heights: nothing at all.
    CLinePath flat(0.0f, false, 0.0f, 0.0f, {}, CLinePath::kLeft, {}, CTransMatrix(), 0.0f, nullptr);
    flat.AddPath(kit.Record(kit.Glyph()));
    flat.Layout(1, 0.0f);
    EXPECT_EQ(flat.GetMeasuredState(), PDrawingPath::kStateNew);
}

TEST(LinePathLayout, CombiningMarkKeepsThePen)
{
    LineKit kit;
    auto mark = MakeGlyph(1000, -800, -200);
    mark->SetCombiningMark(true);
    CLinePath& line = kit.Line(0.0f, CLinePath::kLeft, {kit.Glyph(), mark.get(), kit.Glyph()}, true);
    line.Layout(1, 0.0f);
    EXPECT_NEAR(InkOf(line, 1).left, 1.0f, kEps);   // over the first glyph
    EXPECT_NEAR(InkOf(line, 2).left, 10.0f, kEps);  // the third follows the first directly
}

TEST(LinePathLayout, PerRecordHeightsAndSpacing)
{
    LineKit kit;
    CLinePath line(0.0f, true, 0.0f, 2.0f, {5.0f, 3.0f}, CLinePath::kLeft, {}, CTransMatrix(), 0.0f, nullptr);
    line.AddPathWithHeight(kit.Record(kit.Glyph()), 10.0f);
    line.AddPathWithHeight(kit.Record(kit.Glyph()), 20.0f);
    line.Layout(1, 0.0f);
    // 9 + gap 2 + 18 (the last glyph's ink at height 20).
    EXPECT_NEAR(line.GetMeasuredWidth(), 29.0f, kEps);
    EXPECT_NEAR(InkOf(line, 1).left, 5.0f - 1.0f + 10.0f + 2.0f + 2.0f, kEps);
    EXPECT_NEAR(line.GetTop(), 14.0f, kEps);
    EXPECT_NEAR(line.GetEndPoint().y, 3.0f, kEps);
}

// A line of its own that starts where GetStartOf says puts its first glyph
// where that record of the longer line stood (to 1e-4 mm), under any transform
// and spacing, whatever the glyph's ink left of its origin or its own height.
TEST(LinePathLayout, StartOfARecordPutsItsGlyphBackInPlace)
{
    CTransMatrix turned(10000.0f, 0.0f, 0.0f, 10000.0f, 0.0f, 0.0f);
    turned.Rotate(0.5);
    turned.Translate(1234.0f, -567.0f);
    CTransMatrix small(0.05f, 0.0f, 0.0f, 0.05f, 0.0f, 0.0f);  // scaled down, still invertible
    small.Rotate(-1.2);
    small.Translate(0.3f, 0.7f);
    const struct {
        CTransMatrix transform;
        float unitsPerMm;
    } cases[] = {{CTransMatrix(), 1.0f}, {turned, 10000.0f}, {small, 0.05f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unitsPerMm);
        LineKit kit;
        std::vector<PPolygroup*> glyphs = kit.Glyphs(2);
        auto wide = MakeGlyph(1200, -150, 1100);  // ink left of the origin
        glyphs.push_back(wide.get());
        glyphs.push_back(nullptr);  // a record without glyph moves nothing
        glyphs.push_back(kit.Glyph());
        const float heights[] = {10.0f, 20.0f, 10.0f, 10.0f, 7.5f};
        CLinePath line(0.0f, false, 10.0f, 1.5f, {5.0f, 3.0f}, CLinePath::kLeft, {}, c.transform, 0.0f, nullptr);
        for (std::size_t i = 0; i < glyphs.size(); ++i)
            line.AddPathWithHeight(kit.Record(glyphs[i]), heights[i]);
        line.Layout(1, 0.0f);
        for (int i = 0; i < static_cast<int>(glyphs.size()); ++i) {
            SCOPED_TRACE(i);
            CPointF start;
            if (glyphs[i] == nullptr) {
                EXPECT_FALSE(line.GetStartOf(i, start));
                continue;
            }
            ASSERT_TRUE(line.GetStartOf(i, start));
            CLinePath alone(0.0f, false, heights[i], 1.5f, start, CLinePath::kLeft, {}, c.transform, 0.0f, nullptr);
            alone.AddPath(kit.Record(glyphs[i]));
            alone.Layout(1, 0.0f);
            const CTransMatrix& was = *line.GetPaths()->GetPtrAt<PPath>(i)->GetMatrix();
            const CTransMatrix& now = *alone.GetPaths()->GetPtrAt<PPath>(0)->GetMatrix();
            EXPECT_NEAR(now.tx, was.tx, 1e-4f * c.unitsPerMm);
            EXPECT_NEAR(now.ty, was.ty, 1e-4f * c.unitsPerMm);
            EXPECT_NEAR(now.a11, was.a11, 1e-4f * std::abs(was.a11) + 1e-6f);  // same size, same turn
            EXPECT_NEAR(now.a21, was.a21, 1e-4f * std::abs(was.a11) + 1e-6f);
        }
        CPointF none;
        EXPECT_FALSE(line.GetStartOf(-1, none));
        EXPECT_FALSE(line.GetStartOf(static_cast<int>(glyphs.size()), none));
    }
}

// No start where the line's map cannot be undone: the place is unknown, and
// the caller must refuse rather than write a made-up one.
TEST(LinePathLayout, NoStartThroughAFlatTransform)
{
    const CTransMatrix flats[] = {CTransMatrix(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f),
                                  CTransMatrix(1.0f, 2.0f, 2.0f, 4.0f, 3.0f, 0.0f)};
    for (const CTransMatrix& flat : flats) {
        LineKit kit;
        CLinePath& line = kit.Line(0.0f, CLinePath::kLeft, kit.Glyphs(2), false, {}, nullptr, {1.0f, 2.0f}, flat);
        line.Layout(1, 0.0f);
        CPointF start;
        EXPECT_FALSE(line.GetStartOf(0, start));
        EXPECT_FALSE(line.GetStartOf(1, start));
    }
}

// A block of three chained lines of 1, 2 and 3 glyphs (measured 9, 18, 28).
struct Block {
    LineKit kit;
    CLinePath* lines[3] = {};
    Block(int alignment, CIntPair anchor, const CTransMatrix& transform = CTransMatrix(), float y0 = 0.0f)
    {
        CLinePath* first = nullptr;
        for (int i = 0; i < 3; ++i) {
            lines[i] = &kit.Line(0.0f, alignment, kit.Glyphs(i + 1), false, anchor, first,
                                 CPointF(0.0f, y0 - 15.0f * static_cast<float>(i)), transform);
            if (first == nullptr)
                first = lines[i];
            else
                lines[i - 1]->SetNext(lines[i]);
        }
    }
    void ExpectOffsets(float x, float y)
    {
        for (CLinePath* line : lines)
            for (int i = 0; i < line->GetRecordCount(); ++i) {
                const CPointF& o = line->GetPaths()->GetPtrAt<PPath>(i)->GetOffset();
                EXPECT_NEAR(o.x, x, std::fabs(x) * 1e-6f + kEps);
                EXPECT_NEAR(o.y, y, std::fabs(y) * 1e-6f + kEps);
            }
    }
};

TEST(LinePathBlock, CommonWidthAndAnchorOffsets)
{
    const CTransMatrix scaled(10000.0f, 0.0f, 0.0f, 10000.0f, 5.0f, 7.0f);
    struct Case {
        const char* name;
        CIntPair anchor;
        CTransMatrix transform;
        float y0;
        float x, y;
    } cases[] = {
        {"HM VT", {2, 3}, CTransMatrix(), 0.0f, -14.0f, -7.0f},
        {"HM VT, transform scaled by 10000", {2, 3}, scaled, 0.0f, -140000.0f, -70000.0f},
        {"HR VB", {3, 1}, CTransMatrix(), 0.0f, -28.0f, 30.0f},
        // The middle between the first line's top and the last line's bottom
        // lands on the first line's start line.
        {"HM VM", {2, 2}, CTransMatrix(), 20.0f, -14.0f, 11.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Block block(CLinePath::kLeft, c.anchor, c.transform, c.y0);
        block.lines[0]->Update(1, 0.0f, nullptr);
        for (CLinePath* line : block.lines) {
            EXPECT_TRUE(line->IsPlaced());
            if (c.anchor.m_iFirst != 1) {
                EXPECT_NEAR(line->GetWidthLimit(), 28.0f, kEps);
            }
        }
        block.ExpectOffsets(c.x, c.y);
    }
}

TEST(LinePathBlock, LaterLineLaysOutTheWholeBlock)
{
    Block block(CLinePath::kLeft, {2, 3});
    EXPECT_TRUE(block.lines[2]->NeedsCommonWidth());
    block.lines[2]->Update(1, 0.0f, nullptr);
    block.ExpectOffsets(-14.0f, -7.0f);
}

TEST(LinePathBlock, AlignedLinesAreAlignedInTheCommonWidthInEveryMode)
{
    // RIGHT lines under HM: each update of the first line lays the block out
    // anew, and the lines end at the common width whatever the mode.
    for (int mode : {1, 2, 3}) {
        SCOPED_TRACE(mode);
        Block block(CLinePath::kRight, {2, 3});
        block.lines[0]->Update(1, 0.0f, nullptr);
        block.lines[0]->Update(mode, 0.0f, nullptr);
        for (CLinePath* line : block.lines) {
            const Span ink = InkOfLine(*line);
            EXPECT_NEAR(ink.right, 28.0f, kEps);
        }
        block.ExpectOffsets(-14.0f, -7.0f);
    }
}

TEST(LinePathBlock, NeedsCommonWidthByAnchorAndAlignment)
{
    struct Case {
        int alignment;
        CIntPair anchor;
        bool placed;
        bool needs;
    } cases[] = {
        {CLinePath::kLeft, {0, 0}, false, false},   {CLinePath::kRight, {0, 0}, false, true},
        {CLinePath::kLeft, {1, 3}, false, false},   {CLinePath::kCenter, {2, 3}, false, true},
        {CLinePath::kCenter, {2, 3}, true, false},  {CLinePath::kRight, {3, 3}, true, false},
        {CLinePath::kLeft, {3, 3}, true, true},     {CLinePath::kLeft, {7, 3}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.alignment << " " << c.anchor.m_iFirst << " " << c.placed);
        Block block(c.alignment, c.anchor);
        if (c.placed)
            block.lines[0]->Update(1, 0.0f, nullptr);
        EXPECT_EQ(block.lines[1]->NeedsCommonWidth(), c.needs);
    }
}

// The block's first line keeps what it found of its lines (their alignment, whether all
// were placed) while the chain stays as it is: a line that joins, leaves or is copied
// over is seen at the next question.
TEST(LinePathBlock, NeedsCommonWidthFollowsTheChain)
{
    {
        SCOPED_TRACE("HL: a RIGHT line joins, then the chain ends before it");
        Block block(CLinePath::kLeft, {1, 3});
        EXPECT_FALSE(block.lines[2]->NeedsCommonWidth());
        CLinePath& right = block.kit.Line(0.0f, CLinePath::kRight, block.kit.Glyphs(1), false, {1, 3}, block.lines[0],
                                          CPointF(0.0f, -45.0f), CTransMatrix());
        block.lines[2]->SetNext(&right);
        EXPECT_TRUE(block.lines[1]->NeedsCommonWidth());
        EXPECT_TRUE(right.NeedsCommonWidth());
        block.lines[2]->SetNext(nullptr);
        EXPECT_FALSE(block.lines[1]->NeedsCommonWidth());
    }
    {
        SCOPED_TRACE("HM: placed, then an unplaced line joins");
        Block block(CLinePath::kCenter, {2, 3});
        EXPECT_TRUE(block.lines[1]->NeedsCommonWidth());
        block.lines[0]->Update(1, 0.0f, nullptr);
        EXPECT_FALSE(block.lines[1]->NeedsCommonWidth());
        CLinePath& later = block.kit.Line(0.0f, CLinePath::kCenter, block.kit.Glyphs(1), false, {2, 3}, block.lines[0],
                                          CPointF(0.0f, -45.0f), CTransMatrix());
        block.lines[2]->SetNext(&later);
        EXPECT_TRUE(block.lines[1]->NeedsCommonWidth());
        later.Update(1, 0.0f, nullptr);
        EXPECT_FALSE(block.lines[1]->NeedsCommonWidth());
    }
    {
        SCOPED_TRACE("HL: a line of the block takes another line's settings");
        Block block(CLinePath::kLeft, {1, 3});
        Block other(CLinePath::kRight, {1, 3});
        EXPECT_FALSE(block.lines[1]->NeedsCommonWidth());
        block.lines[1]->Copy(*other.lines[1]);  // RIGHT now, still in the chain
        EXPECT_TRUE(block.lines[2]->NeedsCommonWidth());
    }
}

// An update of one line of an anchored block gives every line the block's vertical offset,
// also after one line's offset was set alone or the block's last line changed.
TEST(LinePathBlock, AnUpdateOfOneLineGivesEveryLineTheBlocksOffset)
{
    Block block(CLinePath::kLeft, {1, 1});
    block.lines[1]->Update(1, 0.0f, nullptr);
    const float v = block.lines[0]->GetBlockOffset().y;
    for (CLinePath* line : block.lines)
        EXPECT_EQ(line->GetBlockOffset().y, v);
    block.lines[2]->SetYOffset(v + 123.0f);
    block.lines[1]->Update(1, 0.0f, nullptr);
    EXPECT_EQ(block.lines[2]->GetBlockOffset().y, v);

    // A fourth line below: the block hangs on its bottom now, every line with it.
    CLinePath& below = block.kit.Line(0.0f, CLinePath::kLeft, block.kit.Glyphs(2), false, {1, 1}, block.lines[0],
                                      CPointF(0.0f, -45.0f), CTransMatrix());
    block.lines[2]->SetNext(&below);
    block.lines[1]->Update(1, 0.0f, nullptr);
    const float lower = block.lines[0]->GetBlockOffset().y;
    EXPECT_NE(lower, v);
    for (CLinePath* line : block.lines)
        EXPECT_EQ(line->GetBlockOffset().y, lower);
    EXPECT_EQ(below.GetBlockOffset().y, lower);
}

TEST(LinePathCopies, CopyLeavesTheBlockCloneSharesRecords)
{
    Block block(CLinePath::kLeft, {2, 3});
    block.lines[0]->Update(1, 0.0f, nullptr);
    CLinePath copy;
    copy.Copy(*block.lines[1]);
    EXPECT_EQ(copy.GetFirst(), nullptr);
    EXPECT_EQ(copy.GetNext(), nullptr);
    EXPECT_EQ(copy.GetRecordCount(), 0);
    EXPECT_NEAR(copy.GetWidthLimit(), 28.0f, kEps);
    EXPECT_NEAR(copy.GetBlockOffset().x, -14.0f, kEps);
    EXPECT_TRUE(copy.IsPlaced());

    block.lines[2]->AppendHeight(10.0f);
    auto clone = block.lines[2]->Clone();
    auto* line = static_cast<CLinePath*>(clone.get());
    ASSERT_EQ(line->GetRecordCount(), 3);
    EXPECT_NE(line->GetPaths(), block.lines[2]->GetPaths());
    EXPECT_EQ(line->GetPaths()->GetPtrAt<PPath>(2), block.lines[2]->GetPaths()->GetPtrAt<PPath>(2));
    block.lines[2]->AppendHeight(11.0f);  // the clone's heights are its own
    EXPECT_EQ(line->GetHeightCount(), block.lines[2]->GetHeightCount() - 1);
    EXPECT_EQ(line->GetFirst(), block.lines[0]);
}

}  // namespace

namespace {

TEST(LinePathBlock, FieldWidthSurvivesTheCommonWidth)
{
    // A lone RIGHT line in a 50 mm field, not fixed-width: the update takes the
    // block path, and the field still decides where the text ends. A text
    // longer than the field widens it instead.
    struct Case {
        int glyphs;
        Span ink;
    } cases[] = {{2, {32.0f, 50.0f}}, {6, {0.0f, 58.0f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.glyphs);
        LineKit kit;
        CLinePath& line = kit.Line(50.0f, CLinePath::kRight, kit.Glyphs(c.glyphs));
        line.Update(1, 0.0f, nullptr);
        const Span ink = InkOfLine(line);
        EXPECT_NEAR(ink.left, c.ink.left, kEps);
        EXPECT_NEAR(ink.right, c.ink.right, kEps);
    }
}

}  // namespace

// The reader lays out each new line of a block alone and gives the earlier
// lines the block's width and offsets once, when the block ends. The newest
// line after each update, and every line at the end, must be exactly where
// laying out the whole block at each update puts them.
TEST(LinePathBlock, ReadingLineByLineEndsWhereWholeBlockLayoutsPutTheLines)
{
    const CTransMatrix scaled(1000.0f, 0.0f, 0.0f, 1000.0f, 5.0f, 7.0f);
    struct LineSpec {
        int glyphs;        // 0: a line without records
        bool fixed = false;
        float limit = 0.0f;
        bool grows = false;  // a field grows it (mode 0) before its update
    };
    struct Case {
        const char* name;
        CIntPair anchor;
        std::vector<LineSpec> lines;
        CTransMatrix transform;
        int alignment = CLinePath::kLeft;
    };
    const std::vector<Case> cases = {
        {"HM VT widest in the middle", {2, 3}, {{1}, {4}, {2}}, CTransMatrix()},
        {"HR VB each line wider", {3, 1}, {{1}, {2}, {3}, {4}, {5}}, CTransMatrix()},
        {"HM VM widest first", {2, 2}, {{4}, {1}, {2}, {1}}, CTransMatrix()},
        {"HR VM fixed-width line", {3, 2}, {{1}, {2, true, 30.0f}, {3}, {1}}, CTransMatrix()},
        {"HM VB line without records", {2, 1}, {{2}, {0}, {3}, {1}}, CTransMatrix()},
        {"HR VT field width wider than the text", {3, 3}, {{1}, {1, false, 40.0f}, {2}}, scaled},
        {"HM VT a field grows a line", {2, 3}, {{3}, {1, false, 0.0f, true}, {2}}, CTransMatrix()},
        {"HR VB a field grows the first line", {3, 1}, {{1, false, 0.0f, true}, {3}, {2}}, CTransMatrix()},
        // Without anchor, lines not LEFT share the widest width too.
        {"CENTER lines without anchor", {0, 0}, {{2}, {4}, {1}}, CTransMatrix(), CLinePath::kCenter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineKit wholeKit, readKit;
        std::vector<CLinePath*> whole, read;
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            const LineSpec& spec = c.lines[i];
            const CPointF start(3.0f, -12.0f * static_cast<float>(i));
            for (auto [kit, lines] : {std::pair{&wholeKit, &whole}, std::pair{&readKit, &read}}) {
                CLinePath* first = lines->empty() ? nullptr : lines->front();
                CLinePath& line = kit->Line(spec.limit, c.alignment, kit->Glyphs(spec.glyphs), spec.fixed,
                                            c.anchor, first, start, c.transform);
                if (!lines->empty())
                    lines->back()->SetNext(&line);
                lines->push_back(&line);
                if (lines == &read && first == nullptr)
                    line.BeginReading();
                if (spec.grows)
                    line.Update(0, 1.0f, nullptr);
                line.Update(1, 0.0f, nullptr);
            }
            SCOPED_TRACE(i);
            ExpectSameLine(*whole.back(), *read.back());
        }
        read.front()->EndReading();
        for (std::size_t i = 0; i < whole.size(); ++i) {
            SCOPED_TRACE(i);
            ExpectSameLine(*whole[i], *read[i]);
        }
    }
}

// The same LEFT HM VM block twice, one laid out as a whole at every update,
// the other read (its first line reads).
struct WholeAndReadBlocks {
    LineKit wholeKit, readKit;
    std::vector<CLinePath*> whole, read;

    // Appends a line of `glyphs` to both blocks and updates it.
    void Append(int glyphs)
    {
        const float y = -12.0f * static_cast<float>(whole.size());
        for (auto [kit, lines] : {std::pair{&wholeKit, &whole}, std::pair{&readKit, &read}}) {
            CLinePath* first = lines->empty() ? nullptr : lines->front();
            CLinePath& line =
                kit->Line(0.0f, CLinePath::kLeft, kit->Glyphs(glyphs), false, {2, 2}, first, CPointF(3.0f, y));
            if (!lines->empty())
                lines->back()->SetNext(&line);
            lines->push_back(&line);
            if (lines == &read && first == nullptr)
                line.BeginReading();
            line.Update(1, 0.0f, nullptr);
        }
    }
    void ExpectAlike() const
    {
        for (std::size_t i = 0; i < whole.size(); ++i) {
            SCOPED_TRACE(i);
            ExpectSameLine(*whole[i], *read[i]);
        }
    }
};

// The reading state belongs to the block's first line alone: a clone taken
// while the block is read does not read (its update lays out its own lines),
// and dropping it leaves the block's reading intact to its end.
TEST(LinePathBlock, CloneTakenWhileReadingLeavesTheReadingToTheBlock)
{
    WholeAndReadBlocks b;
    const int glyphs[] = {4, 1, 2, 1};
    for (int i = 0; i < 4; ++i) {
        b.Append(glyphs[i]);
        if (i == 1) {
            std::unique_ptr<PDrawingPath> clone = b.read.front()->Clone();
            auto& copy = static_cast<CLinePath&>(*clone);
            copy.SetNext(nullptr);
            copy.EndReading();  // not reading: nothing to end
            copy.Update(1, 0.0f, nullptr);
            EXPECT_EQ(copy.GetWidthLimit(), copy.GetMeasuredWidth());
        }
    }
    b.read.front()->EndReading();
    b.ExpectAlike();
}

// A block's first line linked under another line while its block is read
// stops reading there: its lines stand where whole-block layouts put them,
// at once and through the updates after it.
TEST(LinePathBlock, FirstLineLinkedWhileReadingKeepsTheBlockLayout)
{
    WholeAndReadBlocks b;
    CLinePath& wholeTop = b.wholeKit.Line(0.0f, CLinePath::kCenter, b.wholeKit.Glyphs(6), false, {2, 3});
    CLinePath& readTop = b.readKit.Line(0.0f, CLinePath::kCenter, b.readKit.Glyphs(6), false, {2, 3});
    const int glyphs[] = {1, 4, 2, 3};
    for (int i = 0; i < 4; ++i) {
        b.Append(glyphs[i]);
        if (i == 0)
            b.read.front()->SetFirst(nullptr);  // no first line before: still read
        if (i == 2) {
            b.whole.front()->SetFirst(&wholeTop);
            b.read.front()->SetFirst(&readTop);
            b.ExpectAlike();
        }
    }
    for (std::size_t k = 0; k < b.read.size(); ++k)
        EXPECT_EQ(b.read[k]->GetFirst(), k == 0 ? &readTop : b.read.front());
    b.ExpectAlike();
}

// Anchor values past the known ones lay a block out like any other unknown
// value, however large.
TEST(LinePathBlock, UnknownAnchorsOfAnySizeLayOutAlike)
{
    const std::pair<CIntPair, CIntPair> cases[] = {
        {{300, 2}, {4, 2}},
        {{2, -1000}, {2, 7}},
        {{1 << 20, 1 << 20}, {5, 5}},
        {{-129, 3}, {-1, 3}},
    };
    for (const auto& [large, small] : cases) {
        SCOPED_TRACE(testing::Message() << large.m_iFirst << "," << large.m_iSecond);
        LineKit kit;
        std::vector<CLinePath*> a, b;
        const int glyphs[] = {2, 5, 1};
        for (int i = 0; i < 3; ++i) {
            for (auto [anchor, lines] : {std::pair{large, &a}, std::pair{small, &b}}) {
                CLinePath* first = lines->empty() ? nullptr : lines->front();
                CLinePath& line = kit.Line(0.0f, CLinePath::kCenter, kit.Glyphs(glyphs[i]), false, anchor, first,
                                           CPointF(1.0f, -10.0f * static_cast<float>(i)));
                if (!lines->empty())
                    lines->back()->SetNext(&line);
                lines->push_back(&line);
                line.Update(1, 0.0f, nullptr);
            }
        }
        for (std::size_t k = 0; k < a.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_NE(a[k]->GetAnchor().m_iFirst, 0);
            ExpectSameLine(*a[k], *b[k]);
        }
    }
}

// Records may share a glyph object (a font's glyphs are shared): a line lays out
// the same whether its glyphs are shared or each record has a copy of its own.
TEST(LinePathLayout, SharedGlyphsAreLaidOutAsCopiesWouldBe)
{
    struct Case {
        int records;
        int shapes;  // distinct glyph shapes, used in turn
        int alignment;
        float limit;
    };
    const Case cases[] = {
        {5, 2, CLinePath::kLeft, 0.0f},   {5, 2, CLinePath::kRight, 70.0f}, {5, 2, CLinePath::kCenter, 30.0f},
        {5, 2, CLinePath::kBlock, 80.0f}, {5, 2, CLinePath::kFit, 20.0f},   {200, 70, CLinePath::kLeft, 0.0f},
        {200, 70, CLinePath::kBlock, 3000.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.records << " records of " << c.shapes << " shapes, alignment "
                                        << c.alignment);
        // Shape k: advance and ink differ from shape to shape.
        auto shape = [](int k) { return MakeGlyph(900 + 37 * k, 50 + 11 * k, 700 + 23 * k); };
        std::vector<std::unique_ptr<CPolygroup>> glyphs;
        for (int k = 0; k < c.shapes; ++k)
            glyphs.push_back(shape(k));
        std::vector<PPolygroup*> shared, copies;
        for (int i = 0; i < c.records; ++i) {
            shared.push_back(glyphs[static_cast<std::size_t>(i % c.shapes)].get());
            glyphs.push_back(shape(i % c.shapes));
            copies.push_back(glyphs.back().get());
        }
        LineKit kit;
        CLinePath& a = kit.Line(c.limit, c.alignment, shared);
        CLinePath& b = kit.Line(c.limit, c.alignment, copies);
        a.Update(1, 0.0f, nullptr);
        b.Update(1, 0.0f, nullptr);
        ExpectSameLine(a, b);
    }
}
