// Messages sent to the main window from a worker, the direct-marking gate, command
// routing and the caption status.
#include <gtest/gtest.h>

#include <thread>

#include "app/shell/CQuorvantixConnectionControl.h"
#include "app/mainwindow/CQuorvantixUIDlg.h"
#include "app/shell/ShellMessages.h"
#include "core/persist/TextHelpers.h"
#include "uikit/MessageHub.h"
#include "server/connectioncontrol/CActiveConnectionControl.h"
#include "tests/app/shell/ShellFakes.h"
#include "tests/support/ui/UiTestSupport.h"

using namespace qx::test;
using namespace qx::shell;
using namespace std::chrono_literals;
using qx::ui::MessageHub;

namespace {

// Sends from a worker thread while this thread serves; the handler's result.
std::intptr_t SendFromWorker(const CQuorvantixUIDlg& dlg, unsigned msg, std::uintptr_t wParam = 0)
{
    // Stays -1 unless Send returns, so an unanswered message does not look like a handler's 0.
    std::intptr_t result = -1;
    qx::platform::SyncEvent done(qx::platform::SyncEvent::Mode::ManualReset, false);
    std::thread worker([&] {
        result = MessageHub::Instance().Send(dlg.GetTargetId(), msg, wParam);
        done.Set();
    });
    // The window's handlers run on this thread, so it has to serve messages while it waits; a
    // plain wait would leave the worker stuck in Send.
    EXPECT_TRUE(MessageHub::Instance().WaitServing(done, 5s));
    // The worker writes to locals of this function, so it must be joined before result is read and
    // before they go out of scope.
    worker.join();
    return result;
}

// Whether a waiter passes the gate within the time.
bool GatePasses(CQuorvantixUIDlg& dlg, std::chrono::milliseconds within = 200ms)
{
    // A wait that succeeds also takes the signal, so this is no neutral query: a second call fails
    // until something opens the gate again.
    return dlg.GetDirectMarkingGate().Wait(within);
}

}  // namespace

TEST(MainWindowMessages, StopLaserByTheControllersActualJob)
{
    // The flags, the result and the effects expected for one controller reply; gate tells whether
    // stopping opens the direct-marking gate again.
    struct Case {
        const char* reply;
        bool online, database;
        std::intptr_t result;
        std::vector<std::string> effects;
        bool gate;
    };
    // A reply naming DirectTemplate stops the direct run even with both flags off. Any other
    // reply, the empty one included, goes to the operator panel, but only with online and database
    // both set; if either is missing, the result is 3 and nothing is stopped.
    const Case cases[] = {
        {"ActJob:DirectTemplate", false, false, 0, {"direct: Stop"}, true},
        {"ActJob:J1", true, true, 0, {"operator: StopMarking"}, false},
        {"ActJob:J1", false, true, 3, {}, false},
        {"ActJob:J1", true, false, 3, {}, false},
        {"", true, true, 0, {"operator: StopMarking"}, false},
    };
    for (const Case& c : cases) {
        ScopedFakeConnections fakes;
        fakes.reply = c.reply;
        ShellWorld world(1);
        world.online = c.online;
        world.database = c.database;
        auto dlg = world.Open();
        ASSERT_EQ(fakes.made.size(), 3u);
        // Taking the signal first means that a gate found open at the end was opened by the stop
        // message.
        ASSERT_TRUE(GatePasses(*dlg));  // open from construction; now taken
        ASSERT_NE(dlg->GetOperatorPanel(), nullptr);
        // Set beforehand so that the check below can tell a cleared flag from one that was never
        // set.
        world.operatorPanel->directStarted = true;
        world.log.clear();
        EXPECT_EQ(SendFromWorker(*dlg, WM_QX_STOP_LASER), c.result) << c.reply;
        // The decision rests on what the controller answers, so the job query must be the last
        // call on the third connection, whichever branch follows.
        EXPECT_EQ(fakes.made[2]->calls.back(), "SendAndWaitForAnswerW(GetActJob:)") << c.reply;
        EXPECT_EQ(world.log, c.effects) << c.reply;
        // The run's flag and the gate change together: the flag is cleared exactly in the case
        // where the gate opens.
        EXPECT_EQ(world.operatorPanel->directStarted, !c.gate) << c.reply;
        EXPECT_EQ(GatePasses(*dlg, 50ms), c.gate) << c.reply;
    }
}

TEST(MainWindowMessages, LaserPreviewIsMadeOnFirstUse)
{
    ShellWorld world(1);
    auto dlg = world.Open();
    // An update alone must not create the preview; it is dropped, and no "Update 1" turns up in
    // the final list.
    EXPECT_EQ(SendFromWorker(*dlg, WM_QX_UPDATE_LASER_PREVIEW, 1), 0);
    EXPECT_FALSE(dlg->HasLaserPreview());
    EXPECT_EQ(SendFromWorker(*dlg, WM_QX_SHOW_LASER_PREVIEW, 0), 0);
    EXPECT_TRUE(dlg->HasLaserPreview());
    EXPECT_EQ(world.Calls("preview"), std::vector<std::string>{"preview: Show 0"});
    EXPECT_EQ(SendFromWorker(*dlg, WM_QX_SHOW_LASER_PREVIEW, 1), 0);
    EXPECT_EQ(SendFromWorker(*dlg, WM_QX_UPDATE_LASER_PREVIEW, 2), 0);
    EXPECT_EQ(SendFromWorker(*dlg, WM_QX_SET_PREVIEW_SOURCE, 1), 0);
    EXPECT_EQ(world.previews, 1);
    // Four messages give five calls: showing with 1 brings an "Update 0" of its own after "Show
    // 1", while showing with 0 does not. The single preview made serves them all.
    EXPECT_EQ(world.Calls("preview"), (std::vector<std::string>{"preview: Show 0", "preview: Show 1", "preview: Update 0",
                                                                "preview: Update 2", "preview: Source 1"}));
}

TEST(MainWindowMessages, StartDirectMarkingFromReady)
{
    struct Case {
        int state;
        bool started;
        int expectedState;
    };
    // Only state 3 with no run started moves on to 4. With a run already started, 3 stays 3, and
    // state 1 is left alone; in all three cases the start is still passed on and the flag ends up
    // set.
    for (const Case& c : {Case{3, false, 4}, Case{3, true, 3}, Case{1, false, 1}}) {
        ShellWorld world(1);
        auto dlg = world.Open();
        ASSERT_NE(dlg->GetOperatorPanel(), nullptr);
        world.operatorPanel->laserState = c.state;
        world.operatorPanel->directStarted = c.started;
        world.log.clear();
        EXPECT_EQ(SendFromWorker(*dlg, WM_QX_START_DIRECT_MARKING), 0);
        EXPECT_EQ(world.operatorPanel->laserState, c.expectedState) << c.state << c.started;
        EXPECT_TRUE(world.operatorPanel->directStarted);
        EXPECT_EQ(world.log, std::vector<std::string>{"direct: Start"});
    }
}

// The production panel keeps the run's state: a start before the operator panel was ever
// shown makes it, and it knows of the run.
TEST(MainWindowMessages, DirectMarkingMakesTheOperatorPanel)
{
    ShellWorld world(1);
    auto dlg = world.Open();
    // Guards the premise: opening the window has not made the operator panel, so the message must
    // be what makes it.
    ASSERT_EQ(world.operatorPanel, nullptr);
    EXPECT_EQ(SendFromWorker(*dlg, WM_QX_START_DIRECT_MARKING), 0);
    ASSERT_NE(world.operatorPanel, nullptr);
    EXPECT_TRUE(world.operatorPanel->directStarted);
    // Making the panel must not bring it to the front: it stays hidden and the file panel remains
    // the current one.
    EXPECT_FALSE(world.operatorPanel->GetWindow()->isVisible());
    EXPECT_EQ(dlg->GetCurrentPanel(), CQuorvantixUIDlg::Panel::File);
}

TEST(MainWindowMessages, EndOfARunOpensTheGateForTheNextWaiter)
{
    struct Case {
        unsigned msg;
        std::vector<std::string> effects;
    };
    // All three messages open the gate and clear the run's flag; they differ only in the finishing
    // call, and the last makes none.
    const Case cases[] = {
        {WM_QX_DIRECT_MARKING_STARTED, {"direct: Finish"}},
        {WM_QX_DIRECT_MARKING_STOPPED, {"direct: Finish stop"}},
        {WM_QX_LASER_STATE_REACHED, {}},
    };
    for (const Case& c : cases) {
        ShellWorld world(1);
        auto dlg = world.Open();
        // Uses up the initial signal, otherwise the waiter below would pass at once.
        ASSERT_TRUE(GatePasses(*dlg));
        ASSERT_NE(dlg->GetOperatorPanel(), nullptr);
        world.operatorPanel->directStarted = true;
        world.log.clear();
        // A second request waits at the gate until the first run ends.
        std::atomic<bool> passed{false};
        std::thread waiter([&] { passed = dlg->GetDirectMarkingGate().Wait(5s); });
        // Gives the waiter time to reach the gate, so the check that follows sees it blocked
        // there.
        std::this_thread::sleep_for(50ms);
        EXPECT_FALSE(passed);
        // Post only queues the message; the handler runs on this thread while ProcessEvents serves
        // it, and that releases the waiter.
        EXPECT_TRUE(MessageHub::Instance().Post(dlg->GetTargetId(), c.msg));
        ProcessEvents(100);
        // Joined before passed is read, so the result is final; the waiter's own 5 s limit keeps
        // this from hanging if the gate never opens.
        waiter.join();
        EXPECT_TRUE(passed) << c.msg;
        EXPECT_FALSE(world.operatorPanel->directStarted) << c.msg;
        EXPECT_EQ(world.log, c.effects) << c.msg;
        // One waiter per signal.
        EXPECT_FALSE(GatePasses(*dlg, 20ms)) << c.msg;
    }
}

// The panels made hear of the connection; one not made yet is not made for it.
TEST(MainWindowMessages, ControllerGoneOpensTheGate)
{
    for (const bool operatorMade : {true, false}) {
        ShellWorld world(1);
        // Registered before the window opens, because the test fires events from a real control,
        // which the cast below confirms.
        RegisterConnectionControl();
        auto dlg = world.Open();
        // With the signal taken, the gate can pass again only through the disconnect.
        ASSERT_TRUE(GatePasses(*dlg));
        if (operatorMade) {
            // Asking for the panel is what creates it; the other round leaves it unmade.
            ASSERT_NE(dlg->GetOperatorPanel(), nullptr);
        }
        auto* control = dynamic_cast<::CActiveConnectionControl*>(dlg->GetConnectionControl2()->GetDispatch().Get());
        ASSERT_NE(control, nullptr);
        world.log.clear();
        control->Fire_Disconnected();
        ProcessEvents(50);
        EXPECT_TRUE(GatePasses(*dlg));
        // With both panels made, the operator panel is told before the file panel, and the
        // comparison fixes that order.
        const std::vector<std::string> told = operatorMade ? std::vector<std::string>{"operator: OnLaserDisconnected",
                                                                                     "file: OnLaserDisconnected"}
                                                           : std::vector<std::string>{"file: OnLaserDisconnected"};
        EXPECT_EQ(world.log, told);
        control->Fire_Connected();
        ProcessEvents(50);
        EXPECT_EQ(world.Calls("file: OnLaserConnected").size(), 1u);
        EXPECT_EQ(world.Calls("operator: OnLaserConnected").size(), operatorMade ? 1u : 0u);
        // Neither event may have created the operator panel as a side effect.
        EXPECT_EQ(world.operatorPanel != nullptr, operatorMade);
    }
}

TEST(MainWindowMessages, RefreshActivePanel)
{
    struct Case {
        int tab;
        std::vector<std::string> effects;
    };
    // The layout tab saves its panel layout before it reloads the template, in that order. The
    // file tab has nothing to refresh.
    const Case cases[] = {
        {ID_TAB_LAYOUT, {"editor: SavePanelLayout", "editor: ReloadTemplate"}},
        {ID_TAB_CONFIG, {"config: message 1312"}},
        {ID_TAB_OPERATOR, {"operator: message 1286"}},
        {ID_TAB_FILE, {}},
    };
    for (const Case& c : cases) {
        ShellWorld world(1);
        world.database = true;
        auto dlg = world.Open();
        dlg->DispatchCommand(c.tab);
        // Switching tabs leaves entries of its own, so the log is emptied only once the tab is in
        // front.
        world.log.clear();
        EXPECT_EQ(SendFromWorker(*dlg, WM_QX_REFRESH_ACTIVE_PANEL), 0);
        EXPECT_EQ(world.log, c.effects) << c.tab;
    }
}

TEST(MainWindowMessages, FirstOperatorUseConnectsOnce)
{
    ScopedFakeConnections fakes;
    ShellWorld world(0);
    // Written before the window opens, so the path is in place when the connections are set up.
    world.profile.WriteProfileString("Connection", "ConnectionFile", "/x/Connections.txt");
    auto dlg = world.Open();
    ASSERT_EQ(fakes.made.size(), 3u);  // the singleton, 7150, 7152
    auto& singleton = *fakes.made[0];
    ASSERT_EQ(singleton.calls.size(), 1u);
    // Until the operator side is first used, the singleton has only been given its working folder
    // and has not connected.
    EXPECT_EQ(singleton.calls[0].rfind("SetPropertyW(WorkingDirectory,", 0), 0u);
    singleton.calls.clear();
    // Three separate triggers in a row, the message and two tabs, must together lead to a single
    // connect.
    EXPECT_EQ(SendFromWorker(*dlg, WM_QX_SHOW_MARKING_PANEL), 0);
    dlg->OnConfigTab();
    dlg->OnOperatorTab();
    // The configuration file has to be set before the connect. An exact comparison also catches a
    // second connect from the later tabs.
    EXPECT_EQ(singleton.calls,
              (std::vector<std::string>{"SetPropertyW(ConfigFile,/x/Connections.txt)", "ConnectW(Ethernet,LoopBack)"}));
    // 7150 and 7152 got the working folder, the file and the command line.
    for (int i : {1, 2}) {
        ASSERT_EQ(fakes.made[i]->calls.size(), 3u);
        // Only the start of the call is compared where the value depends on the machine or on the
        // program's start.
        EXPECT_EQ(fakes.made[i]->calls[0].rfind("SetPropertyW(WorkingDirectory,", 0), 0u);
        EXPECT_EQ(fakes.made[i]->calls[1], "SetPropertyW(ConfigFile,/x/Connections.txt)");
        EXPECT_EQ(fakes.made[i]->calls[2].rfind("SetPropertyW(CommandLine,", 0), 0u);
    }
}

TEST(MainWindowMessages, NoConnectAfterTheFileTab)
{
    ScopedFakeConnections fakes;
    ShellWorld world(0);
    auto dlg = world.Open();
    // Visiting the file tab first is the point: the operator tab after it must not connect, unlike
    // in the test above.
    dlg->OnFileTab();
    dlg->OnOperatorTab();
    ASSERT_FALSE(fakes.made.empty());
    // Any call other than setting the working folder, such as a connect, fails here and is
    // printed.
    for (const std::string& call : fakes.made[0]->calls)
        EXPECT_EQ(call.rfind("SetPropertyW(WorkingDirectory,", 0), 0u) << call;
}

TEST(MainWindowRouting, CommandsGoToThePanelInFront)
{
    struct Case {
        int tab;
        int command;
        std::vector<std::string> effects;
    };
    // The same command has a different target depending on the tab: copy reaches the operator's
    // sub-panel but does nothing on the file tab. Storing from the layout tab saves the template
    // first and then lets the file panel auto-save; saving all adds a file command after these
    // two.
    const Case cases[] = {
        {ID_TAB_OPERATOR, ID_EDIT_UNDO, {}},
        {ID_TAB_OPERATOR, ID_EDIT_COPY, {"operator: sub-panel 57634"}},
        {ID_TAB_LAYOUT, ID_ACCEL_DELETE, {"editor: controller 57632"}},
        {ID_TAB_LAYOUT, ID_EDIT_UNDO, {"editor: controller 57643 save"}},
        {ID_TAB_LAYOUT, ID_ACCEL_SELECT_ALL, {"editor: controller 48511"}},
        {ID_TAB_CONFIG, ID_ACCEL_STORE, {}},
        {ID_TAB_CONFIG, ID_EDIT_PASTE, {"config: sub-page 57637"}},
        {ID_TAB_CONFIG, ID_ACCEL_SELECT_ALL, {}},
        {ID_TAB_FILE, ID_EDIT_COPY, {}},
        {ID_TAB_LAYOUT, ID_ACCEL_SAVE_ALL, {"editor: StoreTemplate", "file: AutoSave", "file: command 48512"}},
        {ID_TAB_LAYOUT, ID_ACCEL_STORE, {"editor: StoreTemplate", "file: AutoSave"}},
        {ID_TAB_LAYOUT, ID_ACCEL_TOOLBOX, {"editor: toolbox 48514"}},
        {ID_TAB_OPERATOR, ID_ACCEL_TOOLBOX, {}},
    };
    for (const Case& c : cases) {
        ShellWorld world(2);
        world.database = true;
        world.online = true;
        auto dlg = world.Open();
        dlg->DispatchCommand(c.tab);
        // Drops what the tab switch logged, so only the routed command is compared.
        world.log.clear();
        dlg->DispatchCommand(c.command);
        EXPECT_EQ(world.log, c.effects) << c.tab << " " << c.command;
    }
}

TEST(MainWindowRouting, ForwardingOffRoutesNothing)
{
    ShellWorld world(2);
    world.database = true;
    auto dlg = world.Open();
    dlg->DispatchCommand(ID_TAB_LAYOUT);
    // Switched off after the layout tab is in front, where undo and delete would otherwise reach
    // the editor's controller.
    dlg->EnableCommandForwarding(false);
    world.log.clear();
    for (int command : {ID_EDIT_COPY, ID_EDIT_UNDO, ID_ACCEL_DELETE, ID_GROUP})
        dlg->DispatchCommand(command);
    EXPECT_TRUE(world.log.empty());
}

TEST(MainWindowRouting, StoredTemplateThatSavedNeedsNoAutoSave)
{
    ShellWorld world(2);
    world.database = true;
    auto dlg = world.Open();
    dlg->DispatchCommand(ID_TAB_LAYOUT);
    // The editor reports that storing already saved, so the file panel's AutoSave, which normally
    // follows StoreTemplate, must not appear.
    world.editor->storeSaved = true;
    world.log.clear();
    dlg->DispatchCommand(ID_ACCEL_STORE);
    EXPECT_EQ(world.log, std::vector<std::string>{"editor: StoreTemplate"});
}

TEST(MainWindowCaption, StatusTexts)
{
    ShellWorld world(1);
    auto dlg = world.Open();
    dlg->SetStatusJob(u"J1");
    EXPECT_EQ(dlg->GetStatusCaption(), u"Quorvantix       [Auftrag:J1]");
    // Once the window is online with a laser named, the laser part replaces the job part instead
    // of joining it.
    dlg->SetStatusOnline(true);
    dlg->SetStatusLaser(u"L1");
    EXPECT_EQ(dlg->GetStatusCaption(), u"Quorvantix       [Laser:L1]");
    // The template name is a separate part appended after the laser, padded with blanks inside its
    // brackets.
    dlg->ShowStatusTemplate(true);
    // The umlaut takes two bytes in UTF-8, so a name copied byte by byte would not match the
    // caption.
    dlg->SetStatusText(Utf8ToCStringW("Tö"));
    EXPECT_EQ(dlg->GetStatusCaption(), u"Quorvantix       [Laser:L1]  [Vorlagenname:   Tö  ]");
    // The caption must also reach the real window title, not just the getter.
    EXPECT_EQ(dlg->windowTitle().toStdU16String(), dlg->GetStatusCaption());
}
