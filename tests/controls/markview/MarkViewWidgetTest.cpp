/*
 * Tests a scroll-area widget together with the view it displays, checking that size, scroll
 * positions and painting stay in step in both directions. Bar moves are expected to reach the
 * view, and the view's own scrolling and zooming to reach the bars. The fixture shows the widget,
 * lets queued events run and then compares bar values, view positions and grabbed pixels. The last
 * two tests cover lifetimes, with either side destroyed first.
 */
#include "controls/markview/CMarkViewWidget.h"
#include "tests/support/ui/UiTestSupport.h"

#include <QScrollBar>
#include <gtest/gtest.h>

#include <memory>

namespace {

using qx::test::PixelAt;
using qx::test::Rgb;
constexpr MarkViewBar kH = MarkViewBar::kHorizontal;
constexpr MarkViewBar kV = MarkViewBar::kVertical;

class WidgetOwner : public IMarkViewOwner {
public:
    float GetMaxZoom() const override { return 100.0f; }
    bool IsViewOutput() const override { return true; }
    const CParameterSet* GetViewParameterSet() const override { return nullptr; }
};

class MarkViewWidgetTest : public ::testing::Test {
protected:
    void ShowAt(int width, int height)
    {
        widget.resize(width, height);
        widget.show();
        // Resizing and showing queue events, so the layout and the bars are settled only after
        // this.
        qx::test::ProcessEvents();
    }
    QImage Grab() { return widget.viewport()->grab().toImage(); }

    // Declared in order of dependence, so that destruction runs widget, view, owner and neither
    // outlives what it was built on.
    WidgetOwner owner;
    CMarkView view{&owner};
    CMarkViewWidget widget{view};
};

TEST_F(MarkViewWidgetTest, ASmallWindowGetsScrollBarsAndTheViewSeesTheShrunkClient)
{
    ShowAt(300, 300);
    QScrollBar* h = widget.horizontalScrollBar();
    ASSERT_TRUE(h->isVisible());
    ASSERT_TRUE(widget.verticalScrollBar()->isVisible());
    // Measured instead of fixed, because the bars take a strip whose width depends on the style.
    // With a client of 285 the maximum below is 500 - 285 + 1 = 216.
    const int client = widget.viewport()->width();
    EXPECT_LT(client, 300);
    EXPECT_EQ(widget.GetClientWidth(), client);
    EXPECT_EQ(h->maximum(), 500 - client + 1);
    EXPECT_EQ(h->pageStep(), client);
    EXPECT_TRUE(view.IsScrollBarVisible(kH));

    // Large enough again: no bars, the positions back to 0.
    view.OnScroll(kV, MarkViewScroll::kLineDown);
    // Without the line step before it, the position 0 below would hold even if growing the window
    // reset nothing.
    ShowAt(600, 600);
    EXPECT_FALSE(h->isVisible());
    EXPECT_EQ(view.GetScrollPosition(kV), 0);
}

TEST_F(MarkViewWidgetTest, MovingABarScrollsTheViewAndThePainting)
{
    ShowAt(300, 300);
    EXPECT_EQ(PixelAt(Grab(), 250, 10), (Rgb{0, 0, 255}));
    widget.horizontalScrollBar()->setValue(100);
    EXPECT_EQ(view.GetScrollPosition(kH), 100);
    widget.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(view.GetScrollPosition(kV), 5);
    qx::test::ProcessEvents();
    const QImage image = Grab();
    // The vertical line at 250 moves left by the offset 100 to 150, and one step of 5 moves the
    // horizontal line from 250 to 245.
    EXPECT_EQ(PixelAt(image, 150, 10), (Rgb{0, 0, 255}));
    EXPECT_EQ(PixelAt(image, 250, 10), (Rgb{255, 255, 255}));
    EXPECT_EQ(PixelAt(image, 10, 245), (Rgb{0, 0, 255}));

    // The view's own moves reach the bars without coming back as requests.
    view.ScrollToPosition(-100, 100);
    // Counted from the centre of the 500 wide content: 250 - 100 = 150.
    EXPECT_EQ(widget.horizontalScrollBar()->value(), 150);
    EXPECT_EQ(view.GetScrollPosition(kH), 150);
    view.ScrollToPosition(0, 0);  // beyond the last page start
    EXPECT_EQ(view.GetScrollPosition(kH), widget.horizontalScrollBar()->maximum());
}

TEST_F(MarkViewWidgetTest, ZoomAndShowFollowTheView)
{
    ShowAt(500, 500);
    EXPECT_FALSE(widget.horizontalScrollBar()->isVisible());
    // Magnifies a square round the centre, so content that just fitted outgrows the client and
    // needs bars.
    view.Zoom(-50, 50, 50, -50);
    qx::test::ProcessEvents();
    EXPECT_TRUE(widget.horizontalScrollBar()->isVisible());
    EXPECT_EQ(widget.horizontalScrollBar()->value(), view.GetScrollPosition(kH));
    EXPECT_EQ(widget.horizontalScrollBar()->maximum(), view.GetContentWidth() - widget.viewport()->width() + 1);
    widget.Show(false);
    EXPECT_FALSE(widget.isVisible());
    widget.Show(true);
    EXPECT_TRUE(widget.isVisible());
}

TEST_F(MarkViewWidgetTest, TheViewForgetsAWidgetThatGoes)
{
    CMarkView other(&owner);
    {
        CMarkViewWidget temporary(other);
        EXPECT_EQ(other.GetWindow(), &temporary);
    }
    EXPECT_EQ(other.GetWindow(), nullptr);
    // With no window attached the redraw has nothing to reach; the test asks only that the call
    // returns.
    other.RedrawView();
}

// The view goes with its control while the window stays (a control let go under its
// window): resizes, shows, moved bars and paints of the window read nothing of it, also
// those queued before it went, and the window shows only its background.
TEST_F(MarkViewWidgetTest, AWindowWhoseViewWentCallsItNoMoreAndShowsNothing)
{
    auto going = std::make_unique<CMarkView>(&owner);
    CMarkViewWidget window(*going);
    window.resize(300, 300);
    window.show();
    qx::test::ProcessEvents();
    window.resize(200, 200);  // a size queued while a bar changes
    going.reset();
    EXPECT_FALSE(window.HasView());
    window.resize(600, 500);
    window.Show(false);
    window.Show(true);
    window.horizontalScrollBar()->setValue(40);
    qx::test::ProcessEvents();
    const QImage image = window.viewport()->grab().toImage();
    const qx::test::Rgb background = PixelAt(image, 1, 1);
    EXPECT_NE(background, (Rgb{0, 0, 255})) << "no centre cross";
    EXPECT_EQ(PixelAt(image, 300, 250), background);
    EXPECT_EQ(PixelAt(image, 150, 120), background);
}

}  // namespace
