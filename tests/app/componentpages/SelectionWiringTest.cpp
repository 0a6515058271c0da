// The selection page and the second toolbar as the program hands them to the layout
// editor panel: the controller's measuring toggle and grid menu reach the page, and the
// page enables the toolbar's save button through the controller's link.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "app/componentpages/CGraphPropertyContainer.h"
#include "app/editcmds/CGraphSelectionPP.h"
#include "app/editcmds/layout/CGraphSecondToolbar.h"
#include "app/editor/CGraphController.h"
#include "app/editor/CGraphModel.h"
#include "app/editor/ContextMenus.h"
#include "app/editor/CreationTools.h"
#include "app/editor/IEditorWindows.h"
#include "app/editorbase/CUnitSettings.h"
#include "app/editorpanel/CEditorToolWindows.h"
#include "app/editorpanel/CLayoutEditGraphDialog.h"
#include "app/shell/AppServices.h"
#include "app/program/EditorToolWindows.h"
#include "uikit/ModalHost.h"
#include "tests/app/editorbase/EditorBaseFixtures.h"
#include "tests/support/ui/UiTestSupport.h"

namespace {

class WiredPanel : public CLayoutEditGraphDialog {
public:
    explicit WiredPanel(const qx::shell::AppServices& services) : CLayoutEditGraphDialog(services) {}
    using CLayoutEditGraphDialog::OnInitDialog;
};

class SelectionWiring : public qx::test::EditorDatabase {
protected:
    void TearDown() override
    {
        CGraphPropertyContainer::SetPageFactory(CGraphPropertyContainer::kSelection, nullptr);
        EditorDatabase::TearDown();
    }
};

TEST_F(SelectionWiring, ControllerPageAndToolbarReachEachOther)
{
    qx::program::InstallEditorToolWindows();
    WiredPanel panel(services);
    panel.OnInitDialog();
    CGraphPropertyContainer* host = panel.GetToolWindows().GetContainer();
    auto* page = dynamic_cast<CGraphSelectionPP*>(host->GetPage(CGraphPropertyContainer::kSelection));
    ASSERT_NE(page, nullptr);
    auto* toolbar = dynamic_cast<CGraphSecondToolbar*>(panel.GetToolWindows().GetSecondToolbar());
    ASSERT_NE(toolbar, nullptr);
    EXPECT_NE(toolbar->GetLayoutEditor(), nullptr);
    toolbar->show();
    EXPECT_EQ(toolbar->GetController(), panel.GetController());
    EXPECT_EQ(panel.GetController()->GetToolbar(), toolbar);

    CGraphController* controller = panel.GetController();
    controller->SelectComponents({});
    controller->UpdateEditorState();
    ASSERT_EQ(host->GetActiveIndex(), IEditorWindows::kPageSelection);

    // The controller's measuring toggle runs the page's switch, which picks the tool.
    controller->OnCommand(CGraphSelectionPP::kCmdMeasureToggle);
    EXPECT_TRUE(page->IsMeasuring());
    EXPECT_EQ(controller->Tools().GetToolMode(), CGraphController::kToolMeasure);
    controller->OnCommand(CGraphSelectionPP::kCmdMeasureToggle);
    EXPECT_FALSE(page->IsMeasuring());
    EXPECT_EQ(controller->Tools().GetToolMode(), CGraphController::kToolSelect);

    // The grid entry of the background menu sets the page's switch and the settings.
    const bool grid = page->IsGridShown();
    controller->Menus().RunMenuCommand(49024, false);
    EXPECT_NE(page->IsGridShown(), grid);
    EXPECT_EQ(panel.GetModel().GetUnitSettings().m_bGrid != 0, page->IsGridShown());

    // A new grid spacing enables the toolbar's save button.
    QWidget* save = toolbar->GetDlgItem(CGraphSecondToolbar::IDC_SAVE);
    save->setEnabled(false);
    qx::test::FindControl<QLineEdit>(page, CGraphSelectionPP::IDC_GRID_X)->setText("5");
    page->OnGridXCommitted();
    EXPECT_TRUE(save->isEnabled());
    EXPECT_FLOAT_EQ(panel.GetModel().GetUnitSettings().m_fGridSpacingX, 5.0f);
}

}  // namespace
