/*
 * Prepares a direct marking run and carries it through, once or in a loop. Prepare, on the
 * user-interface thread, reads the mode from the selected side, creates the controls and copies
 * the actual job's data into the direct entries; RunMarking, on the worker thread, then draws the
 * job again and again or just once. The two threads meet in the events: laser states and ended
 * batches let the loop go on, the stop event ends it, and the finished event tells the waiting
 * Stop. Calls on the mark control, laser control and job object are made under m_CallLock, which
 * is released before anything is sent to the main window.
 */
#include "app/shell/CDirectMarkingController.h"

#include <charconv>
#include <stdexcept>
#include <thread>

#include "app/shell/CActiveMarkControl.h"
#include "app/shell/CDatabaseClientSide.h"
#include "app/shell/CDirectMarking.h"
#include "app/shell/CLaserStatus.h"
#include "app/shell/IMainWindow.h"
#include "app/shell/ControlHost.h"
#include "app/shell/ShellMessages.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "controls/markview/CMarkViewWidget.h"
#include "core/orders/COrder.h"
#include "core/persist/TextHelpers.h"
#include "server/databasecontrol/CActiveDatabaseControl.h"
#include "server/lasercontrol/CActiveLaserControl.h"

using qx::Variant;
using qx::dbclient::DbObjectDriver;
using namespace std::chrono_literals;

namespace qx::shell {

namespace {

constexpr std::string_view kDatabaseControlProgId = "Zentrivo.ActiveDatabaseControl.1";

// Stateless: one serves every controller.
IMarkingClock g_RealClock;

// Accepts a text only if all of it is a number: "1200" gives 1200, while "", " 12" and "12ms" give
// false. On false, value must not be used, since "12ms" has already stored 12 in it.
bool ParseInt(std::string_view text, int& value)
{
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

// --- clock ------------------------------------------------------------------------------------------

void IMarkingClock::Sleep(std::chrono::milliseconds duration)
{
    std::this_thread::sleep_for(duration);
}

bool IMarkingClock::Wait(qx::platform::SyncEvent& event, std::chrono::milliseconds timeout)
{
    return event.Wait(timeout);
}

// --- laser control ------------------------------------------------------------------------------------

bool StopLaserControl(qx::DispatchDriver& laserControl)
{
    return laserControl.CallBool(IActiveLaserControl::Stop);
}

// The control writes its answer through the reference variant. A call answered with false empties
// value, so no earlier text is left in it; a call that throws leaves value as it was.
bool GetLaserProperty(qx::DispatchDriver& laserControl, std::string_view name, std::string& value)
{
    std::u16string answer;
    const bool ok = laserControl.CallBool(IActiveLaserControl::GetPropertyW,
                                          {Variant(Utf8ToCStringW(name)), Variant::Ref(&answer)});
    value = ok ? CStringWToUtf8(answer) : std::string();
    return ok;
}

// --- the controller -------------------------------------------------------------------------------------

CDirectMarkingController::CDirectMarkingController(qx::ui::MessageHub& messages)
    : m_Messages(messages), m_pMarkCtrl(std::make_unique<CActiveMarkControl>())
{
}

CDirectMarkingController::~CDirectMarkingController()
{
    ReleaseObjects();
    m_pDbClientDatabase.ReleaseDispatch();
    m_pConnection.Reset();
}

void CDirectMarkingController::SetMainWindow(qx::shell::IMainWindow* mainWindow)
{
    m_pMainWnd = mainWindow;
    // The id is kept apart from the window pointer because EndMarking reads it on the worker
    // thread too.
    m_nMainTarget.store(mainWindow ? mainWindow->GetTargetId() : 0);
}

IMarkingClock& CDirectMarkingController::Clock()
{
    return m_pClock ? *m_pClock : g_RealClock;
}

// Puts the controller back to its state before a run. The worker must be joined first, since its
// loop uses these objects and events.
void CDirectMarkingController::Release()
{
    ReleaseObjects();
    m_pDbClientDatabase.ReleaseDispatch();
    m_pConnection.Reset();
    m_pConnectionControl = nullptr;
    m_bMarking.store(false);
    m_bStopRequested.store(false);
    m_bRepeat = false;
    m_nLockDelayMs = 0;
    m_nMarkingTimeMs = 0;
    m_strJobName.clear();
    m_strActualJob.clear();
    m_strControllerJob.clear();
    m_hStopEvent.Reset();
    m_hFinishedEvent.Reset();
    m_hStateEvent.Reset();
    // Set means that no batch is open, so a wait for the batch's end passes at once.
    m_hBatchEnded.Set();
}

// The program selects its side when it makes its services; a marking run without one is a
// composition fault, not an empty database.
IDirectMarkingSide& CDirectMarkingController::Side()
{
    if (m_pSide == nullptr)
        throw std::logic_error("direct marking: no database side selected (CDirectMarkingController::SetSelectedSide)");
    return *m_pSide;
}

// The selected side is the user-interface thread's: a worker asks through it.
template <class Fn>
auto CDirectMarkingController::OnUiThread(Fn fn)
{
    // On the user-interface thread the function runs directly. Otherwise it writes into a local
    // through captured references, so RunOnUiThread must have run it by the time it returns.
    if (qx::ui::MessageHub::IsUiThread())
        return fn();
    decltype(fn()) result{};
    m_Messages.RunOnUiThread([&]() -> std::intptr_t {
        result = fn();
        return 0;
    });
    return result;
}

void CDirectMarkingController::PostToMain(qx::ui::TargetId target, unsigned msg)
{
    if (target != 0)
        m_Messages.Post(target, msg, 0, 0);
}

// Takes m_CallLock itself; Setup therefore calls it before taking the lock for the new controls.
void CDirectMarkingController::ReleaseObjects()
{
    std::lock_guard lock(m_CallLock);
    m_DatabaseCtrl.ReleaseDispatch();
    m_pMarkCtrl->ReleaseDispatch();
    m_LaserCtrl.ReleaseDispatch();
    m_JobObject.ReleaseDispatch();
}

void CDirectMarkingController::StopLaser()
{
    std::lock_guard lock(m_CallLock);
    StopLaserControl(m_LaserCtrl);
}

// Call it without m_CallLock: the user-interface thread may itself be waiting for that lock, in
// StopLaser for example, and the two threads would then block each other.
std::string CDirectMarkingController::ActualJobOfSide()
{
    return OnUiThread([this] { return Side().GetActualJobName(); });
}

// --- preparation (user-interface thread) --------------------------------------------------------------

bool CDirectMarkingController::Prepare(const std::string& name)
{
    // Fresh events for every run, also one whose preparation fails: its worker still waits
    // for the stop event.
    m_hStopEvent.Reset();
    m_hFinishedEvent.Reset();
    m_hStateEvent.Reset();
    m_hBatchEnded.Set();
    // 0 makes the first WaitAndMarkNext of this run read the time from the laser again, as another
    // job may take longer or shorter.
    m_nMarkingTimeMs = 0;

    IDirectMarkingSide& side = Side();
    std::string mode;
    // Only "2" means a single marking. An empty or different value, also one that could not be
    // read, selects the repeat mode.
    side.GetProductConfigProperty("BMode", mode);
    if (mode == "2") {
        m_bRepeat = false;
    } else {
        m_bRepeat = true;
        std::string delay;
        int microseconds = 0;
        side.GetProductConfigProperty("LockDelay", delay);
        // Microseconds become whole milliseconds, rounded down: "2500" gives 2 and "999" gives 0.
        // A text that is not a number also gives 0.
        m_nLockDelayMs = ParseInt(delay, microseconds) ? microseconds / 1000 : 0;
    }

    // The order's template name goes before the caller's name. Setup only stores the chosen name
    // in m_strJobName; the job it prepares is the side's actual job.
    std::string job = side.GetSingleJobTemplateName();
    if (job.empty())
        job = name;
    return Setup(job) == 0;
}

// Returns 0 when the run is ready, 3 when no controller is connected and 1 for every other
// failure. Objects already created stay after a failure; the next Setup or Release drops them.
int CDirectMarkingController::Setup(const std::string& name)
{
    try {
        ReleaseObjects();
        std::lock_guard lock(m_CallLock);
        if (!CreateControl(m_DatabaseCtrl, kDatabaseControlProgId) || !CreateControl(*m_pMarkCtrl, CActiveMarkControl::kProgId) ||
            !CreateControl(m_LaserCtrl, kLaserControlProgId) || !CreateControl(m_JobObject, DbObjectDriver::kProgId))
            return 1;
    } catch (const qx::DispatchException&) {
        return 1;
    }
    IDirectMarkingSide& side = Side();
    const std::string actualJob = side.GetActualJobName();
    if (actualJob.empty())
        return 1;

    m_pConnectionControl = m_pMainWnd ? m_pMainWnd->GetConnectionControl2() : nullptr;
    try {
        if (!m_pConnectionControl || !m_pConnectionControl->IsConnectedToLaser())
            return 3;
        // One connection object is shared by the mark, laser and database controls, so the copied
        // entries, the marking and the stop concern the same controller. It must be set before the
        // first property is read below.
        m_pConnection.Reset();
        m_pConnection = m_pConnectionControl->FetchDispatch();
        if (!m_pConnection)
            return 1;
        std::lock_guard lock(m_CallLock);
        m_pMarkCtrl->SetConnection(m_pConnection);
        m_LaserCtrl.CallBool(IActiveLaserControl::SetConnection, {Variant(m_pConnection)});
        m_DatabaseCtrl.CallBool(IActiveDatabaseControl::SetConnection, {Variant(m_pConnection)});
        // The controller's selected job, put back after the run; in operating mode 1 the
        // controller marks the direct job only.
        m_strControllerJob.clear();
        std::string selected;
        // No main window counts as a mode other than 1. The direct job itself is not remembered,
        // as it would only be put back in place of itself.
        if ((!m_pMainWnd || m_pMainWnd->GetMode() != 1) && GetLaserProperty(m_LaserCtrl, "ActualJob", selected) &&
            !selected.empty() && selected != kDirectTemplateJob)
            m_strControllerJob = selected;
    } catch (const qx::DispatchException&) {
        return 1;
    }

    // Remembered so that MarkNext can notice when another job has been selected during the run.
    m_strActualJob = actualJob;
    const qx::DispatchPtr database = side.GetDatabaseControl();
    if (!database)
        return 1;
    m_pDbClientDatabase.AttachDispatch(database);
    m_strJobName = name;
    try {
        if (!PrepareJob(actualJob))
            return 1;
        std::lock_guard lock(m_CallLock);
        return m_pMarkCtrl->SetOutput(false, true) ? 0 : 1;
    } catch (const qx::DispatchException&) {
        return 1;
    }
}

// Carries one entry from the client's database to the controller in three steps: read it into the
// carrier, insert it under the direct name, then point the mark control's property at that name. A
// parameter set, for instance, arrives as kDirectParameterSet, and "Parameterset" then names it.
// The first failing step gives false; an entry inserted before it stays.
bool CDirectMarkingController::CopyEntry(DbObjectDriver& carrier, std::string_view category, const std::string& name,
                                         std::string_view directName, std::string_view markProperty)
{
    if (!m_pDbClientDatabase.GetEntryW(category, name, carrier))
        return false;
    if (!m_DatabaseCtrl.InsertDbObjectW(carrier, category, std::string(directName)))
        return false;
    std::lock_guard lock(m_CallLock);
    return m_pMarkCtrl->SetPropertyW(markProperty, std::string(directName));
}

bool CDirectMarkingController::PrepareJob(const std::string& job)
{
    IDirectMarkingSide& side = Side();
    const std::string config = side.GetActualJobConfig();
    const std::string parameterSet = side.GetActualJobParameterSet();
    // A job without a configuration or a parameter set cannot be marked, so nothing is copied.
    if (config.empty() || parameterSet.empty())
        return false;
    try {
        // One carrier serves both copies: each entry is inserted before the next one is read into
        // it.
        DbObjectDriver carrier(DbObjectDriver::kProgId);
        if (!carrier.IsValid())
            return false;
        if (!CopyEntry(carrier, "PSet", parameterSet, kDirectParameterSet, "Parameterset"))
            return false;
        if (!CopyEntry(carrier, "Product", config, kDirectConfig, "Config"))
            return false;
        // Unlike the two entries above, the job is not inserted under a direct name: it stays in
        // m_JobObject, which ExecuteMark hands to the mark control. The lock is taken only now
        // because CopyEntry takes it itself.
        std::lock_guard lock(m_CallLock);
        m_JobObject.SetPropertyW("DbPointer", "true");
        if (!m_pDbClientDatabase.GetEntryW("Job", job, m_JobObject))
            return false;
        // Cleared after the entry is loaded, so that values which came with it cannot end the loop
        // at once or ask for a preview update. IsStopMarkingRequested and EndMarking read these
        // two flags later.
        m_JobObject.SetPropertyW("HasChanged", "false");
        m_JobObject.SetPropertyW("StopMarking", "false");
        return true;
    } catch (const qx::DispatchException&) {
        return false;
    }
}

// --- the run (worker thread) -------------------------------------------------------------------------------

void CDirectMarkingController::RunMarking(qx::ui::TargetId mainWindow)
{
    IMarkingClock& clock = Clock();
    m_bMarking.store(true);
    // -1 means that drawing failed and -2 that Begin was refused; other values are the mark
    // control's own answer.
    const long first = MarkFirst(mainWindow);
    if (first == -1) {
        EndMarking(true);
        // The run is over: no worker is left to end it, so nothing may still count it as marking.
        ClearMarking();
        return;
    }
    // A single marking needs no loop: the worker returns and m_bMarking stays set until EndMarking
    // clears it. Only if a stop came meanwhile is the finished event set here, because Stop may be
    // waiting for it.
    if (!m_bRepeat) {
        if (!m_hStopEvent.IsSet())
            return;
        clock.Sleep(1ms);
        m_hFinishedEvent.Set();
        return;
    }
    while (!m_hStopEvent.IsSet()) {
        if (IsStopMarkingRequested()) {
            // The laser gets the lock delay and five more seconds before it is stopped: with a
            // delay of 200 ms that is 5200 ms.
            clock.Sleep(std::chrono::milliseconds(m_nLockDelayMs + 5000));
            EndMarking(true);
            m_hFinishedEvent.Set();
            return;
        }
        // With a lock delay of 0 the wait for the laser state returns at once, and this pause
        // keeps the loop from spinning. The result of WaitAndMarkNext is not needed, since both
        // end conditions are tested again on the next pass.
        clock.Sleep(1ms);
        WaitAndMarkNext(mainWindow);
    }
    clock.Sleep(1ms);
    if (first == -2)
        EndMarking(true);
    m_hFinishedEvent.Set();
}

long CDirectMarkingController::MarkFirst(qx::ui::TargetId mainWindow)
{
    return ExecuteMark(*m_pMarkCtrl, m_JobObject, mainWindow);
}

// Returns 0 when it draws nothing or the drawing failed. A refused Begin comes back as -2.
long CDirectMarkingController::MarkNext(qx::ui::TargetId mainWindow)
{
    if (m_bStopRequested.load())
        return 0;
    // The prepared data belong to the job remembered in Setup, so after a change of job the laser
    // is stopped instead of marking the old one again. The loop itself goes on until it is told to
    // stop.
    if (ActualJobOfSide() != m_strActualJob) {
        StopLaser();
        return 0;
    }
    const long sequence = ExecuteMark(*m_pMarkCtrl, m_JobObject, mainWindow);
    if (sequence == -1) {
        EndMarking(true);
        return 0;
    }
    return sequence;
}

// WaitAny answers with the position in its list: 0, the batch's end, gives true, and 1, the stop
// event, gives false.
bool CDirectMarkingController::WaitForBatchEnd()
{
    // The main window may serve the last 1303 after the laser's next trigger state (both
    // reach it, the worker posts late or the window is busy): a batch begun before it ends
    // the old one would be ended by it, and its drawing refused. A stop sets its event, which
    // ends the wait as soon as the batch's end would.
    return qx::platform::SyncEvent::WaitAny({&m_hBatchEnded, &m_hStopEvent}, std::chrono::milliseconds::max()) == 0;
}

bool CDirectMarkingController::WaitAndMarkNext(qx::ui::TargetId mainWindow)
{
    IMarkingClock& clock = Clock();
    if (!WaitForBatchEnd())
        return false;
    // OnLaserState sets this event when the laser waits for a trigger. If that does not happen
    // within the lock delay, nothing is marked and the loop tries again.
    if (!clock.Wait(m_hStateEvent, std::chrono::milliseconds(m_nLockDelayMs)))
        return false;
    // The time is read once per run and then kept. A time that is unreadable or below 1000
    // microseconds leaves 0 here and is read again on the next pass.
    if (m_nMarkingTimeMs == 0) {
        std::string text;
        {
            std::lock_guard lock(m_CallLock);
            GetLaserProperty(m_LaserCtrl, "MarkingTime", text);
        }
        // Microseconds as "%e": a C-locale number whatever the process locale.
        double microseconds = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), microseconds);
        // The upper limit keeps the result within an int: just under 2.0e12 microseconds is just
        // under 2.0e9 ms, and an int holds 2147483647. "1.5e+05" gives 150 ms.
        if (ec == std::errc() && microseconds > 0 && microseconds < 2.0e12)
            m_nMarkingTimeMs = static_cast<int>(microseconds / 1000);
    }
    // The marking time counts as part of the lock delay: 500 ms less 150 ms leaves a pause of 350
    // ms. With a delay of 100 ms the difference is -50, and the pause becomes 1 ms.
    const int pause = m_nLockDelayMs - m_nMarkingTimeMs;
    clock.Sleep(std::chrono::milliseconds(pause < 0 ? 1 : pause));
    MarkNext(mainWindow);
    return true;
}

// Opens a batch, draws the job into it and tells the main window. The lock is given up between
// Begin and the drawing, so another thread can get its call in there.
long CDirectMarkingController::ExecuteMark(CActiveMarkControl& markControl, DbObjectDriver& jobObject,
                                           qx::ui::TargetId mainWindow)
{
    long sequence = 0;
    {
        std::lock_guard lock(m_CallLock);
        if (!markControl.Begin())
            return -2;
        // The main window ends this batch when it serves the 1303 posted below.
        if (mainWindow != 0)
            m_hBatchEnded.Reset();
    }
    Clock().Sleep(1ms);
    {
        std::lock_guard lock(m_CallLock);
        sequence = markControl.DrawDbObject(jobObject.GetDispatch());
    }
    PostToMain(mainWindow, WM_QX_DIRECT_MARKING_STARTED);
    return sequence;
}

// A property that cannot be read counts as not having the value. "HasChanged" is compared without
// case, so "True" matches, while "StopMarking" must be exactly "true".
bool CDirectMarkingController::JobPropertyIs(std::string_view property, std::string_view value, bool ignoreCase)
{
    std::string text;
    {
        std::lock_guard lock(m_CallLock);
        if (!m_JobObject.GetPropertyW(property, text))
            return false;
    }
    if (!ignoreCase)
        return text == value;
    // Equal lengths come first, as std::equal takes the length from text alone and could otherwise
    // read past the end of value.
    return text.size() == value.size() &&
           std::equal(text.begin(), text.end(), value.begin(), [](char a, char b) {
               // The cast is needed because std::tolower is undefined for a negative char.
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

bool CDirectMarkingController::IsStopMarkingRequested()
{
    return JobPropertyIs("StopMarking", "true", false);
}

// Called by the worker when its run fails or ends, and through FinishRun. The laser is stopped
// before the batch is closed, and only then may WaitForBatchEnd let the next batch begin.
void CDirectMarkingController::EndMarking(bool stopLaser)
{
    {
        std::lock_guard lock(m_CallLock);
        if (stopLaser)
            StopLaserControl(m_LaserCtrl);
        m_pMarkCtrl->End();
        m_hBatchEnded.Set();
    }
    // Sent without the lock: the main window may be waiting for it.
    const qx::ui::TargetId mainWindow = m_nMainTarget.load();
    if (JobPropertyIs("HasChanged", "true", true) && mainWindow != 0)
        m_Messages.Send(mainWindow, WM_QX_UPDATE_LASER_PREVIEW, 0, 0);
    // In repeat mode the end of a batch is not the end of the run, so the flag stays; ClearMarking
    // removes it.
    if (!m_bRepeat)
        m_bMarking.store(false);
}

// --- laser states (user-interface thread) ----------------------------------------------------------------

bool CDirectMarkingController::PutBackControllerJob()
{
    // Nothing was remembered, it has already been put back, or the run still needs the direct job.
    if (m_strControllerJob.empty() || m_bMarking.load())
        return false;
    try {
        std::lock_guard lock(m_CallLock);
        if (!m_LaserCtrl.GetDispatch())
            return false;
        std::string selected;
        if (!GetLaserProperty(m_LaserCtrl, "ActualJob", selected))
            return false;
        // Not yet the direct job (the run has not begun) or another job selected meanwhile
        // (by the operator or a remote client): nothing to put back now.
        std::u16string job = Utf8ToCStringW(m_strControllerJob);
        if (selected != kDirectTemplateJob ||
            !m_LaserCtrl.CallBool(IActiveLaserControl::SetPropertyW, {Variant(Utf8ToCStringW("ActualJob")), Variant::Ref(&job)}))
            return false;
    } catch (const qx::DispatchException&) {
        return false;
    }
    // Forgotten only after the laser control has accepted it, so a failed attempt can be repeated
    // and a successful one is not.
    m_strControllerJob.clear();
    return true;
}

void CDirectMarkingController::OnLaserState(std::string_view state, int previousState)
{
    if (state == "Wait for trigger") {
        m_hStateEvent.Set();
        return;
    }
    static constexpr std::string_view kEndingStates[] = {"Laser ready", "Prepare for marking", "Error1", "Error2",
                                                         "Key-switch open", "Interlock open", "Shutterlock open"};
    // Other states neither release the loop nor end the run.
    if (std::find(std::begin(kEndingStates), std::end(kEndingStates), state) == std::end(kEndingStates) &&
        !CLaserStatus::IsFatalErrorState(state))
        return;
    // These states end a run only when the laser was waiting for a trigger or marking just before.
    // "Laser ready" after marking stops it, while the same state after any other one changes
    // nothing.
    if (previousState != kStateWaitForTrigger && previousState != kStateMarking)
        return;
    try {
        // The laser is stopped before the worker, whose Stop may first wait for its loop. A failed
        // call is ignored so that the worker is still stopped.
        StopLaser();
    } catch (const qx::DispatchException&) {
    }
    if (m_pWorker)
        m_pWorker->Stop();
}

// --- the database client's side ---------------------------------------------------------------------

std::string CDatabaseClientSide::GetActualJobName() { return m_Client.GetActualJobName(); }

std::string CDatabaseClientSide::GetActualJobConfig() { return m_Client.GetActualJobConfig(); }

std::string CDatabaseClientSide::GetActualJobParameterSet() { return m_Client.GetActualJobParameterSet(); }

std::string CDatabaseClientSide::GetSingleJobTemplateName()
{
    // The cast gives null for no order and for one that is not a COrder. The empty name that
    // follows makes Prepare fall back to its caller's name.
    const auto* job = dynamic_cast<const COrder*>(m_Client.GetActualOrder());
    const char* name = job ? job->GetTemplateName() : nullptr;
    return name ? std::string(name) : std::string();
}

qx::DispatchPtr CDatabaseClientSide::GetDatabaseControl() { return m_Client.GetDatabaseControl(); }

bool CDatabaseClientSide::GetProductConfigProperty(std::string_view name, std::string& value)
{
    return m_Client.OpenActualProductConfig().GetPropertyW(name, value);
}

}  // namespace qx::shell
