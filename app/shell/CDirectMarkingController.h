#pragma once
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "app/ui/dbclient/ServerDrivers.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/sys/SyncEvent.h"
#include "uikit/MessageHub.h"

namespace qx::shell {
class IMainWindow;
}

namespace qx::shell {

class CActiveConnectionControl;
class CActiveMarkControl;
class CDirectMarking;

inline constexpr std::string_view kLaserControlProgId = "Zentrivo.ActiveLaserControl.1";

// What direct marking needs of the selected database: the program's CDatabaseClientSide over
// its database client (its calls run on the user-interface thread), a fake in tests. A run
// without a selected side throws.
class IDirectMarkingSide {
public:
    virtual ~IDirectMarkingSide() = default;
    virtual std::string GetActualJobName() = 0;
    virtual std::string GetActualJobConfig() = 0;
    virtual std::string GetActualJobParameterSet() = 0;
    // The template name of the actual order when that order is a single job; empty otherwise.
    virtual std::string GetSingleJobTemplateName() = 0;
    // The selected side's database control.
    virtual qx::DispatchPtr GetDatabaseControl() = 0;
    // A property of the actual job's product configuration; false when it cannot be read.
    virtual bool GetProductConfigProperty(std::string_view name, std::string& value) = 0;
};

// The sleeps and bounded waits of a marking run (tests record them).
class IMarkingClock {
public:
    virtual ~IMarkingClock() = default;
    virtual void Sleep(std::chrono::milliseconds duration);
    // True when the event let the caller through within the time-out.
    virtual bool Wait(qx::platform::SyncEvent& event, std::chrono::milliseconds timeout);
};

// Marks the selected database's actual job through the controller without making it the
// controller's selected job: the job's parameter set and product configuration are copied
// into the controller's database as "DirectPSet" and "DirectConfig", the job record is
// loaded into a database object, and the own mark control draws that object straight to
// the controller, once or each time the laser waits for its trigger.
//
// Preparation and the laser-state reactions run on the user-interface thread, RunMarking
// on the worker of CDirectMarking. The calls on the mark control, the job object and the
// laser control are serialised by one lock, which is never held while a message goes to
// the main window or the selected side is asked.
//
// One per program, made with its worker by CDirectMarkingService (the program's, or a
// test's); what it is handed (the main window, the selected side, the clock) it keeps for
// its life.
class CDirectMarkingController {
public:
    static constexpr std::string_view kDirectParameterSet = "DirectPSet";
    static constexpr std::string_view kDirectConfig = "DirectConfig";
    // The laser state codes a run may be ended from.
    static constexpr int kStateWaitForTrigger = 5;
    static constexpr int kStateMarking = 7;

    // messages: the main window's messages go through it, the worker's questions to the
    // selected side run on its user-interface thread.
    explicit CDirectMarkingController(qx::ui::MessageHub& messages);
    ~CDirectMarkingController();

    // The worker a laser state that ends the run stops (set by the owner).
    void SetWorker(CDirectMarking* worker) { m_pWorker = worker; }
    void SetMainWindow(qx::shell::IMainWindow* mainWindow);
    qx::shell::IMainWindow* GetMainWindow() const { return m_pMainWnd; }
    qx::ui::TargetId GetMainTarget() const { return m_nMainTarget.load(); }

    // The side a run reads the database through (null: none, a run throws); SetClock null:
    // the real clock.
    void SetSelectedSide(IDirectMarkingSide* side) { m_pSide = side; }
    void SetClock(IMarkingClock* clock) { m_pClock = clock; }
    IMarkingClock& Clock();
    // Releases the controls a run made and forgets the run (the main window went; its
    // worker has ended). The main window, side and clock stay.
    void Release();

    bool IsMarking() const { return m_bMarking.load(); }
    // Every laser state the production panel reports while IsMarking is true.
    void OnLaserState(std::string_view state, int previousState);
    // The controller's own job, which a run's preparation replaced by "DirectTemplate", selected
    // again once the run is over and the controller idle (a test marking leaves the plant's job
    // selected for the next START); false while there is nothing to put back or the controller
    // refused (it is tried again at its next idle state).
    bool PutBackControllerJob();
    const std::string& GetControllerJob() const { return m_strControllerJob; }
    // The main window's 1303 and 1304.
    void EndMarkingKeepLaser() { EndMarking(false); }
    void EndMarkingStopLaser() { EndMarking(true); }

    // --- the steps of a run ------------------------------------------------------------------
    bool Prepare(const std::string& name);
    // 0 done, 1 failed, 3 without a controller connection.
    int Setup(const std::string& name);
    bool PrepareJob(const std::string& job);
    // The worker's loop (see the class comment).
    void RunMarking(qx::ui::TargetId mainWindow);
    long MarkFirst(qx::ui::TargetId mainWindow);
    long MarkNext(qx::ui::TargetId mainWindow);
    bool WaitAndMarkNext(qx::ui::TargetId mainWindow);
    // Until the last marking's batch has ended; false when the run is stopped first.
    bool WaitForBatchEnd();
    // Begin, DrawDbObject, 1303: the sequence number, -1 when the drawing failed, -2 when
    // Begin failed.
    long ExecuteMark(CActiveMarkControl& markControl, qx::dbclient::DbObjectDriver& jobObject,
                     qx::ui::TargetId mainWindow);
    bool IsStopMarkingRequested();
    void EndMarking(bool stopLaser);
    void ClearMarking() { m_bMarking.store(false); }
    // A request also sets the stop event, which ends the worker's waits.
    void SetStopRequested(bool requested)
    {
        m_bStopRequested.store(requested);
        if (requested)
            m_hStopEvent.Set();
    }
    bool IsStopRequested() const { return m_bStopRequested.load(); }

    qx::platform::SyncEvent& GetStopEvent() { return m_hStopEvent; }
    qx::platform::SyncEvent& GetFinishedEvent() { return m_hFinishedEvent; }
    bool IsRepeat() const { return m_bRepeat; }
    int GetLockDelayMs() const { return m_nLockDelayMs; }
    int GetMarkingTimeMs() const { return m_nMarkingTimeMs; }
    const std::string& GetJobName() const { return m_strJobName; }
    const std::string& GetActualJob() const { return m_strActualJob; }

    // The own controls (tests look at them).
    CActiveMarkControl& GetMarkControl() { return *m_pMarkCtrl; }
    qx::dbclient::DbObjectDriver& GetJobObject() { return m_JobObject; }

    CDirectMarkingController(const CDirectMarkingController&) = delete;
    CDirectMarkingController& operator=(const CDirectMarkingController&) = delete;

private:
    void ReleaseObjects();
    IDirectMarkingSide& Side();
    // Runs fn on the user-interface thread (the selected side is that thread's).
    template <class Fn>
    auto OnUiThread(Fn fn);
    void PostToMain(qx::ui::TargetId target, unsigned msg);
    void StopLaser();
    // Copies one entry of the selected database into the controller's under the fixed name
    // and names it in the mark control.
    bool CopyEntry(qx::dbclient::DbObjectDriver& carrier, std::string_view category, const std::string& name,
                   std::string_view directName, std::string_view markProperty);
    bool JobPropertyIs(std::string_view property, std::string_view value, bool ignoreCase);
    std::string ActualJobOfSide();

    qx::platform::SyncEvent m_hStateEvent{qx::platform::SyncEvent::Mode::AutoReset, false};
    bool m_bRepeat = false;
    int m_nLockDelayMs = 0;
    int m_nMarkingTimeMs = 0;
    qx::DispatchPtr m_pConnection;
    CActiveConnectionControl* m_pConnectionControl = nullptr;
    qx::dbclient::DatabaseControlDriver m_pDbClientDatabase;
    qx::dbclient::DatabaseControlDriver m_DatabaseCtrl;
    qx::DispatchDriver m_LaserCtrl;
    std::string m_strJobName;
    std::string m_strActualJob;
    // The controller's selected job before a run in operating mode 0 (user-interface thread).
    std::string m_strControllerJob;
    std::atomic<bool> m_bStopRequested{false};
    std::atomic<bool> m_bMarking{false};
    qx::platform::SyncEvent m_hStopEvent{qx::platform::SyncEvent::Mode::ManualReset, false};
    qx::platform::SyncEvent m_hFinishedEvent{qx::platform::SyncEvent::Mode::ManualReset, false};
    // Set while no marking's batch is open: the main window ends each one when it serves
    // 1303, and the next marking begins only after that.
    qx::platform::SyncEvent m_hBatchEnded{qx::platform::SyncEvent::Mode::ManualReset, true};
    // Around every call on the mark control, the job object and m_LaserCtrl.
    std::recursive_mutex m_CallLock;

    qx::ui::MessageHub& m_Messages;
    std::unique_ptr<CActiveMarkControl> m_pMarkCtrl;
    qx::dbclient::DbObjectDriver m_JobObject;
    qx::shell::IMainWindow* m_pMainWnd = nullptr;
    // Its message target, read by the worker.
    std::atomic<qx::ui::TargetId> m_nMainTarget{0};
    IDirectMarkingSide* m_pSide = nullptr;
    IMarkingClock* m_pClock = nullptr;
    CDirectMarking* m_pWorker = nullptr;
};

// Stops the laser through a laser-control driver (its member Stop); false without one.
bool StopLaserControl(qx::DispatchDriver& laserControl);
// A text property of a laser control; false when it cannot be read.
bool GetLaserProperty(qx::DispatchDriver& laserControl, std::string_view name, std::string& value);

}  // namespace qx::shell
