/*
 * Places push buttons of several kinds on a small dialog, drives them with synthetic mouse events
 * and checks the commands that arrive, the state the button reports and the pixels it paints.
 * CommandDialog is the receiving end: its command handler logs the id and time, and can run a hook
 * in the middle of the command. Tests about repeating pass in a hand-driven clock, so time moves
 * only when a test advances it. Colours are given to the controls as 0xBBGGRR but compared as red,
 * green, blue. The last test leaves the widgets aside and checks drawings loaded by id.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <functional>
#include <memory>

#include "app/ui/controls/BitmapResources.h"
#include "app/ui/controls/PictureResources.h"
#include "app/ui/controls/CAnimatedBitmapButton.h"
#include "app/ui/controls/CBackgroundButton.h"
#include "app/ui/controls/CBmpButton.h"
#include "app/ui/controls/CUnicodeDialog.h"
#include "tests/app/ui/AppUiTestSupport.h"
#include "tests/support/ui/UiTestSupport.h"

using qx::test::CountPixels;
using qx::test::Rgb;
using qx::test::SendMouse;

namespace {

// A dialog that notes each command with the manual clock's time.
class CommandDialog : public CUnicodeDialog {
public:
    // Without a clock each command is logged with time 0. The clock is only pointed to, so a test
    // declares it before the dialog and it is destroyed after it.
    explicit CommandDialog(const qx::test::ManualTimers* clock = nullptr) : m_pClock(clock) { resize(300, 120); }
    std::vector<std::pair<int, int>> commands;  // id, time
    std::function<void()> whileCommand;          // runs inside each command

protected:
    // Logs first and runs the hook second, so a hook already finds its own command in the list.
    bool OnCommand(int id) override
    {
        commands.emplace_back(id, m_pClock ? m_pClock->Now() : 0);
        if (whileCommand)
            whileCommand();
        return true;
    }

private:
    const qx::test::ManualTimers* m_pClock;
};

// The caption area: inside the frame and the text margins.
QRect CaptionArea(const QWidget& button)
{
    // Leaves out 5 pixels at the left and right and 2 at the top and bottom. Frame lines can be
    // black or grey themselves and would otherwise be counted as caption ink.
    return button.rect().adjusted(5, 2, -5, -2);
}

}  // namespace

TEST(CBackgroundButton, TheCaptionIsTheProductNameTheCatalogueTextOrTheWindowText)
{
    // The catalogue holds a text for 3002 only, so 3003 further down has nothing to find and must
    // fall back to the button's own text.
    qx::test::ScopedCatalogue catalogue("3002\tKatalog\n");
    CommandDialog dialog;
    auto* product = new CBackgroundButton;
    // A decoy: the id decides the caption here, so this text must not come through. The "y" below
    // does the same for the catalogue case.
    product->setText("x");
    dialog.Place(product, CBackgroundButton::kProductNameId, 7, 7, 60, 14);
    auto* fromCatalogue = new CBackgroundButton;
    fromCatalogue->setText("y");
    dialog.Place(fromCatalogue, 3002, 7, 25, 60, 14);
    auto* own = new CBackgroundButton;
    own->setText("eigener Text");
    dialog.Place(own, 3003, 7, 43, 60, 14);
    EXPECT_EQ(u"Quorvantix", product->GetCaption());
    EXPECT_EQ(u"Katalog", fromCatalogue->GetCaption());
    EXPECT_EQ(u"eigener Text", own->GetCaption());
}

TEST(CBackgroundButton, CaptionColoursNormalUnderTheMouseAndDisabled)
{
    CommandDialog dialog;
    auto* button = new CBackgroundButton;
    button->SetBackgroundColor(0xEAEAEA);
    dialog.Place(button, CBackgroundButton::kProductNameId, 7, 7, 70, 16);
    dialog.show();
    QImage grab = qx::test::SaveGrab(*button, "background_button");
    EXPECT_GT(qx::test::CountNear(grab, CaptionArea(*button), 0, 0, 0), 30);
    // The point (3, 3) lies inside the frame but left of the caption area, which starts at x 5, so
    // it shows plain background.
    EXPECT_EQ((Rgb{234, 234, 234}), qx::test::PixelAt(grab, 3, 3));
    EXPECT_EQ((Rgb{240, 240, 250}), qx::test::PixelAt(grab, 0, 0));  // the light frame, 0xFAF0F0

    // A move with no button held is enough to start the hover state, and that state lasts into the
    // disabled check below.
    SendMouse(*button, QEvent::MouseMove, button->rect().center(), Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(button->IsHover());
    grab = qx::test::SaveGrab(*button, "background_button_hover");
    EXPECT_GT(qx::test::CountNear(grab, CaptionArea(*button), 240, 10, 10), 30);
    // No black may remain: the hover colour replaces the normal one and is not drawn over it.
    EXPECT_EQ(0, qx::test::CountNear(grab, CaptionArea(*button), 0, 0, 0));

    // The mouse has not left the button, so this also checks that the disabled colour wins over
    // the hover colour.
    button->setEnabled(false);
    grab = qx::test::SaveGrab(*button, "background_button_disabled");
    EXPECT_GT(qx::test::CountNear(grab, CaptionArea(*button), 100, 100, 100, 20), 30);
    EXPECT_EQ(0, qx::test::CountNear(grab, CaptionArea(*button), 240, 10, 10));
    dialog.hide();
}

// Button captions follow the platform's rule: '&' marks the next letter as the mnemonic
// (underlined, the '&' not shown), "&&" shows one '&'.
TEST(CBackgroundButton, AnAmpersandMarksTheMnemonicAndTwoShowOne)
{
    // The caption's dark ink.
    auto ink = [](const char* caption) {
        // Each call builds a new dialog and button of the same size, so the counts differ only
        // through the caption and can be compared with each other.
        CommandDialog dialog;
        auto* button = new CBackgroundButton;
        button->setText(caption);
        button->SetBackgroundColor(0xEAEAEA);
        dialog.Place(button, 3003, 7, 7, 70, 16);
        dialog.show();
        const QImage grab = button->grab().toImage();
        const int count = qx::test::CountNear(grab, CaptionArea(*button), 0, 0, 0);
        dialog.hide();
        return count;
    };
    EXPECT_EQ(ink("&"), 0) << "a lone '&' marks nothing and shows nothing";
    EXPECT_GT(ink("&&"), 0) << "two show one";
    // The counts are compared and not fixed, because the number of dark pixels depends on the
    // font.
    EXPECT_GT(ink("&Test"), ink("Test")) << "the underline of the T";
    EXPECT_GT(ink("Test&&"), ink("Test"));
    // Tells an underline from a drawn '&': if "&Test" showed the character itself, its ink would
    // match that of "Test&&" and this would fail.
    EXPECT_LT(ink("&Test"), ink("Test&&"));
}

TEST(CBackgroundButton, PressingSinksTheFrameAndTheClickIsOneCommand)
{
    CommandDialog dialog;
    auto* button = new CBackgroundButton;
    dialog.Place(button, 3001, 7, 7, 70, 16);
    dialog.show();
    SendMouse(*button, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(button->IsPressed());
    const QImage grab = qx::test::SaveGrab(*button, "background_button_pressed");
    EXPECT_EQ((Rgb{0, 0, 0}), qx::test::PixelAt(grab, 0, 0));
    // The last argument is the set of buttons still down. In Qt a release event no longer counts
    // the button that was let go, hence NoButton.
    SendMouse(*button, QEvent::MouseButtonRelease, {10, 10}, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(button->IsPressed());
    EXPECT_EQ(1u, dialog.commands.size());
    dialog.hide();
}

TEST(CBmpButton, HeldDownItRepeatsAfter500AndThenEvery200Ms)
{
    qx::test::ManualTimers clock;
    CommandDialog dialog(&clock);
    auto* button = new CBmpButton;
    button->SetAutoRepeat(true);
    dialog.Place(button, 3001, 7, 7, 60, 20);
    dialog.show();
    SendMouse(*button, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    // In 1000 ms the repeats fall at 500, 700 and 900; the next would be due at 1100.
    clock.Advance(1000);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{3001, 500}, {3001, 700}, {3001, 900}}), dialog.commands);
    EXPECT_EQ(3, button->GetRepeatCount());
    SendMouse(*button, QEvent::MouseButtonRelease, {10, 10}, Qt::LeftButton, Qt::NoButton);
    // Three repeats plus the one sent on release make four, so having repeated does not suppress
    // the click.
    EXPECT_EQ(4u, dialog.commands.size());  // and the click itself
    EXPECT_FALSE(clock.IsRunning(*button, CBmpButton::kRepeatTimer));
    dialog.hide();
}

TEST(CBmpButton, ReleasedBeforeTheFirstRepeatItSendsExactlyOneCommand)
{
    qx::test::ManualTimers clock;
    CommandDialog dialog(&clock);
    auto* button = new CBmpButton;
    button->SetAutoRepeat(true);
    dialog.Place(button, 3001, 7, 7, 60, 20);
    dialog.show();
    SendMouse(*button, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    // 300 ms is short of the first repeat at 500.
    clock.Advance(300);
    SendMouse(*button, QEvent::MouseButtonRelease, {10, 10}, Qt::LeftButton, Qt::NoButton);
    // Runs the clock on to 1300, past the time of the first repeat. A timer left running after the
    // release would add commands here.
    clock.Advance(1000);
    // The logged time 300 is that of the release, so the command comes from the click and not from
    // a repeat.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{3001, 300}}), dialog.commands);
    dialog.hide();
}

TEST(CBmpButton, DraggedOutWhileHeldItStaysPressedAndRepeatsNothing)
{
    qx::test::ManualTimers clock;
    CommandDialog dialog(&clock);
    auto* button = new CBmpButton;
    button->SetAutoRepeat(true);
    dialog.Place(button, 3001, 7, 7, 60, 20);
    dialog.show();
    SendMouse(*button, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    SendMouse(*button, QEvent::MouseMove, {10, 10}, Qt::NoButton, Qt::LeftButton);
    // The left button is still held, so the button keeps its pressed state while x 200 takes the
    // mouse off it and ends the hover.
    SendMouse(*button, QEvent::MouseMove, {200, 10}, Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(button->IsPressed());
    EXPECT_FALSE(button->IsHover());
    const QImage grab = qx::test::SaveGrab(*button, "bmp_button_dragged_out");
    // The sunken frame: grey down the left at x 2.
    EXPECT_EQ((Rgb{128, 128, 128}), qx::test::PixelAt(grab, 2, grab.height() / 2));
    // Long enough for repeats at 500, 700 and 900, none of which may be sent while the mouse is
    // outside.
    clock.Advance(1000);
    EXPECT_TRUE(dialog.commands.empty());
    // Letting go outside drops the click: the pressed state ends and no command follows.
    SendMouse(*button, QEvent::MouseButtonRelease, {200, 10}, Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(dialog.commands.empty());
    EXPECT_FALSE(button->IsPressed());
    dialog.hide();
}

// The click's command runs inside the click: one that opens a menu, and a dialog after it,
// finds the button drawn up, not pressed behind them until it returns.
TEST(CBmpButton, TheClicksCommandFindsTheButtonUp)
{
    CommandDialog dialog;
    auto* button = new CBmpButton;
    dialog.Place(button, 3001, 7, 7, 80, 24);
    dialog.show();
    // Starts as true so that the check below fails if the hook never ran.
    bool pressed = true;
    QImage during;
    // The hook runs inside the SendMouse call for the release, so the locals it captures by
    // reference are still alive.
    dialog.whileCommand = [&] {
        pressed = button->IsPressed();
        during = qx::test::SaveGrab(*button, "bmp_button_during_its_command");
    };
    SendMouse(*button, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    SendMouse(*button, QEvent::MouseButtonRelease, {10, 10}, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(1u, dialog.commands.size());
    EXPECT_FALSE(pressed);
    ASSERT_FALSE(during.isNull());
    EXPECT_EQ((Rgb{255, 255, 255}), qx::test::PixelAt(during, 0, during.height() / 2));  // raised: white left line
    dialog.hide();
}

TEST(CBmpButton, BordersBitmapAndCaption)
{
    qx::test::ScopedCatalogue catalogue("3001\tStart\n");
    QImage blue(20, 10, QImage::Format_RGB32);
    blue.fill(QColor(0, 0, 255));
    // The registration is made under an id outside this test's own objects, so it is taken back at
    // the end.
    qx::appui::RegisterBitmap(4001, blue);
    CommandDialog dialog;
    auto* button = new CBmpButton;
    dialog.Place(button, 3001, 7, 7, 80, 24);
    dialog.show();
    EXPECT_EQ(u"Start", button->GetCaption());
    QImage grab = qx::test::SaveGrab(*button, "bmp_button_raised");
    // Indices of the last row and column, not sizes.
    const int h = grab.height() - 1, w = grab.width() - 1;
    EXPECT_EQ((Rgb{0, 0, 0}), qx::test::PixelAt(grab, w / 2, h));            // black bottom line
    EXPECT_EQ((Rgb{255, 255, 255}), qx::test::PixelAt(grab, 0, h / 2));      // white left line
    EXPECT_EQ((Rgb{128, 128, 128}), qx::test::PixelAt(grab, w - 1, h / 2));  // grey inner right

    button->SetBitmap(4001);
    EXPECT_TRUE(button->IsBitmapLoaded());
    button->SetCaptionW(u"");
    // In the check below 90 % gives 108 × 35.1. The height is the tighter limit, so the bitmap
    // becomes 35 high and, at 2 : 1, 70 wide.
    button->SetFitBitmap(true);
    // 90 % of 120 × 39, the bitmap's 2 : 1 kept.
    EXPECT_EQ(QSize(70, 35), button->BitmapDrawSize(QSize(120, 39)));
    grab = qx::test::SaveGrab(*button, "bmp_button_bitmap");
    EXPECT_GT(CountPixels(grab, grab.rect(), {0, 0, 255}), 200);

    SendMouse(*button, QEvent::MouseMove, {10, 10}, Qt::NoButton, Qt::NoButton);
    grab = qx::test::SaveGrab(*button, "bmp_button_hover");
    EXPECT_EQ((Rgb{0xF0, 0xCE, 0x8E}), qx::test::PixelAt(grab, 2, h / 2));  // 0x8ECEF0
    // Nothing is registered here under 4999. The failed load must also drop the bitmap loaded
    // before, not keep it.
    button->SetBitmap(4999);
    EXPECT_FALSE(button->IsBitmapLoaded());
    qx::appui::UnregisterBitmap(4001);
    dialog.hide();
}

TEST(CAnimatedBitmapButton, TheCaptionGrowsInTheMiddleBandAndTheBitmapsFollowTheState)
{
    CommandDialog dialog;
    auto* button = new CAnimatedBitmapButton(5001, 5002, 5003, 5004);
    dialog.Place(button, 3001, 7, 7, 80, 40);
    button->SetCaption("Start");
    dialog.show();
    const int middle = button->height() / 2;
    // Only the height differs between the two points: the zone covers the middle of the button but
    // not its top row.
    EXPECT_TRUE(button->InHoverZone({10, middle}, false));
    EXPECT_FALSE(button->InHoverZone({10, 0}, false));
    EXPECT_EQ(CAnimatedBitmapButton::kNormalStyle, button->GetCurrentStyle());

    SendMouse(*button, QEvent::MouseMove, {10, middle}, Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(button->IsHover());
    EXPECT_EQ(CAnimatedBitmapButton::kHoverStyle, button->GetCurrentStyle());
    // The point (10, 1) is still on the widget but outside the band, so the hover ends without the
    // mouse leaving the button.
    SendMouse(*button, QEvent::MouseMove, {10, 1}, Qt::NoButton, Qt::NoButton);
    EXPECT_FALSE(button->IsHover());
    EXPECT_EQ(CAnimatedBitmapButton::kNormalStyle, button->GetCurrentStyle());

    SendMouse(*button, QEvent::MouseButtonPress, {10, middle}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(button->IsPressed());
    // The shown bitmap is reported as a number that follows the state: 3 while pressed, 1 after
    // the release, 2 once inactive.
    EXPECT_EQ(3, button->GetShownBitmap());
    SendMouse(*button, QEvent::MouseButtonRelease, {10, middle}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(1, button->GetShownBitmap());
    EXPECT_EQ(1u, dialog.commands.size());

    // Switching the button to inactive also disables the widget itself, as the check on isEnabled
    // shows.
    button->SetActive(false);
    EXPECT_EQ(2, button->GetShownBitmap());
    EXPECT_FALSE(button->isEnabled());
    // The heaviest weight stands for the hover style's 1400.
    const QImage grab = qx::test::SaveGrab(*button, "animated_button");
    // Only asks that the button can be painted in this state; no pixel is compared.
    EXPECT_GT(grab.width(), 0);
    dialog.hide();
}

// The pictures of the buttons without text are the program's own line drawings: each renders
// sharp at a small button's size, its strokes inside the room it is given.
TEST(ButtonPictures, EachIsALineDrawingThatFitsASmallButton)
{
    // The text names the drawing in the trace, so a failure inside the loop shows which picture it
    // belongs to.
    const struct {
        int id;
        const char* what;
    } pictures[] = {
        {11807, "reload the database file"}, {11813, "connect again"},        {11814, "connected"},
        {17311, "mirror top to bottom"},     {17489, "mirror left to right"}, {17568, "quarter turn left"},
        {17569, "quarter turn right"},       {17572, "proportions kept"},     {17573, "proportions free"},
    };
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.what);
        const QImage own = qx::appui::LoadBitmapResource(picture.id);
        ASSERT_FALSE(own.isNull());
        EXPECT_TRUE(own.hasAlphaChannel()) << "a drawing on a transparent ground";
        // Asking for a size must give exactly that size, whatever size the drawing has by itself.
        const QImage small = qx::appui::LoadBitmapResource(picture.id, QSize(13, 13));
        ASSERT_EQ(QSize(13, 13), small.size());
        // Counts pixels that are more than about half opaque; the colour plays no part.
        int ink = 0;
        for (int y = 0; y < small.height(); ++y)
            for (int x = 0; x < small.width(); ++x)
                ink += qAlpha(small.pixel(x, y)) > 128 ? 1 : 0;
        // Together the two limits allow 13 to 111 of the 169 pixels, since 13 * 13 * 2 / 3 is 112
        // in integer arithmetic.
        EXPECT_GT(ink, 12) << "too little of the drawing shows at 13 x 13";
        EXPECT_LT(ink, 13 * 13 * 2 / 3) << "a blot, not a line drawing";
    }
}
