// The matrix dialog among the panel's tool windows: the controller's command and the
// selection reach it through the panel.
#include <gtest/gtest.h>

#include "app/componentpages/CGraphMatrixMarkingOrderPage.h"
#include "app/editor/CGraphController.h"
#include "app/editor/MatrixCellEdit.h"
#include "app/editorpanel/CEditorToolWindows.h"
#include "app/editorpanel/CLayoutEditGraphDialog.h"
#include "app/matrix/CGraphMatrixComponent.h"
#include "app/matrixui/CGraphMatrixPropDlg.h"
#include "app/matrixui/IMatrixTabPage.h"
#include "tests/app/editorpanel/PanelFixture.h"

namespace qx::test {
namespace {

using Dlg = CLayoutEditGraphDialog;

using PanelMatrixDialog = PanelTest;

TEST_F(PanelMatrixDialog, TheMatrixCommandShowsAndHidesTheDialogOverTheSelectedMatrix)
{
    TestPanel editor(Services());
    editor.OnInitDialog();
    CGraphMatrixPropDlg* dialog = editor.GetToolWindows().GetMatrixPropDlg();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(editor.GetController()->Cells().GetMatrixPropDlg(), dialog);
    auto* order = dynamic_cast<CGraphMatrixMarkingOrderPage*>(dialog->GetPage(CGraphMatrixPropDlg::kMarkingOrder)->GetWindow());
    ASSERT_NE(order, nullptr) << "the panel's matrix dialog made its tabs";

    auto matrix = std::make_unique<CGraphMatrixComponent>();
    matrix->InitFromRectangle(0, 0, 190000, 190000);
    matrix->RecomputeRegion(false);
    auto* made = matrix.get();
    qx::diagram::Node* node = editor.GetModel().Append(std::move(matrix));
    editor.GetController()->SelectComponents({node});
    editor.GetController()->Cells().SetHitComponent(node);

    editor.GetController()->Cells().ToggleMatrixPropDlg();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(order->GetComponent(), made);
    EXPECT_TRUE(dialog->IsPagesEnabled()) << "the matrix as a whole";
    // The editor's refresh reaches it while it is shown: the tab shows the matrix's order
    // as it stands now.
    made->SetMarkingOrder(2u + 8u + 64u);
    editor.GetController()->GetPanel()->RefreshMatrixDialog();
    EXPECT_EQ(order->GetStartCell(), 64);
    EXPECT_EQ(order->GetMode(), 8);

    // The selection gone: no matrix, pages disabled.
    editor.GetController()->SelectComponents({});
    editor.GetController()->Cells().UpdateMatrixPropDlg();
    EXPECT_EQ(order->GetComponent(), nullptr);
    EXPECT_FALSE(dialog->IsPagesEnabled());

    // Hidden, the dialog is not refreshed: its tab keeps the order it showed.
    editor.GetController()->SelectComponents({node});
    editor.GetController()->Cells().UpdateMatrixPropDlg();
    ASSERT_EQ(order->GetComponent(), made);
    editor.GetController()->Cells().ToggleMatrixPropDlg();
    EXPECT_FALSE(dialog->isVisible());
    made->SetMarkingOrder(2u + 4u + 16u);
    editor.GetController()->GetPanel()->RefreshMatrixDialog();
    EXPECT_EQ(order->GetStartCell(), 64) << "a hidden dialog is not refreshed";
}

}  // namespace
}  // namespace qx::test
