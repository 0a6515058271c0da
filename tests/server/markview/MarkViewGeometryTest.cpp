/*
 * Checks the zoom, scroll and paint arithmetic of CMarkView in whole pixels, mostly against a fake
 * 500 × 500 window. The expected numbers rest on a field of 500 mm with its origin in the middle
 * and y upwards, one pixel per mm at zoom 1: canvas x = (x + 250) · zoom and canvas y = (250 − y)
 * · zoom, fractions dropped. Scroll positions run from 0 to content − page + 1. The tests drive
 * the view through its public calls and compare its getters, and what the window or painter was
 * told, with these figures.
 */
#include "tests/server/markview/MarkViewFakes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using qx::test::FakeViewOwner;
using qx::test::LogPainter;
using qx::test::FakeViewWindow;
constexpr MarkViewBar kH = MarkViewBar::kHorizontal;
constexpr MarkViewBar kV = MarkViewBar::kVertical;

class MarkViewGeometryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.SetWindow(&window);
        view.OnCreate();
        view.OnSize(window.width, window.height);
    }

    // A line from (x0, y0) to (x1, y1) mm straight into the recording.
    void Record(double x0, double y0, double x1, double y1)
    {
        CViewRecording& rec = view.GetRecording();
        // The recording counts 10000 units to the mm, so 40 mm is stored as 400000. Each Record
        // adds two operations, a number ClearViewEmptiesOnlyWithViewOutput relies on.
        rec.MoveTo(int32_t(x0 * 10000), int32_t(y0 * 10000), 2);
        rec.LineTo(int32_t(x1 * 10000), int32_t(y1 * 10000));
    }

    // Window and owner are declared before the view so that they are destroyed after it: the view
    // is given the owner's address and calls ViewGone on a window still attached when it goes.
    FakeViewWindow window;
    FakeViewOwner owner;
    CMarkView view{&owner};
};

TEST_F(MarkViewGeometryTest, ZoomOneShowsTheWholeFieldWithoutScrollBars)
{
    EXPECT_EQ(view.GetZoomFactor(), 1.0);
    EXPECT_EQ(view.GetContentWidth(), 500);
    EXPECT_EQ(view.GetContentHeight(), 500);
    EXPECT_FALSE(window.Bar(kH).visible);
    EXPECT_FALSE(window.Bar(kV).visible);
    // A fresh view knows its content size before any window exists.
    CMarkView bare;
    EXPECT_EQ(bare.GetContentWidth(), 500);
}

TEST_F(MarkViewGeometryTest, ZoomFactorOutsideZeroToMaximumChangesNothing)
{
    struct Case {
        float maxZoom;
        double percent;
        bool accepted;
    };
    // The limit is a factor and the argument a percentage, so 100.0f admits 10000 % and 5.0f
    // admits 500 %, both inclusive. Zero, negative values and NaN are refused.
    const Case cases[] = {
        {100.0f, 0.0, false},
        {100.0f, -5.0, false},
        {100.0f, 10001.0, false},
        {100.0f, std::numeric_limits<double>::quiet_NaN(), false},
        {100.0f, 10000.0, true},
        {5.0f, 501.0, false},
        {5.0f, 500.0, true},
        {100.0f, 200.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        owner.maxZoom = c.maxZoom;
        // Back to 100 % before each case, so that a refused value shows as 1.0; the counter is
        // cleared after this call because it repaints too.
        view.ZoomFactor(100.0);
        window.repaints = 0;
        view.ZoomFactor(c.percent);
        if (c.accepted) {
            EXPECT_EQ(view.GetZoomFactor(), c.percent / 100.0);
            EXPECT_EQ(view.GetContentWidth(), int(c.percent * 5));
            EXPECT_EQ(window.repaints, 1);
        } else {
            EXPECT_EQ(view.GetZoomFactor(), 1.0);
            EXPECT_EQ(view.GetContentWidth(), 500);
            EXPECT_EQ(window.repaints, 0);
        }
    }
}

TEST_F(MarkViewGeometryTest, ZoomFactorCentresOnTheRecordedDrawing)
{
    view.ZoomFactor(200.0);  // content 1000, nothing recorded: the field's centre
    EXPECT_EQ(view.GetScrollPosition(kH), 250);
    EXPECT_EQ(view.GetScrollPosition(kV), 250);
    EXPECT_EQ(window.Bar(kH).position, 250);

    Record(40, 10, 60, 30);  // centre (50, 20) mm: canvas (600, 460) at zoom 2
    view.ZoomFactor(200.0);
    // Canvas centre less half the page: 600 − 250 = 350 across and 460 − 250 = 210 down.
    EXPECT_EQ(view.GetScrollPosition(kH), 350);
    EXPECT_EQ(view.GetScrollPosition(kV), 210);
}

TEST_F(MarkViewGeometryTest, ZoomToARectangleSetsFactorContentAndPositions)
{
    // The arguments are left, top, right and bottom in mm. 500 px over 100 mm gives 5, and a
    // margin of 5 % is kept free: 5 · 0.95 = 4.75.
    view.Zoom(-50, 50, 50, -50);
    EXPECT_EQ(view.GetZoomFactor() * 100.0, 475.0);
    EXPECT_EQ(view.GetContentWidth(), 2375);
    EXPECT_EQ(view.GetContentHeight(), 2375);
    // The rectangle ends up centred: the canvas middle at 1187.5 less half the page, 250, is
    // 937.5, cut to 937.
    EXPECT_EQ(view.GetScrollPosition(kH), 937);
    EXPECT_EQ(view.GetScrollPosition(kV), 937);
    EXPECT_TRUE(window.Bar(kH).visible);
    EXPECT_EQ(window.Bar(kH).maximum, 2375);
    EXPECT_EQ(window.Bar(kH).page, 500);
    EXPECT_EQ(window.Bar(kV).position, 937);

    view.OnScroll(kH, MarkViewScroll::kBottom);
    // The last position is 2375 − 500 + 1 = 1876.
    EXPECT_EQ(view.GetScrollPosition(kH), 1876);
    EXPECT_EQ(window.Bar(kH).position, 1876);
    // ScrollContents gets the old position minus the new one, so going to a larger position shifts
    // the pixels by a negative amount.
    EXPECT_EQ(window.scrolls.back(), std::make_pair(937 - 1876, 0));
    view.OnScroll(kH, MarkViewScroll::kTop);
    EXPECT_EQ(view.GetScrollPosition(kH), 0);
    EXPECT_EQ(window.scrolls.back(), std::make_pair(1876, 0));
    EXPECT_EQ(view.GetScrollPosition(kV), 937);
}

TEST_F(MarkViewGeometryTest, ZoomWithAnEmptyRectangleChangesNothing)
{
    // The first and third have no width, the other two have their right edge left of their left
    // edge; the height is 100 mm throughout.
    const double rects[][4] = {{50, 50, 50, -50}, {60, 50, 50, -50}, {-50, 50, -50, -50}, {-50, 50, -60, -50}};
    view.ZoomFactor(200.0);
    for (const auto& r : rects) {
        SCOPED_TRACE(r[0]);
        view.Zoom(r[0], r[1], r[2], r[3]);
        EXPECT_EQ(view.GetZoomFactor(), 2.0);
        EXPECT_EQ(view.GetScrollPosition(kH), 250);
    }
}

TEST_F(MarkViewGeometryTest, ZoomMeasuresAgainWhenTheScrollBarsTakeRoom)
{
    window.shrink = 17;  // both bars appear: the client becomes 483 × 483
    view.Zoom(-50, 50, 50, -50);
    // The first measurement gives 4.75 and brings up the bars; the factor is then worked out again
    // from 483 px as 4.5885. The left edge stays at −52.63 mm from the first pass, which lands at
    // (250 − 52.63) · 4.5885 = 905.6 on the new canvas.
    EXPECT_DOUBLE_EQ(view.GetZoomFactor(), 483.0 / 100.0 * 0.95);
    EXPECT_EQ(view.GetContentWidth(), 2294);
    // Positioned with the first client size and factor: x = −250 / 4.75 mm.
    EXPECT_EQ(view.GetScrollPosition(kH), 905);
}

TEST_F(MarkViewGeometryTest, ZoomIsLimitedByTheMaximumZoom)
{
    owner.maxZoom = 2.0f;
    // 2 mm across 500 px would ask for 250, so the limit of 2 applies. The margin is taken after
    // the limit, hence 1.9.
    view.Zoom(-1, 1, 1, -1);
    EXPECT_DOUBLE_EQ(view.GetZoomFactor(), 1.9);
    // Without an owner the limit is 100.
    FakeViewWindow other;
    CMarkView lone;
    lone.SetWindow(&other);
    lone.Zoom(-0.1, 0.1, 0.1, -0.1);
    EXPECT_DOUBLE_EQ(lone.GetZoomFactor(), 95.0);
}

TEST_F(MarkViewGeometryTest, ScrollToPositionBringsTheFieldPointToTheTopLeft)
{
    view.ZoomFactor(475.0);
    struct Case {
        double x, y;
        int h, v;
    };
    // At 4.75 the field's middle lies at 250 · 4.75 = 1187.5, cut to 1187. The far corner lies at
    // 2375, beyond the last position, and stops at 1876.
    const Case cases[] = {
        {-250, 250, 0, 0},
        {0, 0, 1187, 1187},
        {-300, 300, 0, 0},      // outside the field: clamped
        {250, -250, 1876, 1876},  // the last page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        window.repaints = 0;
        view.ScrollToPosition(c.x, c.y);
        EXPECT_EQ(view.GetScrollPosition(kH), c.h);
        EXPECT_EQ(view.GetScrollPosition(kV), c.v);
        EXPECT_EQ(window.Bar(kV).position, c.v);
        EXPECT_EQ(window.repaints, 1);
    }
}

TEST_F(MarkViewGeometryTest, ScrollRequestsMoveWithinTheRange)
{
    view.ZoomFactor(200.0);  // content 1000, page 500, positions 0 … 501
    struct Case {
        MarkViewScroll request;
        int track;
        int start;
        int expected;
    };
    // A line step is 5 px and a page step is the page of 500, both held within the range: page
    // down from 250 would reach 750 and stops at 501. The two thumb requests take the track value
    // as the new position, while kEndScroll ignores it.
    const Case cases[] = {
        {MarkViewScroll::kLineDown, 0, 250, 255},  {MarkViewScroll::kLineUp, 0, 250, 245},
        {MarkViewScroll::kLineUp, 0, 3, 0},        {MarkViewScroll::kPageDown, 0, 250, 501},
        {MarkViewScroll::kPageDown, 0, 0, 500},    {MarkViewScroll::kPageUp, 0, 400, 0},
        {MarkViewScroll::kThumbTrack, 123, 0, 123}, {MarkViewScroll::kThumbPosition, 900, 0, 501},
        {MarkViewScroll::kBottom, 0, 0, 501},      {MarkViewScroll::kTop, 0, 300, 0},
        {MarkViewScroll::kEndScroll, 77, 300, 300},
    };
    for (MarkViewBar bar : {kH, kV}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(int(c.request) * 10 + int(bar));
            // A thumb track puts the bar at the start position; the scroll it causes is dropped
            // below so that just the request under test is seen.
            view.OnScroll(bar, MarkViewScroll::kThumbTrack, c.start);
            ASSERT_EQ(view.GetScrollPosition(bar), c.start);
            window.scrolls.clear();
            view.OnScroll(bar, c.request, c.track);
            EXPECT_EQ(view.GetScrollPosition(bar), c.expected);
            const int delta = c.start - c.expected;
            // A request that moves nothing must not reach the window as a scroll of zero pixels;
            // kEndScroll is the case that gets here.
            if (delta == 0)
                EXPECT_TRUE(window.scrolls.empty());
            else
                EXPECT_EQ(window.scrolls.back(), bar == kH ? std::make_pair(delta, 0) : std::make_pair(0, delta));
        }
    }
}

TEST_F(MarkViewGeometryTest, ResizingShowsAndHidesTheBarsAndKeepsOrResetsPositions)
{
    view.ZoomFactor(200.0);
    view.OnScroll(kH, MarkViewScroll::kThumbTrack, 400);
    view.OnScroll(kV, MarkViewScroll::kThumbTrack, 100);

    window.scrolls.clear();
    view.OnSize(700, 1200);  // wider still scrolls; taller than the content does not
    EXPECT_TRUE(window.Bar(kH).visible);
    // The page comes from the OnSize arguments, as the fake still answers 500 for its width. The
    // range now ends at 1000 − 700 + 1 = 301, which pulls the position back from 400.
    EXPECT_EQ(window.Bar(kH).page, 700);
    EXPECT_EQ(view.GetScrollPosition(kH), 301);  // kept, within the new range
    EXPECT_FALSE(window.Bar(kV).visible);
    EXPECT_EQ(view.GetScrollPosition(kV), 0);
    // Both axes move in a single call: 400 − 301 = 99 and 100 − 0 = 100.
    ASSERT_EQ(window.scrolls.size(), 1u);
    EXPECT_EQ(window.scrolls[0], std::make_pair(99, 100));

    view.SetHideScrollBars(true);
    view.OnSize(300, 300);
    EXPECT_FALSE(window.Bar(kH).visible);
    EXPECT_FALSE(window.Bar(kV).visible);
    // Hidden bars still scroll by the interface.
    view.ScrollToPosition(0, 0);
    // The field's middle at zoom 2 is 250 · 2 = 500, inside the range 0 … 701 that a page of 300
    // leaves.
    EXPECT_EQ(view.GetScrollPosition(kH), 500);
    view.SetHideScrollBars(false);
    view.OnSize(300, 300);
    EXPECT_TRUE(window.Bar(kH).visible);
}

TEST_F(MarkViewGeometryTest, FitZoomsToTheRecordingOnlyWithViewOutput)
{
    Record(-20, -10, 20, 10);
    owner.viewOutput = false;
    view.Fit();
    EXPECT_EQ(view.GetZoomFactor(), 1.0);

    owner.viewOutput = true;
    view.Fit();
    // The width decides: 500 px / 40 mm = 12.5 is less than the 500 / 20 = 25 the height would
    // allow.
    EXPECT_DOUBLE_EQ(view.GetZoomFactor(), 12.5 * 0.95);
    // (−20 mm, ≈21.05 mm) at the top-left corner.
    EXPECT_EQ(view.GetScrollPosition(kH), 2718);
    EXPECT_EQ(view.GetScrollPosition(kV), 2718);
}

TEST_F(MarkViewGeometryTest, FitWithoutARecordingOrWithASinglePointDoesNothing)
{
    // The fake owner's viewOutput starts out true, so here it is the recording that keeps Fit from
    // zooming, not the switch.
    view.Fit();
    EXPECT_EQ(view.GetZoomFactor(), 1.0);
    view.GetRecording().MoveTo(10000, 10000, 1);
    view.Fit();
    EXPECT_EQ(view.GetZoomFactor(), 1.0);
}

TEST_F(MarkViewGeometryTest, ClearViewEmptiesOnlyWithViewOutput)
{
    Record(0, 0, 1, 1);
    owner.viewOutput = false;
    view.ClearView();
    EXPECT_EQ(view.GetRecording().GetOperationCount(), 2u);
    owner.viewOutput = true;
    window.repaints = 0;
    view.ClearView();
    EXPECT_EQ(view.GetRecording().GetOperationCount(), 0u);
    EXPECT_EQ(window.repaints, 1);
    view.RedrawView();
    EXPECT_EQ(window.repaints, 2);
}

TEST_F(MarkViewGeometryTest, PaintingStartsAtTheScrollPositionWhereTheContentIsLarger)
{
    view.Zoom(-50, 50, 50, -50);
    LogPainter painter;
    view.Paint(painter, true);
    ASSERT_GE(painter.calls.size(), 7u);
    // The background covers one client area from the scroll position, 937 + 500 = 1437, while the
    // axes run across the whole content of 2375 and cross at its middle, 1187.
    EXPECT_EQ(std::vector<std::string>(painter.calls.begin(), painter.calls.begin() + 7),
              (std::vector<std::string>{"SetOrigin 937 937", "FillRect 255,255,255 937 937 1437 1437",
                                        "SetPen 0,0,255 1", "MoveTo 0 1187", "LineTo 2375 1187", "MoveTo 1187 0",
                                        "LineTo 1187 2375"}));

    // Taller than the content: no vertical scrolling.
    window.height = 3000;
    // The new height goes to the fake and to the view so that both agree. The content of 2375 now
    // fits into 3000, so the vertical origin drops to 0 and the horizontal one stays.
    view.OnSize(window.width, window.height);
    painter.calls.clear();
    view.Paint(painter, true);
    EXPECT_EQ(painter.calls.front(), "SetOrigin 937 0");
}

TEST_F(MarkViewGeometryTest, WithoutAWindowTheGeometryStillWorks)
{
    CMarkView lone(&owner);
    lone.ZoomFactor(475.0);
    EXPECT_EQ(lone.GetContentWidth(), 2375);
    // There is no client area to centre the drawing in, so the position stays at 0.
    EXPECT_EQ(lone.GetScrollPosition(kH), 0);
    lone.Zoom(-50, 50, 50, -50);  // no client area to fit
    EXPECT_EQ(lone.GetZoomFactor(), 4.75);
    // Neither call has a window to tell; the test just needs them to return.
    lone.RedrawView();
    lone.ScrollToPosition(0, 0);
}

// A window still attached when the view goes is told, so that it calls the view no more;
// one the view was detached from, or another view's, is not.
TEST_F(MarkViewGeometryTest, AViewThatGoesTellsOnlyItsAttachedWindow)
{
    // Declared outside the inner block so that the windows outlive both views and their flags can
    // be read afterwards.
    FakeViewWindow attached, detached, foreign;
    {
        CMarkView going(&owner);
        going.SetWindow(&detached);
        going.SetWindow(nullptr);
        going.SetWindow(&attached);
        CMarkView other(&owner);
        other.SetWindow(&foreign);
        other.SetWindow(nullptr);
    }
    EXPECT_TRUE(attached.viewGone);
    EXPECT_FALSE(detached.viewGone);
    EXPECT_FALSE(foreign.viewGone);
}

}  // namespace
