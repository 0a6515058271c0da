// Marking scaled bitmaps: drawn size, degenerate drawings, GRID and SWIPE
// rows, DOT and MEANDER cells, the DOT cache, and a re-rasterising oracle.
#include "core/graphics/logos/CScaleBitmap.h"
#include "core/devices/CInfoDC.h"
#include "core/model/CSimpleParameter.h"
#include "core/persist/CDrawOptions.h"
#include "tests/support/CallLogDC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

using qx::test::CCallLogDC;

namespace {

// The factors are device units per bitmap pixel, and a unit is a tenth of a micrometre: the
// fixture's 10 micrometre line is 100 units wide. A test that needs an offset calls Translate on
// the result, after the scaling, so the offset counts in device units.
CTransMatrix Scaled(float sx, float sy)
{
    CTransMatrix m;
    m.Scale(sx, sy);
    return m;
}

// The marking calls only.
std::vector<std::string> Marks(const CCallLogDC& dc)
{
    // Keeps the call order, so comparing the result checks coordinates, point counts and sequence
    // at once. In a text such as MoveTo 50 87 2 the last number is the point count.
    std::vector<std::string> out;
    for (const auto& call : dc.Calls())
        if (call.name == "MoveTo" || call.name == "LineTo" || call.name == "JumpTo" || call.name == "AddPoints")
            out.push_back(call.text);
    return out;
}

// Bitmap from rows of '#' (set) and '.' (clear).
void Paint(CScaleBitmap& bitmap, const std::vector<std::string>& rows)
{
    // The first row sets the width, so there must be at least one row and none longer than the
    // first; a shorter one leaves its remaining pixels clear. A failed ASSERT ends just this
    // helper, and the calling test goes on.
    ASSERT_TRUE(bitmap.Resize(static_cast<int>(rows[0].size()), static_cast<int>(rows.size())));
    bitmap.Clear(false);
    for (std::size_t y = 0; y < rows.size(); ++y)
        for (std::size_t x = 0; x < rows[y].size(); ++x)
            bitmap.SetPixel(static_cast<int>(x), static_cast<int>(y), rows[y][x] == '#');
}

// GoogleTest builds a new fixture for each test, so changed options, line widths and parameters
// last until the end of that test. Members are destroyed in reverse order: m_dc goes before the
// m_options and m_parameter it holds by address, and the declaration order has to keep it so.
class BitmapRaster : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetLineWidth("10");
        // Given once; Use and the tests then write into m_options directly and rely on the next
        // draw seeing the change.
        m_dc.SetDrawOptions(&m_options);
        m_dc.SetParameter(ParamRef::Object(&m_parameter));
    }
    void SetLineWidth(const char* micrometres) { ASSERT_TRUE(m_parameter.SetAttribute("LineWidth", micrometres)); }
    // Empties the call log last, so what is read afterwards belongs to the next DrawWith.
    // Inversion, swipe distances and the laser parameter stay as they were, while leaving out
    // rotation turns the device back to 0.
    void Use(int representation, bool scalable, float rotation = 0.0f)
    {
        m_options.m_iStyle = representation;
        m_options.m_bScalable = scalable ? 1 : 0;
        m_dc.SetRotation(rotation);
        m_dc.Clear();
    }

    CSimpleParameter m_parameter;
    CDrawOptions m_options;
    CCallLogDC m_dc;
    CScaleBitmap m_bitmap;
};

}  // namespace

TEST_F(BitmapRaster, NonScalablePixelsSnapToWholeLineWidths)
{
    Paint(m_bitmap, {"#"});
    // With a 100 unit line, 250 becomes 200 (two lines) and 80 becomes 100, because a pixel a
    // little narrower than a line still gets one. With a 300 unit line, 1000 becomes 900. The rows
    // for a 5 micrometre line expect the same 200 and 100 as those for 10.
    const struct {
        const char* lineWidth;
        int representation;
        float scale;
        float deviceSize;
    } rows[] = {
        {"10", CScaleBitmap::kGrid, 250.0f, 200.0f},   {"10", CScaleBitmap::kGrid, 80.0f, 100.0f},
        {"10", CScaleBitmap::kDot, 250.0f, 200.0f},    {"10", CScaleBitmap::kMeander, 80.0f, 100.0f},
        {"5", CScaleBitmap::kGrid, 250.0f, 200.0f},    {"5", CScaleBitmap::kSwipe, 80.0f, 100.0f},
        {"5", CScaleBitmap::kDot, 80.0f, 100.0f},      {"30", CScaleBitmap::kGrid, 1000.0f, 900.0f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.lineWidth) + " rep " + std::to_string(row.representation) + " scale " +
                     std::to_string(row.scale));
        SetLineWidth(row.lineWidth);
        Use(row.representation, false);
        m_bitmap.DrawWith(&m_dc, Scaled(row.scale, row.scale), 0.0f);
        float w = 0, h = 0;
        m_bitmap.GetPhysicalSize(w, h);
        // GetPhysicalSize answers in bitmap pixels: 200 units at scale 250 come back as 0.8, and
        // the multiplication turns that into device units again.
        EXPECT_NEAR(w * row.scale, row.deviceSize, 1e-3);
        EXPECT_NEAR(h * row.scale, row.deviceSize, 1e-3);
    }
}

TEST_F(BitmapRaster, SpacingAddsGapsToTheDrawnSize)
{
    Paint(m_bitmap, {"#.#", "..#"});
    // GRID measures the gap by the y scale, DOT and MEANDER by the larger one.
    const struct {
        int representation;
        float sx, sy;
        float spacing;
        // Spacing is in micrometres, and n pixels have n - 1 gaps. A spacing of 25 is 250 units,
        // which is 1 pixel at y scale 250, so GRID is 3 + 2 * 1 = 5 wide. DOT at 500 by 250
        // divides by 500 instead: gaps of 0.5 give 3 + 2 * 0.5 = 4 by 2.5.
        float width, height;
    } rows[] = {
        {CScaleBitmap::kGrid, 250.0f, 250.0f, 25.0f, 3.0f + 2.0f, 2.0f + 1.0f},
        {CScaleBitmap::kGrid, 500.0f, 250.0f, 25.0f, 3.0f + 2.0f, 2.0f + 1.0f},
        {CScaleBitmap::kDot, 500.0f, 250.0f, 25.0f, 3.0f + 1.0f, 2.0f + 0.5f},
        {CScaleBitmap::kMeander, 250.0f, 500.0f, 50.0f, 3.0f + 2.0f, 2.0f + 1.0f},
        {CScaleBitmap::kGrid, 250.0f, 250.0f, 0.0f, 3.0f, 2.0f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.representation);
        // Scalable keeps the pixel at its own size, so the results differ from 3 by 2 through the
        // gaps alone.
        Use(row.representation, true);
        m_bitmap.DrawWith(&m_dc, Scaled(row.sx, row.sy), row.spacing);
        float w = 0, h = 0;
        m_bitmap.GetPhysicalSize(w, h);
        EXPECT_FLOAT_EQ(w, row.width);
        EXPECT_FLOAT_EQ(h, row.height);
    }
}

TEST_F(BitmapRaster, WithoutLaserParameterOnlyTheDiagonal)
{
    Paint(m_bitmap, {"#.#", ".#."});
    // Use leaves the parameter alone, so the reference stays empty for all rows of the table.
    m_dc.SetParameter(ParamRef());
    CTransMatrix R = Scaled(100.0f, 200.0f);
    R.Translate(1000.0f, 2000.0f);
    // The 3 by 2 bitmap covers x 1000 to 1300 (3 * 100) and y 2000 to 2400 (2 * 200). DOT and
    // MEANDER start at the corner with the largest x, GRID and SWIPE at the translated origin, so
    // the direction of the diagonal tells the two pairs apart.
    const struct {
        int representation;
        std::vector<std::string> marks;
    } rows[] = {
        {CScaleBitmap::kDot, {"MoveTo 1300 2000 2", "LineTo 1000 2400"}},
        {CScaleBitmap::kMeander, {"MoveTo 1300 2000 2", "LineTo 1000 2400"}},
        {CScaleBitmap::kGrid, {"MoveTo 1000 2000 2", "LineTo 1300 2400"}},
        {CScaleBitmap::kSwipe, {"MoveTo 1000 2000 2", "LineTo 1300 2400"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.representation);
        Use(row.representation, false);
        m_bitmap.DrawWith(&m_dc, R, 0.0f);
        EXPECT_EQ(Marks(m_dc), row.marks);
    }
}

TEST_F(BitmapRaster, NothingToDraw)
{
    // The last scale is not zero: a pixel of 0.2 units vanishes when it is snapped, with a
    // parameter or without.
    const CTransMatrix zeroScales[] = {Scaled(0.0f, 100.0f), Scaled(100.0f, 0.0f), Scaled(0.0f, 0.0f),
                                       Scaled(0.2f, 0.2f)};
    for (bool withParameter : {true, false}) {
        m_dc.SetParameter(withParameter ? ParamRef::Object(&m_parameter) : ParamRef());
        for (int representation = 0; representation < 4; ++representation) {
            for (bool scalable : {true, false}) {
                SCOPED_TRACE(std::to_string(representation) + (scalable ? " scalable" : " snapped") +
                             (withParameter ? " parameter" : " none"));
                Paint(m_bitmap, {"##", "##"});
                for (const CTransMatrix& R : zeroScales) {
                    Use(representation, scalable);
                    m_bitmap.DrawWith(&m_dc, R, 10.0f);
                    // a11 and a22 are the x and y scales here, so this skips the 0.2 scale in
                    // scalable passes while the zero scales are still checked.
                    if (scalable && R.a11 != 0.0f && R.a22 != 0.0f)
                        continue;  // a tiny scalable bitmap is still a bitmap
                    EXPECT_TRUE(Marks(m_dc).empty()) << m_dc.Text();
                    // Starting from 1 shows that a zero is really written and the variable not
                    // just left alone.
                    float w = 1, h = 1;
                    m_bitmap.GetPhysicalSize(w, h);
                    EXPECT_EQ(w, 0.0f);
                }
                CScaleBitmap empty;
                Use(representation, scalable);
                empty.DrawWith(&m_dc, Scaled(100.0f, 100.0f), 0.0f);
                EXPECT_TRUE(Marks(m_dc).empty());
            }
        }
    }
    // A box beyond the device's coordinates: nothing, and no endless rows.
    for (int representation = 0; representation < 4; ++representation) {
        SCOPED_TRACE(representation);
        Paint(m_bitmap, {"##", "##"});
        Use(representation, true);
        // Two pixels of 2e9 units reach 4e9, past the 32-bit maximum of 2147483647.
        m_bitmap.DrawWith(&m_dc, Scaled(2e9f, 2e9f), 0.0f);
        EXPECT_TRUE(Marks(m_dc).empty());
    }
    Paint(m_bitmap, {"##"});
    // The loops above use the styles 0 to 3; a number outside them marks nothing, even at an
    // ordinary scale.
    Use(7, true);
    m_bitmap.DrawWith(&m_dc, Scaled(100.0f, 100.0f), 0.0f);
    EXPECT_TRUE(Marks(m_dc).empty());
}

TEST_F(BitmapRaster, GridRowOfInkBlankInk)
{
    // One raster row per pixel; the along scale is four times the pitch, so the
    // half pitch h is 1/8 pixel. Row mode needs the device turned by 90 degrees.
    const struct {
        std::vector<std::string> bitmap;
        CTransMatrix R;
        float rotation;
        // For the first row, h is 50 / 400 = 0.125 pixel. Pixel 0 spans 0 to 400 and is pulled in
        // by h at both ends, giving 50 to 350; pixel 2 gives 850 to 1150. The same 0.125 is taken
        // across the run, from the far side: (1 - 0.125) * 100 = 87.5, cut to 87. The second row
        // is the same picture with x and y exchanged.
        std::vector<std::string> marks;
    } rows[] = {
        {{"#.#"}, Scaled(400.0f, 100.0f), 90.0f,
         {"MoveTo 50 87 2", "LineTo 350 87", "MoveTo 850 87 2", "LineTo 1150 87"}},
        {{"#", ".", "#"}, Scaled(100.0f, 400.0f), 0.0f,
         {"MoveTo 87 50 2", "LineTo 87 350", "MoveTo 87 850 2", "LineTo 87 1150"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rotation);
        Paint(m_bitmap, row.bitmap);
        Use(CScaleBitmap::kGrid, true, row.rotation);
        m_bitmap.DrawWith(&m_dc, row.R, 0.0f);
        EXPECT_EQ(Marks(m_dc), row.marks);
    }
}

TEST_F(BitmapRaster, TwoRowsPerPixelRowAlternatingDirections)
{
    // Pixel row 0 is ink at x 0, pixel row 1 at x 1; a pixel is 200 units, two
    // line widths, so every pixel row is crossed twice (h = 50 units).
    Paint(m_bitmap, {"#.", ".#"});
    // The rows lie at 50, 150, 250 and 350, and a run stays 50 units inside its pixel, so ink from
    // 0 to 200 is marked between 50 and 150. Direction alternates with each raster row, not each
    // pixel row: both rows through one pixel are there, one forwards and one backwards.
    const struct {
        float rotation;
        std::vector<std::string> marks;
    } rows[] = {
        {270.0f,  // runs start at y 0: rows sample 0, 0, 1, 1
         {"MoveTo 50 50 2", "LineTo 150 50", "MoveTo 150 150 2", "LineTo 50 150", "MoveTo 250 250 2",
          "LineTo 350 250", "MoveTo 350 350 2", "LineTo 250 350"}},
        {90.0f,  // runs start at the far side: rows sample 1, 1, 0, 0
         {"MoveTo 250 350 2", "LineTo 350 350", "MoveTo 350 250 2", "LineTo 250 250", "MoveTo 50 150 2",
          "LineTo 150 150", "MoveTo 150 50 2", "LineTo 50 50"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rotation);
        Use(CScaleBitmap::kGrid, false, row.rotation);
        m_bitmap.DrawWith(&m_dc, Scaled(200.0f, 200.0f), 0.0f);
        EXPECT_EQ(Marks(m_dc), row.marks);
    }
}

TEST_F(BitmapRaster, SwipeJumpsBeforeTheFirstSegmentOfARowAndShiftsBothEnds)
{
    Paint(m_bitmap, {"..#.#."});
    m_options.m_fSwipeJumpDistance = 40.0f;      // 1 pixel at 400 units per pixel
    m_options.m_fSwipeLineDisplacement = 20.0f;  // 0.5 pixel
    Use(CScaleBitmap::kSwipe, true, 90.0f);
    m_bitmap.DrawWith(&m_dc, Scaled(400.0f, 100.0f), 0.0f);
    // Pixel 2 spans 800 to 1200 and is pulled in to 850 and 1150. The shift of 200 units moves
    // both ends, to 1050 and 1350, but the jump is measured from the unshifted start: 850 - 400 =
    // 450. The second run, 1650 to 1950, is shifted as well and has no jump of its own.
    EXPECT_EQ(Marks(m_dc), (std::vector<std::string>{"JumpTo 450 87", "MoveTo 1050 87 2", "LineTo 1350 87",
                                                     "MoveTo 1850 87 2", "LineTo 2150 87"}));
    EXPECT_EQ(m_bitmap.GetSwipeJumpDistance(), 40.0f);

    // The swipe distances are still set in m_options; GRID has to ignore them and mark the
    // unshifted runs.
    Use(CScaleBitmap::kGrid, true, 90.0f);
    m_bitmap.DrawWith(&m_dc, Scaled(400.0f, 100.0f), 0.0f);
    EXPECT_EQ(Marks(m_dc), (std::vector<std::string>{"MoveTo 850 87 2", "LineTo 1150 87", "MoveTo 1650 87 2",
                                                     "LineTo 1950 87"}));
}

TEST_F(BitmapRaster, SwipeJumpsOncePerRowAgainstItsDirection)
{
    // Two rows running opposite ways: each jumps once, behind its own start.
    Paint(m_bitmap, {"##", "##"});
    m_options.m_fSwipeJumpDistance = 10.0f;  // 1 pixel at 100 units per pixel
    Use(CScaleBitmap::kSwipe, false, 270.0f);
    m_bitmap.DrawWith(&m_dc, Scaled(100.0f, 100.0f), 0.0f);
    // The first row starts at 50 and runs forwards, so it jumps to 50 - 100 = -50, outside the
    // bitmap. The second starts at 150 and runs backwards, so it jumps to 150 + 100 = 250.
    EXPECT_EQ(Marks(m_dc),
              (std::vector<std::string>{"JumpTo -50 50", "MoveTo 50 50 2", "LineTo 150 50", "JumpTo 250 150",
                                        "MoveTo 150 150 2", "LineTo 50 150"}));
}

TEST_F(BitmapRaster, DotAndMeanderWithoutInkMarkTheLastCell)
{
    // 2 x 2 cells of 1000 units; at 0 degrees the runs go along y from the far
    // side of x, so the last cell is the one at the origin.
    Paint(m_bitmap, {"..", ".."});
    for (int representation : {CScaleBitmap::kDot, CScaleBitmap::kMeander}) {
        SCOPED_TRACE(representation);
        Use(representation, true);
        m_bitmap.DrawWith(&m_dc, Scaled(1000.0f, 1000.0f), 0.0f);
        const auto& calls = m_dc.Calls();
        // Counted so that the bounds in the loop cannot hold merely because nothing was drawn.
        int points = 0;
        for (const auto& call : calls) {
            if (call.name != "MoveTo" && call.name != "LineTo")
                continue;
            ++points;
            EXPECT_GE(call.values[0], 0);
            EXPECT_LE(call.values[0], 1000);
            EXPECT_GE(call.values[1], 0);
            EXPECT_LE(call.values[1], 1000);
        }
        EXPECT_GT(points, 1);
    }
}

TEST_F(BitmapRaster, DotShapesAreKeptUntilTheDrawingChanges)
{
    Paint(m_bitmap, {"#.#", ".#.", "##."});
    Use(CScaleBitmap::kDot, true);
    const CTransMatrix R = Scaled(500.0f, 500.0f);
    m_bitmap.DrawWith(&m_dc, R, 0.0f);
    // The whole log is kept as text, so the second draw has to repeat the calls themselves and not
    // just their number.
    const std::string first = m_dc.Text();
    EXPECT_EQ(m_bitmap.GetDotPreparationCount(), 1);
    EXPECT_FALSE(m_bitmap.GetShapeCell(0, 0).empty());
    EXPECT_FALSE(m_bitmap.GetShapeCell(1, 0).empty());  // no ink, shape kept all the same

    Use(CScaleBitmap::kDot, true);
    // Matrix, line width and rotation are unchanged, so the preparation count must stay at 1.
    m_bitmap.DrawWith(&m_dc, R, 0.0f);
    EXPECT_EQ(m_bitmap.GetDotPreparationCount(), 1);
    EXPECT_EQ(m_dc.Text(), first);

    // Every dot is the first one moved: same point count, same shape.
    const auto a = m_bitmap.GetShapeCell(0, 0);
    const auto b = m_bitmap.GetShapeCell(2, 2);
    ASSERT_EQ(a.size(), b.size());
    // Each element is compared by its distance from the first. Using a[0] for x and y values alike
    // works because cell (2, 2) lies 2 * 500 = 1000 units from cell (0, 0) in both directions, so
    // the shift cancels; cells moved by unequal amounts could not be compared this way. The
    // tolerance of 1 absorbs rounding to whole units.
    for (std::size_t i = 2; i < a.size(); ++i)
        EXPECT_NEAR((a[i] - a[0]) - (b[i] - b[0]), 0, 1) << i;

    struct Change {
        const char* what;
        std::function<void(CTransMatrix&)> apply;
    };
    // The changes add up: current keeps its translation and m_parameter its new width, so each
    // draw differs from the one before it in a single respect.
    const Change changes[] = {
        {"transform", [](CTransMatrix& m) { m.Translate(10.0f, 0.0f); }},
        {"line width", [this](CTransMatrix&) { SetLineWidth("20"); }},
        {"turned device", [this](CTransMatrix&) { m_dc.SetRotation(90.0f); }},
    };
    int expected = 1;
    CTransMatrix current = R;
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        // Use sets the rotation, so the present one is passed back in, and the change has to come
        // after this call or the turn of the device would be undone before the draw.
        Use(CScaleBitmap::kDot, true, m_dc.GetRotation());
        change.apply(current);
        m_bitmap.DrawWith(&m_dc, current, 0.0f);
        // One preparation serves a whole draw, so the count rises by one per change. EXPECT_EQ
        // evaluates its arguments once, so the increment happens once too.
        EXPECT_EQ(m_bitmap.GetDotPreparationCount(), ++expected);
    }
    // Copy and Assign drop the shapes.
    CScaleBitmap other;
    Paint(other, {"#"});
    // The assigned bitmap also has a pixel at (0, 0), so an empty cell there means dropped shapes
    // and not a position out of range.
    m_bitmap.Assign(other);
    EXPECT_TRUE(m_bitmap.GetShapeCell(0, 0).empty());
}

TEST_F(BitmapRaster, DotMarksOneDotPerInkPixel)
{
    // Cells of 1000 units, one per pixel; dots of 1000 units cover each ink
    // pixel's square and no other.
    Paint(m_bitmap, {"#..", ".#.", "..#", "#.#"});
    Use(CScaleBitmap::kDot, true);
    m_bitmap.DrawWith(&m_dc, Scaled(1000.0f, 1000.0f), 0.0f);
    // Indexed as hits[y][x], like the painted rows. Integer division finds the cell of a point: x
    // 1999 belongs to column 1, x 2000 to column 2.
    std::vector<std::vector<int>> hits(4, std::vector<int>(3, 0));
    int dots = 0;
    for (const auto& call : m_dc.Calls()) {
        if (call.name == "MoveTo")
            ++dots;
        if (call.name != "MoveTo" && call.name != "LineTo")
            continue;
        const int x = static_cast<int>(call.values[0] / 1000);
        const int y = static_cast<int>(call.values[1] / 1000);
        ASSERT_TRUE(x >= 0 && x < 3 && y >= 0 && y < 4) << call.text;
        ++hits[y][x];
    }
    // The picture has 1 + 1 + 1 + 2 = 5 ink pixels. Each dot is one unbroken stroke, so a second
    // MoveTo within a dot would raise the count.
    EXPECT_EQ(dots, 5);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(hits[y][x] > 0, m_bitmap.IsInk(x, y)) << x << "," << y;
}

// The layout editor measures a 2-D code by its marks: a code of whole-line modules, all
// ink, is marked to half a line inside each edge of its box, on all four sides alike, at
// every size and turn (a Data Matrix set to 20 mm wide showed 19.9998 mm high).
TEST_F(BitmapRaster, AFullBitmapIsMarkedToHalfALineInsideEveryEdge)
{
    Paint(m_bitmap, {"##", "##"});
    for (int representation : {CScaleBitmap::kDot, CScaleBitmap::kGrid}) {
        // Each module is a whole number of 100 unit lines (1500 is 15 of them), so snapping
        // changes nothing and both values of scalable must give the same box.
        for (float module : {1500.0f, 10000.0f, 12000.0f, 20000.0f}) {
            for (float rotation : {0.0f, 90.0f, 180.0f, 270.0f}) {
                for (bool scalable : {true, false}) {
                    SCOPED_TRACE(std::to_string(representation) + " module " + std::to_string(module) + " turned " +
                                 std::to_string(rotation) + (scalable ? " scalable" : " snapped"));
                    Use(representation, scalable, rotation);
                    m_bitmap.DrawWith(&m_dc, Scaled(module, module), 0.0f, true);
                    // Seeded the wrong way round so that the first point replaces all four;
                    // without marks they keep these values and the checks below fail.
                    std::int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN;
                    for (const auto& call : m_dc.Calls()) {
                        if (call.name != "MoveTo" && call.name != "LineTo")
                            continue;
                        x0 = std::min(x0, call.values[0]);
                        x1 = std::max(x1, call.values[0]);
                        y0 = std::min(y0, call.values[1]);
                        y1 = std::max(y1, call.values[1]);
                    }
                    // The box is two modules long: for 1500 the last mark lies at 3000 - 50 =
                    // 2950.
                    const auto far = static_cast<std::int64_t>(2 * module) - 50;
                    EXPECT_EQ(x0, 50);
                    EXPECT_EQ(y0, 50);
                    EXPECT_EQ(x1, far);
                    EXPECT_EQ(y1, far);
                }
            }
        }
    }
}

TEST_F(BitmapRaster, MeanderStaysInsideTheInkCells)
{
    Paint(m_bitmap, {"#..", ".#.", "..#", "#.#"});
    for (float rotation : {0.0f, 90.0f, 180.0f, 270.0f}) {
        SCOPED_TRACE(rotation);
        Use(CScaleBitmap::kMeander, true, rotation);
        m_bitmap.DrawWith(&m_dc, Scaled(1000.0f, 1000.0f), 0.0f);
        std::vector<std::vector<int>> hits(4, std::vector<int>(3, 0));
        for (const auto& call : m_dc.Calls()) {
            if (call.name != "MoveTo" && call.name != "LineTo")
                continue;
            const int x = static_cast<int>(call.values[0] / 1000);
            const int y = static_cast<int>(call.values[1] / 1000);
            ASSERT_TRUE(x >= 0 && x < 3 && y >= 0 && y < 4) << call.text;
            ++hits[y][x];
        }
        // Joins between neighbouring cells end on the cell edges; every ink
        // cell gets its strokes.
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 3; ++x) {
                // Blank cells are left unchecked because a join that ends at x 1000, on the shared
                // edge, divides to column 1 even when it belongs to the ink cell in column 0.
                if (m_bitmap.IsInk(x, y)) {
                    EXPECT_GT(hits[y][x], 0) << x << "," << y;
                }
            }
        }
    }
}

TEST_F(BitmapRaster, GridOracleReRasterisesToTheSource)
{
    // Random 16 x 16 bitmaps, one raster row per pixel (pixel = line width =
    // 100 units): the segments thickened by half a line width on every side
    // must cover exactly the centres of the ink pixels.
    std::mt19937 random(12345);
    // The fixed seed gives the same bitmaps in each run. Even trials draw GRID at 0 or 180
    // degrees, odd ones SWIPE at 90 or 270, and every third trial is inverted, so the settings
    // repeat after 12 trials and each combination comes twice.
    for (int trial = 0; trial < 24; ++trial) {
        const float rotation = 90.0f * (trial % 4);
        const bool inverted = trial % 3 == 0;
        SCOPED_TRACE("trial " + std::to_string(trial));
        ASSERT_TRUE(m_bitmap.Resize(16, 16));
        // One bit per pixel: 16 * 16 / 8 = 32 bytes, each filled with the low byte of a random
        // number.
        for (int i = 0; i < 32; ++i)
            m_bitmap.GetPixels()[i] = static_cast<std::uint8_t>(random());
        m_options.m_bInverted = inverted ? 1 : 0;
        Use(trial % 2 == 0 ? CScaleBitmap::kGrid : CScaleBitmap::kSwipe, false, rotation);
        m_options.m_fSwipeJumpDistance = 30.0f;
        m_bitmap.DrawWith(&m_dc, Scaled(100.0f, 100.0f), 0.0f);

        std::vector<std::vector<bool>> covered(16, std::vector<bool>(16, false));
        const auto& calls = m_dc.Calls();
        // Written as i + 1 < size() because size() - 1 would wrap round for an empty log; it also
        // keeps calls[i + 1] in range.
        for (std::size_t i = 0; i + 1 < calls.size(); ++i) {
            if (calls[i].name != "MoveTo")
                continue;
            ASSERT_EQ(calls[i + 1].name, "LineTo");
            // Rows run both ways, hence min and max. A run over pixels 3 to 5 is marked from 350
            // to 550 and covers 300 to 600 once thickened. Edges fall on whole hundreds and
            // centres halfway between, so none is in doubt: 350, 450 and 550 are inside, 250 and
            // 650 outside.
            const long x0 = std::min(calls[i].values[0], calls[i + 1].values[0]) - 50;
            const long x1 = std::max(calls[i].values[0], calls[i + 1].values[0]) + 50;
            const long y0 = std::min(calls[i].values[1], calls[i + 1].values[1]) - 50;
            const long y1 = std::max(calls[i].values[1], calls[i + 1].values[1]) + 50;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) {
                    const long cx = x * 100 + 50, cy = y * 100 + 50;
                    if (cx >= x0 && cx <= x1 && cy >= y0 && cy <= y1)
                        covered[y][x] = true;
                }
        }
        // Equality works both ways: ink left uncovered fails just as a blank pixel that is covered
        // does. IsInk is the reference for inverted trials too.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(covered[y][x], m_bitmap.IsInk(x, y)) << x << "," << y << "\n" << m_dc.Text();
    }
}

namespace {

// Counts the points it is given.
struct CountingInfoDC : CInfoDC {
    void MoveTo(int32_t x, int32_t y, int32_t pointCount) override
    {
        // The call is passed on after counting, so the base class measures the extent as it would
        // without the counter.
        ++count;
        CInfoDC::MoveTo(x, y, pointCount);
    }
    void LineTo(int32_t x, int32_t y) override
    {
        ++count;
        CInfoDC::LineTo(x, y);
    }
    int count = 0;
};

}  // namespace

// A device that keeps only the extent gets the outer runs of each grid row alone; the extent
// is the whole drawing's at every turn (of the code and of the device, so rows and columns,
// near and far sides), scale, mirror, gap between pixels, line and whole-module rows.
TEST_F(BitmapRaster, AnExtentOnlyDeviceMeasuresTheWholeGrid)
{
    std::mt19937 random(7);
    const struct {
        float sx, sy;
        double turn;  // radians
        float deviceRotation;
        float spacing;
        const char* lineWidth;
        bool scalable, wholeModules;
    } cases[] = {
        {300.0f, 300.0f, 0.0, 0.0f, 0.0f, "10", false, true},
        {300.0f, 300.0f, 0.0, 90.0f, 0.0f, "10", false, false},
        {250.0f, 410.0f, 0.5236, 0.0f, 0.0f, "7", true, false},
        {250.0f, 250.0f, 1.5708, 270.0f, 1.5f, "12", false, true},
        {-300.0f, 300.0f, 2.3562, 180.0f, 0.0f, "10", false, true},
        {310.0f, -290.0f, 3.1416, 45.0f, 0.7f, "31", true, true},
        {1000.0f, 1000.0f, 0.1, 300.0f, 0.0f, "13", false, true},
        {300.0f, 300.0f, 4.0, 0.0f, -0.5f, "10", false, true},
    };
    // 8 cases with 4 patterns make 32 passes. A single pass may need as many points on both
    // devices, but more than 20 must need fewer on the extent-only one; otherwise equal extents
    // would say nothing about leaving out inner runs.
    int shortened = 0;
    for (const auto& c : cases) {
        for (int pattern = 0; pattern < 4; ++pattern) {
            SCOPED_TRACE(testing::Message() << "scale " << c.sx << "," << c.sy << " turn " << c.turn << " device "
                                            << c.deviceRotation << " pattern " << pattern);
            // Gives 9, 13, 17 or 21 rows, each 3 pixels wider than there are rows. About a third
            // of the pixels are blank, so the outer runs begin and end at varying places.
            std::vector<std::string> rows(static_cast<std::size_t>(9 + pattern * 4));
            for (auto& row : rows) {
                row.resize(rows.size() + 3);
                for (char& pixel : row)
                    pixel = random() % 3 == 0 ? '.' : '#';
            }
            if (pattern == 3)
                rows[2] = std::string(rows[2].size(), '.');  // a row without ink
            Paint(m_bitmap, rows);
            SetLineWidth(c.lineWidth);
            CTransMatrix R;
            R.Scale(c.sx, c.sy);
            R.Rotate(c.turn);
            // Set after Rotate, so the offset is not turned and is the same for each case.
            R.tx = 12345.0f;
            R.ty = -678.0f;
            CInfoDC whole(true);
            CountingInfoDC edges;
            edges.MeasureExtentOnly();
            // The casts give the braced list one element type, which it could not deduce from two
            // different pointer types.
            for (PDC* device : {static_cast<PDC*>(&whole), static_cast<PDC*>(&edges)}) {
                device->SetDrawOptions(&m_options);
                device->SetParameter(ParamRef::Object(&m_parameter));
                device->SetRotation(c.deviceRotation);
            }
            // Use acts on m_dc, which takes no part here, so the options are set directly; both
            // devices share them.
            m_options.m_iStyle = CScaleBitmap::kGrid;
            m_options.m_bScalable = c.scalable ? 1 : 0;
            m_bitmap.DrawLines(&whole, R, c.spacing, false, c.wholeModules);
            m_bitmap.DrawLines(&edges, R, c.spacing, false, c.wholeModules);
            std::int32_t a[4], b[4];
            whole.GetExtent(a[0], a[1], a[2], a[3]);
            edges.GetExtent(b[0], b[1], b[2], b[3]);
            // Makes sure that something with a width was measured, so the two extents do not agree
            // merely for want of marks.
            ASSERT_LT(a[0], a[2]);
            EXPECT_EQ(std::vector<std::int32_t>(a, a + 4), std::vector<std::int32_t>(b, b + 4));
            EXPECT_LE(edges.count, whole.GetMarkCount());
            shortened += whole.GetMarkCount() > edges.count ? 1 : 0;
        }
    }
    EXPECT_GT(shortened, 20) << "the extent-only device gets fewer strokes";
}
