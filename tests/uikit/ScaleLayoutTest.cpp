/*
 * Checks that children added to a ScaleLayout follow their window's size in proportion to a
 * reference size while other children keep their geometry, and that nested WaitCursor objects hold
 * Qt's override cursor until the outermost one goes. The layout is tested on a real dialog, where
 * the event queue runs after each resize before geometry and pixels are read, and then through the
 * static Scaled() alone with a table of sizes. A button painted in one colour gives the window
 * grab a pixel to look for.
 */
#include <gtest/gtest.h>

#include <QPushButton>

#include "uikit/DeviceContext.h"
#include "uikit/IdDialog.h"
#include "uikit/ScaleLayout.h"
#include "uikit/WaitCursor.h"
#include "tests/support/ui/UiTestSupport.h"

#include <QGuiApplication>

using namespace qx::ui;
using qx::test::PixelAt;
using qx::test::Rgb;

namespace {

// An owner-drawn button: its face in one colour.
class ColourButton : public QPushButton {
public:
    explicit ColourButton(COLORREF colour) : m_colour(colour) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        DeviceContext dc(*this);
        dc.FillSolidRect(dc.GetClientRect(), m_colour);
    }

private:
    COLORREF m_colour;
};

}  // namespace

TEST(ScaleLayout, ChildrenScaleWithTheWindowAndOthersStay)
{
    IdDialog dialog;
    dialog.resize(750, 550);
    // Red and blue are both 0xA0, so the byte order of a COLORREF does not matter when the grab is
    // compared with 160, 210, 160.
    auto* scaled = new ColourButton(0xA0D2A0);
    scaled->setParent(&dialog);
    scaled->setGeometry(10, 10, 100, 20);
    auto* fixed = new QPushButton("fest", &dialog);
    fixed->setGeometry(300, 400, 60, 25);
    ScaleLayout layout(&dialog, QSize(750, 550), QSize(1600, 1200));
    layout.Add(scaled);
    dialog.show();
    // Twice the reference size in both directions, so 10, 10, 100, 20 becomes 20, 20, 200, 40.
    dialog.resize(1500, 1100);
    qx::test::ProcessEvents();
    EXPECT_EQ(QRect(20, 20, 200, 40), scaled->geometry());
    EXPECT_EQ(QRect(300, 400, 60, 25), fixed->geometry());
    const QImage grab = qx::test::SaveGrab(dialog, "ScaleLayout_1500x1100");
    ASSERT_EQ(QSize(1500, 1100), grab.size());
    // The centre of the scaled button: 20 + 200 / 2 and 20 + 40 / 2.
    EXPECT_EQ((Rgb{160, 210, 160}), PixelAt(grab, 120, 40));
    // Back at the reference size every child is where it started.
    dialog.resize(750, 550);
    qx::test::ProcessEvents();
    EXPECT_EQ(QRect(10, 10, 100, 20), scaled->geometry());
    EXPECT_EQ(QSize(1600, 1200), layout.Second());
}

TEST(ScaleLayout, ScaledGeometryTable)
{
    struct Row {
        QRect design;
        QSize now;
        QRect expected;
    };
    // In the third row the width grows by 1000 / 750: the left edge goes from 3 to 4 and the right
    // edge from 6 to 8, which leaves a width of 4.
    const Row rows[] = {
        {{10, 10, 100, 20}, {1500, 1100}, {20, 20, 200, 40}},
        {{10, 10, 100, 20}, {375, 275}, {5, 5, 50, 10}},
        {{3, 3, 3, 3}, {1000, 550}, {4, 3, 4, 3}},  // each edge rounded, so neighbours stay flush
        {{0, 0, 750, 550}, {1600, 1200}, {0, 0, 1600, 1200}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.now.width() << 'x' << row.now.height());
        EXPECT_EQ(row.expected, ScaleLayout::Scaled(row.design, QSize(750, 550), row.now));
    }
}

TEST(WaitCursor, ShowsTheWaitCursorWhileItLives)
{
    // The override cursor belongs to the whole application, so one left over from an earlier test
    // would fail here.
    EXPECT_EQ(nullptr, QGuiApplication::overrideCursor());
    {
        WaitCursor outer;
        {
            WaitCursor inner;
            ASSERT_NE(nullptr, QGuiApplication::overrideCursor());
            EXPECT_EQ(Qt::WaitCursor, QGuiApplication::overrideCursor()->shape());
        }
        // The end of the inner object must take back its own cursor only.
        EXPECT_NE(nullptr, QGuiApplication::overrideCursor());
    }
    EXPECT_EQ(nullptr, QGuiApplication::overrideCursor());
}
