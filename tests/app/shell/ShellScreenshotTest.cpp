// The shell's controls side by side in a dialog, as the layout information dialog and the
// tabs show them; the probes of the single controls hold in the grab.
#include <gtest/gtest.h>

#include <QApplication>

#include "app/shell/CBoundingBoxInfoControl.h"
#include "app/shell/CPieChartControl.h"
#include "app/shell/CStaticFont.h"
#include "app/shell/CStockButton.h"
#include "app/ui/controls/CUnicodeDialog.h"
#include "core/graphics/fonts/CCFont.h"
#include "tests/app/shell/ShellFixtures.h"
#include "tests/app/ui/AppUiTestSupport.h"
#include "tests/support/ui/UiTestSupport.h"

using qx::appui::DialogItem;
using qx::appui::MakeControl;
using qx::test::PixelAt;
using qx::test::Rgb;

namespace {

constexpr int kPie = 9501, kLegendA = 9502, kLegendB = 9503, kLegendC = 9504, kBox = 9505, kTabPlain = 9506,
              kTabActive = 9507, kFont = 9508;

// Places in dialog units; the test dialog then sets the exact pixel sizes the probes need.
constexpr DialogItem kShowcaseItems[] = {
    {kPie, MakeControl<CPieChartControl>, 7, 7, 67, 62, 0},
    {kLegendA, MakeControl<CPieLegendControl>, 80, 10, 8, 7, 0},
    {kLegendB, MakeControl<CPieLegendControl>, 80, 24, 8, 7, 0},
    {kLegendC, MakeControl<CPieLegendControl>, 80, 38, 8, 7, 0},
    {kBox, MakeControl<CBoundingBoxInfoControl>, 7, 76, 200, 123, 0},
    {kTabPlain, MakeControl<CStockButton>, 220, 7, 67, 18, 0},
    {kTabActive, MakeControl<CStockButton>, 293, 7, 67, 18, kTabActive},
    {kFont, MakeControl<CStaticFont>, 220, 76, 133, 62, 0},
};
constexpr qx::appui::DialogTemplate kShowcaseTemplate{0, 370, 212, kShowcaseItems};

class ShowcaseDialog : public CUnicodeDialog {
public:
    explicit ShowcaseDialog(CCFont& font) : CUnicodeDialog(kShowcaseTemplate, nullptr, true)
    {
        auto place = [this](int id, int x, int y, int w, int h) { GetDlgItem(id)->setGeometry(x, y, w, h); };
        place(kPie, 10, 10, 100, 100);
        place(kLegendA, 120, 16, 12, 12);
        place(kLegendB, 120, 40, 12, 12);
        place(kLegendC, 120, 64, 12, 12);
        place(kBox, 10, 120, 300, 200);
        place(kTabPlain, 330, 10, 100, 30);
        place(kTabActive, 440, 10, 100, 30);
        place(kFont, 330, 120, 200, 100);
        auto* pie = Item<CPieChartControl>(kPie);
        pie->AddPiece(50.0f, 0x4040C0);
        pie->AddPiece(30.0f, 0x40A040);
        pie->AddPiece(20.0f, 0xC06020);
        Item<CPieLegendControl>(kLegendA)->SetColor(0x4040C0);
        Item<CPieLegendControl>(kLegendB)->SetColor(0x40A040);
        Item<CPieLegendControl>(kLegendC)->SetColor(0xC06020);
        Item<CBoundingBoxInfoControl>(kBox)->SetBox(0.0f, 0.0f, 100.0f, 50.0f, "mm");
        auto* plain = Item<CStockButton>(kTabPlain);
        plain->SetBackgroundColor(0xE3E3E3);
        plain->SetAccentColor(0x6464FF);
        auto* active = Item<CStockButton>(kTabActive);
        active->SetBackgroundColor(0x6464FF);
        active->SetAccentColor(0x6464FF);
        auto* preview = Item<CStaticFont>(kFont);
        preview->m_pFont = &font;
        preview->m_fScale = 100.0f;
        preview->SetText("IIIII");
    }
};

}  // namespace

TEST(ShellScreenshot, PieLegendBoxTabsAndFontPreviewInADialog)
{
    qx::test::ScopedCatalogue catalogue("9507\tLaser-Betrieb\n");
    auto font = qx::test::MakeStrokeFont();
    ShowcaseDialog dialog(*font);
    dialog.resize(550, 330);
    dialog.show();
    QApplication::processEvents();
    const QImage grab = qx::test::SaveGrab(dialog, "shell_controls");

    // The pie at (10,10) with the probes of its own test.
    EXPECT_EQ((Rgb{192, 64, 64}), PixelAt(grab, 10 + 55, 10 + 10));
    EXPECT_EQ((Rgb{64, 160, 64}), PixelAt(grab, 10 + 20, 10 + 70));
    EXPECT_EQ((Rgb{32, 96, 192}), PixelAt(grab, 10 + 30, 10 + 20));
    EXPECT_EQ((Rgb{64, 160, 64}), PixelAt(grab, 126, 46));  // a legend swatch
    // The box at (10,120).
    EXPECT_EQ((Rgb{0, 176, 240}), PixelAt(grab, 10 + 0, 120 + 100));
    // The tab without caption at (330,10).
    EXPECT_EQ((Rgb{227, 227, 227}), PixelAt(grab, 330 + 50, 10 + 10));
    EXPECT_EQ((Rgb{255, 100, 100}), PixelAt(grab, 330 + 50, 10 + 26));
    // The captioned active tab has dark text on its colour.
    EXPECT_GT(qx::test::CountNear(grab, QRect(440, 10, 100, 24), 0, 0, 0, 60), 10);
    // The font preview at (330,120): white with black strokes.
    EXPECT_EQ((Rgb{255, 255, 255}), PixelAt(grab, 330 + 199, 120 + 1));
    EXPECT_GT(qx::test::CountPixels(grab, QRect(330, 120, 200, 100), {0, 0, 0}), 100);
    dialog.hide();
}
