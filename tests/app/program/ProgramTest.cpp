// The application object's start-up and exit in temporary program, configuration and
// runtime folders: profile key, defaults, language, start-up password, command words,
// remote endpoint, profile written at exit, and the whole program against the simulator.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

#include "app/config/pages/CConfigurationBaseDialog.h"
#include "app/filemanager/panel/CQuorvantixFileDialog.h"
#include "app/program/CQuorvantixUIApp.h"
#include "app/remote/CQuorvantixCommands.h"
#include "app/mainwindow/CQuorvantixUIDlg.h"
#include "app/shell/ShellMessages.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/persist/CDBFile.h"
#include "core/persist/CPerDatabase.h"
#include "server/connection/CActiveConnection.h"
#include "server/connection/DefaultDatabase.h"
#include "platform/instance/InstanceRegistry.h"
#include "platform/net/CBlockedSocket.h"
#include "platform/sys/IniProfile.h"
#include "platform/sys/TextCatalog.h"
#include "uikit/MessageHub.h"
#include "uikit/MessageBoxes.h"
#include "uikit/ModalHost.h"
#include "uikit/UiApplication.h"
#include "tests/app/remote/RemoteTestSupport.h"
#include "tests/ctrlsim/SimTestKit.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ui/UiTestSupport.h"
#include "tests/app/program/ProgramWorld.h"

using namespace qx::test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Drives the application object through InitInstance, Run and ExitInstance, for most tests in a
// ProgramWorld of its own. What start-up is to find, such as the profile, the access file or the
// connection list, is written before InitInstance, and ModalHost is given its answers before the
// box that needs them opens. The tests built on SimFixture also run a controller simulator and
// read its record of what arrived. Where another thread sends to the main window, the test's
// thread has to serve the message hub, or both would wait for each other.
TEST(Program, CommandWordsOverTheArgumentsOnly)
{
    struct Case {
        std::vector<std::string> arguments;
        bool maintenance, all;
    };
    // Words count only whole and in lower case: "Maintenance" and "ALL" switch nothing on, nor do
    // "main" and "tenance" side by side. "install" has the same effect as "all".
    const Case cases[] = {
        {{}, false, false},
        {{"maintenance"}, true, false},
        {{"install"}, false, true},
        {{"all", "maintenance"}, true, true},
        {{"Maintenance", "ALL"}, false, false},
        {{"main", "tenance"}, false, false},
    };
    for (const Case& c : cases) {
        bool maintenance = false, all = false;
        CQuorvantixUIApp::ReadCommandWords(c.arguments, maintenance, all);
        EXPECT_EQ(maintenance, c.maintenance) << ::testing::PrintToString(c.arguments);
        EXPECT_EQ(all, c.all) << ::testing::PrintToString(c.arguments);
    }
}

TEST(Program, LanguageNamesArePlainFileNames)
{
    // Both kinds of slash are refused, and so are two dots in a row even without a slash, as in
    // "x..dll". The empty name is not a file name either.
    for (const auto& [name, plain] : std::initializer_list<std::pair<const char*, bool>>{
             {"QXLG_DEU.dll", true}, {"../x.dll", false}, {"/etc/x.dll", false}, {"a\\b.dll", false}, {"", false},
             {"x..dll", false}})
        EXPECT_EQ(CQuorvantixUIApp::IsPlainFileName(name), plain) << name;
}

TEST(Program, StartsShowsTheWindowAndServesTheEndpoint)
{
    ProgramWorld world;
    WriteAll(world.ProgramFile("defaults.txt"), "DEF_PARAM_NAME = \"P9\"\n");
    // Leftover scripts, one of them in a subfolder, to show that start-up clears the folder to its
    // full depth. The folder itself has to stay, because fs::is_empty throws for a path that does
    // not exist.
    fs::create_directories(world.dir.file("data") + "/quorvantix/customscripts/sub");
    WriteAll(world.dir.file("data") + "/quorvantix/customscripts/sub/a.txt", "x");
    WriteAll(world.dir.file("data") + "/quorvantix/customscripts/b.txt", "x");
    {
        CQuorvantixUIApp app(world.Options({"maintenance"}));
        ASSERT_TRUE(app.InitInstance());
        ASSERT_NE(app.GetMainWindow(), nullptr);
        EXPECT_TRUE(app.GetMainWindow()->isVisible());
        EXPECT_TRUE(app.IsMaintenanceMode());
        EXPECT_TRUE(app.GetMainWindow()->GetServices().maintenance) << "what the panels are handed";
        EXPECT_FALSE(app.IsAllLasersMode());
        EXPECT_EQ(CDatabaseClient::GetDefaultParameterSetName(), "P9");
        // defaults.txt names only the parameter set, so these three are expected at their fallback
        // names.
        EXPECT_EQ(CDatabaseClient::GetDefaultConfigName(), "Ostvalen");
        EXPECT_EQ(CDatabaseClient::GetDefaultHeadName(), "Ostvalen");
        EXPECT_EQ(CDatabaseClient::GetDefaultFontName(), "STAND-1L");
        EXPECT_TRUE(fs::is_empty(world.dir.file("data") + "/quorvantix/customscripts"));
        // The main window set the start event: the endpoint answers the handshake.
        EXPECT_EQ(AskRemoteServing(world.port, "0000000011:Version:3:"), "0000000005:ACK:");
        EXPECT_TRUE(app.IsServerRunning());
        // The server has to run up to this call and be stopped when it returns, before the
        // application object is destroyed.
        EXPECT_EQ(app.ExitInstance(), 0);
        EXPECT_FALSE(app.IsServerRunning());
    }
    // The application is gone by now, so the values can only come from what it left in the profile
    // on disk.
    qx::platform::IniProfile profile(world.ProfilePath());
    EXPECT_EQ(profile.GetProfileString("Connection", "LastLaser"), "LoopBack");
    EXPECT_EQ(profile.GetProfileString("Connection", "ConnectionFile"), world.ConfigFolder() + "/Connections.txt");
    // The default names are reached through static calls and do not belong to the application
    // object, so "P9" would outlive it. This load uses a path where the test has put no file.
    CDatabaseClient::LoadDefaults(world.ProgramFile("missing.txt"));
}

TEST(Program, TheFileManagerIsHandedTheMainWindowsConfigurationPanel)
{
    ProgramWorld world;
    CQuorvantixUIApp app(world.Options({}));
    ASSERT_TRUE(app.InitInstance());
    // A product double-clicked in the file manager shows on this panel's product page.
    CQuorvantixUIDlg* mainWindow = app.GetMainWindow();
    ASSERT_NE(mainWindow, nullptr);
    auto* files = dynamic_cast<CQuorvantixFileDialog*>(mainWindow->GetFilePanel());
    ASSERT_NE(files, nullptr);
    // The panel is handed over as a callable, which has to be tested before the call because it
    // may be empty.
    ASSERT_TRUE(files->GetOtherPanels().configuration);
    CConfigurationBaseDialog* configuration = files->GetOtherPanels().configuration();
    // Checked apart from the comparison below: a failed cast gives null, and two nulls would
    // compare equal.
    EXPECT_NE(configuration, nullptr);
    EXPECT_EQ(configuration, dynamic_cast<CConfigurationBaseDialog*>(mainWindow->GetConfigPanel()));
    EXPECT_EQ(app.ExitInstance(), 0);
}

TEST(Program, LanguageFileMissingOrRefusedGivesBuiltInTextsSilently)
{
    // The first name is acceptable but has no file, the second leads out of its folder. The x.lang
    // written below holds another text for 7111, so loading it by way of "../" would show as
    // "Operator".
    for (const char* language : {"QXLG_ENU.dll", "../x.dll"}) {
        ProgramWorld world;
        world.WriteProfile("[Language]\nResourceDLL=" + std::string(language) + "\n");
        WriteAll(world.dir.file("x.lang"), "7111\tOperator\n");
        CQuorvantixUIApp app(world.Options());
        ASSERT_TRUE(app.InitInstance()) << language;
        EXPECT_EQ(qx::platform::TextCatalog::Instance().GetText(7111), "Laser-Betrieb") << language;
        // An empty log means that no message box came up on the way to the built-in texts.
        EXPECT_TRUE(qx::ui::ModalHost::Log().empty()) << language;
        app.ExitInstance();
    }
}

// Qt's own dialogs (the first start's database chooser) speak the language of the texts.
TEST(Program, QtsOwnTextsFollowTheProgramsLanguage)
{
    // Without the installed German file Qt could only show its English source texts, so the test
    // is skipped rather than failed.
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_de.qm"))
        GTEST_SKIP() << "Qt's translations are missing (package qt6-translations-l10n)";
    struct Case {
        const char* language;  // the profile's, none for the default
        bool file;             // its language file is in the program folder
        const char* lookIn;
    };
    // The profile's language counts only together with its file: French without the file falls
    // back to German, like no entry at all. "Look in:" is also the source text that is looked up,
    // so the English case shows that no German translation is in the way.
    for (const Case& c : {Case{nullptr, false, "Suchen in:"}, Case{"QXLG_FRA.dll", true, "Voir dans :"},
                          Case{"QXLG_FRA.dll", false, "Suchen in:"}, Case{"QXLG_ENG.dll", true, "Look in:"}}) {
        const std::string what = std::string(c.language ? c.language : "default") + (c.file ? " with its file" : "");
        ProgramWorld world;
        if (c.language)
            world.WriteProfile("[Language]\nResourceDLL=" + std::string(c.language) + "\n");
        // The first eight characters are the name without its extension: "QXLG_FRA.dll" gives
        // "QXLG_FRA" and so "QXLG_FRA.lang".
        if (c.file)
            WriteAll(world.ProgramFile(std::string(c.language).substr(0, 8) + ".lang"), "7111\tOperator\n");
        CQuorvantixUIApp app(world.Options());
        ASSERT_TRUE(app.InitInstance()) << what;
        EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:").toStdString(), c.lookIn) << what;
        app.ExitInstance();
    }
    // Qt keeps its translators for the whole process, not for one application object, so the last
    // case's language would otherwise carry over into later tests.
    qx::ui::UiApplication::LoadQtTranslations({});
}

TEST(Program, CancelledStartUpPasswordEndsWithoutWindowOrListener)
{
    ProgramWorld world;
    WriteAll(world.ConfigFolder() + "/Quorvantix.sec", kAccessOn);
    // The box comes up inside InitInstance, which does not return before it is answered, so the
    // answer is queued first.
    qx::ui::ModalHost::Expect(2);
    CQuorvantixUIApp app(world.Options());
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(app.GetMainWindow(), nullptr);
    EXPECT_FALSE(app.IsServerRunning());
    // An empty reply is what is wanted here: nothing may answer on the port. The short limit keeps
    // the wait for that silence brief.
    EXPECT_EQ(AskRemote(world.port, "0000000011:Version:3:", 300ms), "");
    // Exit has to succeed after a refused start too, with neither window nor server there.
    EXPECT_EQ(app.ExitInstance(), 0);
}

TEST(Program, AccessControlOffAsksNoPassword)
{
    ProgramWorld world;
    CQuorvantixUIApp app(world.Options());
    ASSERT_TRUE(app.InitInstance());
    EXPECT_TRUE(qx::ui::ModalHost::Log().empty());
    app.ExitInstance();
}

TEST(Program, SwitchesFromTheProfile)
{
    struct Case {
        const char* profile;
        bool softkey, autosave;
    };
    // An empty profile leaves both switches on. For the softkey 2 counts as on just as a missing
    // entry does, and 0 turns it off; each of the last two cases turns off one switch and leaves
    // the other on.
    for (const Case& c : {Case{"", true, true}, Case{"[Softkey]\nSoftkey=2\n[Autosave]\nAutosave=0\n", true, false},
                          Case{"[Softkey]\nSoftkey=0\n", false, true}}) {
        ProgramWorld world;
        world.WriteProfile(c.profile);
        CQuorvantixUIApp app(world.Options());
        ASSERT_TRUE(app.InitInstance());
        EXPECT_EQ(CQuorvantixUIApp::IsSoftkeyEnabled(), c.softkey) << c.profile;
        EXPECT_EQ(CQuorvantixUIApp::IsAutosaveEnabled(), c.autosave) << c.profile;
        app.ExitInstance();
    }
}

// The profile's "Controller" section reaches every controller link the program makes: its
// frame limit, its shutdown permission and the serial ports it names.
TEST(Program, ControllerLinksTakeTheProfilesSettings)
{
    ProgramWorld world;
    world.WriteProfile("[Controller]\nMaxFrameKiB=64\nAllowShutdown=1\nSerialPorts=Link=/dev/ttyACM0\n");
    CQuorvantixUIApp app(world.Options());
    ASSERT_TRUE(app.InitInstance());
    // A connection made with no settings of its own shows the defaults that start-up has taken
    // from the profile. They are copied here, before exit and the reset below.
    const ProtocolSettings made = CActiveConnection(nullptr).GetProtocolSettings();
    app.ExitInstance();
    // The defaults are static and would otherwise reach the connections of later tests.
    CActiveConnection::SetDefaultProtocolSettings({});
    // The profile counts in KiB, the protocol in bytes: 64 shifted left by 10 is 65536.
    EXPECT_EQ(made.maxFrame, std::size_t{64} << 10);
    EXPECT_TRUE(made.allowShutdown);
    // The profile line has two equals signs. The first ends the key SerialPorts, the second parts
    // the port's name "Link" from its device.
    EXPECT_EQ(made.serialPorts, (SerialPortMap{{"Link", "/dev/ttyACM0"}}));
}

TEST(Program, ExitWithNothingMade)
{
    ProgramWorld world;
    CQuorvantixUIApp app(world.Options());
    // InitInstance was never called, so exit has to cope with a window and a server that do not
    // exist.
    EXPECT_EQ(app.ExitInstance(), 0);
}

class ProgramWithSim : public SimFixture {};

TEST_F(ProgramWithSim, ReachesTheControllerFromTheOperatorTab)
{
    ProgramWorld world;
    StartSim();
    // Written only after StartSim, since the entry needs the address and port of the running
    // simulator.
    WriteAll(world.ConfigFolder() + "/Connections.txt",
             "1\nLoopBack:Ethernet:" + sim->Address() + ":" + std::to_string(sim->Port()) + ":\n");
    CQuorvantixUIApp app(world.Options());
    app.GetAccessRights().SetLevel(0);
    ASSERT_TRUE(app.InitInstance());
    CQuorvantixUIDlg* dlg = app.GetMainWindow();
    ASSERT_NE(dlg, nullptr);

    // A worker asks for the operator panel; this thread serves the send while it waits.
    qx::platform::SyncEvent sent(qx::platform::SyncEvent::Mode::ManualReset, false);
    // Send comes from a foreign thread and returns only when the window's thread has handled the
    // message, so the event is set after the panel has been asked for, not before.
    std::thread worker([&] {
        qx::ui::MessageHub::Instance().Send(dlg->GetTargetId(), qx::shell::WM_QX_SHOW_MARKING_PANEL);
        sent.Set();
    });
    // A plain wait would block the thread that has to handle the message, and the worker would
    // never get to set the event.
    EXPECT_TRUE(qx::ui::MessageHub::Instance().WaitServing(sent, 20s));
    worker.join();
    EXPECT_TRUE(WaitForText("evt", qx::sim::SimRecord::Dir::In, "11:Tag_KEM:33:"));
    EXPECT_TRUE(WaitForText("cmd", qx::sim::SimRecord::Dir::In, "6:Init:"));

    // The registry is searched by process id while the program still runs, since other instances
    // on the machine may be listed too.
    bool listed = false;
    for (const auto& entry : qx::platform::FindInstances())
        listed = listed || entry.pid == getpid();
    EXPECT_TRUE(listed);
    SaveGrab(*dlg, "program_main_window");
    EXPECT_EQ(dlg->size(), QSize(800, 600));

    dlg->close();
    EXPECT_FALSE(dlg->isVisible());
    // Run is entered with the window already closed and has to return by itself, or the test would
    // hang here.
    app.Run();
    app.ExitInstance();
    // The simulator notes the end of the connection, which shows that exit has closed the link to
    // the controller.
    EXPECT_TRUE(WaitForText("cmd", qx::sim::SimRecord::Dir::Note, "closed"));
}

// A plant's smallest screen: the main window at its default size shows every page's
// titles, names and captions whole (a column too narrow for them widens, the list then
// scrolls sideways).
TEST_F(ProgramWithSim, EveryPageShowsItsTextsWholeAtTheDefaultSize)
{
    ProgramWorld world;
    StartSim();
    WriteAll(world.ConfigFolder() + "/Connections.txt",
             "1\nLoopBack:Ethernet:" + sim->Address() + ":" + std::to_string(sim->Port()) + ":\n");
    // Written before the application exists, so that start-up finds the connection named in the
    // file above as the last one selected.
    qx::platform::IniProfile(world.ProfilePath()).WriteProfileString("LastSelection", "ConnectionRight", "LoopBack");
    CQuorvantixUIApp app(world.Options());
    app.GetAccessRights().SetLevel(0);
    ASSERT_TRUE(app.InitInstance());
    CQuorvantixUIDlg* dlg = app.GetMainWindow();
    ASSERT_NE(dlg, nullptr);
    // The clipping checks below mean something only at the default size, so another size ends the
    // test here.
    ASSERT_EQ(dlg->size(), QSize(CQuorvantixUIDlg::kDefaultWidth, CQuorvantixUIDlg::kDefaultHeight));
    const struct {
        void (CQuorvantixUIDlg::*open)();
        const char* grab;
        bool notice;  // the database without marking-head parameters is pointed out
        std::vector<int> tabs;  // the page's own tab buttons
    } pages[] = {
        // The operator page first: its first showing connects the laser.
        {&CQuorvantixUIDlg::OnOperatorTab, "program_page_operator", false, {9122, 9123, 9121}},
        {&CQuorvantixUIDlg::OnFileTab, "program_page_file", false, {}},
        {&CQuorvantixUIDlg::OnLayoutTab, "program_page_layout", true, {}},
        {&CQuorvantixUIDlg::OnConfigTab, "program_page_config", false, {2050, 2051, 2052, 2057, 2054}},
    };
    for (const auto& page : pages) {
        // The notice opens inside the call that shows the page, so its answer has to be waiting
        // beforehand.
        if (page.notice)
            qx::ui::ModalHost::Expect(qx::ui::IDOK);
        (dlg->*page.open)();
        // Gives layout and painting time to finish before the page is grabbed and its texts are
        // measured.
        ProcessEvents(100);
        SaveGrab(*dlg, page.grab);
        EXPECT_EQ(ClippedTexts(*dlg), "") << page.grab;
        for (const int tab : page.tabs) {
            auto* button = FindControl<QAbstractButton>(dlg, tab);
            ASSERT_NE(button, nullptr) << tab;
            // Which tabs can be used depends on the program's state. A disabled button ignores
            // click(), and the grab would show the previous tab again under a wrong name.
            if (!button->isEnabled() || !button->isVisible())
                continue;
            // Without the controller's files the pages point out what they lack, in boxes.
            for (int box = 0; box < 8; ++box)
                qx::ui::ModalHost::Expect(qx::ui::IDOK);
            button->click();
            ProcessEvents(100);
            // Up to eight answers were queued without knowing how many boxes would come. Those
            // left over must not answer a box of the next page.
            qx::ui::ModalHost::Reset();
            const std::string name = std::string(page.grab) + "_" + std::to_string(tab);
            SaveGrab(*dlg, name);
            EXPECT_EQ(ClippedTexts(*dlg), "") << name;
        }
    }
    dlg->close();
    app.Run();
    app.ExitInstance();
}

TEST(Program, TextBufferOfTheFocusedWindow)
{
    ProgramWorld world;
    CQuorvantixUIApp app(world.Options());
    QWidget window;
    auto* edit = new QLineEdit(&window);
    window.show();
    window.activateWindow();
    edit->setFocus();
    ProcessEvents(50);
    // Cut, copy and paste act on the widget with the keyboard focus, so nothing below can be
    // tested where the platform gives none.
    if (QApplication::focusWidget() != edit)
        GTEST_SKIP() << "no keyboard focus on this platform";

    edit->setText("abc");
    app.CopyFocusText(nullptr);  // no owner: nothing
    EXPECT_EQ(app.GetTextBuffer(), "");
    app.PasteFocusText(&window);  // empty buffer: the window keeps its text
    EXPECT_EQ(edit->text().toStdString(), "abc");
    app.CopyFocusTextNoClear(&window);
    EXPECT_EQ(app.GetTextBuffer(), "abc");
    EXPECT_EQ(edit->text().toStdString(), "abc");
    edit->setText("xyz");
    app.CopyFocusText(&window);  // cut
    EXPECT_EQ(app.GetTextBuffer(), "xyz");
    EXPECT_EQ(edit->text().toStdString(), "");
    // The cut has emptied the field, so the text that returns can only come from the application's
    // buffer.
    app.PasteFocusText(&window);
    EXPECT_EQ(edit->text().toStdString(), "xyz");
    // A disabled window: cut changes nothing, copy still fills the buffer.
    edit->setText("dis");
    edit->setEnabled(false);
    // Qt may take the focus away from a widget that is disabled, so these checks run only while
    // the field still has it.
    if (QApplication::focusWidget() == edit) {
        app.CopyFocusText(&window);
        // The cut is refused as a whole: the field keeps "dis" and the buffer still holds "xyz"
        // from the cut before.
        EXPECT_EQ(app.GetTextBuffer(), "xyz");
        EXPECT_EQ(edit->text().toStdString(), "dis");
        app.CopyFocusTextNoClear(&window);
        EXPECT_EQ(app.GetTextBuffer(), "dis");
    }
}

TEST(Program, FullPath)
{
    TempDir dir;
    WriteAll(dir.file("a.txt"), "x");
    // The working folder belongs to the whole process. It is put back at the end, before the
    // temporary folder that it points to is removed.
    const std::string cwd = fs::current_path().string();
    fs::current_path(dir.path());
    // An existing file comes back with its links resolved, hence the comparison with the canonical
    // path. A new name is only joined to the working folder, an absolute path stays as it is even
    // if nothing is there, and an empty one stays empty.
    EXPECT_EQ(MakeFullPath("a.txt"), fs::canonical(dir.file("a.txt")).string());
    EXPECT_EQ(MakeFullPath("new.txt"), fs::current_path().string() + "/new.txt");
    EXPECT_EQ(MakeFullPath("/abs/x"), "/abs/x");
    EXPECT_EQ(MakeFullPath(""), "");
    fs::current_path(cwd);
}

namespace {

// An executor whose end-of-session call waits for the main window (a hand-over).
class HandOverExecutor : public CQuorvantixCommands {
public:
    // Runs on the server's thread. "entered" is set before the send, which blocks until the
    // window's thread serves it, and "served" only after it, so the two together tell whether the
    // thread is still held up.
    void EnableMainWindow() override
    {
        entered.Set();
        if (CQuorvantixUIDlg* dlg = CQuorvantixUIDlg::GetMainWindow())
            qx::ui::MessageHub::Instance().Send(dlg->GetTargetId(), qx::shell::WM_QX_XML_COMMAND_DONE);
        served = true;
    }
    // Manual reset keeps the event set, so the test also sees it when the server thread gets here
    // before the wait begins.
    qx::platform::SyncEvent entered{qx::platform::SyncEvent::Mode::ManualReset, false};
    // Written by the server thread and read by the test's thread, hence atomic.
    std::atomic<bool> served{false};
};

}  // namespace

TEST(Program, ExitServesTheServerThreadsHandOver)
{
    ProgramWorld world;
    HandOverExecutor executor;
    // Set before InitInstance starts the server, so that the session already finds this executor.
    CQuorvantixCommands::SetInstance(&executor);
    CQuorvantixUIApp app(world.Options());
    ASSERT_TRUE(app.InitInstance());
    // A client that handshakes and leaves: the server thread then sends to the main window
    // while this thread does not serve.
    EXPECT_EQ(AskRemote(world.port, "0000000011:Version:3:"), "0000000005:ACK:");
    ASSERT_TRUE(executor.entered.Wait(5s));
    // The server thread is now held in its send, because this thread has served nothing since the
    // handshake.
    EXPECT_FALSE(executor.served);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(app.ExitInstance(), 0);
    // Exit has to serve the pending send while it waits for the server thread to end. If it only
    // waited, each thread would hold up the other until some time limit, and the one second would
    // be exceeded.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_TRUE(executor.served);
    EXPECT_FALSE(app.IsServerRunning());
    // The executor is a local object, so the static pointer to it has to be cleared before it goes
    // out of scope.
    CQuorvantixCommands::SetInstance(nullptr);
}


TEST_F(ProgramWithSim, RemoteCommandsReachTheMainWindowAndTheControllerClock)
{
    ProgramWorld world;
    // With a manual clock the time does not run on between setting and reading it, so the reply
    // can be compared to the second.
    StartSim([](qx::sim::SimSettings& settings) { settings.manualClock = true; });
    // As delivered: no job to open.
    sim->WithController([](qx::sim::SimController& c) {
        c.Database().EraseEntry("Order", "J1");
        c.Database().EraseEntry("Order", "J2");
    });
    WriteAll(world.ConfigFolder() + "/Connections.txt",
             "1\nLoopBack:Ethernet:" + sim->Address() + ":" + std::to_string(sim->Port()) + ":\n");
    CQuorvantixUIApp app(world.Options());
    app.GetAccessRights().SetLevel(0);
    ASSERT_TRUE(app.InitInstance());
    CQuorvantixUIDlg* dlg = app.GetMainWindow();
    ASSERT_NE(dlg, nullptr);
    // As the file manager's online connection does; the file manager, made at start-up at
    // every level, takes the controller's database online.
    ASSERT_TRUE(dlg->GetConnectionControl2()->ConnectW("Ethernet", "LoopBack"));
    // Going online takes both kinds of work from this thread: Qt's events and the sends of other
    // threads, which would stay blocked without ServeSends. The limit of ten seconds ends the loop
    // if the database never comes online.
    const auto online = std::chrono::steady_clock::now() + 10s;
    while (!CDatabaseClient::GetInstance()->IsOnline() && std::chrono::steady_clock::now() < online) {
        QApplication::processEvents();
        qx::ui::MessageHub::Instance().ServeSends();
        std::this_thread::sleep_for(1ms);
    }

    // The panels through the main window; the controller's clock through its second
    // connection control, which may set it while the key switch is open. The layout editor,
    // shown while no database is selected, says so.
    sim->SetState("Key-switch open");
    // Queued before the session, because the box opens while ":ShowTemplateDlg:" is being carried
    // out.
    qx::ui::ModalHost::Expect(qx::ui::IDOK);
    // The order matters: date and time are both set before they are read back, and the layout
    // editor is shown after the marking panel, which makes it the current one at the end.
    const std::vector<std::string> replies = RemoteSessionServing(
        world.port, {":ShowMarkingDlg:", ":SetLaserDate:2008:5:17:", ":SetLaserTime:1:2:3:", ":GetLaserDateTime:",
                     ":ShowTemplateDlg:", ":XML:<Commands/>:", ":GetLaserStatus:"});
    // The leading number is one more than the characters after its colon: "ACK:" has 4 and gives
    // 5, "Error:3:" has 8 and gives 9.
    const std::vector<std::string> expected = {
        "0000000005:ACK:",
        "0000000005:ACK:",
        "0000000005:ACK:",
        "0000000035:SendLaserDateTime:2008:5:17:1:2:3:",
        "0000000005:ACK:",
        "0000000017:XML:<Commands/>:",
        "0000000009:Error:3:",  // no database selected
    };
    EXPECT_EQ(replies, expected);
    // Date and time arrive as two remote commands, yet this message to the controller holds both,
    // so setting the time must keep the date set just before.
    EXPECT_TRUE(WaitForText("cmd", qx::sim::SimRecord::Dir::In, "SetCustomTime:2008:5:17:1:2:3:"));
    EXPECT_EQ(dlg->GetCurrentPanel(), CQuorvantixUIDlg::Panel::Layout);
    // Has to stop the test if the log is empty, since back() on an empty container is undefined.
    ASSERT_FALSE(qx::ui::ModalHost::Log().empty());
    EXPECT_EQ(qx::ui::ModalHost::Log().back().text, "Sie müssen eine Datenbank auswählen.");

    dlg->close();
    app.Run();
    app.ExitInstance();
}
