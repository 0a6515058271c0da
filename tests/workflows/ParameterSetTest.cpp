// The laser parameter sets, opened from the layout editor's palette as a plant engineer does.
#include <gtest/gtest.h>

#include <QPrintDialog>
#include <QPrinter>

#include "app/configbase/pset/CParameterDlg.h"
#include "app/editcmds/layout/CGraphBitmapButtonToolbarDialog.h"
#include "app/editcmds/layout/CGraphLayoutOpenTemplateDlg.h"
#include "app/editcmds/layout/CGraphSecondToolbar.h"
#include "tests/support/stack/TestStack.h"
#include "tests/workflows/Fixtures.h"
#include "tests/workflows/Rig.h"
#include "uikit/MessageBoxes.h"

namespace qx::workflow {
namespace {

using Palette = CGraphBitmapButtonToolbarDialog;

// "Drucken" on a printer that takes no job (here a file in a folder that does not exist)
// says so; it does not end as if a page had been printed.
TEST(ParameterSet, APrintThePrinterRefusesIsReported)
{
    Rig::Options options;
    options.fillController = FillMarkingLine;  // the job "Muster" with its parameter set "Paper"
    Rig rig("parameter-set-print-refused", options);
    ASSERT_TRUE(rig.Start());
    rig.Tab(3);
    rig.AnswerDialog([&](QWidget&) { rig.Choose(Control::Id(CGraphLayoutOpenTemplateDlg::IDC_JOBS), kJob); });
    rig.Click(Control::Id(CGraphSecondToolbar::IDC_OPEN), "open-template");
    const std::string unwritable = rig.Home().Path() + "/no-such-folder/parameters.pdf";
    rig.AnswerDialog([&](QWidget& parameters) {
        rig.AnswerDialog([&](QWidget& dialog) {
            auto* print = dynamic_cast<QPrintDialog*>(&dialog);
            ASSERT_NE(print, nullptr) << "the system's print dialog";
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(QString::fromStdString(unwritable));
        }, 1);
        rig.Answer(qx::ui::IDOK);
        rig.Click(Control::Id(CParameterDlg::IDC_PRINT).In(&parameters), "print");
    }, qx::ui::IDCANCEL);
    rig.Click(Control::Id(Palette::IDC_PARAM), "parameter-sets");
    EXPECT_EQ(rig.PendingAnswers(), 0u);
    bool reported = false;
    for (const auto& modal : rig.Modals())
        reported = reported || modal.text.find("nicht gedruckt") != std::string::npos;
    EXPECT_TRUE(reported) << "the refused print is reported";
}

}  // namespace
}  // namespace qx::workflow
