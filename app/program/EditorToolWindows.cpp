#include "app/program/EditorToolWindows.h"

#include <memory>

#include "app/editor/panel/CLayoutEditGraphDialog.h"
#include "app/matrix/ui/CGraphMatrixInsertModeDlg.h"
#include "app/matrix/ui/CGraphMatrixPropDlg.h"

namespace qx::program {

namespace {

// The panel's tool windows of the program. The matrix dialog floats above the panel's
// window and goes with the panel.
class ProgramToolWindows final : public IEditorToolWindows {
public:
    explicit ProgramToolWindows(CLayoutEditGraphDialog& panel)
        : m_pMatrixDialog(std::make_unique<CGraphMatrixPropDlg>(&panel))
    {
        m_pMatrixDialog->SetController(panel.GetController());
    }

    QWidget* GetMatrixDialog() override { return m_pMatrixDialog.get(); }
    void SetMatrixDialogComponent(qx::diagram::Node* matrix, int mode) override
    {
        m_pMatrixDialog->SetEditorComponent(matrix, mode);
    }
    void RefreshMatrixDialog() override { m_pMatrixDialog->RefreshPages(); }
    void UpdateMatrixDialogUnits() override { m_pMatrixDialog->UpdateUnits(); }

private:
    std::unique_ptr<CGraphMatrixPropDlg> m_pMatrixDialog;
};

}  // namespace

void InstallEditorToolWindows()
{
    qx::matrixui::RegisterMatrixWindows();
    CLayoutEditGraphDialog::SetToolWindowsFactory(
        [](CLayoutEditGraphDialog& panel) { return std::make_unique<ProgramToolWindows>(panel); });
}

}  // namespace qx::program
