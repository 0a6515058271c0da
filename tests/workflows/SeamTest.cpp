// A composition that leaves a seam unfilled on purpose: the start-up names it on the
// standard error output and in a message box, and the window that needs it names it again
// when it is used, instead of a button that does nothing.
#include <gtest/gtest.h>

#include "tests/workflows/Fixtures.h"
#include "tests/workflows/Rig.h"

namespace qx::workflow {
namespace {

TEST(Seams, ASeamLeftUnfilledIsNamedAtStartUpAndWhenUsed)
{
    Rig::Options options;
    options.fillController = FillMarkingLine;
    options.leaveUnfilled = {"CGraphPropertyContainer::SetPageFactory"};
    Rig rig("unfilled-seam", options);
    const std::string fault = "unfilled seam CGraphPropertyContainer::SetPageFactory";
    rig.ExpectFault(fault);
    rig.Answer(1);  // the start-up's message box
    ASSERT_TRUE(rig.Start());
    const std::vector<qx::ui::ModalRequest> modals = rig.Modals();
    ASSERT_FALSE(modals.empty());
    EXPECT_EQ(modals.back().kind, qx::ui::ModalKind::MessageBox);
    EXPECT_NE(modals.back().text.find("CGraphPropertyContainer::SetPageFactory"), std::string::npos)
        << modals.back().text;
    EXPECT_EQ(rig.Faults(), std::vector<std::string>{fault});

    // The layout editor's property bar: the matrix bar's slot the program did not fill.
    const std::string slotFault = fault + " CGraphMatrixPP";
    rig.ExpectFault(slotFault);
    rig.Tab(3);
    EXPECT_EQ(rig.Faults(), (std::vector<std::string>{fault, slotFault}));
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
