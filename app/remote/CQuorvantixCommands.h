#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/remote/CommandRequest.h"
#include "app/remote/CommandResults.h"
#include "platform/sys/SyncEvent.h"

class CSysFontPool;
namespace qx::remote {
class IDatabaseCommands;
class IImportCommands;
class IParameterSetCommands;
class ILayoutCommands;
class IJobDataCommands;
}  // namespace qx::remote

// The command executor the remote handlers call: the request record the operations fill
// for the windows that do the work (CommandRequest, whose fields callers read by name), the
// window, laser and controller-clock operations (one virtual each), the events the
// operations wait on, and the topics of the other operations (database and templates,
// imports, parameter sets, layout, job data), each an interface reached through its
// accessor. This folder holds only the record and the defaults (every operation answers
// qxcUndefinedError, and so does every topic until an executor fills it); the program
// installs the user interface's executor, which does the work on the user-interface thread
// and fills every topic with a collaborator it owns (tests install stubs).
class CQuorvantixCommands : public CommandResults, public CommandRequest {
public:
    // How long StartLaser and DirectMarking wait for the first laser state after the start.
    static constexpr std::chrono::milliseconds kLaserStateWait{2000};

    CQuorvantixCommands();
    CQuorvantixCommands(const CQuorvantixCommands&) = delete;
    CQuorvantixCommands& operator=(const CQuorvantixCommands&) = delete;
    // Deletes m_pFontPool.
    virtual ~CQuorvantixCommands();

    // --- the installed executor ------------------------------------------------------------
    // The installed executor, never null (a default that answers 1 while none is).
    static CQuorvantixCommands* GetInstance();
    // Installs an executor the caller keeps; null installs the default again.
    static void SetInstance(CQuorvantixCommands* executor);
    // Installs an executor that ReleaseInstance deletes.
    static void SetInstance(std::unique_ptr<CQuorvantixCommands> executor);
    // Uninstalls the executor, deleting it when it was handed over (the exit path).
    static void ReleaseInstance();
    // Whether this is the default that stands in while none is installed.
    bool IsDefault() const;

    // --- session and thread hooks ----------------------------------------------------------
    // Gives the main window back to the user (after a remote "MinimizeWnd").
    virtual void EnableMainWindow() {}
    // Waits for the event at most timeout; true when it let the caller through. The user interface's executor serves the server thread's
    // hand-overs meanwhile when the caller is the user-interface thread.
    virtual bool WaitServing(qx::platform::SyncEvent& event, std::chrono::milliseconds timeout);
    // WaitServing that ends early (false) once waits are cancelled; milliseconds::max()
    // waits without limit.
    bool WaitFor(qx::platform::SyncEvent& event, std::chrono::milliseconds timeout);
    // The server is being stopped: waits for the laser state and the direct-marking
    // gate end now and until ResumeWaits.
    void CancelWaits();
    void ResumeWaits();
    bool AreWaitsCancelled() const { return m_bWaitsCancelled.load(); }

    // --- laser-state event ---------------------------------------------------------------------
    // Sets the laser-state event; the production panel calls it on every laser state text.
    void SignalLaserState() { m_LaserStateEvent.Set(); }
    qx::platform::SyncEvent& GetLaserStateEvent() { return m_LaserStateEvent; }

    // --- windows, laser and controller clock ------------------------------------------------------
    virtual int MaximizeWnd() { return qxcUndefinedError; }
    virtual int MinimizeWnd() { return qxcUndefinedError; }
    virtual int RestoreWnd() { return qxcUndefinedError; }
    virtual int ShowTemplateDlg() { return qxcUndefinedError; }
    virtual int ShowMarkingDlg() { return qxcUndefinedError; }
    virtual int ShowPreview(bool /*show*/) { return qxcUndefinedError; }
    // No result: the command always succeeds.
    virtual void SetPreviewSource(int /*source*/) {}
    // The flag is on unless the text is exactly "0".
    virtual int UIServiceMode(const std::string& /*flag*/) { return qxcUndefinedError; }
    virtual int GetLaserStatus(int& /*state*/) { return qxcUndefinedError; }
    virtual int StartLaser() { return qxcUndefinedError; }
    virtual int StopLaser() { return qxcUndefinedError; }
    virtual int DirectMarking() { return qxcUndefinedError; }
    virtual int GetLaserDateTime(int& /*year*/, int& /*month*/, int& /*day*/, int& /*hour*/, int& /*minute*/,
                                 int& /*second*/)
    {
        return qxcUndefinedError;
    }
    virtual int SetLaserDate(int /*year*/, int /*month*/, int /*day*/) { return qxcUndefinedError; }
    virtual int SetLaserTime(int /*hour*/, int /*minute*/, int /*second*/) { return qxcUndefinedError; }

    // --- the topics ------------------------------------------------------------------------------
    // Each never null: the executor's collaborator, or the unfilled default.
    qx::remote::IDatabaseCommands& Database() const { return *m_pDatabase; }
    qx::remote::IImportCommands& Imports() const { return *m_pImports; }
    qx::remote::IParameterSetCommands& ParameterSets() const { return *m_pParameterSets; }
    qx::remote::ILayoutCommands& Layout() const { return *m_pLayout; }
    qx::remote::IJobDataCommands& JobData() const { return *m_pJobData; }
    // Whether every topic was filled: false while one still answers qxcUndefinedError to all.
    bool AreTopicsFilled() const;

    // --- the job panel's placement adjustment --------------------------------------------------
    // The job panel's side of 1330 and 1331: the request it applies, the values it reports.
    void GetTemplateAdjustRequest(std::string& job, int& x, int& y, int& rotation) const
    {
        job = m_strOrderName, x = m_nAdjustX, y = m_nAdjustY, rotation = m_nAdjustRotation;
    }
    void SetTemplateAdjustResult(int x, int y, int rotation)
    {
        m_nAdjustX = x, m_nAdjustY = y, m_nAdjustRotation = rotation;
    }

    // --- XML documents ------------------------------------------------------------------------------
    // Hands the document to the main window; the document it gives back replaces it.
    virtual int ExecuteXml(std::string& /*document*/) { return qxcUndefinedError; }

    // The system-font pool of GetGraphics on a file database: made on first use, owned.
    CSysFontPool* m_pFontPool = nullptr;

protected:
    // What an executor fills the topics with; a null entry keeps the unfilled default. The
    // executor keeps the objects alive as long as it is installed.
    struct Topics {
        qx::remote::IDatabaseCommands* database = nullptr;
        qx::remote::IImportCommands* imports = nullptr;
        qx::remote::IParameterSetCommands* parameterSets = nullptr;
        qx::remote::ILayoutCommands* layout = nullptr;
        qx::remote::IJobDataCommands* jobData = nullptr;
    };
    void SetTopics(const Topics& topics);

private:
    qx::remote::IDatabaseCommands* m_pDatabase;
    qx::remote::IImportCommands* m_pImports;
    qx::remote::IParameterSetCommands* m_pParameterSets;
    qx::remote::ILayoutCommands* m_pLayout;
    qx::remote::IJobDataCommands* m_pJobData;
    qx::platform::SyncEvent m_LaserStateEvent{qx::platform::SyncEvent::Mode::AutoReset, false};
    std::atomic<bool> m_bWaitsCancelled{false};
};

// Registers the handlers of the window, laser, controller-clock and "XML" commands with
// CommandV1::RegisterHandler; the program calls it before the server starts serving.
void RegisterWindowLaserCommands();

// Registers the handlers of the database, template, database-object and file-import
// commands; the program calls it with RegisterWindowLaserCommands.
void RegisterDatabaseCommands();
// Registers the parameter-set, configuration, layout, layer, job-data and graphics handlers.
void RegisterParameterLayoutCommands();
