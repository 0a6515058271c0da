/*
 * Builds one dialog from a table of controls, shows it and checks the picture it gives.
 * ShowcaseDialog hands the table to CUnicodeDialog and then sets up the controls by their ids.
 * Each test shows the dialog, lets Qt handle its events, grabs the picture and reads pixels. The
 * probes for the controls take their places from the widgets' geometry. The two tests differ in
 * the custom colours flag, which decides the dialog's background.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include "app/ui/controls/CBackgroundButton.h"
#include "app/ui/controls/CBanner.h"
#include "app/ui/controls/CCheckComboBox.h"
#include "app/ui/controls/CColorBanner.h"
#include "app/ui/controls/CUnicodeDialog.h"
#include "app/ui/controls/CUnicodeStatic.h"
#include "tests/app/ui/AppUiTestSupport.h"
#include "tests/support/ui/UiTestSupport.h"

using qx::appui::DialogItem;
using qx::appui::MakeControl;
using qx::test::CountPixels;
using qx::test::PixelAt;
using qx::test::Rgb;

namespace {

// 300 × 200 pixels is 200 × 123 dialog units.
constexpr DialogItem kItems[] = {
    {9101, MakeControl<CBanner>, 0, 0, 200, 16, 0},
    {9102, MakeControl<CColorBanner>, 160, 24, 32, 16, 0},
    {9001, MakeControl<CUnicodeStatic>, 7, 28, 140, 10, 9001},
    {CBackgroundButton::kProductNameId, MakeControl<CBackgroundButton>, 7, 48, 80, 16, 0},
    {9103, MakeControl<CCheckComboBox>, 7, 74, 120, 14, 0},
};
// The axes scale differently: 200 units become 300 pixels, 123 units become 200. That is why the
// tests ask the widgets for their rectangles instead of reusing the numbers of the table.
constexpr qx::appui::DialogTemplate kTemplate{9001, 200, 123, kItems};

class ShowcaseDialog : public CUnicodeDialog {
public:
    explicit ShowcaseDialog(bool customColors) : CUnicodeDialog(kTemplate, nullptr, customColors)
    {
        auto* banner = Item<CBanner>(9101);
        banner->SetTextW(u"Ωμέγα");
        banner->SetBkColor(0xA0D2A0);
        banner->SetFontWeight(700);
        // Colours are given with red in the lowest byte, so 0x0000FF is the red that the test
        // reads back as 255, 0, 0.
        Item<CColorBanner>(9102)->SetColor(0x0000FF);
        Item<CBackgroundButton>(CBackgroundButton::kProductNameId)->SetBackgroundColor(0xD0D0D0);
        auto* checks = Item<CCheckComboBox>(9103);
        for (const char* text : {"Laser", "Kopf", "Linse"})
            checks->addItem(text);
        // Indexes 0 and 2 are "Laser" and "Linse"; GetText later joins them to "Laser; Linse".
        checks->SetCheck(0, 1);
        checks->SetCheck(2, 1);
    }
};

QRect Geometry(const QWidget* control)
{
    return control->geometry();
}

}  // namespace

TEST(DialogScreenshot, ACustomColouredDialogWithBannersButtonAndCheckList)
{
    qx::test::ScopedCatalogue catalogue;
    ShowcaseDialog dialog(true);
    ASSERT_EQ(QSize(300, 200), dialog.size());
    dialog.show();
    QApplication::processEvents();
    const QImage grab = qx::test::SaveGrab(dialog, "unicode_dialog_custom");
    ASSERT_EQ(QSize(300, 200), grab.size());

    EXPECT_EQ((Rgb{234, 234, 234}), PixelAt(grab, 290, 190));  // dialog background
    const QRect banner = Geometry(dialog.GetDlgItem(9101));
    EXPECT_EQ((Rgb{160, 210, 160}), PixelAt(grab, banner.right() - 2, banner.top() + 2));
    EXPECT_GT(CountPixels(grab, banner, {0, 0, 0}), 5);  // "Ωμέγα" on the band
    EXPECT_EQ((Rgb{255, 0, 0}), PixelAt(grab, Geometry(dialog.GetDlgItem(9102)).center().x(),
                                        Geometry(dialog.GetDlgItem(9102)).center().y()));
    const QRect label = Geometry(dialog.GetDlgItem(9001));
    EXPECT_GT(CountPixels(grab, label, {0, 0, 0}), 10);
    EXPECT_EQ((Rgb{234, 234, 234}), PixelAt(grab, label.left() + 1, label.bottom() - 1));

    const QRect button = Geometry(dialog.GetDlgItem(CBackgroundButton::kProductNameId));
    int dark = 0;
    // The margins keep the button's frame out of the count. The limit of 80 takes in smoothed
    // glyph edges that are not pure black, while the face colour 0xD0D0D0 (208) stays well above
    // it.
    for (int y = button.top() + 3; y < button.bottom() - 2; ++y)
        for (int x = button.left() + 6; x < button.right() - 5; ++x) {
            const Rgb c = PixelAt(grab, x, y);
            dark += c.r < 80 && c.g < 80 && c.b < 80;
        }
    EXPECT_GT(dark, 10);
    EXPECT_EQ("Laser; Linse", dialog.Item<CCheckComboBox>(9103)->GetText());
    dialog.hide();
}

TEST(DialogScreenshot, WithoutCustomColoursTheDialogKeepsTheStylesWindowColour)
{
    qx::test::ScopedCatalogue catalogue;
    ShowcaseDialog dialog(false);
    dialog.show();
    QApplication::processEvents();
    const QImage grab = qx::test::SaveGrab(dialog, "unicode_dialog_plain");
    // The colour depends on the style in use, so the expected value is read from the palette and
    // not written down.
    const QColor window = dialog.palette().color(QPalette::Window);
    EXPECT_EQ((Rgb{window.red(), window.green(), window.blue()}), PixelAt(grab, 290, 190));
    EXPECT_EQ(window, QApplication::palette().color(QPalette::Window));
    dialog.hide();
}
