#include "app/editcmds/layout/LayoutServices.h"

#include <QGuiApplication>

#include "app/configbase/pset/CParameterDlg.h"
#include "app/shell/IMainWindow.h"
#include "core/persist/CQxConfig.h"
#include "app/editor/CGraphModel.h"
#include "app/ui/UiHooks.h"
#include "app/ui/dbclient/ActualIndexCount.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "app/ui/dbclient/ServerDrivers.h"
#include "core/orders/COrder.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/PPersistent.h"
#include "app/editcmds/layout/LayerGrid.h"

namespace qx::editcmds {

namespace {

LayoutServices LayoutProgramServices()
{
    LayoutServices services;
    services.entryCount = [](std::string_view category) {
        CDatabaseClient* client = CDatabaseClient::GetInstance();
        return client != nullptr ? client->RefreshEntryNames(category) : 0;
    };
    services.productAngle = [] {
        std::string angle;
        if (CDatabaseClient* client = CDatabaseClient::GetInstance())
            client->OpenActualProductConfig().GetPropertyW("Angle", angle);
        return angle;
    };
    services.runParameterDialog = [] { return CParameterDlg::Edit({}, nullptr); };
    services.ctrlDown = [] { return (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0; };
    services.enableEditorCommands = [](bool on) {
        if (qx::shell::IMainWindow* main = qx::shell::IMainWindow::Current())
            main->EnableEditorCommands(on);
    };
    services.setActiveParameterDialog = [](qx::shell::IParameterDialog* dialog) {
        if (qx::shell::IMainWindow* main = qx::shell::IMainWindow::Current())
            main->SetActiveParameterDialog(dialog);
    };
    services.classicInfoDialog = [] {
        const CQxConfig* config = CQxConfig::Instance();
        return config != nullptr && config->UseClassicInfoDialog();
    };
    services.actualJobNeedsReload = [] {
        CDatabaseClient* client = CDatabaseClient::GetInstance();
        return client != nullptr && client->ActualJobCombinesParameterSets();
    };
    return services;
}

}  // namespace

LayoutServices& GetLayoutServices()
{
    static LayoutServices services = LayoutProgramServices();
    return services;
}

void ResetLayoutServices() { GetLayoutServices() = LayoutProgramServices(); }

CPerDatabase* SelectedDatabase()
{
    CDatabaseClient* client = CDatabaseClient::GetInstance();
    return client != nullptr ? client->GetDatabase() : nullptr;
}

COrder* ActualJob()
{
    CDatabaseClient* client = CDatabaseClient::GetInstance();
    return client != nullptr ? dynamic_cast<COrder*>(client->GetActualOrder()) : nullptr;
}

CGraphModel* LayoutModel() { return dynamic_cast<CGraphModel*>(qx::GetGraphModel()); }

int ActualIndexLevels()
{
    const qx::dbclient::ActualIndexCount read = qx::dbclient::ReadActualIndexCount(CDatabaseClient::GetInstance());
    return read.named && read.count ? *read.count : 0;
}

bool ActualJobNeedsReload()
{
    const auto& services = GetLayoutServices();
    return services.actualJobNeedsReload && services.actualJobNeedsReload();
}

std::string QuotedTemplateName(std::string_view name)
{
    std::string quoted = "\"";
    for (char c : name) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    quoted += '"';
    return quoted;
}

}  // namespace qx::editcmds
