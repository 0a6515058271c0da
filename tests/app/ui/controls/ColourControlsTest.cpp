/*
 * Checks a combo box with tickable items and several controls that paint themselves in set
 * colours, through their return values, the notifications a parent dialog receives and the pixels
 * of a grab. NotifyDialog logs each notification as a pair of control id and code, so a test can
 * count them after a click or key press. Colours are set as 0xBBGGRR and compared as red, green,
 * blue, so 0x0000FF shows as pure red. A control is shown before it is grabbed and hidden again at
 * the end.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QTest>

#include "app/ui/controls/CBanner.h"
#include "app/ui/controls/CButtonText.h"
#include "app/ui/controls/CCheckComboBox.h"
#include "app/ui/controls/CColorBanner.h"
#include "app/ui/controls/CColorComboBox.h"
#include "app/ui/controls/CColorStatic.h"
#include "app/ui/controls/CFontCache.h"
#include "app/ui/controls/CUnicodeDialog.h"
#include "app/ui/controls/ControlMessages.h"
#include "tests/app/ui/AppUiTestSupport.h"
#include "tests/support/ui/UiTestSupport.h"

using qx::test::Rgb;
using qx::test::SendMouse;

namespace {

class NotifyDialog : public CUnicodeDialog {
public:
    NotifyDialog() { resize(300, 300); }
    std::vector<std::pair<int, int>> notifications;

protected:
    // Logs the notification and reports it as handled; the order in the list is the order of
    // arrival.
    bool OnControlNotify(int id, int code) override
    {
        notifications.emplace_back(id, code);
        return true;
    }
};

}  // namespace

TEST(CCheckComboBox, TheTextItAnswersJoinsTheTickedItems)
{
    CCheckComboBox combo;
    for (const char* text : {"A", "B", "C"})
        combo.addItem(text);
    EXPECT_EQ("", combo.GetText());
    // SetCheck answers 0 when the item exists and -1 for an index before the first or after the
    // last item.
    EXPECT_EQ(0, combo.SetCheck(1, 1));
    EXPECT_EQ(0, combo.SetCheck(2, 1));
    EXPECT_EQ("B; C", combo.GetText());
    EXPECT_EQ(4, combo.GetTextLength());
    EXPECT_EQ(1, combo.GetCheck(1));
    EXPECT_EQ(-1, combo.SetCheck(3, 1));
    EXPECT_EQ(-1, combo.SetCheck(-1, 1));
    // Reading past the end gives 0, the same as for an item without a tick. Only SetCheck tells
    // the two apart.
    EXPECT_EQ(0, combo.GetCheck(3));
    combo.CheckAll(0);
    EXPECT_EQ("", combo.GetText());
    combo.CheckAll(1);
    EXPECT_EQ("A; B; C", combo.GetText());
    // Ticking leaves the selection alone: the first item, which a QComboBox makes current when it
    // is added, still is.
    EXPECT_EQ(0, combo.GetCurSel());
}

TEST(CCheckComboBox, MoreItemsThanTheTableHeldAreTickedSafely)
{
    CCheckComboBox combo;
    for (int i = 0; i < 700; ++i)
        combo.addItem(QString::number(i));
    EXPECT_EQ(0, combo.SetCheck(650, 1));
    // Ticked after 650 but named before it in the text, which follows the order of the items and
    // not that of the ticks.
    EXPECT_EQ(0, combo.SetCheck(300, 1));
    EXPECT_EQ(1, combo.GetCheck(650));
    EXPECT_EQ("300; 650", combo.GetText());
    combo.CheckAll(1);
    EXPECT_EQ(1, combo.GetCheck(699));
}

TEST(CCheckComboBox, ClicksAndSpaceTickItemsAndTellTheDialogButNeverSelect)
{
    NotifyDialog dialog;
    auto* combo = new CCheckComboBox;
    dialog.Place(combo, 3001, 7, 7, 100, 14);
    for (const char* text : {"A", "B", "C"})
        combo->addItem(text);
    // Adding the first item made it current. Clearing that lets the checks below show that no
    // click or key selects anything.
    combo->setCurrentIndex(-1);
    dialog.show();
    combo->showPopup();
    // The list must be laid out before its item rectangles are read.
    QApplication::processEvents();
    EXPECT_EQ(combo, CCheckComboBox::GetOpenList());
    QAbstractItemView* view = combo->view();
    // Item rectangles are in the coordinates of the viewport, so the mouse events are sent there
    // and not to the view.
    QWidget* list = view->viewport();
    const QRect first = view->visualRect(combo->model()->index(0, 0));
    const QRect last = view->visualRect(combo->model()->index(2, 0));

    // Below the last item: nothing.
    SendMouse(*list, QEvent::MouseButtonPress, QPoint(last.center().x(), last.bottom() + 3), Qt::LeftButton,
              Qt::LeftButton);
    SendMouse(*list, QEvent::MouseButtonRelease, QPoint(last.center().x(), last.bottom() + 3), Qt::LeftButton,
              Qt::NoButton);
    EXPECT_EQ("", combo->GetText());
    EXPECT_TRUE(dialog.notifications.empty());

    SendMouse(*list, QEvent::MouseButtonPress, first.center(), Qt::LeftButton, Qt::LeftButton);
    SendMouse(*list, QEvent::MouseButtonRelease, first.center(), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(1, combo->GetCheck(0));
    EXPECT_EQ((std::vector<std::pair<int, int>>{{3001, qx::appui::CBN_SELCHANGE}}), dialog.notifications);
    // The list stays open after a click, so several items can be ticked in a row.
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(-1, combo->currentIndex());

    // Space acts on the current row of the list, so the third row is made current first. This is
    // not the selection of the combo box, which stays at -1.
    view->setCurrentIndex(combo->model()->index(2, 0));
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_EQ(1, combo->GetCheck(2));
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_EQ(0, combo->GetCheck(2));
    // One click and two presses of Space: taking a tick away notifies the dialog just as setting
    // it does.
    EXPECT_EQ(3u, dialog.notifications.size());
    const QImage shot = qx::test::SaveGrab(*view->window(), "check_combobox_list");
    EXPECT_EQ(view->window()->size(), shot.size());
    // Return closes the list without selecting the current row, and the tick on "A" remains.
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(-1, combo->currentIndex());
    EXPECT_EQ("A", combo->GetText());

    // Nor does the closed box take one from the keyboard.
    combo->setFocus();
    // In a plain QComboBox the Down key would select an item here.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(-1, combo->currentIndex());
    dialog.hide();
}

TEST(CColorComboBox, SetColorSelectsARedFirstItemWithoutLabel)
{
    CUnicodeDialog dialog;
    auto* combo = new CColorComboBox;
    dialog.Place(combo, 3001, 7, 7, 80, 14);
    combo->AddColor(0x00FF00);
    combo->AddColor(0xFF0000);
    // The label brings an item of its own, the third after the two colours, and that item is
    // white.
    combo->SetText("Mehr");
    EXPECT_EQ(3, combo->count());
    EXPECT_EQ(0xFFFFFFu, combo->GetItemColor(2));
    EXPECT_EQ("Mehr", combo->GetLabel());
    // Red is not among the colours added. It takes the place of the first item and is not put in
    // front of it, since index 1 is still the blue 0xFF0000 below; had it been inserted, green
    // would be there.
    combo->SetColor(0x0000FF);
    EXPECT_EQ(0, combo->currentIndex());
    EXPECT_EQ(0x0000FFu, combo->GetSelectedColor());
    EXPECT_EQ("", combo->GetLabel());
    dialog.resize(200, 60);
    dialog.show();
    const QImage grab = qx::test::SaveGrab(*combo, "color_combobox");
    EXPECT_GT(qx::test::CountPixels(grab, grab.rect(), {255, 0, 0}), 100);

    combo->setCurrentIndex(1);
    EXPECT_EQ(0xFF0000u, combo->GetSelectedColor());
    combo->setCurrentIndex(-1);
    // With no item selected the answer is the invalid colour, which differs from any colour in the
    // list.
    EXPECT_EQ(qx::ui::CLR_INVALID, combo->GetSelectedColor());
    dialog.hide();
}

TEST(CColorStatic, TheUtf16TextIsInUseUntilAUtf8TextIsSet)
{
    CColorStatic label;
    // The window title is the text shown as long as no other has been set.
    label.setWindowTitle("Fenster");
    EXPECT_EQ(u"Fenster", label.GetDisplayText());
    label.SetTextW(u"Ωμέγα");
    EXPECT_EQ(u"Ωμέγα", label.GetDisplayText());
    // The text set last wins, whichever of the two encodings it came in.
    label.SetTextUtf8("Zeile");
    EXPECT_EQ(u"Zeile", label.GetDisplayText());
    label.SetTextColor(0x0000FF);
    label.SetBkColor(0x00FFFF);
    EXPECT_EQ(0x0000FFu, label.GetTextColor());
    EXPECT_EQ(0x00FFFFu, label.GetBkColor());
    label.resize(120, 24);
    label.show();
    const QImage grab = qx::test::SaveGrab(label, "color_static");
    // Near the corner and away from the text: 0x00FFFF is yellow, red and green without blue.
    EXPECT_EQ((Rgb{255, 255, 0}), qx::test::PixelAt(grab, 2, 2));
    // Only pixels of exactly the text colour count, and smoothed glyph edges are mixed with the
    // ground, so the limit is low.
    EXPECT_GT(qx::test::CountPixels(grab, grab.rect(), {255, 0, 0}), 5);
    label.hide();
}

TEST(CBanner, TheFontComesFromTheCacheAndTheTextSitsOnTheBand)
{
    CBanner banner;
    // Without any setting the banner uses size 16 and weight 400; changing the weight must lead to
    // the matching font of the cache.
    EXPECT_EQ(GetFontCache()->GetFont("Arial Unicode MS", 16, 400), banner.GetFont());
    banner.SetFontWeight(700);
    EXPECT_EQ(GetFontCache()->GetFont("Arial Unicode MS", 16, 700), banner.GetFont());
    banner.SetTextW(u"Ωμέγα");
    banner.SetBkColor(0xA0D2A0);
    banner.resize(150, 24);
    banner.show();
    const QImage grab = qx::test::SaveGrab(banner, "banner");
    // Two pixels from the right end, past the text, so the band is seen to fill the whole width.
    // The text itself is looked for in the left 70 pixels.
    EXPECT_EQ((Rgb{160, 210, 160}), qx::test::PixelAt(grab, 148, 2));
    EXPECT_GT(qx::test::CountPixels(grab, QRect(0, 0, 70, 24), {0, 0, 0}), 5);
    banner.hide();
}

TEST(CColorBanner, FillsItselfInItsColour)
{
    CColorBanner swatch;
    swatch.SetColor(0x0000FF);
    swatch.resize(40, 20);
    swatch.show();
    const QImage grab = qx::test::SaveGrab(swatch, "color_banner");
    // All 800 pixels must have the colour, so there is no room for a border or a text.
    EXPECT_EQ(40 * 20, qx::test::CountPixels(grab, grab.rect(), {255, 0, 0}));
    swatch.hide();
}

TEST(CButtonText, DrawsNothing)
{
    QWidget parent;
    parent.setStyleSheet("background: rgb(1, 2, 3)");
    parent.resize(60, 30);
    auto* placeholder = new CButtonText(&parent);
    placeholder->setWindowTitle("Text");
    // Covers the whole parent, so anything the control painted would lower the count of 1800
    // background pixels.
    placeholder->setGeometry(0, 0, 60, 30);
    parent.show();
    const QImage grab = qx::test::SaveGrab(parent, "button_text");
    EXPECT_EQ(60 * 30, qx::test::CountPixels(grab, grab.rect(), {1, 2, 3}));
    parent.hide();
}
