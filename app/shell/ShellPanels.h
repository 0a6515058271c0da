#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QWidget;
namespace qx::shell {
class IMainWindow;
}
namespace qx {
class IGraphModel;
}

// The panels as the main window (app/mainwindow/, which makes them) and the shell's own
// panels and dialogs reach each other: each panel answers every member of its interface
// (none has a default that would let a forgotten one pass in silence). ShellServices holds
// what the shell's layer needs of the layers above it; the program fills it at start-up,
// and its start-up names a member left empty. Tests put recording fakes in.
namespace qx::shell {

// What every panel is to the main window: a child window, made on first activation.
class IShellPanel {
public:
    virtual ~IShellPanel() = default;
    // The panel's window (a child of the main window, made by the factory).
    virtual QWidget* GetWindow() = 0;
    // Makes what the panel's first show would make: a panel kept hidden (the layout editor
    // until its tab is chosen) serves the remote commands all the same.
    virtual void EnsureInitialised() = 0;
    // A user message sent to the panel's window; its result.
    virtual std::intptr_t OnShellMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) = 0;
};

class IFilePanel : public IShellPanel {
public:
    virtual bool CanLeave() = 0;
    // Whether a database file of the PC is open.
    virtual bool GetLayoutFlag() = 0;
    virtual void OnLaserConnected() = 0;
    virtual void OnLaserDisconnected() = 0;
    virtual void SaveConnectionFile() = 0;
    // Saves when "Autosave" is on.
    virtual void AutoSave() = 0;
    // A command sent to the panel's window (its save command 48512).
    virtual void OnShellCommand(int id) = 0;
};

class IOperatorPanel : public IShellPanel {
public:
    // Whether the operator panel shows a sub-panel (production or job panel).
    virtual bool HasControlPanel() = 0;
    // A command sent to the sub-panel's window.
    virtual void SendToControlPanel(int id) = 0;
    // Refreshes the shown sub-panel (production: Refresh; job panel: RefreshJobView).
    virtual void RefreshControlPanel() = 0;
    virtual void OnLaserConnected() = 0;
    virtual void OnLaserDisconnected() = 0;
    // The production panel's stop handler.
    virtual void StopMarking() = 0;
    // The production panel's laser state code and direct-marking flag.
    virtual int GetLaserState() = 0;
    virtual void SetLaserState(int state) = 0;
    virtual bool IsDirectStarted() = 0;
    virtual void SetDirectStarted(bool started) = 0;
    // Whether the controller allows starting over the network (read by the production panel).
    virtual bool EthernetStartAllowed() = 0;
    // The name of the job the job panel shows (empty without a job panel).
    virtual void GetJobPanelJobName(std::string& name) = 0;
    // The job panel lists the jobs anew and keeps its selection (a job was renamed).
    virtual void RefreshJobList() = 0;
    // Makes the job the controller's actual job, as the operator's choice in the job panel does.
    virtual void SetActualJob(const std::string& job) = 0;
};

class IEditorPanel : public IShellPanel {
public:
    // Asks whether to store the changes; false refuses the close.
    virtual bool AskSaveBeforeLeave() = 0;
    virtual void SavePanelLayout() = 0;
    virtual void ReloadTemplate() = 0;
    // Stores the template without questions; true when that already saved the database.
    virtual bool StoreTemplate() = 0;
    // A command sent to the editor controller's window; saveProperties: an undo or redo
    // after which an open property window takes its controls' values.
    virtual void SendToController(int id, bool saveProperties) = 0;
    // A command sent to the toolbox window.
    virtual void SendToToolbox(int id) = 0;
    virtual void ClearClipboardIfOwn() = 0;
    // Removes every component through the undoable delete.
    virtual void RemoveAllComponents(bool undoable) = 0;
    // Empties the model's active undo history.
    virtual void ClearHistory() = 0;
    virtual void SnapshotHistory() = 0;
    virtual void SetToolbarShown() = 0;
    virtual qx::IGraphModel* GetGraphModel() = 0;
};

class IConfigPanel : public IShellPanel {
public:
    virtual bool CanLeave() = 0;
    virtual void SetOffline(bool offline) = 0;
    virtual bool HasSubPage() = 0;
    virtual void SendToSubPage(int id) = 0;
};

// The marking-thread controller of direct marking and its run controller.
class IDirectMarking {
public:
    virtual ~IDirectMarking() = default;
    // 0 when the marking started; otherwise it did not (CDirectMarking's answers).
    virtual int Start() = 0;
    virtual void Stop() = 0;
    // Ends the run, stopping the laser or not.
    virtual void FinishRun(bool stopLaser) = 0;
    // The main window after its initialisation; null when it goes.
    virtual void AttachMainWindow(qx::shell::IMainWindow* mainWindow) = 0;
    // Whether the worker runs (a hidden job panel hands no variables on meanwhile).
    virtual bool IsRunning() = 0;
    // Whether a run is marking; the production panel then hands it each laser state it
    // reports, with the state before.
    virtual bool IsMarking() = 0;
    virtual void OnLaserState(std::string_view state, int previousState) = 0;
    // The controller idle after a run: the job it had selected before the run is selected
    // again; false when there is none to put back or the controller refused.
    virtual bool PutBackControllerJob() = 0;
};

// The laser preview window.
class ILaserPreview {
public:
    virtual ~ILaserPreview() = default;
    virtual void Show(bool show) = 0;
    virtual void UpdatePreview(int reason) = 0;
    virtual void SetPreviewSource(int source) = 0;
    // 0 the laser, 1 the editor.
    virtual int GetPreviewSource() = 0;
};

// The parameter-set dialog that is open (message 1283 makes it reload its values).
class IParameterDialog {
public:
    virtual void ReloadValues() = 0;

protected:
    ~IParameterDialog() = default;
};

struct ShellServices {
    // Null: no direct marking (a start answers that it cannot mark).
    IDirectMarking* directMarking = nullptr;
    // Whether the database client's database control is busy (IsBusy).
    std::function<bool()> databaseBusy;
    // Whether the database client is online.
    std::function<bool()> databaseOnline;
    // Whether the database client has a database.
    std::function<bool()> databaseOpen;
    // Ends the layout editor's marking test when one runs (the controller went away).
    std::function<void()> stopMarkingTest;
    // Given the main window and the panels once they exist (the remote executor).
    std::function<void(QWidget* mainWindow)> mainWindowReady;
    // Runs an XML command document (the remote "XML" command): the document is replaced by
    // the reply; 0 when every command was applied, else the first refusal's code.
    std::function<int(std::string& document)> runXmlCommands;
    // The program's copy (keeps the text), cut (clears it) and paste of the focused window's
    // text through its own text buffer, for the panel that got the command.
    std::function<void(QWidget* owner)> copyFocusText;
    std::function<void(QWidget* owner)> cutFocusText;
    std::function<void(QWidget* owner)> pasteFocusText;
};

}  // namespace qx::shell
