/*
 * Carries out remote commands on the running main window, its panels, the database client and the
 * laser controller, and turns each outcome into a qxc result code. Attach binds a main window: it
 * registers the panels as message targets, and Detach undoes this when the window is destroyed or
 * replaced. Commands pass a lambda to HandOver, which runs it on the user-interface thread; inside
 * it SendTo reaches a target and AskController the controller. Waits for laser events and for the
 * direct-marking gate stand between or after these lambdas, not in them. The topic objects for
 * database, imports, parameter sets, layout and job data are owned here and work through a
 * reference to this executor.
 */
#include "app/remoteexec/CQuorvantixUICommands.h"
#include "app/remoteexec/CDatabaseOperations.h"
#include "app/remoteexec/CImportOperations.h"
#include "app/remoteexec/CJobDataOperations.h"
#include "app/remoteexec/CLayoutOperations.h"
#include "app/remoteexec/CQuorvantixSetCommands.h"
#include "app/remoteexec/XmlCommandRunner.h"

#include <QObject>
#include <QWidget>
#include <atomic>
#include <charconv>
#include <stdexcept>

#include "app/filemanager/import/CFileImporter.h"
#include "app/filemanager/panel/CQuorvantixFileDialog.h"
#include "app/screen/DeviceColours.h"
#include "app/shell/CLaserStatus.h"
#include "app/shell/COperationJoblistDlg.h"
#include "app/shell/IMainWindow.h"
#include "app/shell/ControlHost.h"
#include "app/shell/ShellMessages.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/orders/COrderMap.h"
#include "core/orders/POrder.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/CQxConfig.h"
#include "core/persist/ImportConverter.h"
#include "core/templatetext/CTemplate.h"
#include "platform/sys/ProfileStore.h"
#include "uikit/MessageHub.h"

using namespace qx::shell;

namespace {

using Hub = qx::ui::MessageHub;

// A panel as a window target: its messages go to the panel; the laser state is the
// production panel's.
// The panels but the file manager are made at their first request, not before: the target
// asks the main window for its panel at each message.
CQuorvantixCommands::WindowTarget RegisterPanel(Hub& hub, std::function<IShellPanel*()> panelOf, bool operatorPanel)
{
    return hub.Register([panelOf = std::move(panelOf), operatorPanel](unsigned msg, std::uintptr_t wParam,
                                                                                   std::intptr_t lParam) -> std::intptr_t {
        // The panel is looked up at each message, so a registered target may still have no panel;
        // the message is then answered with 0, which a sender cannot tell from a handler's own 0.
        IShellPanel* panel = panelOf();
        if (!panel)
            return 0;
        // The static cast relies on the caller: operatorPanel may be true only when panelOf
        // returns an IOperatorPanel, as Attach does for the operation panel alone.
        if (operatorPanel && msg == WM_QX_GET_LASER_STATUS)
            return static_cast<std::intptr_t>(static_cast<IOperatorPanel*>(panel)->GetLaserState());
        return panel->OnShellMessage(msg, wParam, lParam);
    });
}

// Reads "prefix" followed by count decimal fields, each ending in ':'; false when the text
// does not have them.
bool ParseFields(std::string_view text, std::string_view prefix, int* values, int count)
{
    // With prefix "P:" and count 2, "P:7:12:" gives 7 and 12, and text after the last needed ':'
    // is ignored. "P:7:12" fails, because the second number runs to the end without its ':'. On
    // failure the fields already read stay in values, so callers use them only after true.
    if (text.substr(0, prefix.size()) != prefix)
        return false;
    const char* at = text.data() + prefix.size();
    const char* end = text.data() + text.size();
    for (int i = 0; i < count; ++i) {
        // from_chars skips no blanks and takes no plus sign, so a padded field fails here, as does
        // an empty one or a number too large for int.
        auto [ptr, ec] = std::from_chars(at, end, values[i]);
        if (ec != std::errc() || ptr == end || *ptr != ':')
            return false;
        at = ptr + 1;
    }
    return true;
}

// The file manager panel of the main window; null before it is made.
CQuorvantixFileDialog* FileManagerPanel(qx::shell::IMainWindow* mainWindow)
{
    // The cast also gives null when the main window's file panel is of another class, so callers
    // need just the one null test.
    return dynamic_cast<CQuorvantixFileDialog*>(mainWindow ? mainWindow->GetFilePanel() : nullptr);
}

}  // namespace

CQuorvantixUICommands::CQuorvantixUICommands(const qx::shell::AppServices& services,
                                             const qx::remote::RemoteSettings& settings, CXmlDomTreeHolder* dataTrees)
    : m_Services(services), m_pDataTrees(dataTrees), m_pDatabaseOperations(std::make_unique<CDatabaseOperations>(*this)),
      m_pImportOperations(std::make_unique<CImportOperations>(*this)),
      m_pSetCommands(std::make_unique<CQuorvantixSetCommands>(*this)),
      m_pLayoutOperations(std::make_unique<CLayoutOperations>(*this)),
      m_pJobDataOperations(std::make_unique<CJobDataOperations>(*this)),
      m_DirectMarkingWait(std::chrono::seconds(settings.directMarkingWaitSeconds))
{
    // The topics are plain pointers into the members made above, so they can be set only once
    // those exist, and they are good no longer than this object.
    SetTopics({.database = m_pDatabaseOperations.get(),
               .imports = m_pImportOperations.get(),
               .parameterSets = m_pSetCommands.get(),
               .layout = m_pLayoutOperations.get(),
               .jobData = m_pJobDataOperations.get()});
}

CQuorvantixUICommands::~CQuorvantixUICommands()
{
    // The connected lambda holds this, so it is cut first, on whichever thread destroys the
    // executor; the targets are taken back only on the user-interface thread.
    QObject::disconnect(m_MainWindowGone);
    if (Hub::IsUiThread())
        Detach();
}

CXmlDomTreeHolder& CQuorvantixUICommands::DataTrees() const
{
    // Thrown inside a HandOver operation, this reaches the remote caller as qxcUndefinedError.
    if (!m_pDataTrees)
        throw std::logic_error("CQuorvantixUICommands: the data trees are not set");
    return *m_pDataTrees;
}

// --- main window and targets --------------------------------------------------------------------

void CQuorvantixUICommands::Attach(qx::shell::IMainWindow* mainWindow)
{
    // Attaching again first drops the targets of the window before; a null window therefore leaves
    // the executor simply detached.
    Detach();
    m_pMainWindow = mainWindow;
    if (!mainWindow)
        return;
    m_pMainDlg = mainWindow->GetTargetId();
    // The layout editor is made at its first request, not before.
    m_pLayoutPanel = m_Services.messages.Register([mainWindow](unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
        IShellPanel* panel = mainWindow->GetLayoutPanel();
        return panel != nullptr ? panel->OnShellMessage(msg, wParam, lParam) : std::intptr_t{0};
    });
    // Unlike the other panels, the file panel is fetched once, here. If the main window has none
    // yet, m_pFilePanel stays 0 until the next Attach, and SelectConnection answers false.
    if (IShellPanel* file = mainWindow->GetFilePanel())
        m_pFilePanel = RegisterPanel(m_Services.messages, [file] { return file; }, false);
    m_pOperationPanel = RegisterPanel(m_Services.messages, [mainWindow] { return mainWindow->GetOperatorPanel(); }, true);
    m_pConfigPanel = RegisterPanel(m_Services.messages, [mainWindow] { return mainWindow->GetConfigPanel(); }, false);
    // The target lambdas hold the raw window pointer, so they must be unregistered as soon as the
    // window goes. Detach calls nothing on the window itself, which is already being destroyed at
    // this signal.
    m_MainWindowGone = QObject::connect(mainWindow->GetWindow(), &QObject::destroyed, [this] { Detach(); });
    // The main window runs the XML command documents (message 1328) through the processor.
    m_Services.Shell().runXmlCommands = [this](std::string& document) {
        // The data trees are asked for at each document and not at Attach, so a window can be
        // attached without them; running a document then throws from DataTrees.
        return XmlCommandRunner(m_Services.database, *this, DataTrees()).Run(document);
    };
}

void CQuorvantixUICommands::Detach()
{
    QObject::disconnect(m_MainWindowGone);
    // Makes a second call harmless, for example the destructor's after the window's own destroyed
    // signal.
    if (!m_pMainWindow)
        return;
    for (WindowTarget* target : {&m_pLayoutPanel, &m_pFilePanel, &m_pOperationPanel, &m_pConfigPanel}) {
        if (*target)
            m_Services.messages.Unregister(*target);
        *target = 0;
    }
    // This id came from the main window and was not registered here, so it is forgotten but not
    // unregistered.
    m_pMainDlg = 0;
    m_pMainWindow = nullptr;
    m_Services.Shell().runXmlCommands = nullptr;
}

// --- thread model -----------------------------------------------------------------------------------

int CQuorvantixUICommands::HandOver(const std::function<int()>& operation)
{
    // Set on the user-interface thread and read on the caller's, hence atomic. The flag, not the
    // returned number, decides whether the operation ran: if it did not, the caller gets
    // qxcUndefinedError whatever RunOnUiThread returned.
    std::atomic<bool> ran{false};
    const std::function<std::intptr_t()> call = [&]() -> std::intptr_t {
        ran.store(true);
        try {
            return operation();
        } catch (...) {
            // No exception leaves the call into the message hub. What the operation had changed
            // before the throw stays changed.
            return qxcUndefinedError;
        }
    };
    const std::intptr_t result = m_Services.messages.RunOnUiThread(call);
    return ran.load() ? static_cast<int>(result) : qxcUndefinedError;
}

bool CQuorvantixUICommands::WaitServing(qx::platform::SyncEvent& event, std::chrono::milliseconds timeout)
{
    return m_Services.messages.WaitServing(event, timeout);
}

std::optional<std::intptr_t> CQuorvantixUICommands::SendTo(WindowTarget target, unsigned msg, std::uintptr_t wParam,
                                                           std::intptr_t lParam)
{
    Hub& hub = m_Services.messages;
    // An empty optional means there was nobody to ask, which is different from an answer of 0. In
    // ShowTemplateDlg, for instance, a handler's 0 is passed on as 0, while a missing target
    // becomes qxcUndefinedError.
    if (target == 0 || !hub.IsTarget(target))
        return std::nullopt;
    return hub.Send(target, msg, wParam, lParam);
}

int CQuorvantixUICommands::CheckConnected()
{
    CActiveConnectionControl* control = GetConnectionControl();
    // A missing main window has no connection control and so gives the same code as a laser that
    // is not connected.
    return control && control->IsConnectedToLaser() ? qxcOk : qxcConnectionError;
}

bool CQuorvantixUICommands::AskController(const std::string& request, std::string& answer)
{
    // Cleared first, so without a connection control the answer is empty and not left over from an
    // earlier request; SetControllerClock relies on this when it parses without looking at the
    // result.
    answer.clear();
    CActiveConnectionControl* control = GetConnectionControl();
    return control && control->SendAndWaitForAnswer(request, answer);
}

// --- what the operations use --------------------------------------------------------------------

CPerDatabase* CQuorvantixUICommands::GetDatabase() { return m_Services.database.GetDatabase(); }

bool CQuorvantixUICommands::IsDatabaseOnline() { return m_Services.database.IsOnline(); }

std::string CQuorvantixUICommands::GetActualJobName()
{
    const std::string& job = m_Services.database.GetActualJobName();
    // While the direct-entry helper job is selected, the last other job seen here is returned.
    // With "A" selected and then the helper, both calls give "A". The memory is updated only by
    // calling this method, so a job selected and left between two calls is not remembered.
    if (job == CTemplate::kDirectEntryName)
        return m_strPlantJob;
    m_strPlantJob = job;
    return job;
}

CActiveConnectionControl* CQuorvantixUICommands::GetConnectionControl()
{
    return m_pMainWindow ? m_pMainWindow->GetConnectionControl2() : nullptr;
}

bool CQuorvantixUICommands::IsLaserOperable() { return m_Services.laserStatus.IsLaserOperable(); }

IOperatorPanel* CQuorvantixUICommands::GetOperatorPanel()
{
    return m_pMainWindow ? m_pMainWindow->GetOperatorPanel() : nullptr;
}

bool CQuorvantixUICommands::IsEthernetStartAllowed()
{
    IOperatorPanel* panel = GetOperatorPanel();
    return panel && panel->EthernetStartAllowed();
}

bool CQuorvantixUICommands::HasLaserPreview() { return m_pMainWindow && m_pMainWindow->HasLaserPreview(); }

int CQuorvantixUICommands::GetPreviewSource()
{
    // Without a preview the source counts as the laser, which makes the pointer access behind the
    // test valid and IsEditorPreview false.
    return HasLaserPreview() ? m_pMainWindow->GetLaserPreview()->GetPreviewSource() : kPreviewSourceLaser;
}

QWidget* CQuorvantixUICommands::GetMainWindow() { return m_pMainWindow ? m_pMainWindow->GetWindow() : nullptr; }

qx::platform::SyncEvent* CQuorvantixUICommands::GetDirectMarkingGate()
{
    return m_pMainWindow ? &m_pMainWindow->GetDirectMarkingGate() : nullptr;
}

qx::remote::IParameterSetServices& CQuorvantixUICommands::GetSetServices()
{
    return m_pSetCommands->ProgramServices();
}

// --- the file manager's services --------------------------------------------------------------------

bool CQuorvantixUICommands::IsFileDatabase()
{
    // The selected database: a file that is open while the controller's pane is not the
    // active one (both can be open; the commands work on the active one).
    IFilePanel* panel = GetMainWindowDlg() ? GetMainWindowDlg()->GetFilePanel() : nullptr;
    // A missing main window or file panel does not rule a file out; the online state alone then
    // decides.
    return (!panel || panel->GetLayoutFlag()) && !IsDatabaseOnline();
}

std::string CQuorvantixUICommands::GetDatabaseDisplayName() { return m_Services.database.GetDatabaseName(); }

std::string CQuorvantixUICommands::GetLastConnectionName()
{
    return GetAppProfile().GetProfileString("LastSelection", "ConnectionRight", "");
}

// The file manager's handler of ConnectOnlineDB selects the connection m_strName names.
bool CQuorvantixUICommands::SelectConnection(const std::string&) { return m_pFilePanel != 0; }

bool CQuorvantixUICommands::StoreLogo(const std::string& name, const std::string& path, const std::string& options)
{
    CQuorvantixFileDialog* panel = FileManagerPanel(GetMainWindowDlg());
    if (!panel)
        return false;
    CFileImporter importer(*panel);
    if (options.empty())
        return importer.StoreLogo(name, path);
    // Converted with the caller's options into the import's own folder first.
    if (importer.Folder().empty())
        return false;
    // A copy, because the converter takes the path by reference; whatever path it holds after a
    // successful run is the one stored below.
    std::string converted = path;
    const std::string folder = importer.Folder();
    // Only the last part of the folder is kept: "/data/import" gives "import/__aitmp.ai". A folder
    // without '/' is used whole, since npos + 1 is 0.
    const std::string outName = folder.substr(folder.rfind('/') + 1) + "/__aitmp.ai";
    if (RunTraceConverter(converted, outName, options) != 0)
        return false;
    return importer.StoreLogo(name, converted);
}

int CQuorvantixUICommands::StoreSvgLogo(const std::string& name, const std::string& path)
{
    CQuorvantixFileDialog* panel = FileManagerPanel(GetMainWindowDlg());
    if (!panel)
        return -1;
    // Where the file puts it: a remote import asks nothing.
    int error = 0;
    const int result = CFileImporter(*panel).ImportSvgAsLogo(path, name, error, false);
    // 0 means stored. A failing import gives its error number if it set one, otherwise its result:
    // result 1 with error 5 returns 5, result 1 with error 0 returns 1. An error number beside a
    // result of 0 is ignored.
    return result != 0 ? (error != 0 ? error : result) : 0;
}

bool CQuorvantixUICommands::StoreScaledBitmap(const std::string& name, const std::string& path, int intensity,
                                              const std::string& mode)
{
    CQuorvantixFileDialog* panel = FileManagerPanel(GetMainWindowDlg());
    return panel && CFileImporter(*panel).StoreScaledBitmap(name, path, std::to_string(intensity), mode);
}

bool CQuorvantixUICommands::StoreGif(const std::string& name, const std::string& path, int intensity,
                                     const std::string& mode)
{
    // The first frame, without any dialog.
    CQuorvantixFileDialog* panel = FileManagerPanel(GetMainWindowDlg());
    return panel && CFileImporter(*panel).ImportBitmapFile(name, path, std::to_string(intensity), mode);
}

bool CQuorvantixUICommands::StoreTrueTypeFont(const std::string& name, const std::string& path,
                                              const std::string& style, const std::string& glyphSet)
{
    // The file path stands where the file manager puts a face name; the codes are those
    // ImportTTF wrote into "_system.ccl".
    CQuorvantixFileDialog* panel = FileManagerPanel(GetMainWindowDlg());
    return panel && CFileImporter(*panel).StoreTrueTypeFont(name, path, style, glyphSet);
}

void CQuorvantixUICommands::SetActualJobName(const std::string& name) { m_Services.database.SetActualJobName(name); }

void CQuorvantixUICommands::SetOperatorActualJob(const std::string& name)
{
    m_Services.laserStatus.SetActualJob(name);
    // The record alone left the controller on its old job: the job panel tells the controller,
    // as the operator's own choice does.
    if (IOperatorPanel* panel = GetOperatorPanel())
        panel->SetActualJob(name);
}

bool CQuorvantixUICommands::StoreJobMap(const std::string& name, const std::vector<std::pair<int, std::string>>& entries)
{
    return COperationJoblistDlg::StoreJobMap(m_Services.database, m_Services.dirtyFlags, name, entries);
}

int CQuorvantixUICommands::RunTraceConverter(std::string& path, const std::string& outName,
                                             const std::string& options)
{
    return RunImportConverterScript(path, outName, options);
}

// --- the job a command names ---------------------------------------------------------------------

int CQuorvantixUICommands::CheckJob(const std::string& job)
{
    CPerDatabase* database = GetDatabase();
    // Tested before the name is looked up, so qxcTemplateNotFound means that a database was there
    // but its "Order" entries lack this job.
    if (!database)
        return qxcConnectionError;
    return database->GetEntry("Order", job.c_str()) ? qxcOk : qxcTemplateNotFound;
}

bool CQuorvantixUICommands::IsActualJob(const std::string& job)
{
    // Compares with the job GetActualJobName reports: while the direct-entry helper is selected,
    // the job selected before it counts as the actual one, and the helper's own name does not.
    return IsDatabaseOnline() && job == GetActualJobName();
}

bool CQuorvantixUICommands::IsEditorPreview()
{
    return m_bPreviewFollows == 1 && HasLaserPreview() && GetPreviewSource() == kPreviewSourceEditor;
}

// --- windows ------------------------------------------------------------------------------------------

CQxConfig* CQuorvantixUICommands::GetConfig() { return &m_Services.config; }

bool CQuorvantixUICommands::InServiceMode() { return GetConfig()->IsUIServiceMode(); }

int CQuorvantixUICommands::ShowMainWindow(bool serviceModeRefuses, const std::function<void(QWidget&)>& show)
{
    return HandOver([&] {
        // The mode is tested in the same user-interface call that shows the window. UIServiceMode
        // changes it on that thread too, so it cannot switch between the test and the show.
        if (serviceModeRefuses && InServiceMode())
            return static_cast<int>(qxcQXUIServiceMode);
        QWidget* window = GetMainWindow();
        if (!window)
            return static_cast<int>(qxcUndefinedError);
        show(*window);
        return static_cast<int>(qxcOk);
    });
}

int CQuorvantixUICommands::MaximizeWnd()
{
    return ShowMainWindow(true, [](QWidget& window) {
        // MinimizeWnd leaves the window disabled, so it has to be enabled again or it would come
        // up without taking input.
        window.setEnabled(true);
        window.showMaximized();
    });
}

int CQuorvantixUICommands::MinimizeWnd()
{
    return ShowMainWindow(true, [](QWidget& window) {
        window.showMinimized();
        // The window takes no input until MaximizeWnd, RestoreWnd or EnableMainWindow enables it
        // again.
        window.setEnabled(false);
    });
}

int CQuorvantixUICommands::RestoreWnd()
{
    return ShowMainWindow(true, [](QWidget& window) {
        window.setEnabled(true);
        // From minimised back to the state before (maximised or the normal place and size).
        const Qt::WindowStates state = window.windowState();
        // One step back per call: a window minimised from maximised loses only the minimised flag
        // and comes up maximised, and a second call then brings it to its normal size.
        if (state & Qt::WindowMinimized)
            window.setWindowState(state & ~Qt::WindowMinimized);
        else
            window.setWindowState(state & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
        // Qt applies a state set on a hidden window only when it is shown, so the change above
        // needs this call to be seen.
        window.show();
    });
}

void CQuorvantixUICommands::EnableMainWindow()
{
    HandOver([&] {
        if (QWidget* window = GetMainWindow())
            window->setEnabled(true);
        return static_cast<int>(qxcOk);
    });
}

int CQuorvantixUICommands::UIServiceMode(const std::string& flag)
{
    return HandOver([&] {
        CQxConfig* config = GetConfig();
        // Every text but "0" switches the mode on, the empty one included.
        const bool on = flag != "0";
        // A service mode that comes from the configuration cannot be switched off remotely.
        // Switching off when the mode is not on passes this test and succeeds.
        if (!on && config->IsUIServiceMode() && config->IsUIServiceModeConfigured())
            return static_cast<int>(qxcQXUIServiceMode);
        config->SetUIServiceMode(on);
        // Switching on puts the window away but, unlike MinimizeWnd, leaves it enabled; switching
        // off does not bring it back.
        if (on)
            if (QWidget* window = GetMainWindow())
                window->showMinimized();
        return static_cast<int>(qxcOk);
    });
}

int CQuorvantixUICommands::ShowTemplateDlg()
{
    return HandOver([&] {
        if (InServiceMode())
            return static_cast<int>(qxcQXUIServiceMode);
        // The main window's own answer is the command's result.
        return static_cast<int>(SendTo(m_pMainDlg, WM_QX_SHOW_LAYOUT_PANEL).value_or(qxcUndefinedError));
    });
}

int CQuorvantixUICommands::ShowMarkingDlg()
{
    return HandOver([&] {
        if (InServiceMode())
            return static_cast<int>(qxcQXUIServiceMode);
        return static_cast<int>(SendTo(m_pMainDlg, WM_QX_SHOW_MARKING_PANEL).value_or(qxcUndefinedError));
    });
}

int CQuorvantixUICommands::ShowPreview(bool show)
{
    return HandOver([&] {
        if (InServiceMode())
            return static_cast<int>(qxcQXUIServiceMode);
        return static_cast<int>(SendTo(m_pMainDlg, WM_QX_SHOW_LASER_PREVIEW, show ? 1 : 0).value_or(qxcUndefinedError));
    });
}

void CQuorvantixUICommands::SetPreviewSource(int source)
{
    HandOver([&] {
        // The source goes first so that the update that follows already uses it. Both answers are
        // dropped, so without a main window the call does nothing.
        SendTo(m_pMainDlg, WM_QX_SET_PREVIEW_SOURCE, static_cast<std::uintptr_t>(source));
        SendTo(m_pMainDlg, WM_QX_UPDATE_LASER_PREVIEW, 0);
        return static_cast<int>(qxcOk);
    });
}

// --- laser ---------------------------------------------------------------------------------------------

int CQuorvantixUICommands::GetLaserStatus(int& state)
{
    // Filled on the user-interface thread and copied to state only on qxcOk, so a failed call
    // leaves the caller's value alone.
    int reported = 0;
    const int result = HandOver([&] {
        if (!GetDatabase())
            return static_cast<int>(qxcConnectionError);
        // CheckConnected returns an int, and a lambda with a deduced return type must return one
        // type throughout; this is why the enumerators around it are cast.
        if (const int connected = CheckConnected(); connected != qxcOk)
            return connected;
        const std::optional<std::intptr_t> answer = SendTo(m_pOperationPanel, WM_QX_GET_LASER_STATUS);
        if (!answer)
            return static_cast<int>(qxcUndefinedError);
        reported = static_cast<int>(*answer);
        return static_cast<int>(qxcOk);
    });
    if (result == qxcOk)
        state = reported;
    return result;
}

int CQuorvantixUICommands::StartLaser()
{
    const int result = HandOver([&] {
        if (!GetDatabase())
            return static_cast<int>(qxcConnectionError);
        if (const int connected = CheckConnected(); connected != qxcOk)
            return connected;
        if (!IsEthernetStartAllowed())
            return static_cast<int>(qxcLaserStartNotAllowed);
        Hub& hub = m_Services.messages;
        // The queued send has no way to report a missing panel, so the target is tested while a
        // result can still be returned.
        if (!hub.IsTarget(m_pOperationPanel))
            return static_cast<int>(qxcUndefinedError);
        // Reset before the post: a state reported before the wait begins still ends it. The
        // start is queued where a user-interface thread that waits below serves it too.
        GetLaserStateEvent().Reset();
        // The queued lambda may run after this operation has returned, so the target is captured
        // by value; the hub belongs to the services and not to this call, so a reference will do.
        const WindowTarget panel = m_pOperationPanel;
        const bool posted = hub.Queue([&hub, panel] { hub.Send(panel, WM_QX_START_LASER); });
        return static_cast<int>(posted ? qxcOk : qxcUndefinedError);
    });
    if (result != qxcOk)
        return result;
    // The outcome of the wait is ignored: qxcOk says that the start was queued, not that the laser
    // reported a state in time.
    WaitFor(GetLaserStateEvent(), kLaserStateWait);
    return qxcOk;
}

int CQuorvantixUICommands::StopLaser()
{
    return HandOver([&] {
        // Stopping asks for the connection only; StartLaser's tests for a database and for the
        // permission to start do not apply.
        if (const int connected = CheckConnected(); connected != qxcOk)
            return connected;
        // The main window's result is not passed on: it may have had nothing to stop.
        return static_cast<int>(SendTo(m_pMainDlg, WM_QX_STOP_LASER) ? qxcOk : qxcUndefinedError);
    });
}

int CQuorvantixUICommands::DirectMarking()
{
    // Runs in three steps: a first user-interface call checks the permission and restores the
    // plant's job, the wait for the gate follows outside it, and a second call starts the marking.
    qx::platform::SyncEvent* gate = nullptr;
    int result = HandOver([&] {
        if (!IsEthernetStartAllowed())
            return static_cast<int>(qxcLaserStartNotAllowed);
        // A direct marking before left the helper job selected: this one marks the plant's
        // job again, not the helper.
        const std::string plant = GetActualJobName();
        // GetActualJobName hides the helper, so the client's raw name is compared here. With the
        // helper selected after job "A", plant is "A" and is selected again; if no other job was
        // ever seen, plant is empty and the selection stays.
        if (m_Services.database.GetActualJobName() == CTemplate::kDirectEntryName && !plant.empty())
            SetActualJobName(plant);
        gate = GetDirectMarkingGate();
        return static_cast<int>(gate ? qxcOk : qxcUndefinedError);
    });
    if (result != qxcOk)
        return result;
    // Two direct-marking runs never overlap; a run that never ends the gate keeps no client
    // waiting for ever.
    if (!WaitFor(*gate, m_DirectMarkingWait))
        return qxcUndefinedError;
    result = HandOver([&] {
        // Reset before the message, so that a state reported while it is still being handled ends
        // the wait below.
        GetLaserStateEvent().Reset();
        const std::optional<std::intptr_t> started = SendTo(m_pMainDlg, WM_QX_START_DIRECT_MARKING);
        if (!started) {
            // Nothing started: the next run may pass.
            if (qx::platform::SyncEvent* open = GetDirectMarkingGate())
                open->Set();
            return static_cast<int>(qxcUndefinedError);
        }
        return static_cast<int>(*started);
    });
    if (result != qxcOk)
        return result;
    // As in StartLaser, a wait that runs out does not change the result.
    WaitFor(GetLaserStateEvent(), kLaserStateWait);
    return result;
}

// --- controller clock -----------------------------------------------------------------------------

std::optional<std::array<int, 6>> CQuorvantixUICommands::ReadControllerClock()
{
    std::string answer;
    if (!AskController("GetCustomTime:", answer))
        return std::nullopt;
    // The seventh field is not used.
    std::array<int, 6> clock{};
    // "GetCustomTime:2030:5:17:8:30:0:" reads as year, month, day, hour, minute and second. Fewer
    // than six closed fields mean no clock at all, not a partly filled one.
    if (!ParseFields(answer, "GetCustomTime:", clock.data(), 6))
        return std::nullopt;
    return clock;
}

int CQuorvantixUICommands::GetLaserDateTime(int& year, int& month, int& day, int& hour, int& minute, int& second)
{
    std::array<int, 6> clock{};
    const int result = HandOver([&] {
        if (const int connected = CheckConnected(); connected != qxcOk)
            return connected;
        const std::optional<std::array<int, 6>> read = ReadControllerClock();
        if (!read)
            return static_cast<int>(qxcCommandError);
        clock = *read;
        return static_cast<int>(qxcOk);
    });
    // The caller's six values are written together or not at all.
    if (result == qxcOk) {
        year = clock[0];
        month = clock[1];
        day = clock[2];
        hour = clock[3];
        minute = clock[4];
        second = clock[5];
    }
    return result;
}

int CQuorvantixUICommands::SetControllerClock(const std::array<int, 6>& clock)
{
    std::string request = "SetCustomTime:";
    for (int value : clock) {
        // Room enough for any 32-bit int, which takes at most 11 characters with its sign, so
        // to_chars cannot fail here. Values are written without leading zeros and are not checked
        // for range.
        char digits[16];
        const auto written = std::to_chars(digits, digits + sizeof digits, value);
        request.append(digits, written.ptr);
        request += ':';
    }
    std::string answer;
    int status = 0;
    AskController(request, answer);
    // Success needs the echoed request name followed by "1:"; an empty answer, another number or a
    // missing ':' all end as qxcCommandError.
    if (!ParseFields(answer, "SetCustomTime:", &status, 1) || status != 1)
        return qxcCommandError;
    // The new clock is already accepted here, so a configuration panel that cannot be reached does
    // not turn the result into an error.
    SendTo(m_pConfigPanel, WM_QX_REFRESH_CONFIGURATION);
    return qxcOk;
}

int CQuorvantixUICommands::SetLaserDate(int year, int month, int day)
{
    return HandOver([&] {
        if (const int connected = CheckConnected(); connected != qxcOk)
            return connected;
        // The clock may be set only while the key switch is open.
        if (IsDatabaseOnline() && IsLaserOperable())
            return static_cast<int>(qxcKeySwitchNotOpenError);
        // The controller takes date and time in one request, so its present time of day is read
        // and sent back with the new date.
        const std::array<int, 6> now = ReadControllerClock().value_or(std::array<int, 6>{});
        return SetControllerClock({year, month, day, now[3], now[4], now[5]});
    });
}

int CQuorvantixUICommands::SetLaserTime(int hour, int minute, int second)
{
    return HandOver([&] {
        if (const int connected = CheckConnected(); connected != qxcOk)
            return connected;
        if (IsDatabaseOnline() && IsLaserOperable())
            return static_cast<int>(qxcKeySwitchNotOpenError);
        // The counterpart of SetLaserDate: here the controller's date is kept and the time of day
        // replaced.
        const std::array<int, 6> now = ReadControllerClock().value_or(std::array<int, 6>{});
        return SetControllerClock({now[0], now[1], now[2], hour, minute, second});
    });
}

// --- XML documents --------------------------------------------------------------------------------

int CQuorvantixUICommands::ExecuteXml(std::string& document)
{
    return HandOver([&] {
        // The message carries no text, so the document travels in m_strXml: placed before the send
        // and read back after it. If the main window cannot be reached, the caller's document
        // stays as it was.
        m_strXml = document;
        const std::optional<std::intptr_t> result = SendTo(m_pMainDlg, WM_QX_XML_COMMAND_DONE);
        if (!result)
            return static_cast<int>(qxcUndefinedError);
        document = m_strXml;
        // Sent after the result is in hand; its own answer does not affect what the caller gets.
        SendTo(m_pMainDlg, WM_QX_REFRESH_ACTIVE_PANEL);
        return static_cast<int>(*result);
    });
}
