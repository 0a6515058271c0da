/*
 * Checks the layout info dialogs on two levels. The first tests feed counters straight into the
 * functions that compute times, shares and extents, and compare the finished texts. The others
 * open the full and the classic dialog through DoModal on a template with one rectangle and look
 * at the controls inside a ModalHost callback, which runs while the dialog exists. That answer
 * must be queued before DoModal, since the call returns only after the dialog has ended.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>

#include "app/editcmds/layout/CGraphLayoutInfoClassicDlg.h"
#include "app/editcmds/layout/CGraphLayoutInfoDlg.h"
#include "app/editcmds/layout/LayoutInfo.h"
#include "app/shell/CBoundingBoxInfoControl.h"
#include "app/shell/CPieChartControl.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "platform/sys/MemoryProfile.h"
#include "uikit/MessageBoxes.h"
#include "tests/app/editcmds/layout/LayoutFixture.h"
#include "tests/app/editor/EditorFixtures.h"

using namespace qx::editcmds;
using qx::test::FindControl;
using qx::ui::ModalAnswer;
using qx::ui::ModalHost;

namespace {

TEST(LayoutInfoFigures, TimeFormats)
{
    struct Case {
        float ms;
        const char* text;
    };
    // The unit is chosen before rounding: 59999 ms is still below a minute and so reads 60.00 s.
    // From a minute on the rest is cut, so 61500 ms gives 01:01 min, and 3723 s, which is 1 h 2
    // min 3 s, gives 01:02 h. A negative time gives an empty text.
    for (const Case& c : {Case{999.5f, "999.50 ms"}, Case{1000.0f, "1.00 s"}, Case{59999.0f, "60.00 s"},
                          Case{61500.0f, "01:01 min"}, Case{3723000.0f, "01:02 h"}, Case{-1.0f, ""},
                          Case{0.0f, "0.00 ms"}})
        EXPECT_EQ(FormatInfoTime(c.ms), c.text) << c.ms;
    struct Whole {
        std::int64_t ms;
        const char* text;
    };
    // The classic dialog takes whole milliseconds and shows them without decimals below one
    // second; from there on its texts look like those above.
    for (const Whole& c : {Whole{999, "999 ms"}, Whole{1500, "1.50 s"}, Whole{61500, "01:01 min"},
                           Whole{7200000, "02:00 h"}, Whole{-1, ""}})
        EXPECT_EQ(FormatClassicInfoTime(c.ms), c.text) << c.ms;
}

TEST(LayoutInfoFigures, UnitSharesAndExtent)
{
    qx::platform::MemoryProfile profile;
    // Nothing is stored yet, so millimetres are the default; further down the unknown value 7
    // falls back to them too.
    EXPECT_EQ(ReadInfoUnit(profile).text, "mm");
    profile.WriteProfileInt("Unit", "Unit", 1);
    const InfoUnit inch = ReadInfoUnit(profile);
    EXPECT_EQ(inch.text, "in");
    profile.WriteProfileInt("Unit", "Unit", 7);
    EXPECT_EQ(ReadInfoUnit(profile).text, "mm");

    InfoCounters counters;
    // Times are counted in microseconds and lengths in ten-thousandths of a millimetre: 2500000 is
    // 2.50 s, and 254000 is 25.4 mm, which makes 1.00 in.
    counters.markTime = 2500000;
    counters.markLength = 254000;
    counters.jumpCount = 3;
    counters.markCount = 17;
    const InfoFigures f = ComputeInfoFigures(counters, inch);
    EXPECT_EQ(f.markedDistance, "1.00 in");
    // Marking is the only time counted, so it takes the whole total and the other parts get
    // nothing.
    EXPECT_EQ(f.shareTexts[kPartMarking], "100.00%");
    for (int part : {kPartJump, kPartMarkDelays, kPartJumpDelays, kPartStrokeDelays})
        EXPECT_EQ(f.shareTexts[static_cast<std::size_t>(part)], "0.00%");
    EXPECT_EQ(f.timeTexts[kPartMarking], "2.50 s");
    // The polygon text comes from the jump count and the way points from the mark count.
    EXPECT_EQ(f.polygons, "3");
    EXPECT_EQ(f.wayPoints, "17");

    // The job's extra time counts in the total only.
    counters.extraTime = 2500000;
    // 2.5 s of marking and 2.5 s extra make a total of 5 s, so the marking share drops to half
    // although its own time is the same.
    const InfoFigures g = ComputeInfoFigures(counters, {"mm", 1.0f});
    EXPECT_EQ(g.totalText, "5.00 s");
    EXPECT_EQ(g.shareTexts[kPartMarking], "50.00%");

    // With no time counted there is no total to divide by, and the share must still read as zero.
    InfoCounters nothing;
    const InfoFigures empty = ComputeInfoFigures(nothing, {"mm", 1.0f});
    EXPECT_EQ(empty.shareTexts[kPartMarking], "0.00%");
}

TEST(LayoutInfoFigures, ClassicFigures)
{
    InfoCounters c;
    // The microseconds are cut to whole milliseconds before formatting: 1500999 becomes 1500 ms,
    // and 999999 further down stays at 999 ms instead of being rounded up to a second.
    c.markTime = 1500999;
    // The limits span from -10 to 20 mm, so the width is 30 mm although neither limit shows that
    // number.
    c.xMin = -100000;
    c.xMax = 200000;
    c.yMin = 0;
    c.yMax = 50000;
    const ClassicInfoFigures f = ComputeClassicInfoFigures(c, {"mm", 1.0f});
    EXPECT_EQ(f.markingTime, "1.50 s");
    // The two escaped bytes are the plus-minus sign in UTF-8.
    EXPECT_EQ(f.xRange, "\xC2\xB1Xmax = -10.00 ; 20.00 mm");
    EXPECT_EQ(f.width, "30.00 mm");
    EXPECT_EQ(f.height, "5.00 mm");
    c.markTime = 999999;
    EXPECT_EQ(ComputeClassicInfoFigures(c, {"mm", 1.0f}).markingTime, "999 ms");
}

// Fixture with a template of one rectangle on layer 0, reaching from -10 to 20 mm in x and from 0
// to 5 mm in y. The dialog tests take their expected ranges and sizes from it.
class LayoutInfoDialogs : public qx::test::LayoutTest {
protected:
    void SetUp() override
    {
        LayoutTest::SetUp();
        AddParameterSet(2, nullptr);
        auto rect = qx::test::Rect(0, -100000, 0, 200000, 50000);
        editor.templateText = rect->GetTemplateText() + "\n";
    }
    static std::string Text(const QWidget& dialog, int id)
    {
        auto* label = FindControl<QLabel>(&dialog, id);
        // A missing label gives a text of its own, so it cannot pass for a label that is empty.
        return label != nullptr ? label->text().toStdString() : "<none>";
    }
};

TEST_F(LayoutInfoDialogs, FullDialogShowsTheDryRun)
{
    CGraphLayoutInfoDlg dialog;
    dialog.SetEditor(&editor);
    // The checks sit in the callback because the controls are there to be read only while DoModal
    // runs; IDOK then ends the dialog.
    ModalHost::Expect(ModalAnswer{qx::ui::IDOK, {}, [&](QWidget& shown) {
                                      EXPECT_EQ(shown.windowTitle().toStdString(), "Vorlage Job");
                                      EXPECT_EQ(Text(shown, 14950), "Markierzeit:");
                                      EXPECT_NE(Text(shown, CGraphLayoutInfoDlg::kValues[0]), "");
                                      EXPECT_NE(Text(shown, CGraphLayoutInfoDlg::kValues[0]), "-");
                                      // The last share belongs to the total and is written without
                                      // decimals, unlike the shares of the parts.
                                      EXPECT_EQ(Text(shown, CGraphLayoutInfoDlg::kShares[5]), "100%");
                                      EXPECT_NE(Text(shown, CGraphLayoutInfoDlg::IDC_MARKED).find(" mm"),
                                                std::string::npos);
                                      auto* chart = FindControl<CPieChartControl>(&shown, CGraphLayoutInfoDlg::IDC_CHART);
                                      // A failed ASSERT inside the callback leaves only the
                                      // callback, so DoModal still ends and the test goes on from
                                      // there.
                                      ASSERT_NE(chart, nullptr);
                                      EXPECT_GE(chart->GetPieceCount(), 1);
                                      auto* box = FindControl<CBoundingBoxInfoControl>(&shown, CGraphLayoutInfoDlg::IDC_BOX);
                                      // The box holds millimetres, so the rectangle's limits of
                                      // -100000 and 200000 arrive as -10 and 20.
                                      EXPECT_FLOAT_EQ(box->m_fX1, -10.0f);
                                      EXPECT_FLOAT_EQ(box->m_fX2, 20.0f);
                                      const QImage grab = qx::test::SaveGrab(shown, "layout-info-dialog");
                                      EXPECT_EQ("", qx::test::ClippedTexts(shown));
                                      auto* legend = FindControl(&shown, CGraphLayoutInfoDlg::kLegends[0]);
                                      // The middle of the legend is mapped to the dialog, as the
                                      // grab covers the dialog and not the single control.
                                      const QPoint l = legend->mapTo(&shown, legend->rect().center());
                                      EXPECT_EQ(qx::test::PixelAt(grab, l.x(), l.y()), (qx::test::Rgb{146, 208, 85}));
                                      auto* ok = FindControl(&shown, CGraphLayoutInfoDlg::IDC_OK);
                                      // The point lies four pixels inside the left edge, to meet
                                      // the button's face and not its caption.
                                      const QPoint o = ok->mapTo(&shown, QPoint(4, ok->height() / 2));
                                      EXPECT_EQ(qx::test::PixelAt(grab, o.x(), o.y()), (qx::test::Rgb{234, 234, 234}));
                                      // Centred on the panel's window.
                                      EXPECT_EQ(shown.x(), (1200 - shown.width()) / 2);
                                  }});
    dialog.DoModal();
}

TEST_F(LayoutInfoDialogs, WithoutJobTheValuesStayEmpty)
{
    // The job name must be changed before the dialog looks the job up. Without a job the title
    // falls back to a general one, the values stay empty and the chart gets no pieces.
    client->SetActualJobName("Missing");
    CGraphLayoutInfoDlg dialog;
    dialog.SetEditor(&editor);
    ModalHost::Expect(ModalAnswer{qx::ui::IDOK, {}, [&](QWidget& shown) {
                                      EXPECT_EQ(shown.windowTitle().toStdString(), "Parameter bearbeiten");
                                      EXPECT_EQ(Text(shown, CGraphLayoutInfoDlg::kValues[0]), "");
                                      EXPECT_EQ(Text(shown, CGraphLayoutInfoDlg::IDC_POLYGONS), "");
                                      EXPECT_EQ(FindControl<CPieChartControl>(&shown, CGraphLayoutInfoDlg::IDC_CHART)
                                                    ->GetPieceCount(),
                                                0);
                                  }});
    dialog.DoModal();
}

TEST_F(LayoutInfoDialogs, EmptyTemplateHasABoxFromZeroToZero)
{
    // An empty template leaves no limits to measure; both dialogs must then show zeros, not
    // leftover start values of a search for the smallest and largest point.
    editor.templateText.clear();
    for (int classic = 0; classic < 2; ++classic) {
        std::unique_ptr<CUnicodeDialog> dialog;
        if (classic) {
            auto d = std::make_unique<CGraphLayoutInfoClassicDlg>();
            d->SetEditor(&editor);
            // The editor is set through the concrete type, then ownership moves to the common
            // base, so the rest of the loop serves both dialogs.
            dialog = std::move(d);
        } else {
            auto d = std::make_unique<CGraphLayoutInfoDlg>();
            d->SetEditor(&editor);
            dialog = std::move(d);
        }
        // The callback may capture the loop's variables by reference, because it runs inside
        // DoModal in the same pass.
        ModalHost::Expect(ModalAnswer{qx::ui::IDOK, {}, [&](QWidget& shown) {
                                          if (classic) {
                                              EXPECT_EQ(Text(shown, CGraphLayoutInfoClassicDlg::IDC_XRANGE),
                                                        "\xC2\xB1Xmax = 0.00 ; 0.00 mm");
                                              EXPECT_EQ(Text(shown, CGraphLayoutInfoClassicDlg::IDC_WIDTH), "0.00 mm");
                                          } else {
                                              auto* box = FindControl<CBoundingBoxInfoControl>(&shown,
                                                                                               CGraphLayoutInfoDlg::IDC_BOX);
                                              EXPECT_EQ(box->m_fX1, 0.0f);
                                              EXPECT_EQ(box->m_fX2, 0.0f);
                                              EXPECT_EQ(Text(shown, CGraphLayoutInfoDlg::kShares[0]), "0.00%");
                                          }
                                      }});
        dialog->DoModal();
    }
}

TEST_F(LayoutInfoDialogs, WithoutPanelBothSayUnknownErrorAndClose)
{
    for (int classic = 0; classic < 2; ++classic) {
        // The log is emptied for each dialog, so index 1 below means the second box of this pass
        // and not one from the pass before.
        ModalHost::Reset();
        std::unique_ptr<CUnicodeDialog> dialog;
        if (classic)
            dialog = std::make_unique<CGraphLayoutInfoClassicDlg>();
        else
            dialog = std::make_unique<CGraphLayoutInfoDlg>();
        // SetEditor is not called on these dialogs, so they find no panel. The first answer is for
        // the dialog itself, which must already be closed when the callback sees it, and the
        // second for its error message.
        ModalHost::Expect(ModalAnswer{qx::ui::IDOK, {}, [](QWidget& shown) {
                                          EXPECT_FALSE(shown.isVisible()) << "closed at once";
                                      }});
        ModalHost::Expect(qx::ui::IDOK);
        EXPECT_EQ(dialog->DoModal(), qx::ui::IDOK);
        // Makes sure the second log entry exists before it is read; the first is the dialog.
        ASSERT_GE(ModalHost::Log().size(), 2u);
        EXPECT_EQ(ModalHost::Log()[1].text, "Unbekannter Fehler!");
    }
}

TEST_F(LayoutInfoDialogs, ClassicDialogShowsRangesAndSizes)
{
    CGraphLayoutInfoClassicDlg dialog;
    dialog.SetEditor(&editor);
    // The classic dialog shows the same rectangle as limits and as sizes: -10 to 20 mm in x makes
    // a width of 30 mm, and 0 to 5 mm in y a height of 5 mm.
    ModalHost::Expect(ModalAnswer{qx::ui::IDOK, {}, [&](QWidget& shown) {
                                      EXPECT_EQ(Text(shown, CGraphLayoutInfoClassicDlg::IDC_XRANGE),
                                                "\xC2\xB1Xmax = -10.00 ; 20.00 mm");
                                      EXPECT_EQ(Text(shown, CGraphLayoutInfoClassicDlg::IDC_WIDTH), "30.00 mm");
                                      EXPECT_EQ(Text(shown, CGraphLayoutInfoClassicDlg::IDC_HEIGHT), "5.00 mm");
                                      // The group box has to be there but without a title.
                                      EXPECT_EQ(FindControl<QGroupBox>(&shown, CGraphLayoutInfoClassicDlg::IDC_GEOMETRY)->title().toStdString(), "");
                                      EXPECT_NE(Text(shown, CGraphLayoutInfoClassicDlg::IDC_MARKING_TIME), "");
                                      qx::test::SaveGrab(shown, "layout-info-classic-dialog");
                                      EXPECT_EQ("", qx::test::ClippedTexts(shown));
                                  }});
    dialog.DoModal();
}

}  // namespace
