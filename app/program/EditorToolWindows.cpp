#include "app/program/EditorToolWindows.h"

#include <memory>

#include "app/editcmds/layout/CGraphBitmapButtonToolbarDialog.h"
#include "app/editor/panel/CLayoutEditGraphDialog.h"
#include "app/matrix/ui/CGraphMatrixInsertModeDlg.h"
#include "app/matrix/ui/CGraphMatrixPropDlg.h"

namespace qx::program {

namespace {

// The panel's tool windows of the program. The matrix dialog and the tool palette float
// above the panel's window and go with the panel (which tells the palette its editor).
class ProgramToolWindows final : public IEditorToolWindows {
public:
    explicit ProgramToolWindows(CLayoutEditGraphDialog& panel)
        : m_pMatrixDialog(std::make_unique<CGraphMatrixPropDlg>(&panel)),
          m_pPalette(std::make_unique<CGraphBitmapButtonToolbarDialog>(&panel))
    {
        m_pMatrixDialog->SetController(panel.GetController());
    }

    QWidget* GetToolbox() override { return m_pPalette.get(); }
    void ResetToolbox() override { m_pPalette->ActivateSelectTool(); }

    QWidget* GetMatrixDialog() override { return m_pMatrixDialog.get(); }
    void SetMatrixDialogComponent(qx::diagram::Node* matrix, int mode) override
    {
        m_pMatrixDialog->SetEditorComponent(matrix, mode);
    }
    void RefreshMatrixDialog() override { m_pMatrixDialog->RefreshPages(); }
    void UpdateMatrixDialogUnits() override { m_pMatrixDialog->UpdateUnits(); }

private:
    std::unique_ptr<CGraphMatrixPropDlg> m_pMatrixDialog;
    std::unique_ptr<CGraphBitmapButtonToolbarDialog> m_pPalette;
};

}  // namespace

void InstallEditorToolWindows()
{
    qx::matrixui::RegisterMatrixWindows();
    CLayoutEditGraphDialog::SetToolWindowsFactory(
        [](CLayoutEditGraphDialog& panel) { return std::make_unique<ProgramToolWindows>(panel); });
}

}  // namespace qx::program
