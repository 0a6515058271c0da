// The property container as the program hands it to the layout editor panel.
#include <gtest/gtest.h>

#include "app/components/pages/CGraphPropertyContainer.h"
#include "app/editor/CGraphController.h"
#include "app/editor/CGraphModel.h"
#include "app/editor/IEditorPanel.h"
#include "app/editor/panel/CLayoutEditGraphDialog.h"
#include "app/program/EditorToolWindows.h"
#include "tests/app/editor/EditorFixtures.h"
#include "tests/app/editor/base/EditorBaseFixtures.h"
#include "tests/support/ui/UiTestSupport.h"

namespace {

// The using-declaration makes OnInitDialog public, so the test can run the panel's set-up
// directly.
class OpenPanel : public CLayoutEditGraphDialog {
public:
    using CLayoutEditGraphDialog::OnInitDialog;
};

class Wiring : public qx::test::EditorDatabase {
protected:
    void TearDown() override
    {
        // The factory belongs to the class and not to one dialog, so it would carry over into
        // later tests if it stayed set.
        CLayoutEditGraphDialog::SetToolWindowsFactory(nullptr);
        EditorDatabase::TearDown();
    }
};

TEST_F(Wiring, ThePanelDrivesTheProgramsContainer)
{
    // Comes before the panel's set-up, so that the container found below is the one the program
    // installs.
    qx::program::InstallEditorToolWindows();
    {
        // The inner scope destroys the panel before the last check, which needs it gone.
        OpenPanel panel;
        panel.OnInitDialog();
        ASSERT_TRUE(CGraphPropertyContainer::HasInstance());
        CGraphPropertyContainer* host = CGraphPropertyContainer::GetInstance();
        EXPECT_EQ(panel.GetToolWindows().GetPropertyContainer(), host);
        EXPECT_EQ(host->GetPageCount(), 12);
        EXPECT_FALSE(host->isVisible());
        EXPECT_EQ(host->GetController(), panel.GetController());

        auto rect = qx::test::Rect(0, 0, 0, 100000, 50000);
        // The qualified call runs Node's own SetName, even where the rectangle's class hides or
        // overrides it.
        rect->qx::diagram::Node::SetName("RectComponent");
        // The model takes the rectangle over, so from here on the test works with the raw pointer
        // Append returns.
        qx::diagram::Node* node = panel.GetModel().Append(std::move(rect));
        panel.GetController()->SelectComponents({node});
        // The container is checked after this update, which has to follow each change of the
        // selection.
        panel.GetController()->UpdateEditorState();
        EXPECT_EQ(host->GetActiveIndex(), IEditorPanel::kPageRect);
        EXPECT_EQ(host->GetComponent(), node);
        EXPECT_EQ(host->GetModel(), &panel.GetModel());
        EXPECT_TRUE(panel.GetController()->GetPanel()->CanChangeAspect());
        // Nothing selected: the selection page without a component.
        panel.GetController()->SelectComponents({});
        panel.GetController()->UpdateEditorState();
        EXPECT_EQ(host->GetActiveIndex(), IEditorPanel::kPageSelection);
        EXPECT_EQ(host->GetComponent(), nullptr);
    }
    // The panel's end ends the container.
    EXPECT_FALSE(CGraphPropertyContainer::HasInstance());
}

}  // namespace
