/*
 * Builds the program up in a fixed order, keeps it running while the main window is open, and
 * takes it down again. InitInstance sets up classes, profile, hooks and language first, then the
 * shared services, the command executor and the server thread, and the main window last. Run waits
 * for that window to finish. ExitInstance stops the server thread first and then releases the
 * window, the services and the singletons, users before what they use. Some hooks and shell
 * services are callbacks that point back to this object, so they are cleared on exit. The
 * remaining methods move focus text through one buffer and pass caption status to the main window.
 */
#include "app/program/CQuorvantixUIApp.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "app/editorpanel/CLayoutTestDlg.h"
#include "app/program/EditorToolWindows.h"
#include "app/program/PluggedWindows.h"
#include "app/config/pages/SystemRules.h"
#include "app/datatree/CXmlDomTreeHolder.h"
#include "app/filemanager/import/CFileNewDBDlg.h"
#include "app/filemanager/panel/CQuorvantixFileDialog.h"
#include "app/datatree/CXmlQxConnectionList.h"
#include "app/editor/CGraphComponentTextReader.h"
#include "app/editorbase/EditorBase.h"
#include "app/remote/CQuorvantixCommands.h"
#include "app/remote/CommandV1.h"
#include "app/remote/RemoteSettings.h"
#include "app/remoteexec/CQuorvantixUICommands.h"
#include "app/screen/DeviceColours.h"
#include "app/shell/AppServices.h"
#include "app/shell/CDatabaseClientSide.h"
#include "app/shell/CDirectMarking.h"
#include "app/shell/CDirectMarkingController.h"
#include "app/shell/CDirtyFlags.h"
#include "app/shell/CLaserStatus.h"
#include "app/shell/CQuorvantixConnectionControl.h"
#include "app/mainwindow/CQuorvantixUIDlg.h"
#include "app/shell/CSplashWnd.h"
#include "app/shell/ShellMessages.h"
#include "app/shell/IMainWindow.h"
#include "app/shell/ShellPanels.h"
#include "app/shell/StartupBatch.h"
#include "app/ui/UiHooks.h"
#include "app/ui/access/CPasswordDlg.h"
#include "app/ui/controls/KeyboardExports.h"
#include "app/ui/controls/MessageBoxById.h"
#include "app/ui/controls/ProductName.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "controls/keyboard/KeypadHost.h"
#include "controls/treectrl/ArbolixLib.h"
#include "core/graphics/GraphicsClasses.h"
#include "core/model/MessageCatalogue.h"
#include "core/orders/OrderClasses.h"
#include "core/persist/CQxConfig.h"
#include "core/persist/Database.h"
#include "core/persist/PathHelpers.h"
#include "core/persist/TextHelpers.h"
#include "core/templatetext/TemplateTextClasses.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/sys/IniProfile.h"
#include "platform/sys/TextCatalog.h"
#include "uikit/CommandKeys.h"
#include "uikit/MessageBoxes.h"
#include "uikit/MessageHub.h"
#include "uikit/ModalHost.h"
#include "uikit/UiApplication.h"
#include "server/cancontrol/CActiveCANControl.h"
#include "server/connection/CActiveConnection.h"
#include "server/connectioncontrol/CActiveConnectionControl.h"
#include "server/databasecontrol/CActiveDatabaseControl.h"
#include "server/dbobject/CActiveDbObject.h"
#include "server/lasercontrol/CActiveLaserControl.h"
#include "server/markcontrol/CActiveMarkControl.h"
#include "server/variablecontrol/CActiveVariableControl.h"
#include "server/zentrivo/CZentrivoApp.h"

using namespace qx::shell;

namespace {

CQuorvantixUIApp* g_pApp = nullptr;
constexpr const char* kProfileVersion = "10.9";
constexpr const char* kDefaultLanguage = "QXLG_DEU.dll";
constexpr qx::DispId kDatabaseIsBusy = 13;
// The laser preview's reasons to draw again: only its laser view, only its editor view.
constexpr int kPreviewLaserChanged = 1;
constexpr int kPreviewEditorChanged = 2;

std::string CurrentDirectory()
{
    char buffer[1000];
    // A working folder whose path does not fit into the buffer makes getcwd fail. The result is
    // then empty, and MakeFullPath returns a missing relative name unchanged.
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

std::string ProductName()
{
    std::u16string name;
    CQxConfig::Instance()->GetProductName(name);
    const std::string utf8 = CStringWToUtf8(name);
    // The fallback matters beyond captions: InitInstance builds the profile key from this name,
    // and an empty one would leave only the version.
    return utf8.empty() ? std::string("Quorvantix") : utf8;
}

QWidget* FocusWidget()
{
    return QApplication::focusWidget();
}

std::string WidgetText(QWidget* widget)
{
    // The two multi-line editors are not derived from each other, so each needs its own test. A
    // rich editor gives its text without formatting; a widget that is none of the three gives its
    // window title.
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit->text().toStdString();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
        return plain->toPlainText().toStdString();
    if (auto* rich = qobject_cast<QTextEdit*>(widget))
        return rich->toPlainText().toStdString();
    return widget->windowTitle().toStdString();
}

void SetWidgetText(QWidget* widget, const std::string& text)
{
    const QString value = QString::fromStdString(text);
    // The cases must match those of WidgetText, so that text read from a kind of widget goes back
    // to the same property.
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edit->setText(value);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
        plain->setPlainText(value);
    else if (auto* rich = qobject_cast<QTextEdit*>(widget))
        rich->setPlainText(value);
    else
        widget->setWindowTitle(value);
}

}  // namespace

std::string MakeFullPath(const std::string& name)
{
    char buffer[PATH_MAX];
    // realpath resolves links and dots but fails when the path does not exist, so a missing file
    // takes the branch below.
    if (name.empty() || !realpath(name.c_str(), buffer)) {
        // A name that does not exist yet: the working folder before it.
        if (name.empty())
            return name;
        if (name.front() == '/')
            return name;
        const std::string cwd = CurrentDirectory();
        // Nothing is resolved here: in /data a missing "../new.txt" becomes "/data/../new.txt".
        return cwd.empty() ? name : cwd + "/" + name;
    }
    return buffer;
}

CQuorvantixUIApp* CQuorvantixUIApp::GetApp()
{
    return g_pApp;
}

CQuorvantixUIApp::CQuorvantixUIApp() : CQuorvantixUIApp(Options{}) {}

// Members are initialised in the order of their declaration, not of this list. m_Seams reads
// m_Options, so m_Options has to be declared before it.
CQuorvantixUIApp::CQuorvantixUIApp(Options options)
    : m_Options(std::move(options)), m_Seams(m_Options.leaveUnfilled), m_AccessRights(*CQxConfig::Instance())
{
    g_pApp = this;
    qx::appui::SelectProductName(*CQxConfig::Instance());
    m_AccessRights.Load();
    m_strProgramFolder = m_Options.programFolder.empty() ? GetModuleDirectory() : m_Options.programFolder;
}

CQuorvantixUIApp::~CQuorvantixUIApp()
{
    // Covers an owner who did not call ExitInstance, also after an InitInstance that returned
    // false halfway. ExitInstance therefore has to cope with parts that were never created.
    if (!m_bExited)
        ExitInstance();
    // A second application object may have taken over the pointer in its constructor; then it is
    // left alone.
    if (g_pApp == this)
        g_pApp = nullptr;
}

qx::platform::ProfileStore& CQuorvantixUIApp::GetProfile()
{
    return GetAppProfile();
}

void CQuorvantixUIApp::ReadCommandWords(const std::vector<std::string>& arguments, bool& maintenance, bool& allLasers)
{
    std::string line;
    for (const std::string& argument : arguments) {
        if (!line.empty())
            line += ' ';
        line += argument;
    }
    // Both words are looked for as case-sensitive substrings of the joined line, so
    // "--maintenance" sets the flag just as "maintenance" does. The joining blank keeps two
    // neighbouring arguments from forming a word together.
    maintenance = line.find("maintenance") != std::string::npos;
    allLasers = line.find("all") != std::string::npos;
}

bool CQuorvantixUIApp::IsPlainFileName(const std::string& name)
{
    // Two dots are refused anywhere in the name, so "a..b.dll" fails as well as "../b.dll". The
    // backslash counts as a folder separator too, although the paths here are built with a slash.
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos;
}

std::unique_ptr<qx::ui::CommandKeys> CQuorvantixUIApp::MakeAccelerators()
{
    // The keys take effect once InitInstance attaches them to the main window.
    return std::make_unique<qx::ui::CommandKeys>(std::initializer_list<qx::ui::CommandKey>{
        {Qt::CTRL | Qt::SHIFT | Qt::Key_C, ID_ACCEL_COPY_SPECIAL},
        {Qt::CTRL | Qt::Key_Delete, ID_ACCEL_DELETE},
        {Qt::CTRL | Qt::Key_Y, ID_EDIT_REDO},
        {Qt::CTRL | Qt::Key_Z, ID_EDIT_UNDO},
        {Qt::CTRL | Qt::Key_M, ID_ACCEL_MEASURE},
        {QKeyCombination(Qt::Key_F12), ID_ACCEL_SAVE_ALL},
        {Qt::CTRL | Qt::Key_S, ID_ACCEL_STORE},
        {Qt::CTRL | Qt::Key_A, ID_ACCEL_SELECT_ALL},
        {QKeyCombination(Qt::Key_F4), ID_ACCEL_TOOLBOX},
    });
}

void CQuorvantixUIApp::RegisterClasses()
{
    // The message catalogue is installed by the control library's start (InitInstance), once.
    qx::RegisterGraphicsClasses();
    qx::RegisterTemplateTextClasses();
    qx::RegisterOrderClasses();
    RegisterConnectionControl();
    RegisterLaserControl();
    RegisterDatabaseControl();
    RegisterVariableControl();
    RegisterMarkControl();
    RegisterCANControl();
    RegisterDbObjectControls();
    RegisterArbolixControl();
}

void CQuorvantixUIApp::InstallExecutor(const qx::shell::AppServices& services, const qx::remote::RemoteSettings& settings)
{
    RegisterWindowLaserCommands();
    RegisterDatabaseCommands();
    CommandV1::SetWorkingDirectory(GetStartDirectory());
    RegisterParameterLayoutCommands();
    m_Seams.Fill("CQuorvantixCommands", [&] {
        // An executor installed before (a test's) stays.
        if (CQuorvantixCommands::GetInstance()->IsDefault())
            CQuorvantixCommands::SetInstance(
                std::make_unique<CQuorvantixUICommands>(services, settings, m_pDataTrees.get()));
        // The executor is given the main window and its panels once they exist.
        m_ShellServices.mainWindowReady = [](QWidget* mainWindow) {
            // The executor is looked up when the window reports itself, not when this callback is
            // installed, so the one in place at that moment gets the window. An executor of
            // another class is passed over.
            if (auto* executor = dynamic_cast<CQuorvantixUICommands*>(CQuorvantixCommands::GetInstance()))
                executor->Attach(dynamic_cast<CQuorvantixUIDlg*>(mainWindow));
        };
    }, [this] { return !CQuorvantixCommands::GetInstance()->IsDefault() && m_ShellServices.mainWindowReady; });
}

void CQuorvantixUIApp::FillHooks()
{
    auto& hooks = qx::UiHooks::Instance();
    m_Seams.Fill("qx::UiHooks::softkeyEnabled",
                 [&] { hooks.softkeyEnabled = [] { return qx::appui::ReadSoftkeySetting(GetAppProfile()); }; });
    // The hook gives out a pointer into this object, so it must not outlive it; ExitInstance
    // clears it.
    m_Seams.Fill("qx::UiHooks::accessRights", [&] { hooks.accessRights = [this] { return &m_AccessRights; }; });
    m_Seams.Fill("qx::UiHooks::markAllDirty", [&] {
        hooks.markAllDirty = [](std::uint32_t bits) {
            CDirtyFlagRegistry::Instance()->MarkAll(static_cast<std::int32_t>(bits));
        };
    });
    // A side's local copy replaced (a transfer, an import): the laser preview, when the main
    // window has one, draws again what it shows of that side. The editor's view shows the
    // side the program works on (the controller's while online), the laser's view the
    // controller's; the preview itself skips a view it does not show.
    m_Seams.Fill("qx::UiHooks::redrawPreview", [&] {
        hooks.redrawPreview = [](int side) {
            qx::shell::IMainWindow* mainWindow = qx::shell::IMainWindow::Current();
            if (mainWindow == nullptr || !mainWindow->HasLaserPreview())
                return;
            CDatabaseClient* client = CDatabaseClient::GetInstance();
            const int editorSide = client != nullptr && client->IsOnline() ? 1 : 0;
            // Side 1 is the controller's. Online, a change of side 1 redraws both views and a
            // change of side 0 neither. Offline, side 0 redraws the editor's view and side 1 the
            // laser's.
            if (side == editorSide)
                mainWindow->GetLaserPreview()->UpdatePreview(kPreviewEditorChanged);
            if (side == 1)
                mainWindow->GetLaserPreview()->UpdatePreview(kPreviewLaserChanged);
        };
    });
    auto& services = m_ShellServices;
    // The check names each service that FillShellServices sets, so a service added there needs a
    // term here. mainWindowReady is left out because InstallExecutor sets it later and checks it
    // itself.
    m_Seams.Fill("qx::shell::ShellServices", [&] { FillShellServices(services); }, [&] {
        return services.directMarking && services.databaseBusy && services.databaseOnline &&
               services.databaseOpen && services.copyFocusText && services.cutFocusText && services.pasteFocusText &&
               services.stopMarkingTest;
    });
}

void CQuorvantixUIApp::FillShellServices(ShellServices& services)
{
    // Created once and owned here, while the services carry just a raw pointer. ExitInstance sets
    // that pointer to null before it deletes the object.
    if (!m_pDirectMarking)
        m_pDirectMarking = std::make_unique<qx::shell::CDirectMarkingService>(qx::ui::MessageHub::Instance());
    services.directMarking = m_pDirectMarking.get();
    // The layout editor's marking test runs modally from its palette; a lost controller ends it.
    services.stopMarkingTest = [] {
        // topLevelWidgets returns a list of its own, so a dialog that closes does not disturb the
        // loop. Hidden test dialogs are passed over.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* test = dynamic_cast<CLayoutTestDlg*>(window); test && test->isVisible())
                test->OnClose();
    };
    services.copyFocusText = [this](QWidget* owner) { CopyFocusTextNoClear(owner); };
    // Despite its name CopyFocusText is the cut: it empties the widget after reading it. The copy
    // above uses the variant that leaves the text in place.
    services.cutFocusText = [this](QWidget* owner) { CopyFocusText(owner); };
    services.pasteFocusText = [this](QWidget* owner) { PasteFocusText(owner); };
    // This and the two database callbacks below fetch the client on each call instead of capturing
    // it, because ExitInstance destroys it and a captured pointer would dangle.
    services.databaseOnline = [] {
        CDatabaseClient* client = CDatabaseClient::GetInstance();
        return client && client->IsOnline();
    };
    services.databaseOpen = [] {
        CDatabaseClient* client = CDatabaseClient::GetInstance();
        return client && client->GetDatabase() != nullptr;
    };
    services.databaseBusy = [] {
        CDatabaseClient* client = CDatabaseClient::GetInstance();
        if (!client)
            return false;
        qx::DispatchDriver control;
        control.AttachDispatch(client->GetDatabaseControl());
        // A failed call must not escape into the asking window. The caller gets false for an idle
        // database, for a missing client and for a control that could not answer.
        try {
            return control.CallBool(kDatabaseIsBusy);
        } catch (const qx::DispatchException&) {
            return false;
        }
    };
}

// Returns false when the control library, the message catalogue or the database client is not
// available, or when the password is not given. Whatever was built up to then stays in place until
// ExitInstance runs, at the latest from the destructor.
bool CQuorvantixUIApp::InitInstance()
{
    const std::string& folder = m_strProgramFolder;
    // Start-up files of the program folder.
    StartupBatchOptions batch;
    batch.limit = m_Options.batchLimit;
    RunStartupBatch(folder + "/" + kStartupBatchName, batch);
    CDatabaseClient::LoadDefaults(folder + "/defaults.txt");
    RegisterConverterPaths();
    m_strStartDirectory = CurrentDirectory();
    CSplashWnd::SetImageFolder(folder);
    CSplashWnd::EnableSplash(true);

    // The classes and controls, then the control library's start-up.
    RegisterClasses();
    if (!CZentrivoApp::Instance().EnsureStarted()) {
        qx::ui::MessageBoxes::Show("OLE not supported", ProductName(), qx::ui::MB_OK);
        return false;
    }
    // A library left started by an earlier run in this process (its end refused while objects
    // lived) installed its catalogue into a default database cleared since.
    if (Database::GetDefault().GetEntry("Message", "Error") == nullptr && !qx::InstallMessageCatalogue()) {
        std::fputs("Quorvantix: the built-in message catalogue does not read\n", stderr);
        return false;
    }

    // The profile, under the product's key.
    const std::string key = ProductName() + " " + kProfileVersion;
    // With the product name "Quorvantix" the key is "Quorvantix 10.9", so a new name or version
    // leads to a different key. A path in the options bypasses the key.
    m_pProfile = std::make_unique<qx::platform::IniProfile>(
        m_Options.profilePath.empty() ? qx::platform::IniProfile::PathFor(key, "Quorvantix") : m_Options.profilePath);
    // The profile stays owned by m_pProfile; from here on GetAppProfile can serve it, which the
    // hooks, the switches and the settings below rely on.
    SetAppProfile(m_pProfile.get());
    // The controller links' limits, serial ports and shutdown permission (section "Controller").
    CActiveConnection::SetDefaultProtocolSettings(ProtocolSettings::FromProfile(*m_pProfile));
    FillHooks();

    // The language: a text file of the program folder; a name with a folder part is refused.
    const std::string language = m_pProfile->GetProfileString("Language", "ResourceDLL", kDefaultLanguage);
    auto& catalog = qx::platform::TextCatalog::Instance();
    catalog.SetLanguageFolder(folder);
    // The name is tested first, so SelectLanguage does not see one such as "../other.dll". A
    // refused name and a file that cannot be selected both end with the built-in texts.
    if (!IsPlainFileName(language) || !catalog.SelectLanguage(language))
        catalog.UseBuiltIn();
    // Qt's own dialogs (the first start's database chooser) speak the texts' language; the
    // built-in texts are German.
    qx::ui::UiApplication::LoadQtTranslations(
        qx::config::LocaleOfLibrary(catalog.GetLanguageFile().empty() ? std::string(kDefaultLanguage) : language));

    // Asked once the texts are loaded but before the server thread and the main window exist, so a
    // cancelled password ends the start with neither of them running.
    if (m_AccessRights.IsAccessControlActive()) {
        CPasswordDlg password(*CQxConfig::Instance(), m_AccessRights);
        if (password.DoModal() != qx::ui::IDOK)
            return false;
    }

    m_pAccelerators = MakeAccelerators();
    // Emptied at each start that gets this far, so nothing kept in this folder lasts beyond the
    // next start.
    DeleteDirectoryContents(GetCustomScriptsDirectory());

    // The program's one set of shared services. The classes' own instances are its objects
    // while code not yet handed the set still fetches them; they go in the exit sequence.
    CDatabaseClient* client = CDatabaseClient::GetInstance();
    if (!client) {
        std::fputs("Quorvantix: no memory for the database client\n", stderr);
        return false;
    }
    m_pServices.reset(new qx::shell::AppServices{*client, *CDirtyFlagRegistry::Instance(), *CLaserStatus::Instance(),
                                                 *CQxConfig::Instance(), qx::ui::MessageHub::Instance(),
                                                 qx::UiHooks::Instance()});

    // The remote clients' list and the data trees the executor runs the XML command
    // documents on; the trees send their changes to the clients.
    m_pRemoteClients = std::make_unique<CXmlQxConnectionList>();
    // The trees hold on to the client list by a raw pointer. The list is therefore created first,
    // and ExitInstance releases it after the trees.
    m_pDataTrees = std::make_unique<CXmlDomTreeHolder>(m_pRemoteClients.get());

    // The server thread waits for the main window's start signal. The executor hands every
    // command to this thread; the main window gives it its panels once they exist.
    RemoteServerOptions server;
    server.settings = qx::remote::RemoteSettings::Load(*m_pProfile);
    // Set after Load on purpose: the size limit comes from the configuration and replaces whatever
    // the profile settings brought along.
    server.settings.maxTemplateTextSize = CQxConfig::Instance()->GetMaxTemplateTextSize();
    // The shell pointer goes into the set before InstallExecutor passes the set on. The commands
    // pointer can follow only afterwards, when the final executor is known.
    m_pServices->shell = &m_ShellServices;
    InstallExecutor(*m_pServices, server.settings);
    // Must be read after InstallExecutor, which may replace the instance; a pointer fetched
    // earlier could refer to the default executor that was exchanged.
    server.executor = CQuorvantixCommands::GetInstance();
    server.clients = m_pRemoteClients.get();
    m_pServices->commands = server.executor;
    // The options have to be complete here, since the thread works with what it is given at its
    // start.
    m_ServerThread.Start(server);

    std::vector<std::string> arguments = m_Options.arguments;
    ReadCommandWords(arguments, m_bMaintenance, m_bAllLasers);
    CQuorvantixFileDialog::SetAllMode(m_bAllLasers);
    m_pServices->maintenance = m_bMaintenance;
    // Loaded text fields, codes and matrices re-read their text through the editor's reader.
    m_Seams.Fill("IComponentTextReader", [] { qx::editor::RegisterComponentTextReader(); });
    qx::program::InstallEditorToolWindows(m_Seams);

    std::string commandLine = "Quorvantix";
    for (const std::string& argument : arguments)
        commandLine += " " + argument;
    // The folders and the command line are class-wide settings, set before the main window is
    // constructed so that its constructor can already use them.
    CQuorvantixUIDlg::SetStartDirectory(m_strStartDirectory);
    CFileNewDBDlg::SetStartDirectory(m_strStartDirectory);
    CFileNewDBDlg::SetProgramDirectory(folder);
    CQuorvantixUIDlg::SetCommandLine(commandLine);
    m_pMarkingSide = std::make_unique<qx::shell::CDatabaseClientSide>(m_pServices->database);
    // The service exists only if FillShellServices has run. Its controller gets a raw pointer to
    // the side, which is why ExitInstance deletes the service first and the side after it.
    if (m_pDirectMarking)
        m_pDirectMarking->Controller().SetSelectedSide(m_pMarkingSide.get());
    // The window is given the service set by dereferencing m_pServices, so the set has to be
    // complete by now, and ExitInstance deletes the window before the set.
    m_pMainDlg = std::make_unique<CQuorvantixUIDlg>(*m_pServices);
    m_pAccelerators->Attach(m_pMainDlg.get());
    m_Seams.Fill("qx::keypad::SetMainWindow", [this] { qx::keypad::SetMainWindow(m_pMainDlg.get()); });
    m_pMainDlg->show();
    return true;
}

int CQuorvantixUIApp::Run()
{
    if (!m_pMainDlg)
        return 0;
    // A window that was closed before Run has already sent its finished signal. Entering the loop
    // then would wait for a signal that does not come again.
    if (m_pMainDlg->isVisible()) {
        QEventLoop loop;
        QObject::connect(m_pMainDlg.get(), &QDialog::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return 0;
}

void CQuorvantixUIApp::EndWithoutQuestions()
{
    // A question that is open (the first start's database chooser, a message box) would hold
    // the exit sequence in its modal loop until somebody answers: it is cancelled, and one
    // that comes up on the way out is answered at once.
    if (!qx::ui::ModalHost::IsScripted())
        qx::ui::ModalHost::BeginUnattended();
    // Modal dialogs can lie on top of each other, so the active one is ended first and the next
    // one is then found in the following round. The limit of 16 rounds ends the loop when a dialog
    // stays open in spite of being rejected.
    for (int open = 0; open < 16; ++open) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == m_pMainDlg.get())
            break;
        // reject gives the dialog's caller the cancelled result, so its code takes the same way as
        // after Cancel. A modal widget that is no dialog can only be closed.
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }
    if (m_pMainDlg)
        m_pMainDlg->CloseWithoutQuestions();
}

int CQuorvantixUIApp::ExitInstance()
{
    if (m_bExited)
        return 0;
    // Set before the work starts, so that a second call, from the destructor or from something
    // that runs during the teardown, returns at once.
    m_bExited = true;
    // The server thread first: it may be handing a request to the main window, which this
    // thread serves while it joins.
    if (m_ServerThread.IsRunning()) {
        qx::platform::SyncEvent joined(qx::platform::SyncEvent::Mode::ManualReset, false);
        // Stop runs on a helper thread because it may wait for a request that only this thread can
        // serve; calling it here directly could leave both waiting for each other. The helper uses
        // the local event by reference, so it must be joined before this block ends.
        std::thread joiner([&] {
            m_ServerThread.Stop();
            joined.Set();
        });
        // Ends as soon as the helper sets the event; the hour is just an upper bound. After that,
        // join still waits for Stop, but without serving requests.
        qx::ui::MessageHub::Instance().WaitServing(joined, std::chrono::hours(1));
        joiner.join();
    }
    // The keys let go of the window while it still exists; it is deleted a few lines below.
    if (m_pAccelerators)
        m_pAccelerators->Detach();
    qx::keypad::SetMainWindow(nullptr);
    m_pMainDlg.reset();
    m_pServices.reset();

    // The program-wide singletons, in the old order.
    CDirtyFlagRegistry::ReleaseInstance();
    m_ShellServices.directMarking = nullptr;
    m_pDirectMarking.reset();
    m_pMarkingSide.reset();
    // The executor was created with a raw pointer to the data trees, so it has to go before them.
    CQuorvantixCommands::ReleaseInstance();
    CQuorvantixConnectionControl::ReleaseInstance();
    m_pDataTrees.reset();
    m_pRemoteClients.reset();
    CDatabaseClient::DestroyInstance();
    Database::ClearDefault(true);

    auto& hooks = qx::UiHooks::Instance();
    // The hooks belong to a process-wide object that outlives this one. A callback left behind
    // would reach into a deleted application.
    hooks.softkeyEnabled = nullptr;
    hooks.accessRights = nullptr;
    hooks.markAllDirty = nullptr;
    hooks.redrawPreview = nullptr;
    // An empty set drops the text callbacks, which capture this object, together with
    // mainWindowReady.
    m_ShellServices = ShellServices{};
    SetAppProfile(nullptr);
    // Stands after the releases above because the library refuses to end while objects of it live.
    // InitInstance allows for a library that stayed started this way.
    CZentrivoApp::Instance().EndLibrary();
    return 0;
}

// --- switches ----------------------------------------------------------------------------------------

bool CQuorvantixUIApp::IsAutosaveEnabled()
{
    // A profile without the entry counts as 1, so autosave is on until it is switched off with 0.
    return GetAppProfile().GetProfileInt("Autosave", "Autosave", 1) != 0;
}

bool CQuorvantixUIApp::IsSoftkeyEnabled()
{
    return qx::appui::ReadSoftkeySetting(GetAppProfile());
}

// --- text buffer ----------------------------------------------------------------------------------------

void CQuorvantixUIApp::CopyFocusText(QWidget* owner)
{
    // The owner is merely tested for null. What gets cut is the text of the widget with the
    // keyboard focus, whether or not it belongs to the owner.
    if (!owner)
        return;
    QWidget* focus = FocusWidget();
    if (!focus || !focus->isEnabled())
        return;
    // The old buffer is replaced even when the widget is empty; a later paste then does nothing.
    m_strTextBuffer = WidgetText(focus);
    SetWidgetText(focus, "");
}

void CQuorvantixUIApp::CopyFocusTextNoClear(QWidget* owner)
{
    if (!owner)
        return;
    // Without a focus widget the buffer keeps its earlier text. A disabled widget can be copied
    // from, whereas the cut above leaves it alone.
    if (QWidget* focus = FocusWidget())
        m_strTextBuffer = WidgetText(focus);
}

void CQuorvantixUIApp::PasteFocusText(QWidget* owner)
{
    if (!owner)
        return;
    QWidget* focus = FocusWidget();
    // Replaces the widget's whole text instead of inserting at the cursor. An empty buffer leaves
    // the widget unchanged, and the buffer is kept, so the same text can be pasted again.
    if (focus && !m_strTextBuffer.empty())
        SetWidgetText(focus, m_strTextBuffer);
}

// --- caption status ----------------------------------------------------------------------------------

void CQuorvantixUIApp::SetStatusText(const std::u16string& text)
{
    // Before the main window exists and after it is gone the text is dropped, not kept for a later
    // window. The other status setters below work the same way.
    if (CQuorvantixUIDlg* dlg = CQuorvantixUIDlg::GetMainWindow())
        dlg->SetStatusText(text);
}

void CQuorvantixUIApp::SetStatusTextUtf8(const std::string& text)
{
    SetStatusText(Utf8ToCStringW(text));
}

void CQuorvantixUIApp::SetStatusJob(const std::u16string& job)
{
    if (CQuorvantixUIDlg* dlg = CQuorvantixUIDlg::GetMainWindow())
        dlg->SetStatusJob(job);
}

void CQuorvantixUIApp::SetStatusLaser(const std::u16string& laser)
{
    if (CQuorvantixUIDlg* dlg = CQuorvantixUIDlg::GetMainWindow())
        dlg->SetStatusLaser(laser);
}

void CQuorvantixUIApp::SetStatusOnline(bool online)
{
    if (CQuorvantixUIDlg* dlg = CQuorvantixUIDlg::GetMainWindow())
        dlg->SetStatusOnline(online);
}

void CQuorvantixUIApp::ShowStatusTemplate(bool show)
{
    if (CQuorvantixUIDlg* dlg = CQuorvantixUIDlg::GetMainWindow())
        dlg->ShowStatusTemplate(show);
}

std::u16string CQuorvantixUIApp::GetStatusCaption()
{
    CQuorvantixUIDlg* dlg = CQuorvantixUIDlg::GetMainWindow();
    // Without a main window the caption is empty, which a caller cannot tell from a window whose
    // caption is empty.
    return dlg ? dlg->GetStatusCaption() : std::u16string();
}

std::string CQuorvantixUIApp::GetStatusCaptionUtf8()
{
    return CStringWToUtf8(GetStatusCaption());
}
