// The matrix dialog among the panel's tool windows: the controller's command and the
// selection reach it through the panel.
#include <gtest/gtest.h>

#include "app/editor/MatrixCellEdit.h"
#include "app/editorpanel/CLayoutEditGraphDialog.h"
#include "app/matrix/CGraphMatrixComponent.h"
#include "app/matrixui/CGraphMatrixPropDlg.h"
#include "tests/app/editorpanel/PanelFixture.h"

namespace qx::test {
namespace {

using Dlg = CLayoutEditGraphDialog;

// The program's matrix dialog, noting what the panel asked of it.
class MatrixWindows final : public IEditorToolWindows {
public:
    explicit MatrixWindows(Dlg& panel) : dialog(&panel) { dialog.SetController(panel.GetController()); }
    QWidget* GetMatrixDialog() override { return &dialog; }
    void SetMatrixDialogComponent(qx::diagram::Node* matrix, int mode) override
    {
        requests.emplace_back(matrix, mode);
        dialog.SetEditorComponent(matrix, mode);
    }
    void RefreshMatrixDialog() override { ++refreshes; }
    void UpdateMatrixDialogUnits() override { dialog.UpdateUnits(); }

    CGraphMatrixPropDlg dialog;
    std::vector<std::pair<qx::diagram::Node*, int>> requests;
    int refreshes = 0;
};

TEST_F(PanelTest, TheMatrixCommandShowsAndHidesTheDialogOverTheSelectedMatrix)
{
    MatrixWindows* windows = nullptr;
    Dlg::SetToolWindowsFactory([&windows](Dlg& panel) {
        auto made = std::make_unique<MatrixWindows>(panel);
        windows = made.get();
        return made;
    });
    TestPanel editor;
    editor.OnInitDialog();
    Dlg::SetToolWindowsFactory(nullptr);
    ASSERT_NE(windows, nullptr);
    EXPECT_EQ(editor.GetController()->Cells().GetMatrixPropDlg(), &windows->dialog);

    auto matrix = std::make_unique<CGraphMatrixComponent>();
    matrix->InitFromRectangle(0, 0, 190000, 190000);
    matrix->RecomputeRegion(false);
    qx::diagram::Node* node = editor.GetModel().Append(std::move(matrix));
    editor.GetController()->SelectComponents({node});
    editor.GetController()->Cells().SetHitComponent(node);

    editor.GetController()->Cells().ToggleMatrixPropDlg();
    EXPECT_TRUE(windows->dialog.isVisible());
    ASSERT_FALSE(windows->requests.empty());
    EXPECT_EQ(windows->requests.back(), (std::pair<qx::diagram::Node*, int>{node, 1}));
    EXPECT_TRUE(windows->dialog.IsPagesEnabled());
    // The editor's refresh reaches it while it is shown.
    const int before = windows->refreshes;
    editor.GetController()->GetPanel()->RefreshMatrixDialog();
    EXPECT_EQ(windows->refreshes, before + 1);

    // The selection gone: no matrix, pages disabled.
    editor.GetController()->SelectComponents({});
    editor.GetController()->Cells().UpdateMatrixPropDlg();
    EXPECT_EQ(windows->requests.back(), (std::pair<qx::diagram::Node*, int>{nullptr, 0}));
    EXPECT_FALSE(windows->dialog.IsPagesEnabled());

    editor.GetController()->Cells().ToggleMatrixPropDlg();
    EXPECT_FALSE(windows->dialog.isVisible());
    editor.GetController()->GetPanel()->RefreshMatrixDialog();
    EXPECT_EQ(windows->refreshes, before + 1);
}

}  // namespace
}  // namespace qx::test
