/*
 * Checks the thickness field, the unit and the check boxes of the bearer bar dialog. Each test
 * writes the unit into the profile, where it matters, before it creates the dialog, then works the
 * controls as a user would and confirms with command 1. The width member is in millimetres
 * whatever unit is shown.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>

#include "app/editcmds/CGraphBarcodeBearerBarDlg.h"
#include "uikit/ModalHost.h"
#include "tests/app/editorbase/EditorBaseFixtures.h"
#include "tests/support/ui/UiTestSupport.h"

using qx::test::FindControl;
using Bearer = CGraphBarcodeBearerBarDlg;

namespace {

// The unit comes from the profile ("Unit"/"Unit").
class BearerBarDialog : public qx::test::EditorDatabase {
protected:
    void SetUp() override
    {
        EditorDatabase::SetUp();
        qx::ui::ModalHost::Reset();
    }
    void TearDown() override
    {
        // An answer still waiting means that an expected message never appeared. This has to be
        // read before Reset clears the queue.
        EXPECT_EQ(qx::ui::ModalHost::PendingAnswers(), 0u);
        qx::ui::ModalHost::Reset();
        EditorDatabase::TearDown();
    }
    static std::string Shown(Bearer& dialog) { return FindControl<QLineEdit>(&dialog, Bearer::IDC_WIDTH)->text().toStdString(); }
};

TEST_F(BearerBarDialog, ThicknessRangeInMillimetresAndInch)
{
    struct Row {
        int unit;
        const char* typed;
        bool accepted;
        float millimetres;
    };
    // Both limits, 2 and 4 mm, are allowed. Inches are multiplied by 25.4: 0.1 gives 2.54 and
    // passes, 0.2 gives 5.08 and fails. 0.07874 gives 1.999996, just under the limit, and must
    // still be accepted.
    const Row rows[] = {
        {0, "2.0", true, 2.0f},     {0, "4.0", true, 4.0f},   {0, "1.9", false, 0}, {0, "4.1", false, 0},
        {0, "abc", false, 0},       {1, "0.1", true, 2.54f},  {1, "0.2", false, 0}, {1, "0.07", false, 0},
        {1, "0.07874", true, 2.0f}, {1, "0.15748", true, 4.0f},
    };
    for (const Row& row : rows) {
        profile.WriteProfileInt("Unit", "Unit", row.unit);
        Bearer dialog;
        dialog.m_nOwnLineWidth = 1;
        dialog.show();
        // Typed after show, because showing the dialog puts the member's value into the field.
        FindControl<QLineEdit>(&dialog, Bearer::IDC_WIDTH)->setText(row.typed);
        // The answer must be queued before the command, since the message opens while
        // DispatchCommand is running.
        if (!row.accepted)
            qx::ui::ModalHost::Expect(1);  // the field's range message
        dialog.DispatchCommand(1);
        EXPECT_EQ(dialog.isVisible(), !row.accepted) << row.unit << " " << row.typed;
        if (row.accepted) {
            EXPECT_EQ(dialog.result(), 1);
            EXPECT_NEAR(dialog.m_fLineWidth, row.millimetres, 0.0001f) << row.typed;
        }
        dialog.hide();
    }
}

TEST_F(BearerBarDialog, InchShowsTheDefaultAndTakesItBackUnchanged)
{
    profile.WriteProfileInt("Unit", "Unit", 1);
    Bearer dialog;
    dialog.show();
    EXPECT_NEAR(std::stod(Shown(dialog)), 0.0787, 0.0001);
    EXPECT_EQ(FindControl(&dialog, Bearer::IDC_UNIT)->property("text").toString().toStdString(), "in");
    dialog.DispatchCommand(1);
    EXPECT_EQ(dialog.result(), 1);
    // The 2 mm default is about 0.0787 in. That rounded figure would convert back to 1.99898,
    // which this comparison rejects, so an untouched field must not change the stored value.
    EXPECT_FLOAT_EQ(dialog.m_fLineWidth, 2.0f);
}

TEST_F(BearerBarDialog, OwnThicknessBoxEnablesTheField)
{
    Bearer dialog;
    dialog.m_nTopBottomOnly = 1;
    dialog.m_fLineWidth = 3.0f;
    dialog.show();
    auto* edit = FindControl<QLineEdit>(&dialog, Bearer::IDC_WIDTH);
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_EQ(Shown(dialog), "3.0");
    EXPECT_TRUE(FindControl<QAbstractButton>(&dialog, Bearer::IDC_TOP_BOTTOM)->isChecked());
    // The click changes both the field and the member at once, without waiting for OK.
    FindControl<QAbstractButton>(&dialog, Bearer::IDC_OWN_WIDTH)->click();
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_EQ(dialog.m_nOwnLineWidth, 1);
    FindControl<QAbstractButton>(&dialog, Bearer::IDC_OWN_WIDTH)->click();
    EXPECT_FALSE(edit->isEnabled());
    // The value is still taken back with OK.
    edit->setText("3.5");
    dialog.DispatchCommand(1);
    EXPECT_EQ(dialog.m_nOwnLineWidth, 0);
    EXPECT_FLOAT_EQ(dialog.m_fLineWidth, 3.5f);
    EXPECT_EQ(dialog.m_nTopBottomOnly, 1);

    Bearer grab;
    grab.show();
    const QImage image = qx::test::SaveGrab(grab, "bearer-bar-dialog");
    // The expected size is given in dialog units and converted with the same functions the dialogs
    // offer, so it follows the font metrics instead of fixed pixels.
    EXPECT_EQ(grab.size(), QSize(CUnicodeDialog::DluX(187), CUnicodeDialog::DluY(95)));
    EXPECT_EQ(qx::test::ClippedTexts(grab), "");
    EXPECT_EQ(qx::test::PixelAt(image, 3, image.height() - 3), (qx::test::Rgb{234, 234, 234}));
}

}  // namespace
