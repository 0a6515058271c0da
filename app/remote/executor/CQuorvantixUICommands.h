#pragma once
#include <QMetaObject>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/remote/CQuorvantixCommands.h"
#include "app/remote/RemoteSettings.h"

class CPerDatabase;
class CQxConfig;
class CQuorvantixUIDlg;
class QWidget;
namespace qx::shell {
class CActiveConnectionControl;
}

// The program's command executor. Every operation is handed whole to the user-interface
// thread (one MessageHub::RunOnUiThread; directly when the caller is that thread): there
// it reads the database, the database client and the controller link, checks the
// window it addresses and sends it the message. The waits that follow a start (laser
// state, direct-marking gate) run on the caller's thread, serving hand-overs when that
// is the user-interface thread. A hand-over that did not run (the application ends) or
// an operation that threw answers qxcUndefinedError.
class CQuorvantixUICommands : public CQuorvantixCommands {
public:
    explicit CQuorvantixUICommands(const qx::remote::RemoteSettings& settings = {});
    ~CQuorvantixUICommands() override;

    // Takes the main window and makes its panels window targets (the main window's
    // initialisation, user-interface thread); the targets go with the window.
    void Attach(CQuorvantixUIDlg* mainWindow);
    void Detach();

    // Runs the operation on the user-interface thread and returns its result;
    // qxcUndefinedError when it did not run or threw.
    int HandOver(const std::function<int()>& operation);
    bool WaitServing(qx::platform::SyncEvent& event, std::chrono::milliseconds timeout) override;

    void EnableMainWindow() override;

    // --- windows ---------------------------------------------------------------------------
    int MaximizeWnd() override;
    int MinimizeWnd() override;
    int RestoreWnd() override;
    int ShowTemplateDlg() override;
    int ShowMarkingDlg() override;
    int ShowPreview(bool show) override;
    void SetPreviewSource(int source) override;
    int UIServiceMode(const std::string& flag) override;

    // --- laser -------------------------------------------------------------------------------
    int GetLaserStatus(int& state) override;
    int StartLaser() override;
    int StopLaser() override;
    int DirectMarking() override;

    // --- controller clock ------------------------------------------------------------------
    int GetLaserDateTime(int& year, int& month, int& day, int& hour, int& minute, int& second) override;
    int SetLaserDate(int year, int month, int day) override;
    int SetLaserTime(int hour, int minute, int second) override;

    int ExecuteXml(std::string& document) override;

    // --- tests the operations share (user-interface thread) ------------------------------
    // The job is the controller's actual job: the selected database is the controller's
    // and the names are equal (case-sensitive).
    bool IsActualJob(const std::string& job);
    // The laser preview shows the editor and follows its changes.
    bool IsEditorPreview();

    // How long DirectMarking waits for the run before it.
    void SetDirectMarkingWait(std::chrono::milliseconds wait) { m_DirectMarkingWait = wait; }

    // Laser preview sources.
    static constexpr int kPreviewSourceLaser = 0;
    static constexpr int kPreviewSourceEditor = 1;

protected:
    // What the operations use, always on the user-interface thread; tests replace them.
    virtual CPerDatabase* GetDatabase();
    virtual bool IsDatabaseOnline();
    virtual std::string GetActualJobName();
    // The main window's second connection control; null when there is none.
    virtual qx::shell::CActiveConnectionControl* GetConnectionControl();
    virtual bool IsLaserOperable();
    // The controller allows starting over the network (the production panel's flag).
    virtual bool IsEthernetStartAllowed();
    virtual bool HasLaserPreview();
    virtual int GetPreviewSource();
    virtual QWidget* GetMainWindow();
    virtual qx::platform::SyncEvent* GetDirectMarkingGate();
    // The configuration whose service mode the window operations obey.
    virtual CQxConfig* GetConfig();

    // A message to a window target; none when the target does not exist.
    std::optional<std::intptr_t> SendTo(WindowTarget target, unsigned msg, std::uintptr_t wParam = 0,
                                        std::intptr_t lParam = 0);
    // qxcConnectionError unless the controller link is connected.
    int CheckConnected();
    // One text exchange with the controller; false without an answer.
    bool AskController(const std::string& request, std::string& answer);

private:
    bool InServiceMode();
    int ShowMainWindow(bool serviceModeRefuses, const std::function<void(QWidget&)>& show);
    // The controller clock, or none when its answer does not parse.
    std::optional<std::array<int, 6>> ReadControllerClock();
    int SetControllerClock(const std::array<int, 6>& clock);

    CQuorvantixUIDlg* m_pMainWindow = nullptr;
    QMetaObject::Connection m_MainWindowGone;
    std::chrono::milliseconds m_DirectMarkingWait;
};
