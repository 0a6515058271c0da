// A composition that leaves a seam unfilled on purpose: the start-up names it on the
// standard error output and in a message box, and the window that needs it names it again
// when it is used, instead of a button that does nothing.
#include <gtest/gtest.h>

#include "app/shell/COperationBaseDialog.h"
#include "app/shell/COperationJobDialog.h"
#include "tests/workflows/Fixtures.h"
#include "tests/workflows/Rig.h"

namespace qx::workflow {
namespace {

TEST(Seams, ASeamLeftUnfilledIsNamedAtStartUpAndWhenUsed)
{
    Rig::Options options;
    options.fillController = FillMarkingLine;
    options.leaveUnfilled = {"COperationJobDialog::SetJobListsDialog"};
    Rig rig("unfilled-seam", options);
    const std::string fault = "unfilled seam COperationJobDialog::SetJobListsDialog";
    rig.ExpectFault(fault);
    rig.Answer(1);  // the start-up's message box
    ASSERT_TRUE(rig.Start());
    const std::vector<qx::ui::ModalRequest> modals = rig.Modals();
    ASSERT_FALSE(modals.empty());
    EXPECT_EQ(modals.back().kind, qx::ui::ModalKind::MessageBox);
    EXPECT_NE(modals.back().text.find("COperationJobDialog::SetJobListsDialog"), std::string::npos)
        << modals.back().text;
    EXPECT_EQ(rig.Faults(), std::vector<std::string>{fault});

    // The job panel's "Joblisten" button: the runner the program did not give it.
    rig.Tab(2);
    rig.Click(Control::Id(COperationBaseDialog::IDC_TAB_SETUP), "job-panel");
    rig.Click(Control::Id(COperationJobDialog::IDC_JOB_LISTS), "job-lists");
    EXPECT_EQ(rig.Faults(), (std::vector<std::string>{fault, fault}));
}

TEST(Seams, TheProgramAsComposedFillsEverySeam)
{
    Rig::Options options;
    options.fillController = FillMarkingLine;
    Rig rig("every-seam", options);
    ASSERT_TRUE(rig.Start());
    EXPECT_TRUE(rig.Faults().empty());
    for (const qx::ui::ModalRequest& modal : rig.Modals())
        EXPECT_NE(modal.kind, qx::ui::ModalKind::MessageBox) << modal.text;
}

}  // namespace
}  // namespace qx::workflow
