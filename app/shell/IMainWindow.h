#pragma once
#include <string>

#include "app/shell/ShellPanels.h"
#include "uikit/MessageHub.h"

class QWidget;
namespace qx::platform {
class SyncEvent;
}

namespace qx::shell {

class CActiveConnectionControl;

// What the panels and their dialogs see of the program's main window: the status line,
// the operating mode, the two connection controls, access rights, the panel switch and
// the other panels. The main window (app/mainwindow/, above every panel) implements it;
// panels and tests include only this header.
class IMainWindow {
public:
    // The main window of this thread (the one made last and still alive); null if none.
    static IMainWindow* Current();

    // The window itself: its geometry, its screen, the parent of a panel's dialogs.
    virtual QWidget* GetWindow() = 0;
    // Where messages to the main window go (MessageHub), from any thread.
    virtual qx::ui::TargetId GetTargetId() const = 0;

    // --- the panels (null before they are made) ------------------------------------------
    // The operator, layout and configuration panels are made when first asked for, once
    // the window is initialised.
    virtual IFilePanel* GetFilePanel() const = 0;
    virtual IOperatorPanel* GetOperatorPanel() = 0;
    virtual IEditorPanel* GetLayoutPanel() = 0;
    virtual IConfigPanel* GetConfigPanel() = 0;
    virtual void OnFileTab() = 0;
    virtual void OnLayoutTab() = 0;
    virtual void OnConfigTab() = 0;
    // Whether the file manager's tab may be chosen.
    virtual bool IsFileTabEnabled() const = 0;
    // Locks (false) or unlocks the tabs and the panel-switch messages.
    virtual void EnablePanelSwitching(bool enable) = 0;
    // Whether edit and editor commands go on to the panel in front.
    virtual void EnableEditorCommands(bool enable) = 0;

    // --- connection, mode, database, access ----------------------------------------------
    // Control 7150 (offline, the PC's database) and 7152 (online, the controller).
    virtual CActiveConnectionControl* GetConnectionControl1() = 0;
    virtual CActiveConnectionControl* GetConnectionControl2() = 0;
    // The operating mode ("Mode" in the profile as the window read it).
    virtual int GetMode() const = 0;
    virtual void SetNoDatabase(bool noDatabase) = 0;
    // Every panel takes the controls the current access level allows.
    virtual void ApplyAccessRights() = 0;
    virtual void ResetEditorState() = 0;
    // The layout editor's model; null before the editor made it.
    virtual qx::IGraphModel* GetGraphModel() const = 0;

    // --- caption status --------------------------------------------------------------------
    virtual void SetStatusJob(std::u16string job) = 0;
    virtual void SetStatusLaser(std::u16string laser) = 0;
    virtual void SetStatusOnline(bool online) = 0;
    virtual void ShowStatusTemplate(bool show) = 0;
    // The name of the template the layout editor shows, after "Vorlagenname:".
    virtual void SetStatusText(std::u16string text) = 0;

    // --- the open parameter-set dialog, the laser preview, direct marking ------------------
    virtual void SetActiveParameterDialog(IParameterDialog* dialog) = 0;
    virtual IParameterDialog* GetActiveParameterDialog() const = 0;
    virtual bool HasLaserPreview() const = 0;
    virtual ILaserPreview* GetLaserPreview() = 0;
    // The gate a remote direct-marking request passes (auto-reset, one waiter per signal).
    virtual qx::platform::SyncEvent& GetDirectMarkingGate() = 0;

protected:
    IMainWindow() = default;
    ~IMainWindow() = default;
    // The main window names itself the current one when made and takes that back when it
    // goes (before its child windows go, which may still ask).
    static void SetCurrent(IMainWindow* window);
    static void ClearCurrent(IMainWindow* window);
};

}  // namespace qx::shell
