/*
 * Lays out glyph records along a circular arc and checks the matrices, lengths, end points and
 * states that come out, plus copying, cloning and a leap year helper. Most cases build a path with
 * MakeRing, hand it to a Ring, add glyphs, call Update on the path and read the result back from
 * the records. Angles are in radians; direction 0 runs towards smaller angles and direction 1
 * towards larger ones. A glyph's advance is its width times the character height over 1000, plus
 * the spacing.
 */
#include "core/graphics/paths/CCirclePath.h"
#include "core/graphics/polygroups/CPolygroup.h"
#include "core/graphics/paths/PPath.h"
#include "core/persist/STLpIntVector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr float kCirclePi = std::numbers::pi_v<float>;
// Absolute tolerance, suited to positions and angles of ordinary size; the much smaller glyph
// scales need a tighter one.
constexpr float kTol = 1e-4f;

// One glyph to add: width and anchor are in units of the 1000 unit em, so {500} is half an em wide
// and {700, true} is a combining mark.
struct GlyphSpec {
    int width;
    bool mark = false;
    int16_t refX = 0;
    int16_t refY = 0;
};

// Glyph records of a ring statement: em height 1000, character height 2 mm.
class Ring {
public:
    explicit Ring(std::unique_ptr<CCirclePath> path) : m_path(std::move(path)) {}

    // Builds a glyph and its record and passes raw pointers on, the item to the record and the
    // record to the path. Ring keeps both alive in its vectors; when these grow, only the
    // unique_ptrs move, so the addresses already handed out stay valid.
    void Add(const GlyphSpec& spec, float height = 2.0f)
    {
        auto item = std::make_unique<CPolygroup>();
        item->SetWidth(spec.width);
        item->SetHeight(1000);
        item->SetRefPoint(spec.refX, spec.refY);
        item->SetCombiningMark(spec.mark);
        auto record = std::make_unique<PPath>();
        record->SetItem(item.get());
        m_path->AddPath(record.get(), height);
        m_items.push_back(std::move(item));
        m_records.push_back(std::move(record));
    }

    CCirclePath& Path() { return *m_path; }
    // The index counts marks as well as letters, in the order of Add, and is not range checked.
    PPath& Record(int i) { return *m_records[i]; }

    // Where record i put its glyph's anchor, as an angle around the centre
    // (on a circle of radius `radius`).
    void AnchorPoint(int i, float& x, float& y)
    {
        const PPolygroup* item = m_items[i].get();
        CPointF p(item->GetRefX(), item->GetRefY());
        // Transform changes p in place, from glyph units to the position on the drawing.
        m_records[i]->GetMatrix()->Transform(p);
        x = p.x;
        y = p.y;
    }

private:
    std::unique_ptr<CCirclePath> m_path;
    std::vector<std::unique_ptr<CPolygroup>> m_items;
    std::vector<std::unique_ptr<PPath>> m_records;
};

// Fixes height 2, spacing 0.2 and the centre at the origin. With the default transform, hypot and
// atan2 of an anchor therefore give its radius and angle directly. A 500 unit glyph takes 500 * 2
// / 1000 + 0.2 = 1.2 mm.
std::unique_ptr<CCirclePath> MakeRing(float start, float end, float radius, int direction, int mode,
                                      const CTransMatrix& transform = CTransMatrix())
{
    return std::make_unique<CCirclePath>(start, end, 2.0f, 0.2f, CPointF(0.0f, 0.0f), radius, direction, mode,
                                         transform);
}

// Compares cosine and sine rather than the angles, so values a full turn apart count as equal. An
// expected -4.35 thus matches the 1.93 that atan2 returns.
void ExpectAngle(float actual, float expected)
{
    EXPECT_NEAR(std::cos(actual), std::cos(expected), kTol);
    EXPECT_NEAR(std::sin(actual), std::sin(expected), kTol);
}

// Horizontal and vertical scale of a record's transform.
void RecordScale(const PPath& record, float& sx, float& sy)
{
    // The lengths of the matrix columns do not change with rotation, so the scales can be read
    // wherever on the circle the glyph stands. The sign is lost: a mirrored glyph would give the
    // same values.
    const CTransMatrix& m = *record.GetMatrix();
    sx = std::hypot(m.a11, m.a21);
    sy = std::hypot(m.a12, m.a22);
}

// Only negative angles are shifted: -pi/2 becomes 3pi/2, while 0 stays 0 and does not turn into
// 2pi. Each value is passed as both start and end, so one row checks both.
TEST(CirclePathTest, NegativeAnglesGetAFullTurn)
{
    struct Case {
        float given;
        float stored;
    } cases[] = {{-kCirclePi / 2.0f, 3.0f * kCirclePi / 2.0f}, {kCirclePi / 4.0f, kCirclePi / 4.0f}, {0.0f, 0.0f}, {-kCirclePi, kCirclePi}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        CCirclePath path(c.given, c.given, 1.0f, 0.0f, CPointF(), 1.0f, 0, 1, CTransMatrix());
        EXPECT_NEAR(path.GetStartAngle(), c.stored, kTol);
        EXPECT_NEAR(path.GetEndAngle(), c.stored, kTol);
    }
}

// Three glyphs of 500 units at 2 mm and spacing 0.2: length 3 x 1.2 mm on a
// full circle (equal angles) of radius 10.
TEST(CirclePathTest, AlignmentSetsTheStartAngle)
{
    const float start = kCirclePi / 2.0f;
    const float length = 3.6f;
    const float span = 2.0f * kCirclePi;  // equal start and end angles
    // The angle the text leaves free: 3.6 mm at radius 10 covers 0.36 of the 6.283 radians, so
    // 5.923 remain. Mode 2 shifts the start by all of it and mode 3 by half; modes 1 and 4 do not
    // shift it.
    const float spare = span * (1.0f - length / (10.0f * span));
    struct Case {
        int direction;
        int mode;
        float firstAngle;
    } cases[] = {
        {0, 1, start},
        {0, 2, start - spare},
        {0, 3, start - spare / 2.0f},
        {0, 4, start},
        {1, 1, start},
        {1, 2, start + spare},
        {1, 3, start + spare / 2.0f},
        {1, 4, start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << c.direction << " mode " << c.mode);
        Ring ring(MakeRing(start, start, 10.0f, c.direction, c.mode));
        for (int i = 0; i < 3; ++i)
            ring.Add({500});
        ring.Path().Update(1, 0.0f, nullptr);
        EXPECT_NEAR(ring.Path().GetAccumulatedLength(), length, kTol);
        EXPECT_EQ(ring.Path().GetGlyphCount(), 3);
        EXPECT_EQ(ring.Path().GetMeasuredState(), PDrawingPath::kStateMeasured);

        // Counter-clockwise text stands one height further out.
        const float radius = c.direction == 0 ? 10.0f : 12.0f;
        float x = 0.0f;
        float y = 0.0f;
        ring.AnchorPoint(0, x, y);
        EXPECT_NEAR(std::hypot(x, y), radius, kTol);
        ExpectAngle(std::atan2(y, x), c.firstAngle);

        // Each glyph advances by the angle of its chord; BLOCK adds the spare
        // angle spread over the two gaps.
        const float chord = 1.2f;
        // Law of cosines for a chord of 1.2 at radius 10: acos(1 - 1.44 / 200) is about 0.1201,
        // slightly more than the 0.12 of an arc that long. Direction 1 uses the same step although
        // its anchors stand at radius 12, because the angle is taken on the path's own radius.
        // Mode 4 adds 5.923 / 2 for each gap.
        const float step = std::acos(1.0f - chord * chord / 200.0f) + (c.mode == 4 ? spare / 2.0f : 0.0f);
        ring.AnchorPoint(1, x, y);
        ExpectAngle(std::atan2(y, x), c.firstAngle + (c.direction == 0 ? -step : step));
    }
}

// Radius 0.5 over a quarter turn: an arc of 0.785 mm for a 3.6 mm text.
TEST(CirclePathTest, LongTextIsCompressedInEveryModeAndFitStretchesShortText)
{
    struct Case {
        float radius;
        int mode;
        // Expected ratio of horizontal to vertical scale, which is arc length over text length.
        // Radius 0.5 gives 0.785 / 3.6 = 0.218 in all five modes. Radius 10 gives 15.708 / 3.6 =
        // 4.363 in mode 0, while modes 1 and 3 keep 1 because text that fits is not stretched
        // there.
        float q;
    } cases[] = {
        {0.5f, 0, 0.5f * kCirclePi / 2.0f / 3.6f}, {0.5f, 1, 0.5f * kCirclePi / 2.0f / 3.6f},
        {0.5f, 2, 0.5f * kCirclePi / 2.0f / 3.6f}, {0.5f, 3, 0.5f * kCirclePi / 2.0f / 3.6f},
        {0.5f, 4, 0.5f * kCirclePi / 2.0f / 3.6f}, {10.0f, 0, 10.0f * kCirclePi / 2.0f / 3.6f},
        {10.0f, 1, 1.0f},                    {10.0f, 3, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "radius " << c.radius << " mode " << c.mode);
        Ring ring(MakeRing(kCirclePi, kCirclePi / 2.0f, c.radius, 0, c.mode));
        for (int i = 0; i < 3; ++i)
            ring.Add({500});
        ring.Path().Update(1, 0.0f, nullptr);
        for (int i = 0; i < 3; ++i) {
            float sx = 0.0f;
            float sy = 0.0f;
            RecordScale(ring.Record(i), sx, sy);
            // The height never takes part in the fitting: 2 mm over 1000 units is 0.002. The
            // general tolerance would be 5 percent of that value, hence the tighter one.
            EXPECT_NEAR(sy, 0.002f, 1e-7f);
            EXPECT_NEAR(sx / sy, c.q, kTol);
        }
    }
}

TEST(CirclePathTest, CombiningMarks)
{
    // A trailing mark leaves the angle where the last letter ended.
    Ring plain(MakeRing(kCirclePi / 2.0f, 0.0f, 10.0f, 0, 1));
    plain.Add({500});
    plain.Add({300});
    plain.Path().Update(1, 0.0f, nullptr);
    Ring marked(MakeRing(kCirclePi / 2.0f, 0.0f, 10.0f, 0, 1));
    marked.Add({500});
    marked.Add({300});
    // If this mark counted like a letter, it would add 1.4 mm plus spacing and move the end point;
    // instead the length stays at 2.0 and the count at 2.
    marked.Add({700, true});
    marked.Path().Update(1, 0.0f, nullptr);
    EXPECT_NEAR(marked.Path().GetEndPoint().x, plain.Path().GetEndPoint().x, kTol);
    EXPECT_NEAR(marked.Path().GetEndPoint().y, plain.Path().GetEndPoint().y, kTol);
    EXPECT_NEAR(marked.Path().GetAccumulatedLength(), plain.Path().GetAccumulatedLength(), kTol);
    EXPECT_EQ(marked.Path().GetGlyphCount(), 2);

    // A last letter narrower than the marks before it counts with their widest advance.
    Ring before(MakeRing(kCirclePi / 2.0f, 0.0f, 10.0f, 0, 1));
    before.Add({500});
    before.Add({600, true});
    before.Add({700, true});
    before.Add({300});
    before.Path().Update(1, 0.0f, nullptr);
    // The marks are 600 and 700 wide and the letter after them 300, so 700 is used: 2.4 + 0.4 =
    // 2.8 mm. Without the marks the length would be 2.0.
    EXPECT_NEAR(before.Path().GetAccumulatedLength(), (500 + 700) * 2.0f / 1000.0f + 2 * 0.2f, kTol);
    EXPECT_EQ(before.Path().GetGlyphCount(), 2);
}

// A second Update of type 1 must start its count from zero; if it added to the old totals, the
// length of 3.0 and the count of 2 would double.
TEST(CirclePathTest, RecountIsRepeatable)
{
    Ring ring(MakeRing(kCirclePi / 2.0f, 0.0f, 10.0f, 1, 3));
    ring.Add({500});
    ring.Add({400, true});
    ring.Add({300}, 4.0f);
    ring.Path().Update(1, 0.0f, nullptr);
    const float length = ring.Path().GetAccumulatedLength();
    const int count = ring.Path().GetGlyphCount();
    // Copied by value, since the next Update writes to the same record and a reference would
    // compare the matrix with itself.
    const CTransMatrix first = *ring.Record(2).GetMatrix();
    ring.Path().Update(1, 0.0f, nullptr);
    EXPECT_EQ(ring.Path().GetGlyphCount(), count);
    EXPECT_FLOAT_EQ(ring.Path().GetAccumulatedLength(), length);
    EXPECT_EQ(*ring.Record(2).GetMatrix(), first);
    // The last letter uses its own height and the mark's advance.
    EXPECT_NEAR(length, 1.0f + 0.2f + 400 * 4.0f / 1000.0f + 0.2f, kTol);
}

// BLOCK needs two glyphs to spread the spare angle; with fewer it is LEFT.
TEST(CirclePathTest, BlockWithOneGlyphIsLaidOutAsLeft)
{
    // Two letters have one gap to take the spare angle, a single letter has none. Dividing by the
    // number of gaps would then mean dividing by zero, which the finite checks below would reveal
    // as infinity or NaN.
    for (int glyphs : {1, 2}) {
        SCOPED_TRACE(glyphs);
        Ring block(MakeRing(kCirclePi / 2.0f, 0.0f, 10.0f, 0, 4));
        Ring left(MakeRing(kCirclePi / 2.0f, 0.0f, 10.0f, 0, 1));
        for (int i = 0; i < glyphs; ++i) {
            block.Add({500});
            left.Add({500});
        }
        block.Add({200, true});  // a mark is no advancing glyph
        left.Add({200, true});
        block.Path().Update(1, 0.0f, nullptr);
        left.Path().Update(1, 0.0f, nullptr);
        const CTransMatrix& m = *block.Record(0).GetMatrix();
        for (float v : {m.a11, m.a12, m.a21, m.a22, m.tx, m.ty})
            EXPECT_TRUE(std::isfinite(v));
        EXPECT_TRUE(std::isfinite(block.Path().GetEndPoint().x));
        // One letter must match mode 1 exactly. With two, the second record is compared, because
        // the first stands at the start angle in both modes and would show no difference.
        if (glyphs == 1)
            EXPECT_EQ(m, *left.Record(0).GetMatrix());
        else
            EXPECT_NE(*block.Record(1).GetMatrix(), *left.Record(1).GetMatrix());
    }
}

TEST(CirclePathTest, AnchorLandsOnTheArcUnderThePathTransform)
{
    const CTransMatrix transform(2.0f, 0.0f, 0.0f, 2.0f, 5.0f, 7.0f);
    Ring ring(MakeRing(kCirclePi / 3.0f, 0.0f, 10.0f, 0, 1, transform));
    // An anchor away from the glyph origin shows that the layout subtracts it; otherwise the
    // anchor would land beside the arc.
    ring.Add({500, false, 120, -80});
    ring.Path().Update(1, 0.0f, nullptr);
    float x = 0.0f;
    float y = 0.0f;
    ring.AnchorPoint(0, x, y);
    // The transform acts after the layout, so radius 10 is doubled and then moved: x is 5 + 20 *
    // 0.5 = 15 and y is 7 + 20 * 0.866 = 24.32.
    EXPECT_NEAR(x, 5.0f + 2.0f * 10.0f * std::cos(kCirclePi / 3.0f), kTol);
    EXPECT_NEAR(y, 7.0f + 2.0f * 10.0f * std::sin(kCirclePi / 3.0f), kTol);
    // Tangential: the glyph's x axis runs clockwise along the circle.
    const CTransMatrix& m = *ring.Record(0).GetMatrix();
    const float chordAngle = std::acos(1.0f - 1.2f * 1.2f / 200.0f);
    // The glyph is turned along its chord, which is the tangent at the middle of its step, not at
    // the anchor. That gives 1.0472 - 0.0600 - 1.5708 = -0.5836.
    ExpectAngle(std::atan2(m.a21, m.a11), kCirclePi / 3.0f - chordAngle / 2.0f - kCirclePi / 2.0f);
}

TEST(CirclePathTest, ChordLongerThanTheDiameterTakesAQuarterTurn)
{
    // One glyph of 5.2 mm (with spacing) on a circle of radius 1.
    Ring ring(MakeRing(kCirclePi / 2.0f, kCirclePi / 2.0f, 1.0f, 0, 1));
    // The cosine would be 1 - 5.2 * 5.2 / 2 = -12.52, outside the range of acos. Equal start and
    // end angles give a full circle of 6.28 mm, so the text still fits and is not compressed
    // first.
    ring.Add({1000}, 5.0f);
    ring.Path().Update(1, 0.0f, nullptr);
    // A quarter turn back from pi/2 ends at angle 0, the point (1, 0).
    EXPECT_NEAR(ring.Path().GetEndPoint().x, std::cos(0.0f), kTol);
    EXPECT_NEAR(ring.Path().GetEndPoint().y, -std::sin(0.0f), kTol);
}

TEST(CirclePathTest, LayoutSteps)
{
    Ring ring(MakeRing(kCirclePi / 2.0f, 0.0f, 10.0f, 0, 1));
    ring.Add({500});
    // Type 0 only notes an estimate and marks the path as changed. The length of 1.0 agrees with
    // 0.5 times the character height 2, with no spacing in it.
    ring.Path().Update(0, 0.5f, nullptr);
    EXPECT_EQ(ring.Path().GetMeasuredState(), PDrawingPath::kStateChanged);
    EXPECT_FLOAT_EQ(ring.Path().GetAccumulatedLength(), 1.0f);
    EXPECT_TRUE(ring.Path().NeedsLayout());
    // Due: the estimate goes, the glyphs the records show are counted (with their
    // spacing) and laid out.
    ring.Path().Update(2, 0.0f, nullptr);
    EXPECT_EQ(ring.Path().GetMeasuredState(), PDrawingPath::kStateMeasured);
    EXPECT_EQ(ring.Path().GetGlyphCount(), 1);
    EXPECT_FLOAT_EQ(ring.Path().GetAccumulatedLength(), 1.2f);

    // Not due: a type 2 step leaves the records alone.
    ring.Record(0).SetMatrix(CTransMatrix(), false);
    // The identity matrix set just before serves as a marker: if this step laid out the glyphs, it
    // would be overwritten.
    ring.Path().Update(2, 0.0f, nullptr);
    EXPECT_EQ(*ring.Record(0).GetMatrix(), CTransMatrix());
    // Type 3 places the glyphs even when no count is due.
    ring.Path().Update(3, 0.0f, nullptr);
    EXPECT_NE(*ring.Record(0).GetMatrix(), CTransMatrix());

    // A type 3 step counts first when due, too.
    ring.Path().Update(0, -0.25f, nullptr);
    // The length must come out as 1.2 again, with nothing left of the -0.25 estimate.
    ring.Path().Update(3, 0.0f, nullptr);
    EXPECT_EQ(ring.Path().GetGlyphCount(), 1);
    EXPECT_FLOAT_EQ(ring.Path().GetAccumulatedLength(), 1.2f);
}

TEST(CirclePathTest, CopiesAndClones)
{
    Ring ring(MakeRing(1.0f, 2.0f, 10.0f, 1, 3, CTransMatrix(1, 0, 0, 1, 3, 4)));
    ring.Add({500}, 3.0f);
    ring.Add({500});
    ring.Path().Update(1, 0.0f, nullptr);

    // CopyByKind takes the geometry, alignment and heights but no records and no glyph count, so
    // the height list here is longer than the record list.
    std::unique_ptr<PDrawingPath> copy = ring.Path().CopyByKind();
    ASSERT_EQ(copy->GetPathKind(), qx::PathKind::Circle);
    // The cast relies on the kind asserted above, which ends the test on a mismatch.
    auto* circle = static_cast<CCirclePath*>(copy.get());
    EXPECT_FLOAT_EQ(circle->GetStartAngle(), 1.0f);
    EXPECT_FLOAT_EQ(circle->GetEndAngle(), 2.0f);
    EXPECT_FLOAT_EQ(circle->GetRadius(), 10.0f);
    EXPECT_EQ(circle->GetDirection(), 1);
    EXPECT_EQ(circle->GetAlignment(), 3);
    EXPECT_EQ(circle->GetTransform(), ring.Path().GetTransform());
    EXPECT_EQ(circle->GetGlyphCount(), 0);
    EXPECT_EQ(circle->GetRecordCount(), 0);
    ASSERT_TRUE(circle->HasHeights());
    EXPECT_EQ(circle->GetHeightList(), (std::vector<float>{3.0f, 2.0f}));

    std::unique_ptr<PDrawingPath> clone = ring.Path().Clone();
    // The clone has its own list object, but the entries point to the same records as the source,
    // so the Ring must outlive it. Its heights are separate too, as the append below shows.
    ASSERT_NE(clone->GetPaths(), ring.Path().GetPaths());
    EXPECT_EQ(clone->GetRecordCount(), 2);
    EXPECT_EQ(clone->GetPaths()->GetPtrAt<PPath>(1), &ring.Record(1));
    ring.Path().AppendHeight(9.0f);
    EXPECT_EQ(clone->GetHeightCount(), 2);
}

// The argument is the year minus 1900, so the century rule applies to the sum: 100 is 2000 and
// leap, 0 and 200 are 1900 and 2100 and are not, 500 is 2400 and leap. Negative values work as
// well: -4 is 1896.
TEST(CirclePathTest, LeapYearsCountFrom1900)
{
    struct Case {
        int year;
        bool leap;
    } cases[] = {{100, true}, {104, true}, {0, false}, {200, false}, {101, false}, {500, true}, {-4, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        EXPECT_EQ(IsLeapYear(c.year), c.leap);
    }
}

}  // namespace
