// The matrix dialog among the panel's tool windows: the controller's command and the
// selection reach it through the panel.
#include <gtest/gtest.h>

#include <QWidget>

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

// The dialog's marking-order tab, noting the matrix it was given and each showing of values.
class RecordingTab final : public QWidget, public IMatrixTabPage {
public:
    explicit RecordingTab(QWidget* parent) : QWidget(parent) {}
    QWidget* GetWindow() override { return this; }
    void SetController(CGraphController*) override {}
    void SetComponent(CGraphMatrixComponent* matrix) override { components.push_back(matrix); }
    void EnableControls(bool) override {}
    void ShowValues() override { ++shows; }
    void ApplyValues() override {}

    std::vector<CGraphMatrixComponent*> components;
    int shows = 0;
};

class PanelMatrixDialog : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        CGraphMatrixPropDlg::SetMarkingOrderPageFactory([this](QWidget* parent) {
            tab = new RecordingTab(parent);
            return tab;
        });
    }
    void TearDown() override
    {
        CGraphMatrixPropDlg::SetMarkingOrderPageFactory(nullptr);
        PanelTest::TearDown();
    }
    RecordingTab* tab = nullptr;
};

TEST_F(PanelMatrixDialog, TheMatrixCommandShowsAndHidesTheDialogOverTheSelectedMatrix)
{
    TestPanel editor;
    editor.OnInitDialog();
    CGraphMatrixPropDlg* dialog = editor.GetToolWindows().GetMatrixPropDlg();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(editor.GetController()->Cells().GetMatrixPropDlg(), dialog);
    ASSERT_NE(tab, nullptr) << "the panel's matrix dialog made its tabs";

    auto matrix = std::make_unique<CGraphMatrixComponent>();
    matrix->InitFromRectangle(0, 0, 190000, 190000);
    matrix->RecomputeRegion(false);
    auto* made = matrix.get();
    qx::diagram::Node* node = editor.GetModel().Append(std::move(matrix));
    editor.GetController()->SelectComponents({node});
    editor.GetController()->Cells().SetHitComponent(node);

    editor.GetController()->Cells().ToggleMatrixPropDlg();
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_FALSE(tab->components.empty());
    EXPECT_EQ(tab->components.back(), made);
    EXPECT_TRUE(dialog->IsPagesEnabled()) << "the matrix as a whole";
    // The editor's refresh reaches it while it is shown.
    const int before = tab->shows;
    editor.GetController()->GetPanel()->RefreshMatrixDialog();
    EXPECT_EQ(tab->shows, before + 1);

    // The selection gone: no matrix, pages disabled.
    editor.GetController()->SelectComponents({});
    editor.GetController()->Cells().UpdateMatrixPropDlg();
    EXPECT_EQ(tab->components.back(), nullptr);
    EXPECT_FALSE(dialog->IsPagesEnabled());

    editor.GetController()->Cells().ToggleMatrixPropDlg();
    EXPECT_FALSE(dialog->isVisible());
    const int hidden = tab->shows;
    editor.GetController()->GetPanel()->RefreshMatrixDialog();
    EXPECT_EQ(tab->shows, hidden) << "a hidden dialog is not refreshed";
}

}  // namespace
}  // namespace qx::test
