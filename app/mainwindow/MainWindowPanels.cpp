/*
 * Supplies the makers with which the main window builds its file manager, operator panel, layout
 * editor, configuration and laser preview. Each maker passes the window as parent together with
 * its services, and the file manager and the editor also share the window's correction matrices.
 * Panels find one another through small functions that capture the window by reference and look
 * the other panel up when called, so a panel made later is still found. The window must therefore
 * outlive its panels.
 */
#include "app/mainwindow/CQuorvantixUIDlg.h"

#include "app/config/pages/CConfigurationBaseDialog.h"
#include "app/config/pages/CConfigurationMarkingHeadDialog.h"
#include "app/config/pages/CConfigurationPropertiesDialog.h"
#include "app/editor/CGraphViewport.h"
#include "app/editorpanel/CLaserPreviewDlg.h"
#include "app/editorpanel/CLayoutEditGraphDialog.h"
#include "app/filemanager/panel/CQuorvantixFileDialog.h"
#include "app/shell/COperationBaseDialog.h"
#include "app/shell/FileManagerHost.h"
#include "app/ui/dbclient/CDatabaseClient.h"

// The program's own panels, made by the main window as children of it.
CQuorvantixUIDlg::PanelMakers CQuorvantixUIDlg::ProgramPanels()
{
    PanelMakers panels;
    panels.file = [](CQuorvantixUIDlg& window, int templateId) {
        CQuorvantixFileDialog::OtherPanels others;
        // Drawings are placed in the layout editor's marking field once the editor has one;
        // an editor not made yet has none (it is not made for the question).
        others.editorField = [&window](long& width, long& height) {
            const bool made = window.IsPanelCreated(Panel::Layout);
            // GetLayoutPanel() would make a missing editor, so it is called only once the panel is
            // known to exist. The cast gives null for an editor of another class, and the answer
            // is then "no field".
            auto* editor = made ? dynamic_cast<CLayoutEditGraphDialog*>(window.GetLayoutPanel()) : nullptr;
            const CGraphViewport* viewport = editor ? editor->GetViewport() : nullptr;
            if (!viewport)
                return false;
            int fieldWidth = 0, fieldHeight = 0;
            viewport->GetFieldSize(fieldWidth, fieldHeight);
            width = fieldWidth;
            height = fieldHeight;
            // Both sizes are written even when the answer is false: a field of 0 by 50 sets 0 and
            // 50 and returns false. The caller has to go by the result.
            return fieldWidth > 0 && fieldHeight > 0;
        };
        // Unlike the field query, this one makes the configuration panel if it does not exist yet.
        others.configuration = [&window] { return dynamic_cast<CConfigurationBaseDialog*>(window.GetConfigPanel()); };
        return MakeFileManagerPanel(window.GetServices(), &window, templateId,
                                    qx::shell::MakeMainWindowHost(window, window.GetServices()),
                                    window.m_CorrectionMatrices, std::move(others));
    };
    panels.operatorPanel = [](CQuorvantixUIDlg& window) -> std::unique_ptr<qx::shell::IOperatorPanel> {
        return std::make_unique<COperationBaseDialog>(window.GetServices(), &window);
    };
    panels.editor = [](CQuorvantixUIDlg& window) -> std::unique_ptr<qx::shell::IEditorPanel> {
        return std::make_unique<CLayoutEditGraphDialog>(window.GetServices(), &window, &window.m_CorrectionMatrices);
    };
    panels.config = [](CQuorvantixUIDlg& window) -> std::unique_ptr<qx::shell::IConfigPanel> {
        auto panel = std::make_unique<CConfigurationBaseDialog>(window.GetServices(), &window);
        // Folders, offline state and operator page access are set before show(), so the panel
        // first appears fully set up.
        panel->GetHeadPage().SetCatalogueFolder(GetStartDirectory());
        panel->GetSystemPage().SetProgramFolder(GetStartDirectory());
        // Taken from the database as it is at the moment the panel is made.
        panel->SetOffline(window.GetServices().database.GetDatabase() == nullptr);
        // The operator page as made (a test's main window may make another operator panel).
        panel->SetOperatorPage([&window] { return dynamic_cast<COperationBaseDialog*>(window.GetOperatorPanel()); });
        panel->show();
        return panel;
    };
    panels.laserPreview = [](CQuorvantixUIDlg& window) -> std::unique_ptr<qx::shell::ILaserPreview> {
        return std::make_unique<CLaserPreviewDlg>(window.GetServices(), &window);
    };
    return panels;
}
