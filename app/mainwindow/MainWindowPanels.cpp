#include "app/mainwindow/CQuorvantixUIDlg.h"

#include "app/config/pages/CConfigurationBaseDialog.h"
#include "app/config/pages/CConfigurationMarkingHeadDialog.h"
#include "app/config/pages/CConfigurationPropertiesDialog.h"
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
        return MakeFileManagerPanel(window.GetServices(), &window, templateId,
                                    qx::shell::MakeMainWindowHost(window, window.GetServices()),
                                    window.m_CorrectionMatrices);
    };
    panels.operatorPanel = [](CQuorvantixUIDlg& window) -> std::unique_ptr<qx::shell::IOperatorPanel> {
        return std::make_unique<COperationBaseDialog>(window.GetServices(), &window);
    };
    panels.editor = [](CQuorvantixUIDlg& window) -> std::unique_ptr<qx::shell::IEditorPanel> {
        return std::make_unique<CLayoutEditGraphDialog>(window.GetServices(), &window, &window.m_CorrectionMatrices);
    };
    panels.config = [](CQuorvantixUIDlg& window) -> std::unique_ptr<qx::shell::IConfigPanel> {
        auto panel = std::make_unique<CConfigurationBaseDialog>(window.GetServices(), &window);
        panel->GetHeadPage().SetCatalogueFolder(GetStartDirectory());
        panel->GetSystemPage().SetProgramFolder(GetStartDirectory());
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
