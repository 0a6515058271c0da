/*
 * Connects the layout dialogs to the running program through a table of replaceable functions and
 * a few direct lookups. Each table entry that needs the editor's services or the main window asks
 * for it when called, so the table can be built before an editor is open and holds no pointer that
 * could go stale. Callers share the one table from GetLayoutServices, and ResetLayoutServices puts
 * the program's own entries back.
 */
#include "app/editcmds/layout/LayoutServices.h"

#include <QGuiApplication>

#include "app/configbase/pset/CParameterDlg.h"
#include "app/editorbase/IEditorSession.h"
#include "app/shell/AppServices.h"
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

#include <stdexcept>

namespace qx::editcmds {

namespace {

LayoutServices LayoutProgramServices()
{
    LayoutServices services;
    // Without an open editor the count is 0, the same as for a category without entries.
    services.entryCount = [](std::string_view category) {
        const qx::shell::AppServices* editor = qx::editor::GetEditorServices();
        return editor != nullptr ? editor->database.RefreshEntryNames(category) : 0;
    };
    services.productAngle = [] {
        // Stays empty when no editor is open.
        std::string angle;
        if (const qx::shell::AppServices* editor = qx::editor::GetEditorServices())
            editor->database.OpenActualProductConfig().GetPropertyW("Angle", angle);
        return angle;
    };
    services.runParameterDialog = [] {
        const qx::shell::AppServices* editor = qx::editor::GetEditorServices();
        // The other entries fall back to a neutral result or do nothing; this one throws, so call
        // it with an editor open.
        if (editor == nullptr)
            throw std::logic_error("LayoutServices: the parameter-set editor needs the open editor's services");
        return CParameterDlg::Edit(*editor, {}, nullptr);
    };
    // Asks for the keys held at this moment, not for those of the last event Qt has handled.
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
        const qx::shell::AppServices* editor = qx::editor::GetEditorServices();
        return editor != nullptr && editor->config.UseClassicInfoDialog();
    };
    services.actualJobNeedsReload = [] {
        const qx::shell::AppServices* editor = qx::editor::GetEditorServices();
        return editor != nullptr && editor->database.ActualJobCombinesParameterSets();
    };
    return services;
}

}  // namespace

// Built at the first call. The reference is to the shared table itself, so an entry changed
// through it changes for all callers.
LayoutServices& GetLayoutServices()
{
    static LayoutServices services = LayoutProgramServices();
    return services;
}

// Assigns into the same object, so references taken earlier stay valid and see the restored
// entries.
void ResetLayoutServices() { GetLayoutServices() = LayoutProgramServices(); }

CPerDatabase* SelectedDatabase() { return qx::editor::GetEditorDatabase(); }

// Null without an editor, without an actual order, or when that order is not a COrder, so callers
// must check.
COrder* ActualJob()
{
    const qx::shell::AppServices* editor = qx::editor::GetEditorServices();
    return editor != nullptr ? dynamic_cast<COrder*>(editor->database.GetActualOrder()) : nullptr;
}

// Null likewise when the graph model is of another type.
CGraphModel* LayoutModel()
{
    const qx::shell::AppServices* editor = qx::editor::GetEditorServices();
    return editor != nullptr ? dynamic_cast<CGraphModel*>(qx::GetGraphModel(editor->uiHooks)) : nullptr;
}

int ActualIndexLevels()
{
    const qx::shell::AppServices* editor = qx::editor::GetEditorServices();
    const qx::dbclient::ActualIndexCount read =
        qx::dbclient::ReadActualIndexCount(editor != nullptr ? &editor->database : nullptr);
    // 0 covers three cases: a result that is not named, one without a count, and a count that is
    // itself 0.
    return read.named && read.count ? *read.count : 0;
}

// Goes through the table, so a replaced entry takes effect here; an empty entry counts as no.
bool ActualJobNeedsReload()
{
    const auto& services = GetLayoutServices();
    return services.actualJobNeedsReload && services.actualJobNeedsReload();
}

// Puts the name in double quotes and doubles each quote inside it: a"b becomes "a""b", and an
// empty name becomes a bare pair of quotes.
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
