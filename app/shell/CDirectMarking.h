#pragma once
#include <atomic>
#include <memory>
#include <thread>

#include "app/shell/CDirectMarkingController.h"
#include "app/shell/ShellPanels.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/sys/SyncEvent.h"
#include "uikit/MessageHub.h"

class CDeadLockFreeMutex;
namespace qx::shell {
class IMainWindow;
}

namespace qx::shell {

class CActiveConnectionControl;

// The worker of direct marking: checks the controller connection, prepares the controller
// and runs its marking loop on a thread of its own, and stops it. User-interface thread
// only. A worker that does not end within Stop's waits is left to finish its blocked call;
// its thread is joined at the next Start or when the worker goes, never abandoned.
class CDirectMarking {
public:
    // What the worker is handed.
    struct ThreadParam {
        CDirectMarkingController* controller = nullptr;
        qx::ui::TargetId mainWindow = 0;
    };
    // The worker's results.
    static constexpr int kExitNormal = 0;
    static constexpr int kExitException = 23;
    // Start's answers besides 0 (started): 1 the preparation failed, kNoConnection no
    // controller is connected.
    static constexpr int kNoConnection = 3;

    // The controller it runs and the hub it serves while it waits; both outlive it.
    CDirectMarking(CDirectMarkingController& controller, qx::ui::MessageHub& messages);
    // Stops and joins a worker.
    ~CDirectMarking();

    // Joins the worker, if any, after asking its loop to end.
    void JoinWorker();

    void SetMainWindow(qx::shell::IMainWindow* mainWindow) { m_pMainWnd = mainWindow; }
    // 0 when the worker was started; 1 without a laser control, a controller connection or
    // its connection object.
    int Start();
    // Ends the run: at most two waits of 500 ms for the loop and the thread, serving the
    // main window's messages meanwhile; the laser is stopped. Returns 0.
    int Stop();
    bool IsRunning() const { return m_bRunning.load(); }

    // The worker procedure: RunMarking, then 32769 (returned) or 1304 (an exception).
    int WorkerProc(ThreadParam* param);
    // The last worker's result (-1 while it runs or before the first).
    int GetExitCode() const { return m_nExitCode.load(); }
    bool HasWorkerThread() const { return m_pThread != nullptr; }

    CDirectMarking(const CDirectMarking&) = delete;
    CDirectMarking& operator=(const CDirectMarking&) = delete;

private:
    CDirectMarkingController& m_Controller;
    qx::ui::MessageHub& m_Messages;
    qx::DispatchDriver m_LaserCtrl;
    CActiveConnectionControl* m_pConnectionControl = nullptr;
    qx::DispatchPtr m_pConnection;
    qx::shell::IMainWindow* m_pMainWnd = nullptr;
    std::unique_ptr<std::thread> m_pThread;
    CDirectMarkingController* m_pController = nullptr;
    std::atomic<bool> m_bRunning{false};
    std::unique_ptr<CDeadLockFreeMutex> m_pLock;
    // Set by the worker as its last step.
    qx::platform::SyncEvent m_ThreadEnded{qx::platform::SyncEvent::Mode::ManualReset, true};
    std::atomic<int> m_nExitCode{-1};

    ThreadParam m_ThreadParam;
    // Set by a worker once it ran.
    std::atomic<ThreadParam*> m_pThreadParam{nullptr};
};

// Direct marking as the program makes it and hands it down through the shell's services
// (ShellServices::directMarking): the run controller and its worker, made together and
// gone together. One per program (or per test).
class CDirectMarkingService : public IDirectMarking {
public:
    explicit CDirectMarkingService(qx::ui::MessageHub& messages);
    // Stops and joins the worker before the controller goes.
    ~CDirectMarkingService() override;

    CDirectMarking& Worker() { return m_Worker; }
    CDirectMarkingController& Controller() { return m_Controller; }

    int Start() override;
    void Stop() override;
    void FinishRun(bool stopLaser) override;
    void AttachMainWindow(qx::shell::IMainWindow* mainWindow) override;
    bool IsRunning() override { return m_Worker.IsRunning(); }
    bool IsMarking() override { return m_Controller.IsMarking(); }
    void OnLaserState(std::string_view state, int previousState) override;
    bool PutBackControllerJob() override { return m_Controller.PutBackControllerJob(); }

private:
    CDirectMarkingController m_Controller;
    CDirectMarking m_Worker;
};

}  // namespace qx::shell
