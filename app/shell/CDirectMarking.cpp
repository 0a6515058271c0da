/*
 * Runs direct marking on a worker thread that the user-interface thread starts, stops and joins.
 * Start checks the connection, has the controller prepare the run and starts the thread, which
 * goes through the controller's RunMarking and then posts the outcome to the main window. Stop
 * asks the loop to end, waits for a limited time and stops the laser. JoinWorker waits without
 * limit, so it comes before anything the worker uses is remade or released. The service at the end
 * ties one controller to one worker.
 */
#include "app/shell/CDirectMarking.h"

#include <mutex>

#include "app/shell/CDirectMarkingController.h"
#include "app/shell/IMainWindow.h"
#include "app/shell/ControlHost.h"
#include "app/shell/ShellMessages.h"
#include "core/persist/CDeadLockFreeMutex.h"
#include "server/lasercontrol/CActiveLaserControl.h"

using namespace std::chrono_literals;

namespace qx::shell {

namespace {

// WM_APP + 1: the worker returned normally (the main window drops it).
constexpr unsigned kWorkerReturned = 0x8001;

}  // namespace

CDirectMarking::CDirectMarking(CDirectMarkingController& controller, qx::ui::MessageHub& messages)
    : m_Controller(controller), m_Messages(messages), m_pLock(std::make_unique<CDeadLockFreeMutex>())
{
}

CDirectMarking::~CDirectMarking()
{
    Stop();
    JoinWorker();
    m_LaserCtrl.ReleaseDispatch();
    m_pConnection.Reset();
}

void CDirectMarking::JoinWorker()
{
    // Without a thread object there is nothing to wait for, so a second call, or one after a Stop
    // that already joined, does nothing.
    if (!m_pThread)
        return;
    if (m_pController) {
        m_pController->SetStopRequested(true);
        m_pController->GetStopEvent().Set();
    }
    // The worker may be sending to the main window: serve it while waiting.
    m_Messages.WaitServing(m_ThreadEnded, std::chrono::milliseconds::max());
    m_pThread->join();
    m_pThread.reset();
}

int CDirectMarking::Start()
{
    // The previous worker uses the objects the preparation makes anew.
    JoinWorker();

    m_LaserCtrl.ReleaseDispatch();
    try {
        if (!CreateControl(m_LaserCtrl, kLaserControlProgId))
            return 1;
        // Without a main window there is no connection control either, so that case is answered
        // with kNoConnection (3) as well.
        m_pConnectionControl = m_pMainWnd ? m_pMainWnd->GetConnectionControl2() : nullptr;
        if (!m_pConnectionControl || !m_pConnectionControl->IsConnectedToLaser())
            return kNoConnection;
        m_pConnection.Reset();
        m_pConnection = m_pConnectionControl->FetchDispatch();
        if (!m_pConnection)
            return 1;
        m_LaserCtrl.CallBool(IActiveLaserControl::SetConnection, {qx::Variant(m_pConnection)});
    } catch (const qx::DispatchException&) {
        return 1;
    }
    m_pController = &m_Controller;
    // A failed preparation shows as a failed first marking.
    m_pController->Prepare(std::string());

    // The thread gets a pointer to this member; overwriting it is allowed because JoinWorker above
    // has already ended the previous worker.
    m_ThreadParam = ThreadParam{m_pController, m_pMainWnd ? m_pMainWnd->GetTargetId() : 0};
    m_ThreadEnded.Reset();
    m_nExitCode.store(-1);
    // The exit code is stored before the event is set, so whoever waited for m_ThreadEnded reads
    // the final result and not -1.
    m_pThread = std::make_unique<std::thread>([this, param = &m_ThreadParam] {
        m_nExitCode.store(WorkerProc(param));
        m_ThreadEnded.Set();
    });
    // Stays true when the worker returns by itself; Stop clears it, so a Stop after a finished run
    // still stops the laser.
    m_bRunning.store(true);
    return 0;
}

int CDirectMarking::WorkerProc(ThreadParam* param)
{
    m_pThreadParam.store(param);
    if (!param->controller)
        return kExitNormal;
    param->controller->SetStopRequested(false);
    try {
        param->controller->RunMarking(param->mainWindow);
    } catch (...) {
        // The run is over, also in repeat mode, whose end step keeps the flag.
        param->controller->ClearMarking();
        if (param->mainWindow != 0)
            m_Messages.Post(param->mainWindow, WM_QX_DIRECT_MARKING_STOPPED, 0, 0);
        return kExitException;
    }
    if (param->mainWindow != 0)
        m_Messages.Post(param->mainWindow, kWorkerReturned, 0, 0);
    return kExitNormal;
}

int CDirectMarking::Stop()
{
    // A repeated Stop ends here, without waits and without another laser stop.
    if (!m_bRunning.load())
        return 0;
    std::lock_guard lock(*m_pLock);
    m_bRunning.store(false);
    IMarkingClock& clock = m_Controller.Clock();
    // The loop is signalled only once a worker has entered WorkerProc, which is what sets
    // m_pThreadParam.
    if (m_pThreadParam.load() && m_pController) {
        m_pController->SetStopRequested(true);
        m_pController->ClearMarking();
        m_pController->GetStopEvent().Set();
        clock.Sleep(1ms);
        m_Messages.WaitServing(m_pController->GetFinishedEvent(), 500ms);
        clock.Sleep(1ms);
    }
    // A laser call that fails must not keep the thread below from being waited for and joined.
    try {
        StopLaserControl(m_LaserCtrl);
    } catch (const qx::DispatchException&) {
    }
    if (m_pThread) {
        clock.Sleep(1ms);
        const bool ended = m_Messages.WaitServing(m_ThreadEnded, 500ms);
        clock.Sleep(1ms);
        // A worker still blocked keeps its thread object until it ends.
        if (ended) {
            m_pThread->join();
            m_pThread.reset();
        }
    }
    return 0;
}

// --- the shell's service ------------------------------------------------------------------------------------

CDirectMarkingService::CDirectMarkingService(qx::ui::MessageHub& messages)
    : m_Controller(messages), m_Worker(m_Controller, messages)
{
    m_Controller.SetWorker(&m_Worker);
}

CDirectMarkingService::~CDirectMarkingService()
{
    // Stop may give up after its waits; JoinWorker then waits for as long as the worker needs,
    // because both members are about to go.
    m_Worker.Stop();
    m_Worker.JoinWorker();
    m_Controller.SetWorker(nullptr);
}

int CDirectMarkingService::Start()
{
    return m_Worker.Start();
}

void CDirectMarkingService::Stop()
{
    m_Worker.Stop();
}

void CDirectMarkingService::FinishRun(bool stopLaser)
{
    if (stopLaser)
        m_Controller.EndMarkingStopLaser();
    else
        m_Controller.EndMarkingKeepLaser();
}

void CDirectMarkingService::AttachMainWindow(qx::shell::IMainWindow* mainWindow)
{
    m_Worker.SetMainWindow(mainWindow);
    m_Controller.SetMainWindow(mainWindow);
    // The main window goes: the run and the controls it made go with it (the worker
    // joined first).
    if (!mainWindow) {
        m_Worker.Stop();
        m_Worker.JoinWorker();
        m_Controller.Release();
    }
}

void CDirectMarkingService::OnLaserState(std::string_view state, int previousState)
{
    m_Controller.OnLaserState(state, previousState);
}

}  // namespace qx::shell
