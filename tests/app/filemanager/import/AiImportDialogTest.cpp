/*
 * Drives the AI import dialog as a user would and checks what it leaves behind, a threshold file
 * with the bar's percentage or no file. Each test hands Run a callback and a closing button; Run
 * plants an old file, opens the dialog, checks that opening has deleted the file, and lets the
 * callback work the controls. Afterwards the test looks at the file again: OK with the option on
 * writes the value, while OK with the option off, or Cancel, leaves none.
 */
#include "app/filemanager/import/CAiImportDialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "core/persist/PathHelpers.h"
#include "uikit/MessageBoxes.h"
#include "uikit/ModalHost.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ui/UiTestSupport.h"

namespace {

namespace fs = std::filesystem;
using qx::ui::ModalAnswer;
using qx::ui::ModalHost;

class AiImportDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The data root has to be set before the path is asked for, so that the threshold file
        // lies in the temporary folder and not among real data.
        qx::SetDataRoot(dir.file("data"));
        ASSERT_TRUE(GetThresholdIniPath(threshold));
    }
    // The root is set outside the fixture and would outlast it, while the folder it names belongs
    // to this test.
    void TearDown() override { qx::SetDataRoot({}); }
    std::string ThresholdFile() const
    {
        std::ifstream in(threshold, std::ios::binary);
        return in ? std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()) : "<none>";
    }
    // The dialog run with a leftover threshold file, driven, then ended with the button.
    int Run(const std::function<void(CAiImportDialog&)>& drive, int button)
    {
        // No test expects 7 at the end, so an old file that survived could not pass for a result.
        qx::test::WriteAll(threshold, "7");
        CAiImportDialog dialog;
        ModalHost::Expect(ModalAnswer{button, {}, [&](QWidget&) {
                                          EXPECT_EQ(ThresholdFile(), "<none>") << "opening deletes it";
                                          drive(dialog);
                                      }});
        return dialog.DoModal();
    }
    qx::test::TempDir dir;
    std::string threshold;
};

TEST_F(AiImportDialogTest, TheOptionStartsOffWithTheBarDisabledAndNoPercentage)
{
    Run(
        [](CAiImportDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle().toStdString(), "AI Import");
            EXPECT_FALSE(dialog.Item<QCheckBox>(CAiImportDialog::IDC_BREAK_DOWN)->isChecked());
            EXPECT_FALSE(dialog.GetDlgItem(CAiImportDialog::IDC_THRESHOLD)->isEnabled());
            EXPECT_EQ(dialog.GetDlgItemText(CAiImportDialog::IDC_PERCENT), "");
            EXPECT_EQ(dialog.GetDlgItemText(CAiImportDialog::IDC_BREAK_DOWN_LABEL), "Zerlegung komplexer Objekte");
            EXPECT_EQ(dialog.GetDlgItemText(CAiImportDialog::IDC_THRESHOLD_GROUP), "Schwarz / Weiß Schwellwert");
            // The bar already stands at 45 while it is disabled; the percentage stays hidden until
            // the option is on.
            EXPECT_EQ(dialog.Item<QScrollBar>(CAiImportDialog::IDC_THRESHOLD)->value(), 45);
        },
        qx::ui::IDOK);
    EXPECT_EQ(ThresholdFile(), "<none>") << "the option off writes nothing";
}

TEST_F(AiImportDialogTest, ClickingTheLabelTurnsTheOptionOnAndTheRightEndWrites100)
{
    Run(
        [](CAiImportDialog& dialog) {
            auto* label = dialog.GetDlgItem(CAiImportDialog::IDC_BREAK_DOWN_LABEL);
            QTest::mouseClick(label, Qt::LeftButton);
            EXPECT_TRUE(dialog.Item<QCheckBox>(CAiImportDialog::IDC_BREAK_DOWN)->isChecked());
            EXPECT_TRUE(dialog.GetDlgItem(CAiImportDialog::IDC_THRESHOLD)->isEnabled());
            EXPECT_EQ(dialog.GetDlgItemText(CAiImportDialog::IDC_PERCENT), "45 %");
            auto* bar = dialog.Item<QScrollBar>(CAiImportDialog::IDC_THRESHOLD);
            bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
            EXPECT_EQ(dialog.GetDlgItemText(CAiImportDialog::IDC_PERCENT), "44 %");
            // From 44 a page step of 10 leads to 54, read here through the dialog and not from the
            // bar.
            bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
            EXPECT_EQ(dialog.GetThreshold(), 54);
            bar->triggerAction(QAbstractSlider::SliderToMaximum);
            EXPECT_EQ(bar->value(), 100);
            EXPECT_EQ(dialog.GetDlgItemText(CAiImportDialog::IDC_PERCENT), "100 %");
            bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
            EXPECT_EQ(bar->value(), 100) << "clamped to the range";
            dialog.repaint();
            const QImage grab = qx::test::SaveGrab(dialog, "AiImportDialog");
            EXPECT_FALSE(grab.isNull());
        },
        qx::ui::IDOK);
    EXPECT_EQ(ThresholdFile(), "100");
}

TEST_F(AiImportDialogTest, CancelLeavesNoThresholdFileAndTheBoxFlipsBack)
{
    Run(
        [](CAiImportDialog& dialog) {
            auto* box = dialog.Item<QCheckBox>(CAiImportDialog::IDC_BREAK_DOWN);
            box->click();
            EXPECT_TRUE(dialog.GetDlgItem(CAiImportDialog::IDC_THRESHOLD)->isEnabled());
            EXPECT_EQ(dialog.GetDlgItemText(CAiImportDialog::IDC_PERCENT), "45 %");
            box->click();
            EXPECT_FALSE(dialog.GetDlgItem(CAiImportDialog::IDC_THRESHOLD)->isEnabled());
            EXPECT_EQ(dialog.GetDlgItemText(CAiImportDialog::IDC_PERCENT), "");
            // The option is on again when Cancel comes. That is the state in which OK would write
            // 45, so the missing file is due to Cancel and not to the option.
            box->click();
        },
        qx::ui::IDCANCEL);
    EXPECT_EQ(ThresholdFile(), "<none>");
}

}  // namespace
