#pragma once
#include <initializer_list>
#include <QMetaObject>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/remote/CQuorvantixCommands.h"
#include "app/remote/RemoteSettings.h"
#include "app/remoteexec/CParameterSetOperations.h"
#include "app/shell/AppServices.h"

class CDatabaseOperations;
class CImportOperations;
class CJobDataOperations;
class CLayoutOperations;
class CPerDatabase;
class CQuorvantixSetCommands;
class CQxConfig;
class CXmlDomTreeHolder;
namespace qx::shell {
class IMainWindow;
}
class QWidget;
namespace qx::shell {
class CActiveConnectionControl;
class IOperatorPanel;
}

// The program's command executor. Every operation is handed whole to the user-interface
// thread (one MessageHub::RunOnUiThread; directly when the caller is that thread): there
// it reads the database, the database client and the controller link, checks the
// window it addresses and sends it the message. The waits that follow a start (laser
// state, direct-marking gate) run on the caller's thread, serving hand-overs when that
// is the user-interface thread. A hand-over that did not run (the application ends) or
// an operation that threw answers qxcUndefinedError.
// The executor does the window, laser and controller-clock operations itself; each other
// topic is a collaborator it owns and hands to the command object (database and
// templates, imports, parameter sets, layout, job data). The collaborators reach the
// program through the services below, which tests replace. The program hands the
// executor its shared services (database client, laser status, configuration, message
// hub) and its data trees, which the XML command documents run on, when it makes it.
class CQuorvantixUICommands : public CQuorvantixCommands {
public:
    explicit CQuorvantixUICommands(const qx::shell::AppServices& services, const qx::remote::RemoteSettings& settings = {},
                                   CXmlDomTreeHolder* dataTrees = nullptr);
    ~CQuorvantixUICommands() override;

    // Takes the main window and makes its panels window targets (the main window's
    // initialisation, user-interface thread); the targets go with the window.
    void Attach(qx::shell::IMainWindow* mainWindow);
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

    // The shared services the executor was handed.
    const qx::shell::AppServices& Services() const { return m_Services; }
    // The data trees it was handed; throws std::logic_error, naming them, when it was
    // made without (a test's executor that runs no XML command document).
    CXmlDomTreeHolder& DataTrees() const;

    // --- the topics' collaborators --------------------------------------------------------
    // Each fills the command object's topic of its name (Database(), Imports(), ...).
    CDatabaseOperations& DatabaseOperations() { return *m_pDatabaseOperations; }
    CImportOperations& ImportOperations() { return *m_pImportOperations; }
    CQuorvantixSetCommands& SetCommands() { return *m_pSetCommands; }
    CLayoutOperations& LayoutOperations() { return *m_pLayoutOperations; }
    CJobDataOperations& JobDataOperations() { return *m_pJobDataOperations; }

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

    // --- what the topics' operations reach ------------------------------------------------------
    // Always on the user-interface thread; tests replace the virtual ones.
    virtual CPerDatabase* GetDatabase();
    virtual bool IsDatabaseOnline();
    // The database client's actual job; while that is the direct marking's helper job
    // ("DirectTemplate", which the controller keeps selected after a direct marking), the
    // plant's job it was before: clients and XML telegrams never see the helper.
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
    // What the parameter-set and configuration operations reach (the database client, the
    // laser status, the refreshes).
    virtual qx::remote::IParameterSetServices& GetSetServices();
    // The main window's operator page; null before there is one.
    virtual qx::shell::IOperatorPanel* GetOperatorPanel();

    // What the database and import operations use (the file manager's services); tests
    // replace them. The stores go through the file manager panel's import and fail
    // without the panel.
    virtual bool IsFileDatabase();
    virtual std::string GetDatabaseDisplayName();
    // The profile's last controller connection ("LastSelection", "ConnectionRight").
    virtual std::string GetLastConnectionName();
    // Selects the controller connection in the file manager's list; false when unknown.
    virtual bool SelectConnection(const std::string& name);
    // Converts (the vector converter with options; empty for its defaults) and stores the
    // file as a logo.
    virtual bool StoreLogo(const std::string& name, const std::string& path, const std::string& options);
    virtual bool StoreScaledBitmap(const std::string& name, const std::string& path, int intensity,
                                   const std::string& mode);
    virtual bool StoreGif(const std::string& name, const std::string& path, int intensity, const std::string& mode);
    virtual bool StoreTrueTypeFont(const std::string& name, const std::string& path, const std::string& style,
                                   const std::string& glyphSet);
    // The converter run of a trace (RunImportConverterScript): outName below the temporary
    // folder; 0 and path replaced by the output on success.
    virtual int RunTraceConverter(std::string& path, const std::string& outName, const std::string& options);
    // Stores the SVG drawing as a logo, placed as the file gives it: 0, or the importer's text
    // number of what went wrong.
    virtual int StoreSvgLogo(const std::string& name, const std::string& path);
    // Stores a job map (select code and job pairs) in the selected database.
    virtual bool StoreJobMap(const std::string& name, const std::vector<std::pair<int, std::string>>& entries);
    // The database client's actual job.
    virtual void SetActualJobName(const std::string& name);
    // Makes the job the operator panel's and the controller's actual job (the controller's database is selected).
    virtual void SetOperatorActualJob(const std::string& name);
    qx::shell::IMainWindow* GetMainWindowDlg() const { return m_pMainWindow; }

    // A message to a window target; none when the target does not exist.
    std::optional<std::intptr_t> SendTo(WindowTarget target, unsigned msg, std::uintptr_t wParam = 0,
                                        std::intptr_t lParam = 0);
    // qxcConnectionError unless the controller link is connected.
    int CheckConnected();
    // qxcConnectionError without a database, qxcTemplateNotFound without the job.
    int CheckJob(const std::string& job);
    // One text exchange with the controller; false without an answer.
    bool AskController(const std::string& request, std::string& answer);

private:
    bool InServiceMode();
    int ShowMainWindow(bool serviceModeRefuses, const std::function<void(QWidget&)>& show);
    // The controller clock, or none when its answer does not parse.
    std::optional<std::array<int, 6>> ReadControllerClock();
    int SetControllerClock(const std::array<int, 6>& clock);

    qx::shell::AppServices m_Services;
    CXmlDomTreeHolder* m_pDataTrees = nullptr;
    std::unique_ptr<CDatabaseOperations> m_pDatabaseOperations;
    std::unique_ptr<CImportOperations> m_pImportOperations;
    std::unique_ptr<CQuorvantixSetCommands> m_pSetCommands;
    std::unique_ptr<CLayoutOperations> m_pLayoutOperations;
    std::unique_ptr<CJobDataOperations> m_pJobDataOperations;
    qx::shell::IMainWindow* m_pMainWindow = nullptr;
    QMetaObject::Connection m_MainWindowGone;
    std::chrono::milliseconds m_DirectMarkingWait;
    // The plant's job, as the database client last named it other than the direct
    // marking's helper job (GetActualJobName).
    std::string m_strPlantJob;
};
