#pragma once
// Recording panels and services for the main window: every call is one line in a shared
// log, answers are set per fake.
#include <QWidget>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/mainwindow/CQuorvantixUIDlg.h"
#include "app/shell/ShellPanels.h"
#include "app/ui/access/CAccessRights.h"
#include "platform/sys/MemoryProfile.h"
#include "tests/support/TestSupport.h"

namespace qx::test {

using Log = std::vector<std::string>;

template <class Interface>
class FakePanelBase : public Interface {
public:
    FakePanelBase(QWidget* parent, std::string name, Log& log)
        : m_pWindow(new QWidget(parent)), m_name(std::move(name)), m_log(log)
    {
        m_pWindow->hide();
    }
    QWidget* GetWindow() override { return m_pWindow; }
    void EnsureInitialised() override {}
    std::intptr_t OnShellMessage(unsigned msg, std::uintptr_t, std::intptr_t) override
    {
        Note("message " + std::to_string(msg));
        return 0;
    }

protected:
    void Note(const std::string& what) { m_log.push_back(m_name + ": " + what); }
    QWidget* m_pWindow;
    std::string m_name;
    Log& m_log;
};

class FakeFilePanel : public FakePanelBase<qx::shell::IFilePanel> {
public:
    using FakePanelBase::FakePanelBase;
    bool CanLeave() override
    {
        Note("CanLeave");
        return canLeave;
    }
    bool GetLayoutFlag() override { return fileOpen; }
    void OnLaserConnected() override { Note("OnLaserConnected"); }
    void OnLaserDisconnected() override { Note("OnLaserDisconnected"); }
    void SaveConnectionFile() override { Note("SaveConnectionFile"); }
    void AutoSave() override { Note("AutoSave"); }
    void OnShellCommand(int id) override { Note("command " + std::to_string(id)); }
    bool canLeave = true;
    bool fileOpen = false;
};

class FakeOperatorPanel : public FakePanelBase<qx::shell::IOperatorPanel> {
public:
    using FakePanelBase::FakePanelBase;
    bool HasControlPanel() override { return hasControlPanel; }
    void SendToControlPanel(int id) override { Note("sub-panel " + std::to_string(id)); }
    void RefreshControlPanel() override { Note("Refresh"); }
    void OnLaserConnected() override { Note("OnLaserConnected"); }
    void OnLaserDisconnected() override { Note("OnLaserDisconnected"); }
    void StopMarking() override { Note("StopMarking"); }
    int GetLaserState() override { return laserState; }
    void SetLaserState(int state) override { laserState = state; }
    bool IsDirectStarted() override { return directStarted; }
    void SetDirectStarted(bool started) override { directStarted = started; }
    void RefreshJobList() override { Note("RefreshJobList"); }
    bool EthernetStartAllowed() override { return false; }
    void GetJobPanelJobName(std::string& name) override { name.clear(); }
    void SetActualJob(const std::string& job) override { Note("SetActualJob " + job); }
    bool hasControlPanel = true;
    int laserState = -1;
    bool directStarted = false;
};

class FakeEditorPanel : public FakePanelBase<qx::shell::IEditorPanel> {
public:
    using FakePanelBase::FakePanelBase;
    bool AskSaveBeforeLeave() override
    {
        Note("AskSaveBeforeLeave");
        return canLeave;
    }
    void SavePanelLayout() override { Note("SavePanelLayout"); }
    void ReloadTemplate() override { Note("ReloadTemplate"); }
    bool StoreTemplate() override
    {
        Note("StoreTemplate");
        return storeSaved;
    }
    void SendToController(int id, bool saveProperties) override
    {
        Note("controller " + std::to_string(id) + (saveProperties ? " save" : ""));
    }
    void SendToToolbox(int id) override { Note("toolbox " + std::to_string(id)); }
    void ClearClipboardIfOwn() override { Note("ClearClipboardIfOwn"); }
    void RemoveAllComponents(bool undoable) override { Note("RemoveAllComponents"); }
    void ClearHistory() override { Note("ClearHistory"); }
    void SnapshotHistory() override { Note("SnapshotHistory"); }
    void EnsureInitialised() override { ++initialised; }
    void SetToolbarShown() override { Note("SetToolbarShown"); }
    qx::IGraphModel* GetGraphModel() override { return nullptr; }
    bool canLeave = true;
    bool storeSaved = false;
    int initialised = 0;
};

class FakeConfigPanel : public FakePanelBase<qx::shell::IConfigPanel> {
public:
    using FakePanelBase::FakePanelBase;
    bool CanLeave() override
    {
        Note("CanLeave");
        return canLeave;
    }
    void SetOffline(bool offline) override { Note(offline ? "SetOffline 1" : "SetOffline 0"); }
    bool HasSubPage() override { return true; }
    void SendToSubPage(int id) override { Note("sub-page " + std::to_string(id)); }
    bool canLeave = true;
};

class FakeDirectMarking : public qx::shell::IDirectMarking {
public:
    explicit FakeDirectMarking(Log& log) : m_log(log) {}
    int Start() override
    {
        m_log.push_back("direct: Start");
        return 0;
    }
    void Stop() override { m_log.push_back("direct: Stop"); }
    void FinishRun(bool stopLaser) override { m_log.push_back(stopLaser ? "direct: Finish stop" : "direct: Finish"); }
    void AttachMainWindow(qx::shell::IMainWindow*) override {}
    bool IsRunning() override { return false; }
    bool IsMarking() override { return false; }
    void OnLaserState(std::string_view, int) override {}
    bool PutBackControllerJob() override { return false; }

private:
    Log& m_log;
};

class FakePreview : public qx::shell::ILaserPreview {
public:
    explicit FakePreview(Log& log) : m_log(log) {}
    void Show(bool show) override { m_log.push_back(show ? "preview: Show 1" : "preview: Show 0"); }
    void UpdatePreview(int reason) override { m_log.push_back("preview: Update " + std::to_string(reason)); }
    void SetPreviewSource(int source) override { m_log.push_back("preview: Source " + std::to_string(source)); }
    int GetPreviewSource() override { return 0; }

private:
    Log& m_log;
};

// The services filled with the fakes, a memory profile, access rights at a level, a
// temporary configuration folder; all put back when it goes.
class ShellWorld {
public:
    explicit ShellWorld(int level = 1);
    ~ShellWorld();

    // The world's own services (a fresh set: its client, registry, laser status,
    // configuration, hooks and executor); nothing of the process's but the message hub.
    qx::shell::AppServiceSet set;
    // The shell services of this world (the fakes below); the main window and the panels
    // reach them through the set.
    qx::shell::ShellServices shellServices;
    // What the main window hands to its panels.
    qx::shell::AppServices services = set.Get();

    // The recording panels the main window makes (a test may swap one for a real panel).
    CQuorvantixUIDlg::PanelMakers makers;
    // A main window shown (its initialisation ran).
    std::unique_ptr<CQuorvantixUIDlg> Open();
    // Lines of the log that start with the prefix.
    std::vector<std::string> Calls(const std::string& prefix) const;

    Log log;
    TempDir dir;
    ScopedEnv env;
    qx::platform::MemoryProfile profile;
    CAccessRights rights{services.config};
    FakeFilePanel* file = nullptr;
    FakeOperatorPanel* operatorPanel = nullptr;
    FakeEditorPanel* editor = nullptr;
    FakeConfigPanel* config = nullptr;
    FakeDirectMarking direct{log};
    bool busy = false;
    bool online = false;
    bool database = false;
    int previews = 0;
};

}  // namespace qx::test

namespace qx::test {

// A connection control standing in for the automation server's, made through the class
// table: it records its calls and answers SendAndWaitForAnswerW with a set reply.
class FakeConnectionControl : public qx::Dispatch {
public:
    qx::HRESULT Invoke(qx::DispId id, uint16_t flags, std::span<qx::Variant> args, qx::Variant* result) override;
    std::vector<std::string> calls;
    std::string reply;
    bool connected = false;
    // What GetPropertyW answers (a missing name fails) and GetConnectionInfoW's name and address.
    std::map<std::string, std::string> properties;
    std::string name;
    std::string address;
};

// Installs a factory of fakes for the connection control while it lives; the made fakes in
// order (7150, 7152, then the singleton's when the window makes one).
class ScopedFakeConnections {
public:
    ScopedFakeConnections();
    ~ScopedFakeConnections();
    std::vector<qx::RefPtr<FakeConnectionControl>> made;
    std::string reply;
};

}  // namespace qx::test
