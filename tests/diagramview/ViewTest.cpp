/*
 * Checks how the view maps, zooms, scrolls, snaps and paints, mostly by comparing numbers or
 * single pixels of the image that Render returns. Logical units are tenths of a micrometre with y
 * growing upwards, pixels grow downwards, and at 100 % one pixel is about 2646 units. Changes
 * collect in a dirty region which Render paints and empties, so several tests call Render first to
 * start from a clean state. Where the order of the layers matters, a recording subclass of the
 * view logs each paint step.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <functional>
#include <vector>

#include "tests/diagramview/ViewTestSupport.h"
#include "tests/support/ui/UiTestSupport.h"

using namespace qx::diagram;
using namespace qx::diagram::view;
using qx::test::CanvasSetup;
using qx::test::PixelAt;
using qx::test::Px;
using qx::test::Rgb;

namespace {

// Splits a colour value into the three channels that PixelAt returns, so that both sides of a
// comparison have the same type.
Rgb ToRgb(qx::ui::COLORREF c) { return {qx::ui::GetRValue(c), qx::ui::GetGValue(c), qx::ui::GetBValue(c)}; }

// Notes the name of each paint step and then calls the base class, so the image is still the real
// one and can be compared with a full paint. The inherited constructors let CanvasSetup::Make
// build it in place of View.
class RecordingView : public View {
public:
    using View::View;
    std::vector<std::string> calls;

protected:
    void PaintBackground(qx::ui::DeviceContext& dc) override { calls.push_back("background"); View::PaintBackground(dc); }
    void PaintGrid(qx::ui::DeviceContext& dc) override { calls.push_back("grid"); View::PaintGrid(dc); }
    void PaintPageDecoration(qx::ui::DeviceContext& dc) override
    {
        calls.push_back("page");
        View::PaintPageDecoration(dc);
    }
    void PaintComponents(qx::ui::DeviceContext& dc) override
    {
        calls.push_back("components");
        View::PaintComponents(dc);
    }
    void PaintTracking(qx::ui::DeviceContext& dc) override { calls.push_back("tracking"); View::PaintTracking(dc); }
    void PaintRulers(qx::ui::DeviceContext& dc) override { calls.push_back("rulers"); View::PaintRulers(dc); }
};

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override { s.Make(); }
    CanvasSetup s;
};

TEST_F(ViewTest, MapsLogicalUnitsToPixelsWithTheOriginCentredAndYUp)
{
    View& v = *s.view;
    // The viewport has the full 600 × 400 pixels because Make turns off the scroll bars and the
    // frame; the pixel positions in these tests rely on it.
    QSize client = s.canvas->viewport()->size();
    EXPECT_EQ(client, QSize(600, 400));
    QPoint centre = v.LPtoDP(IntPoint{0, 0});
    EXPECT_EQ(centre, QPoint(300, 200));
    EXPECT_LT(v.LPtoDP(IntPoint{0, 10000}).y(), centre.y());  // larger y is higher up
    for (IntPoint p : {IntPoint{0, 0}, IntPoint{123456, -98765}, IntPoint{-5000000, 3000000}}) {
        IntPoint back = v.DPtoLP(v.LPtoDP(p));
        // A trip through whole pixels may lose up to one pixel, so the tolerance is a pixel's size
        // in logical units and not zero.
        EXPECT_LE(std::abs(back.x - p.x), v.UnitsPerPixelX());
        EXPECT_LE(std::abs(back.y - p.y), v.UnitsPerPixelY());
    }
}

TEST_F(ViewTest, ZoomIsClampedIntoTheLimitsAndScalesDistances)
{
    View& v = *s.view;
    v.SetZoomLimits(8, 10001);
    const struct {
        // With limits of 8 and 10001, a request of 5 or 0 gives 8, 20000 gives 10001, and 150 lies
        // between them and is kept.
        int asked, got;
    } rows[] = {{5, 8}, {20000, 10001}, {0, 8}, {150, 150}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.asked);
        v.SetZoomPercent(row.asked, row.asked);
        EXPECT_EQ(v.GetZoomPercent(), row.got);
    }
    v.SetZoomPercent(100);
    IntPoint a{0, 0}, b{Px(50), Px(30)};
    // The difference of two mapped points leaves out the position of the origin, so only the scale
    // is compared.
    QPoint d100 = v.LPtoDP(b) - v.LPtoDP(a);
    double width100 = v.DPtoLP(QRect(0, 0, 21, 1)).right - v.DPtoLP(QRect(0, 0, 21, 1)).left;
    v.SetZoomPercent(200);
    QPoint d200 = v.LPtoDP(b) - v.LPtoDP(a);
    EXPECT_EQ(d200, d100 * 2);
    // The same 21 pixels cover half as many logical units at 200 %; the tolerance of 1 allows for
    // rounding to whole units.
    double width200 = v.DPtoLP(QRect(0, 0, 21, 1)).right - v.DPtoLP(QRect(0, 0, 21, 1)).left;
    EXPECT_NEAR(width200, width100 / 2, 1);
    // Zooming keeps the client centre.
    EXPECT_EQ(v.LPtoDP(IntPoint{0, 0}), QPoint(300, 200));
}

TEST_F(ViewTest, ZoomToRectShowsTheRectangleCentred)
{
    View& v = *s.view;
    v.SetZoomLimits(8, 10001);
    // The rectangle is 60 × 40 pixels at 100 %, so it fills the 600 × 400 client at ten times the
    // size, which is 1000 %. The raised upper limit leaves room for that.
    IntRect r{Px(100), Px(100), Px(160), Px(140)};
    v.ZoomToRect(r);
    EXPECT_NEAR(v.GetZoomPercent(), 1000, 1);
    QRect d = v.LPtoDP(r);
    EXPECT_NEAR(d.center().x(), 300, 1);
    EXPECT_NEAR(d.center().y(), 200, 1);
    // One pixel of margin on each side allows for the rounding of the edges.
    EXPECT_TRUE(QRect(-1, -1, 602, 402).contains(d)) << d.x() << ',' << d.y() << ' ' << d.width();
}

TEST_F(ViewTest, ScrollsByLinesAndPages)
{
    View& v = *s.view;
    v.SetLineStep(5000);
    IntRect before = v.GetVisibleRect();
    v.ScrollLines(2, 1);  // right, down
    IntRect after = v.GetVisibleRect();
    // Two lines of 5000 units go right. One line down lowers the top by 5000, since y grows
    // upwards.
    EXPECT_NEAR(after.left - before.left, 10000, 1);
    EXPECT_NEAR(after.top - before.top, -5000, 1);
    v.ScrollPages(0, -1);
    // A page is the client height of 400 pixels, about 1058333 units at 100 %. The step of -1 goes
    // up, so the top grows.
    EXPECT_NEAR(v.GetVisibleRect().top - after.top, 400 * v.UnitsPerPixelY(), 2);
}

TEST_F(ViewTest, SnapsToTheNearestCrossingAndNotWithoutSpacing)
{
    View& v = *s.view;
    v.SetGridSpacing(20000, 20000);
    v.SetGridOrigin({0, 0});
    // The inputs lie one unit beside the halfway points: 10001 is past 10000 and goes up to 20000,
    // 29999 is short of 30000 and goes down to 20000. Negative values go to the nearest crossing
    // too, not towards zero: -30001 gives -40000.
    const struct {
        IntPoint in, out;
    } rows[] = {{{10001, 29999}, {20000, 20000}}, {{-10001, 9999}, {-20000, 0}}, {{0, -30001}, {0, -40000}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.in.x);
        EXPECT_EQ(v.SnapToGrid(row.in), row.out);
    }
    // Template text may give a spacing of 0: no snapping, no grid, no endless loop.
    v.SetGridSpacing(0, -5);
    v.SetGridVisible(true);
    EXPECT_EQ(v.SnapToGrid({12345, -777}), (IntPoint{12345, -777}));
    QImage image(600, 400, QImage::Format_RGB32);
    // Nothing is compared here: the test passes once the paint with a visible grid and unusable
    // spacings returns.
    v.PaintAll(image);
}

TEST_F(ViewTest, PaintsTheLayersInOrder)
{
    // A setup of its own is needed because the fixture's has already been made with a plain View.
    CanvasSetup r;
    r.Make<Interaction, RecordingView>();
    auto& view = static_cast<RecordingView&>(*r.view);
    // Showing the canvas may already have painted, so the log is emptied before the paint that
    // counts.
    view.calls.clear();
    view.InvalidateAll();
    view.Render();
    EXPECT_EQ(view.calls, (std::vector<std::string>{"background", "grid", "page", "components", "tracking", "rulers"}));
    view.calls.clear();
    view.Render();  // nothing dirty: nothing painted
    EXPECT_TRUE(view.calls.empty());
}

// While a gesture's outline or band follows the mouse, the layers below it are not drawn
// again (a large code under it took a quarter of a second a move), and what shows is what a
// full paint shows at every step.
TEST_F(ViewTest, AGestureDrawsOnlyItsTrackingOverTheLayersBelowAsAFullPaintShowsThem)
{
    struct Gesture {
        const char* what;
        QPoint from, to;  // in pixels from the first square's centre
        // Whether the gesture shifts the first square: dragging the selected node does, a band
        // drawn from empty ground does not.
        bool moves;
    };
    // The second square covers -140 to -100 across and 60 to 100 down from the centre, in pixels.
    // The band starts at (-150, 90), ten pixels left of it, so the press hits no node.
    const Gesture gestures[] = {
        {"move", {0, 0}, {60, -35}, true},
        {"rubber band", {-150, 90}, {40, 30}, false},
    };
    for (const Gesture& gesture : gestures) {
        SCOPED_TRACE(gesture.what);
        CanvasSetup r;
        r.Make<Interaction, RecordingView>();
        auto& view = static_cast<RecordingView&>(*r.view);
        view.SetRulersVisible(true);
        view.SetGridSpacing(50000, 50000);
        view.SetGridVisible(true);
        Node* node = r.AddSquare({0, 0}, 60);
        r.AddSquare({Px(-120), Px(-80)}, 40);
        r.interaction->Select({node});
        const QPoint centre = r.Dp({0, 0});
        view.Render();
        // Paints all layers into a fresh image as the reference. It runs through the same
        // recording methods and so adds to the log, which is why the log is emptied again before
        // each Render.
        auto fullPaint = [&view] {
            QImage image(view.GetClientSize(), QImage::Format_RGB32);
            view.PaintAll(image);
            return image;
        };
        const QPoint from = centre + gesture.from, to = centre + gesture.to;
        r.Mouse(QEvent::MouseButtonPress, from);
        for (int i = 1; i <= 4; ++i) {
            SCOPED_TRACE(i);
            // For the move this gives 15, 30, 45 and 60 pixels across, so the last step is already
            // at the release point.
            r.Mouse(QEvent::MouseMove, from + (to - from) * i / 4);
            view.calls.clear();
            const QImage shown = view.Render();
            EXPECT_EQ(view.calls, (std::vector<std::string>{"tracking", "rulers"}));
            EXPECT_TRUE(shown == fullPaint()) << "the view differs from a full paint";
        }
        r.Mouse(QEvent::MouseButtonRelease, to);
        view.calls.clear();
        // The square's left side starts at -Px(30), half of its 60 pixels; after the release it
        // must have left that place for the move only.
        EXPECT_EQ(node->GetBounds().left != -Px(30), gesture.moves);
        EXPECT_TRUE(view.Render() == fullPaint()) << "the view differs from a full paint after the release";
    }
}

TEST_F(ViewTest, GridCrossingsHaveTheGridColourAndCellsTheBackground)
{
    View& v = *s.view;
    v.SetGridSpacing(20000, 20000);
    v.SetGridColour(qx::ui::RGB(255, 0, 0));
    v.SetGridVisible(true);
    const QImage& image = v.Render();
    for (IntPoint crossing : {IntPoint{0, 0}, IntPoint{40000, -20000}, IntPoint{-100000, 60000}}) {
        SCOPED_TRACE(crossing.x);
        QPoint at = v.LPtoDP(crossing);
        EXPECT_EQ(PixelAt(image, at.x(), at.y()), (Rgb{255, 0, 0}));
        // Half a spacing further in both directions is the middle of a cell, nearly 4 pixels from
        // the closest lines at 100 %.
        QPoint mid = v.LPtoDP(IntPoint{crossing.x + 10000, crossing.y + 10000});
        EXPECT_EQ(PixelAt(image, mid.x(), mid.y()), ToRgb(v.GetBackgroundColour()));
    }
    // Zoomed out until a cell is below the minimum size: no grid pixel at all.
    v.SetGridCellLimits(5, 100);
    v.SetZoomLimits(8, 10001);
    v.SetZoomPercent(50);  // a cell of 3.8 pixels
    const QImage& small = v.Render();
    EXPECT_EQ(qx::test::CountPixels(small, QRect(0, 0, 600, 400), Rgb{255, 0, 0}), 0);
    // And above the maximum (a cell of 75 pixels at 1000 %) neither.
    v.SetGridCellLimits(5, 60);
    v.SetZoomPercent(1000);
    EXPECT_EQ(qx::test::CountPixels(v.Render(), QRect(0, 0, 600, 400), Rgb{255, 0, 0}), 0);
    v.SetGridCellLimits(5, 100);
    // Raising the maximum to 100 brings the grid back at the same zoom, which shows that the limit
    // alone had hidden it.
    EXPECT_GT(qx::test::CountPixels(v.Render(), QRect(0, 0, 600, 400), Rgb{255, 0, 0}), 10);
}

TEST_F(ViewTest, RepaintsOnlyTheAreaOfAnUpdatedNode)
{
    View& v = *s.view;
    Node* node = s.AddSquare({0, 0}, 40);
    v.Render();
    node->MoveBy(Px(100), 0);
    s.document.AnnounceUpdate(UpdateKind::Moved, {node});
    QRect dirty = v.GetDirtyRegion().boundingRect();
    EXPECT_FALSE(dirty.isEmpty());
    // Old and new place together span 40 + 100 = 140 pixels, so a region under 300 has room for
    // margins but is well short of the 600 of a whole repaint.
    EXPECT_LT(dirty.width(), 300);
    const QImage& image = v.Render();
    QPoint old = v.LPtoDP(IntPoint{-Px(20), 0});
    // The left side moved from -20 to 80 pixels: the old spot must be background again and the new
    // one black.
    QPoint moved = v.LPtoDP(IntPoint{Px(80), 0});
    EXPECT_EQ(PixelAt(image, old.x(), old.y()), ToRgb(v.GetBackgroundColour()));
    EXPECT_EQ(PixelAt(image, moved.x(), moved.y()), (Rgb{0, 0, 0}));
}

// A dialog that saves its page gives the grid and ruler settings again unchanged: that
// repaints nothing (a big layout took a second whole paint as the editor first showed); a
// setting that changes repaints the whole view.
TEST_F(ViewTest, ASettingGivenAgainUnchangedRepaintsNothing)
{
    View& v = *s.view;
    s.AddSquare({0, 0}, 40);
    // Each entry sets one property: with false to the value it has now, with true to a different
    // one. It reads the current value at the call, so changes left by earlier entries do no harm.
    const std::vector<std::function<void(bool)>> settings = {
        [&](bool other) { v.SetGridVisible(other ? !v.IsGridVisible() : v.IsGridVisible()); },
        [&](bool other) { v.SetGridSpacing(v.GetGridSpacingX() + (other ? 1 : 0), v.GetGridSpacingY()); },
        [&](bool other) { v.SetGridSpacing(v.GetGridSpacingX(), v.GetGridSpacingY() + (other ? 1 : 0)); },
        [&](bool other) { v.SetGridColour(v.GetGridColour() + (other ? 1 : 0)); },
        [&](bool other) { v.SetRulersVisible(other ? !v.AreRulersVisible() : v.AreRulersVisible()); },
        [&](bool other) { v.SetRulerFontAngle(v.GetRulerFontAngle() + (other ? 10 : 0)); },
        [&](bool other) { v.SetBackgroundColour(v.GetBackgroundColour() + (other ? 1 : 0)); },
    };
    const QRegion whole(QRect(QPoint(0, 0), v.Render().size()));
    for (std::size_t k = 0; k < settings.size(); ++k) {
        SCOPED_TRACE(k);
        v.Render();
        // The unchanged call comes first, while the region is still empty from Render; the full
        // region after the second call can then only come from the change.
        settings[k](false);
        EXPECT_TRUE(v.GetDirtyRegion().isEmpty());
        settings[k](true);
        EXPECT_EQ(v.GetDirtyRegion(), whole);
    }
}

// A ruler names whole measures often enough to be read at every zoom: an inch ruler of a
// field a few inches wide showed its 0 only (labels every ten inches).
TEST(RulerSpacing, LabelsWholeMeasuresWithinReachAndTicksBetweenThem)
{
    // 25.4 mm at 10000 units a millimetre.
    constexpr double kInch = 254000.0;
    const struct {
        const char* what;
        double measure, perPixel;
        double tick, label;
    } cases[] = {
        {"millimetres at 0.3 mm a pixel", kUnitsPerMm, 3000.0, 20000.0, 200000.0},
        {"an inch at 0.3 mm a pixel", kInch, 3000.0, 25400.0, kInch},
        {"millimetres at 100 pixels a millimetre", kUnitsPerMm, 100.0, 1000.0, 10000.0},
        {"millimetres at 10 mm a pixel", kUnitsPerMm, 100000.0, 500000.0, 5000000.0},
        {"inches at 2 mm a pixel", kInch, 20000.0, 127000.0, 5 * kInch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // In the first case labels stand 200000 units apart, which is 20 mm or about 67 pixels,
        // and ticks 20000 apart, almost 7 pixels. Ticks of 1 mm would be 3.3 pixels apart, below
        // the 4 required further down.
        const View::RulerSpacing spacing = View::RulerSpacingFor(c.measure, c.perPixel, 10);
        EXPECT_DOUBLE_EQ(spacing.label, c.label);
        EXPECT_DOUBLE_EQ(spacing.tick, c.tick);
        const double measures = spacing.label / c.measure;
        EXPECT_DOUBLE_EQ(measures, std::round(measures)) << "a label names a whole measure";
        EXPECT_GE(spacing.label / c.perPixel, View::kRulerLabelPixels);
        EXPECT_GE(spacing.tick / c.perPixel, 4.0);
    }
    // Nothing to scale by: no ticks, and no endless loop.
    EXPECT_EQ(View::RulerSpacingFor(0.0, 3000.0, 10).tick, 0.0);
    EXPECT_EQ(View::RulerSpacingFor(kUnitsPerMm, 0.0, 10).label, 0.0);
}

TEST_F(ViewTest, ScreenshotShowsRulersGridOutlineAndHandles)
{
    View& v = *s.view;
    v.SetRulersVisible(true);
    v.SetGridSpacing(50000, 50000);
    v.SetGridVisible(true);
    Node* node = s.AddSquare({0, 0}, 100);
    s.interaction->Select({node});
    // Brings the canvas up to date with the selection and settings made above before its picture
    // is grabbed.
    s.canvas->UpdateFromView();
    QImage image = qx::test::SaveGrab(*s.canvas, "diagram-canvas");
    ASSERT_EQ(image.size(), QSize(600, 400));
    for (int h = 0; h < 8; ++h) {
        SCOPED_TRACE(h);
        QPoint c = v.GetHandlePoint(h);
        EXPECT_EQ(PixelAt(image, c.x(), c.y()), ToRgb(View::kHandleColour));
    }
    Rgb background = ToRgb(v.GetBackgroundColour());
    // These two points lie 5 pixels from the top and the left edge, inside the rulers.
    EXPECT_NE(PixelAt(image, 300, 5), background);
    EXPECT_NE(PixelAt(image, 5, 200), background);
    // A point on the square's left side, 20 pixels above its middle.
    QPoint edge = v.LPtoDP(IntPoint{-Px(50), Px(20)});
    EXPECT_EQ(PixelAt(image, edge.x(), edge.y()), (Rgb{0, 0, 0}));
}

}  // namespace
