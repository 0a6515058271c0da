#pragma once
#include <memory>
#include <string>

#include "app/shell/ShellPanels.h"

namespace qx::shell {
class IMainWindow;
struct AppServices;
}

namespace qx::shell {

class CActiveConnectionControl;

// What the file manager panel needs of the main window: its two connection controls,
// the operating mode and Autosave setting, the caption status, the database panels'
// switch and the switches to other panels. Every member is the host's own (no default):
// the main window's host (MakeMainWindowHost) answers each, a test gives the panel a
// recording fake, and a panel made without a host refuses to be made.
class IFileManagerHost {
public:
    virtual ~IFileManagerHost() = default;

    // The main window's first (7150, file side) or second (7152, controller side)
    // connection control; null when there is none.
    virtual CActiveConnectionControl* GetConnectionControl(int index) = 0;
    // The profile's "Mode" (0 both panes, 1 file pane only, 2 controller pane only).
    virtual int GetMode() = 0;
    // The profile's "Autosave" (on by default).
    virtual bool IsAutosaveEnabled() = 0;
    // Disables the operator and layout panels' buttons while there is no database.
    virtual void SetNoDatabase(bool noDatabase) = 0;
    // The caption: the controller's name (laser) or the job text, and which one shows.
    virtual void SetStatusLaser(const std::u16string& text) = 0;
    virtual void SetStatusJob(const std::u16string& text) = 0;
    virtual void SetStatusOnline(bool laser) = 0;
    // The main window lays its panels out again (after the active pane changed).
    virtual void RecalcLayout() = 0;
    // Drops the layout editor's pending state before another template opens.
    virtual void ResetEditorState() = 0;
    virtual void ActivateLayoutEditor() = 0;
    virtual void ActivateConfiguration() = 0;
    // The parameter dialog that message 1283 reaches; null when none is open.
    virtual void SetActiveParameterDialog(IParameterDialog* dialog) = 0;
    // The layout editor's view and the laser preview brought up to date.
    virtual void RefreshEditorViews() = 0;
    // The main window shows the file manager panel.
    virtual void ActivateFileManager() = 0;
    // Whether the main window's file tab (7103) is enabled.
    virtual bool IsFileTabEnabled() = 0;
    // Whether the main window is shown (connection failures are told only then).
    virtual bool IsMainWindowVisible() = 0;
    // The main window's active panel refreshes itself (message 1283).
    virtual void RefreshActivePanel() = 0;
    // Stops the layout editor's marking test when it runs.
    virtual void StopMarkingTest() = 0;
    // Cancels the registered parameter dialog when it is shown.
    virtual void CancelParameterDialog() = 0;
    // The job panel lists the jobs anew and keeps its selection (after a rename).
    virtual void RefreshJobList() = 0;
};

// The host over the program's main window and the services it handed down.
std::unique_ptr<IFileManagerHost> MakeMainWindowHost(qx::shell::IMainWindow& mainWindow, const AppServices& services);

}  // namespace qx::shell
