/*
 * Drives the classic and the full fill dialog on one ellipse in a test document and checks where
 * the entered values end up. A test presets fill properties, opens a dialog, changes controls,
 * calls the handler that a click would reach, and reads back the ellipse's fill, the profile keys
 * or the commands sent. Answers to message boxes are queued before the step that raises them.
 * Where a dialog is still open at the end, the test closes it with EndDialog().
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include "app/editcmds/CGraphFillParameterClassicDlg.h"
#include "app/editcmds/CGraphFillParameterDlg.h"
#include "app/editorbase/CGraphFillProperties.h"
#include "app/editorbase/CGraphTextProperties.h"
#include "app/ui/dbclient/MarkingField.h"
#include "core/orders/COrder.h"
#include "tests/app/componentpages/PageFixture.h"

using qx::test::FindControl;
using Fill = CGraphFillProperties;
using Base = CGraphFillParameterBaseDlg;

namespace {

class FillDialog : public qx::test::PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        // At 10000 units per millimetre this is 20 x 10 mm, while the fill distances checked below
        // are in micrometres.
        ellipse = static_cast<CGraphEllipseComponent*>(Add(qx::test::Ellipse(0, 0, 200000, 100000)));
        host->SetComponent(ellipse);
    }
    // Opens the dialog on the ellipse (its OnInitDialog runs when it is shown).
    void Open(Base& dialog)
    {
        // Host and target must be in place before show(), because the initialisation there works
        // on them. ASSERT_TRUE below leaves only this helper, so the calling test goes on after a
        // failed Open().
        dialog.m_pHost = host;
        dialog.SetTarget(ellipse, model.get(), controller.get());
        dialog.show();
        ASSERT_TRUE(dialog.isVisible());
    }
    Fill& EllipseFill() { return *ellipse->GetFill(); }
    static void Set(Base& dialog, int id, const char* text) { FindControl<QLineEdit>(&dialog, id)->setText(text); }
    static QAbstractButton* Box(Base& dialog, int id) { return FindControl<QAbstractButton>(&dialog, id); }
    // An absent key reads as "none", which tells a key that was not written from one that was.
    std::string Key(const char* key) { return profile.GetProfileString(Base::kProfileSection, key, "none"); }
    CGraphEllipseComponent* ellipse = nullptr;
};

TEST_F(FillDialog, LineDistanceIsClampedAndStoredInMicrometres)
{
    // 0.001 mm is 1 µm and is raised to 5, 600 mm is 600000 µm and is cut to 500000, 2 mm passes
    // as 2000, and 0.1 inch is 2.54 mm, so 2540. The inch case stands last because SetInch() stays
    // in force for the passes after it.
    struct Case {
        bool inch;
        const char* typed;
        float stored;
    } cases[] = {{false, "0.001", 5.0f}, {false, "600", 500000.0f}, {false, "2", 2000.0f}, {true, "0.1", 2540.0f}};
    for (const Case& c : cases) {
        if (c.inch)
            SetInch();
        CGraphFillParameterClassicDlg dialog;
        Open(dialog);
        Box(dialog, Base::IDC_FILL)->setChecked(true);
        // setChecked() does not emit clicked(), so the click handler is called by hand.
        dialog.OnFillClicked();
        Set(dialog, Base::IDC_LINE_DISTANCE, c.typed);
        dialog.OnOK();
        EXPECT_FALSE(dialog.isVisible()) << c.typed;
        EXPECT_FLOAT_EQ(EllipseFill().GetFloatValue(Fill::kLineDistance), c.stored) << c.typed;
    }
}

TEST_F(FillDialog, MultipleFillOffStoresOnePass)
{
    // Three stored passes make the multiple-fill box open ticked, with 3 in its edit. Clearing the
    // box must bring the count down to 1, both in the fill and in the profile's Level key.
    EllipseFill().SetInt(Fill::kFillPasses, 3);
    EllipseFill().SetInt(Fill::kFillingOn, 1);
    CGraphFillParameterClassicDlg dialog;
    Open(dialog);
    EXPECT_TRUE(Box(dialog, Base::IDC_MULTIPLE)->isChecked());
    EXPECT_EQ(FindControl<QLineEdit>(&dialog, Base::IDC_PASSES)->text().toStdString(), "3");
    Box(dialog, Base::IDC_MULTIPLE)->setChecked(false);
    dialog.OnMultipleClicked();
    EXPECT_FALSE(FindControl(&dialog, Base::IDC_PASSES)->isEnabled());
    dialog.OnOK();
    EXPECT_EQ(EllipseFill().GetIntValue(Fill::kFillPasses), 1);
    EXPECT_EQ(profile.GetProfileInt(Base::kProfileSection, "Level", -1), 1);
}

TEST_F(FillDialog, NoChangeSendsNothingAndWritesNoKey)
{
    // The second pass runs in inches, where a distance converted for display and back could look
    // like an edit.
    for (bool inch : {false, true}) {
        if (inch)
            SetInch();
        CGraphFillParameterClassicDlg dialog;
        Open(dialog);
        dialog.OnOK();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), 1);
        EXPECT_EQ(Commands(), 0u) << inch;
        for (const char* key : {"FillDir", "DirOffset", "LineDist", "OutlineDist"})
            EXPECT_EQ(Key(key), "none") << key;
    }
}

TEST_F(FillDialog, FillAndOutlineMayNotBothBeOff)
{
    CGraphFillParameterClassicDlg dialog;
    Open(dialog);
    Box(dialog, Base::IDC_FILL)->setChecked(false);
    Box(dialog, Base::IDC_OUTLINE)->setChecked(false);
    // The answer is queued first, because OnOK() itself raises the message box. With both boxes
    // off the dialog must refuse, stay open and send no command.
    qx::ui::ModalHost::Expect(1);  // 16199
    dialog.OnOK();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Commands(), 0u);
    ASSERT_FALSE(qx::ui::ModalHost::Log().empty());
    EXPECT_NE(qx::ui::ModalHost::Log().back().text.find("Außenlinien"), std::string::npos);
    dialog.EndDialog(2);
}

TEST_F(FillDialog, AnInvalidPassCountKeepsFillingOn)
{
    EllipseFill().SetInt(Fill::kFillingOn, 1);
    EllipseFill().SetInt(Fill::kFillPasses, 2);
    CGraphFillParameterClassicDlg dialog;
    Open(dialog);
    // 11 passes is outside the accepted range and 4 is inside it. The range check also runs when
    // filling is being switched off, and a failed check puts the tick back.
    Set(dialog, Base::IDC_PASSES, "11");
    Box(dialog, Base::IDC_FILL)->setChecked(false);
    qx::ui::ModalHost::Expect(1);  // the range message
    dialog.OnFillClicked();
    EXPECT_TRUE(Box(dialog, Base::IDC_FILL)->isChecked());
    Set(dialog, Base::IDC_PASSES, "4");
    Box(dialog, Base::IDC_FILL)->setChecked(false);
    dialog.OnFillClicked();
    EXPECT_FALSE(Box(dialog, Base::IDC_FILL)->isChecked());
    dialog.EndDialog(2);
}

// ---------------------------------------------------------------- the full dialog

using Full = CGraphFillParameterDlg;

TEST_F(FillDialog, MeanderDisablesSortedAndBidirectionalButKeepsThem)
{
    EllipseFill().SetInt(Fill::kFillingOn, 1);
    // kFlag21 holds the state of the sorted box and kFlag22 that of the meander box, as the checks
    // below show.
    EllipseFill().SetInt(Fill::kFlag21, 1);
    Full dialog;
    Open(dialog);
    EXPECT_TRUE(FindControl(&dialog, Full::IDC_SORTED)->isEnabled());
    Box(dialog, Full::IDC_MEANDER)->setChecked(true);
    dialog.DispatchCommand(Full::IDC_MEANDER);
    EXPECT_FALSE(FindControl(&dialog, Full::IDC_SORTED)->isEnabled());
    EXPECT_FALSE(FindControl(&dialog, Full::IDC_BIDIRECTIONAL)->isEnabled());
    // Disabling the box leaves its tick alone, so OK stores 1 for meander and still 1 for sorted.
    EXPECT_TRUE(Box(dialog, Full::IDC_SORTED)->isChecked());
    dialog.OnOK();
    EXPECT_EQ(EllipseFill().GetIntValue(Fill::kFlag22), 1);
    EXPECT_EQ(EllipseFill().GetIntValue(Fill::kFlag21), 1);
}

TEST_F(FillDialog, OutlineDistanceIsClampedToTenMillimetres)
{
    Full dialog;
    Open(dialog);
    // -12 mm is -12000 µm and is cut to the lower limit of -10000. The profile gets the limited
    // value too, as text with five decimals.
    Set(dialog, Full::IDC_OUTLINE_DISTANCE, "-12");
    dialog.OnOK();
    EXPECT_FLOAT_EQ(EllipseFill().GetFloatValue(Fill::kOutlineOffset), -10000.0f);
    EXPECT_EQ(Key("OutlineOffset"), "-10000.00000");
}

TEST_F(FillDialog, IndexListsFollowTheParameterSet)
{
    AddParameterSet(3, "3");
    // Index 5 has no entry in an outline list of three, so that list falls back to its first row.
    ellipse->SetParameterIndex(5, 0);
    Full dialog;
    Open(dialog);
    auto* outline = FindControl<QComboBox>(&dialog, Full::IDC_OUTLINE_INDEX);
    auto* fill = FindControl<QComboBox>(&dialog, Full::IDC_FILL_INDEX);
    ASSERT_EQ(outline->count(), 3);
    // The extra first row "wie Außenlinie" makes a fill row number equal to the index it stands
    // for, while an outline row stands for the index one higher.
    ASSERT_EQ(fill->count(), 4);
    EXPECT_EQ(fill->itemText(0).toStdString(), "wie Außenlinie");
    EXPECT_EQ(fill->itemText(3).toStdString(), "3");
    EXPECT_EQ(outline->currentIndex(), 0);
    dialog.EndDialog(2);
}

TEST_F(FillDialog, OnlyTheFillIndexChangedSendsTheIndexAlone)
{
    AddParameterSet(3, "3");
    ellipse->SetParameterIndex(2, 0);
    Full dialog;
    Open(dialog);
    // Fill row 2 stands for index 2. The outline index 2 travels along unchanged in the same pair,
    // giving (2, 2), and no fill property goes with it.
    FindControl<QComboBox>(&dialog, Full::IDC_FILL_INDEX)->setCurrentIndex(2);
    dialog.OnOK();
    ASSERT_EQ(Commands(), 1u);
    // Only index pairs: the one applied and the one kept for undo.
    const auto held = LastPropertyCommand()->GetHeldProperties();
    for (const qx::diagram::Property* property : held)
        EXPECT_NE(dynamic_cast<const CGraphTwoIntProperty*>(property), nullptr);
    const auto* pair = dynamic_cast<const CGraphTwoIntProperty*>(held.front());
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->GetInt(), 2);
    EXPECT_EQ(pair->GetSecond(), 2);
    EXPECT_EQ(ellipse->GetSecondParameterIndex(), 2);
}

TEST_F(FillDialog, AJobWithoutItsOwnSetOffersOneIndex)
{
    auto* job = dynamic_cast<COrder*>(db.GetEntry("Order", "Job"));
    ASSERT_NE(job, nullptr);
    // The name is cleared before the dialog opens. The job then gets one outline row, and two fill
    // rows with "wie Außenlinie", although set 3 was added.
    job->SetParameterName("");
    AddParameterSet(3, "3");
    Full dialog;
    Open(dialog);
    EXPECT_EQ(FindControl<QComboBox>(&dialog, Full::IDC_OUTLINE_INDEX)->count(), 1);
    EXPECT_EQ(FindControl<QComboBox>(&dialog, Full::IDC_FILL_INDEX)->count(), 2);
    dialog.EndDialog(2);
}

TEST_F(FillDialog, ARefusedCommandKeepsTheDialogOpen)
{
    // This switch is global, so it is turned off right after OnOK() and ahead of the checks, which
    // keeps it out of later tests.
    qx::SetEllipticMarkingField(true);
    viewport->SetFieldSource([](MarkingFieldInput& in) {
        in.bElliptic = true;
        in.e = in.f = in.eDb = in.fDb = in.x = in.y = in.xDb = in.yDb = 50000;
        return true;
    });
    Full dialog;
    Open(dialog);
    Set(dialog, Base::IDC_LINE_DISTANCE, "3");
    qx::ui::ModalHost::Expect(1);  // "Changes can not be applied ..."
    dialog.OnOK();
    qx::SetEllipticMarkingField(false);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Commands(), 0u);
    dialog.EndDialog(2);
}

TEST_F(FillDialog, CallerOwnedModeChangesTheGivenObjectsOnly)
{
    AddParameterSet(3, "3");
    Fill fill;
    CGraphTwoIntProperty index(static_cast<std::uint32_t>(-1), 1, 0);
    Full dialog;
    // The mode and both targets are set before Open(). OK then writes to fill and index, sends no
    // command and leaves the ellipse's own distance alone.
    dialog.m_bExternalTarget = true;
    dialog.m_pTargetFillProperties = &fill;
    dialog.m_pTargetIndexProperty = &index;
    Open(dialog);
    Set(dialog, Base::IDC_LINE_DISTANCE, "3");
    FindControl<QComboBox>(&dialog, Full::IDC_OUTLINE_INDEX)->setCurrentIndex(2);
    dialog.OnOK();
    EXPECT_EQ(dialog.m_nResult, -1);
    EXPECT_EQ(Commands(), 0u);
    EXPECT_FLOAT_EQ(fill.GetFloatValue(Fill::kLineDistance), 3000.0f);
    // The changed index goes back to the caller.
    EXPECT_EQ(index.GetInt(), 3);
    EXPECT_NE(EllipseFill().GetFloatValue(Fill::kLineDistance), 3000.0f);
}

TEST_F(FillDialog, GrabsOfBothDialogs)
{
    EllipseFill().SetInt(Fill::kFillingOn, 1);
    CGraphFillParameterClassicDlg classic;
    Open(classic);
    QImage image = qx::test::SaveGrab(classic, "fill-classic");
    EXPECT_EQ(qx::test::ClippedTexts(classic), "");
    EXPECT_EQ(qx::test::PixelAt(image, 2, image.height() - 2), (qx::test::Rgb{234, 234, 234}));
    classic.EndDialog(2);
    Full full;
    Open(full);
    image = qx::test::SaveGrab(full, "fill-full");
    EXPECT_EQ(qx::test::ClippedTexts(full), "");
    full.EndDialog(2);
}

}  // namespace
