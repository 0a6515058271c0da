/*
 * Renders small shell controls into images and checks their pixels, and drives one control's
 * repaint timer by hand. Text drawn with the stroke font is held to bounds on its inked rectangle,
 * while the button strip and the owner-drawn image are checked by exact pixel counts. The timer
 * test advances a manual clock and pumps the event loop after each step, because a repaint is
 * counted when its paint event arrives.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>

#include "app/shell/CQuorvantixStatic.h"
#include "app/shell/CStaticFont.h"
#include "app/shell/CStockButton.h"
#include "core/graphics/fonts/CCFont.h"
#include "tests/app/shell/ShellFixtures.h"
#include "tests/app/ui/AppUiTestSupport.h"
#include "tests/support/ui/UiTestSupport.h"

using qx::test::CountPixels;
using qx::test::PixelAt;
using qx::test::Rgb;

namespace {

constexpr Rgb kWhite{255, 255, 255};

// The rows (or columns) of the image holding a pixel that is not white.
QRect Inked(const QImage& image)
{
    // Starts null and grows to the bounding box of the inked pixels; an all-white image leaves
    // width and height at 0.
    QRect inked;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!(PixelAt(image, x, y) == kWhite))
                inked |= QRect(x, y, 1, 1);
    return inked;
}

QImage Show(CStaticFont& control, const std::string& name)
{
    // 200 × 100 gives the 20000 pixels that the background tests expect to be white.
    control.resize(200, 100);
    return qx::test::SaveGrab(control, name);
}

}  // namespace

TEST(CStockButton, AStripOfTheAccentColourAlongTheBottom)
{
    CStockButton button;
    button.resize(100, 30);
    button.SetBackgroundColor(0xE3E3E3);
    QImage grab = qx::test::SaveGrab(button, "stock_button_no_accent");
    EXPECT_EQ((Rgb{227, 227, 227}), PixelAt(grab, 50, 26)) << "no strip before an accent is set";
    // Red sits in the low byte: 0x6464FF is red 0xFF = 255, green 0x64 = 100, blue 0x64 = 100.
    button.SetAccentColor(0x6464FF);
    EXPECT_EQ(0x6464FFu, *button.GetAccentColor());
    grab = qx::test::SaveGrab(button, "stock_button");
    EXPECT_EQ((Rgb{227, 227, 227}), PixelAt(grab, 50, 10));
    EXPECT_EQ((Rgb{255, 100, 100}), PixelAt(grab, 50, 26));
    // The strip: rows 24 (0.9 × 27) to 28 (the bottom shrunk by two), columns 1 to 99.
    EXPECT_EQ((Rgb{227, 227, 227}), PixelAt(grab, 50, 23));
    // 99 columns by 5 rows is 495 pixels, so a single pixel of another colour in the strip fails;
    // the next check shows that nothing spills above row 24.
    EXPECT_EQ(99 * 5, CountPixels(grab, QRect(1, 24, 99, 5), {255, 100, 100}));
    EXPECT_EQ(0, CountPixels(grab, QRect(0, 0, 100, 24), {255, 100, 100}));
}

TEST(CStaticFont, WithoutFontOrGlyphsOnlyTheBackground)
{
    // Declared before the control, so it is destroyed after it; the control is given just the
    // pointer from get().
    auto font = qx::test::MakeStrokeFont();
    CStaticFont control;
    control.SetText("I");
    EXPECT_EQ(20000, CountPixels(Show(control, "static_font_no_font"), QRect(0, 0, 200, 100), kWhite));
    control.m_pFont = font.get();
    control.SetText("xyz ä");
    EXPECT_EQ(20000, CountPixels(Show(control, "static_font_no_glyph"), QRect(0, 0, 200, 100), kWhite));
    control.SetText("");
    EXPECT_EQ(20000, CountPixels(Show(control, "static_font_empty"), QRect(0, 0, 200, 100), kWhite));
}

TEST(CStaticFont, ANarrowGlyphFillsTheHeightALongTextTheWidth)
{
    auto font = qx::test::MakeStrokeFont();
    CStaticFont control;
    control.m_pFont = font.get();
    control.m_fScale = 100.0f;
    control.SetText("I");
    EXPECT_EQ("I", control.GetText());
    QRect inked = Inked(Show(control, "static_font_narrow"));
    EXPECT_GE(inked.height(), 90);
    // At the full height of 100 the glyph is about 15 wide, which leaves some slack below 20.
    EXPECT_LE(inked.width(), 20);  // 150 / 1000 of the height

    // Characters without a glyph take no room.
    control.SetText("IxIxIxIIIIIIIIIIIIIIIIIIIIIIIIIIII");
    inked = Inked(Show(control, "static_font_long"));
    EXPECT_GE(inked.width(), 180);
    EXPECT_LT(inked.height(), 50);  // one line of text, not the whole height
}

namespace {

class CountingStatic : public CQuorvantixStatic {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // Counts paint events that arrive, not requests to repaint.
        ++paints;
        CQuorvantixStatic::paintEvent(event);
    }
};

}  // namespace

TEST(CQuorvantixStatic, RepaintsTwiceASecondWithoutErasing)
{
    qx::test::ManualTimers timers;
    CountingStatic control;
    control.resize(60, 40);
    EXPECT_TRUE(control.testAttribute(Qt::WA_OpaquePaintEvent));
    control.show();
    // Lets the paints caused by showing the control arrive before the baseline is taken below.
    QApplication::processEvents();
    EXPECT_FALSE(control.IsTimerRunning());
    control.StartTimer();
    EXPECT_TRUE(control.IsTimerRunning());
    EXPECT_EQ(1, control.m_nTimerId);
    EXPECT_TRUE(timers.IsRunning(control, 1));
    const int before = control.paints;
    // One millisecond short of the 500 ms period; the loop's first step adds the missing one, its
    // second a whole period.
    timers.Advance(499);
    QApplication::processEvents();
    EXPECT_EQ(before, control.paints);
    for (int tick = 1; tick <= 2; ++tick) {
        timers.Advance(tick == 1 ? 1 : 500);
        // Qt may merge pending updates into one paint, so the events are processed after each tick
        // rather than once at the end.
        QApplication::processEvents();
        EXPECT_EQ(before + tick, control.paints);
    }
    control.hide();
}

TEST(CQuorvantixStatic, ShowsWhatItsOwnerDrew)
{
    CQuorvantixStatic control;
    control.resize(60, 40);
    EXPECT_EQ(nullptr, control.GetMemoryDC());
    control.RecreateMemoryDC();
    ASSERT_NE(nullptr, control.GetMemoryDC());
    EXPECT_EQ(QSize(60, 40), control.GetMemoryDC()->size());
    {
        // The scope ends the painter before the image is grabbed, and before it is replaced
        // further down.
        QPainter painter(control.GetMemoryDC());
        painter.fillRect(10, 10, 20, 10, Qt::red);
    }
    QImage grab = qx::test::SaveGrab(control, "quorvantix_static");
    EXPECT_EQ((Rgb{255, 0, 0}), PixelAt(grab, 15, 15));
    // 20 × 10 = 200 pixels over the whole grab, so the drawing appears once and unscaled.
    EXPECT_EQ(200, CountPixels(grab, grab.rect(), {255, 0, 0}));
    // A fresh image: what was drawn goes.
    control.resize(80, 50);
    control.RecreateMemoryDC();
    EXPECT_EQ(QSize(80, 50), control.GetMemoryDC()->size());
    grab = qx::test::SaveGrab(control, "quorvantix_static_renewed");
    EXPECT_EQ(0, CountPixels(grab, grab.rect(), {255, 0, 0}));
}
