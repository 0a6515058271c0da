// The panel with the commands layer's palette and layer dialog: the palette is told its
// editor window and panel, follows the controller's matrix and marking switches, and the
// layers dialog runs from the controller with Apply reaching the model and the save button.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/editcmds/layout/CGraphBitmapButtonToolbarDialog.h"
#include "app/editcmds/ILayoutEditor.h"
#include "app/editcmds/layout/CGraphLayersDlg.h"
#include "app/editcmds/layout/LayerGrid.h"
#include "app/editcmds/layout/LayoutBitmaps.h"
#include "app/editor/CGraphController.h"
#include "app/editor/CLayerListCtrl.h"
#include "app/editor/CreationTools.h"
#include "app/editor/EditCommands.h"
#include "app/editor/IEditorWindows.h"
#include "app/editorpanel/CEditorToolWindows.h"
#include "app/editorbase/CLayerList.h"
#include "app/ui/UiHooks.h"
#include "uikit/MessageBoxes.h"
#include "tests/app/editorpanel/PanelFixture.h"
#include "tests/support/ui/UiTestSupport.h"

namespace qx::test {
namespace {

using qx::ui::ModalAnswer;
using qx::ui::ModalHost;
using Dlg = CLayoutEditGraphDialog;

// Runs a second panel, tools, beside the base fixture's panel and on the same services. The tests
// here work on tools; the base's hub target still leads to panel.
class PanelLayoutTools : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        tools = std::make_unique<TestPanel>(Services());
        tools->OnInitDialog();
        hooks->uiHooks.graphModel = [this]() -> qx::IGraphModel* { return &tools->GetModel(); };
    }
    void TearDown() override
    {
        // The hook dereferences tools, so it is cleared before tools goes; the base comes last
        // because it destroys the services the panel was made with.
        hooks->uiHooks.graphModel = nullptr;
        tools.reset();
        PanelTest::TearDown();
    }
    // The panel's own second toolbar's save button.
    QWidget* SaveButton() const
    {
        // findChild searches by object name, here the control's id written as a decimal number.
        // Null means no toolbar or no such button.
        QWidget* toolbar = tools->GetToolWindows().GetSecondToolbar();
        return toolbar ? toolbar->findChild<QWidget*>(QString::number(CGraphLayersDlg::IDC_SAVE_BUTTON)) : nullptr;
    }
    std::unique_ptr<TestPanel> tools;
};

TEST_F(PanelLayoutTools, PaletteKnowsThePanelAndFollowsTheControllersSwitches)
{
    ASSERT_NE(tools->GetToolWindows().GetPalette(), nullptr);
    CGraphBitmapButtonToolbarDialog& palette = *tools->GetToolWindows().GetPalette();
    ASSERT_NE(palette.GetLayoutEditor(), nullptr);
    EXPECT_EQ(palette.GetLayoutEditor()->GetController(), tools->GetController());
    palette.show();
    QApplication::processEvents();
    IEditorWindows* side = tools->GetController()->GetPanel();
    ASSERT_NE(side, nullptr);
    // Both switches go off before anything is checked; turning only the matrix tool back on
    // afterwards shows that its button follows the switch.
    side->EnableMatrixTool(false);
    side->EnableDirectMarking(false);
    EXPECT_FALSE(palette.GetButton(CGraphBitmapButtonToolbarDialog::IDC_MATRIX)->isEnabled());
    EXPECT_FALSE(palette.GetPicture()->isEnabled());
    side->EnableMatrixTool(true);
    EXPECT_TRUE(palette.GetButton(CGraphBitmapButtonToolbarDialog::IDC_MATRIX)->isEnabled());
    // The palette's tool reaches the panel's controller.
    palette.DispatchCommand(CGraphBitmapButtonToolbarDialog::IDC_RECT);
    // The command went to the palette and the mode is read from the controller, so a palette wired
    // to another controller would fail here.
    EXPECT_EQ(tools->GetController()->Tools().GetToolMode(), CGraphController::kToolRectangle);
    palette.hide();
}

TEST_F(PanelLayoutTools, LayersDialogRunsFromTheControllerAndApplies)
{
    auto layers = std::make_unique<CLayerList>();
    layers->AddDefaultLayer();
    auto second = std::make_unique<CLayer>();
    second->m_strName = "Zwei";
    second->m_iMSeq = second->m_iVSeq = 2;
    layers->AddLayer(std::move(second));
    tools->GetModel().SetLayerList(std::move(layers));
    QWidget* save = SaveButton();
    ASSERT_NE(save, nullptr);
    // Disabled by hand, so that finding it enabled at the end shows that running the dialog did
    // it.
    save->setEnabled(false);
    // Queued before the dialog opens, since the test gets control back only once the dialog is
    // closed; the callback works the dialog and closes it itself through IDOK. If no dialog takes
    // this answer, PanelTest::TearDown reports it as pending.
    ModalHost::Expect(ModalAnswer{-1, {}, [](QWidget& shown) {
                                      auto* dialog = dynamic_cast<CGraphLayersDlg*>(&shown);
                                      ASSERT_NE(dialog, nullptr);
                                      EXPECT_EQ(dialog->GetGrid()->rowCount(), 2);
                                      dialog->SelectRow(1);
                                      // Rows count from 0, so row 1 is the second of the two
                                      // layers.
                                      dialog->OnCellClick(1, qx::editcmds::kColPrint);
                                      dialog->DispatchCommand(qx::ui::IDOK);
                                  }});
    tools->GetController()->Commands().OnLayersDialog();
    const CLayerList* after = tools->GetModel().GetLayerList();
    ASSERT_NE(after, nullptr);
    int printed = 0;
    // Adds 1 for each layer that prints: two printing layers give 2, one switched off gives 1 + 0
    // = 1.
    for (int id : after->GetIds())
        printed += after->GetLayer(id)->m_bPrint ? 1 : 0;
    EXPECT_EQ(printed, 1) << "one layer's print switch went off";
    EXPECT_TRUE(save->isEnabled());
    EXPECT_TRUE(tools->GetModel().GetHistory().CanUndo());
}

}  // namespace
}  // namespace qx::test
