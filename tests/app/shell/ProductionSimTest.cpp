// The operator page in the main window against the controller simulator: state reports,
// start and stop, a counter adjustment and a disconnection go over real controls and the
// wire.
#include <gtest/gtest.h>

#include <QLineEdit>

#include <chrono>
#include <fstream>
#include <thread>

#include "app/shell/CDirectMarking.h"
#include "app/shell/CDirectMarkingController.h"
#include "app/shell/COperationBaseDialog.h"
#include "app/shell/COperationControlDialog.h"
#include "app/mainwindow/CQuorvantixUIDlg.h"
#include "app/shell/ShellMessages.h"
#include "app/ui/controls/CUnicodeStatic.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/dialogs/CAdjustCounterDialog.h"
#include "controls/markview/CMarkViewWidget.h"
#include "core/model/MessageCatalogue.h"
#include "core/orders/OrderClasses.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/TextHelpers.h"
#include "core/templatetext/TemplateTextClasses.h"
#include "uikit/MessageBoxes.h"
#include "uikit/MessageHub.h"
#include "uikit/ModalHost.h"
#include "server/connectioncontrol/CActiveConnectionControl.h"
#include "server/databasecontrol/CActiveDatabaseControl.h"
#include "server/dbobject/CActiveDbObject.h"
#include "server/lasercontrol/CActiveLaserControl.h"
#include "server/markcontrol/CActiveMarkControl.h"
#include "server/variablecontrol/CActiveVariableControl.h"
#include "server/zentrivo/ZentrivoModule.h"
#include "tests/app/shell/ShellFakes.h"
#include "tests/ctrlsim/SimTestKit.h"
#include "tests/support/SanitizerScale.h"
#include "tests/server/SimulatorProtocol.h"
#include "tests/support/ui/UiTestSupport.h"

using namespace qx::test;
using namespace std::chrono_literals;
using qx::ui::MessageHub;
using qx::ui::ModalHost;
using Panel = COperationControlDialog;

namespace {

// Fixture that opens the real main window with the operator page and connects it to the simulator
// through a configuration file and the connection control. Tests act on the page's production
// panel and then look either at its controls or at what the simulator recorded. Both sides run on
// while a test waits, so results are awaited with PumpUntil rather than read straight after an
// action.
class ProductionSimTest : public SimFixture {
protected:
    void SetUp() override
    {
        qx::RegisterTemplateTextClasses();
        qx::RegisterOrderClasses();
        ASSERT_TRUE(qx::InstallMessageCatalogue());
        RegisterConnectionControl();
        RegisterDatabaseControl();
        RegisterLaserControl();
        RegisterMarkControl();
        RegisterVariableControl();
        RegisterDbObjectControls();
        // The script starts with no answers, so a modal dialog that a test did not announce with
        // ModalHost::Expect fails that test.
        ModalHost::BeginScript([](const std::string& what) { ADD_FAILURE() << "unscripted " << what; });
        // simAllowsStart is read here, so a derived fixture has to change it before it calls this
        // SetUp.
        StartSim([this](qx::sim::SimSettings& settings) { settings.ethernetStart = simAllowsStart; });
        const std::string configFile = root + "/Connections.txt";
        // The simulator must already be running, as its address and port go into the entry. "Sim"
        // and "Ethernet" are the names passed to ConnectW below. The temporary stream closes at
        // the end of the statement, so the file is complete before the control is given its path.
        std::ofstream(configFile) << "1\nSim:Ethernet:" << sim->Address() << ":" << sim->Port() << ":\n";
        // Set before shell.Open(), because the cast below requires the window's operator panel to
        // be a COperationBaseDialog.
        shell.makers.operatorPanel = [this](QWidget& parent) -> std::unique_ptr<qx::shell::IOperatorPanel> {
            return std::make_unique<COperationBaseDialog>(shell.services, &parent);
        };
        main = shell.Open();
        page = dynamic_cast<COperationBaseDialog*>(main->GetOperatorPanel());
        ASSERT_NE(page, nullptr);
        // Connected as the file manager connects it.
        auto* control = main->GetConnectionControl2();
        ASSERT_TRUE(control->IsValid());
        ASSERT_TRUE(control->SetPropertyW("ConfigFile", configFile));
        ASSERT_TRUE(UseSimulatorProtocol(control->FetchDispatch()));
        ASSERT_TRUE(control->ConnectW("Ethernet", "Sim"));
        ASSERT_TRUE(control->IsConnectedToLaser());
        // The permission to start arrives some time after the connection. When the simulator
        // refuses it, that flag would not turn true, so the connection name serves as the sign
        // that the panel has caught up. A timeout does not fail here; tests that need the
        // condition assert it themselves.
        if (simAllowsStart)
            PumpUntil([&] { return Panel().IsEthernetStartAllowed(); }, 2s);
        else
            PumpUntil([&] { return Text(Panel::IDC_CONNECTION_NAME) == "Sim"; }, 2s);
    }
    // The connection is closed while the window still exists, and the window goes before the
    // script ends, so a dialog raised during closing is still caught. The base fixture is torn
    // down last. main is null when SetUp stopped before opening the window.
    void TearDown() override
    {
        if (main)
            main->GetConnectionControl2()->Disconnect();
        main.reset();
        ModalHost::EndScript();
        SimFixture::TearDown();
    }
    // Serves Qt events and the hub's sends on the test's own thread until pred holds; a plain
    // sleep would hold both up. The limit is stretched by kSanitizerScale: with a factor of 3, 2s
    // would become 6s. A pred that is always false turns the call into a fixed pause during which
    // events are still handled.
    template <class Pred>
    bool PumpUntil(Pred pred, std::chrono::milliseconds timeout = 5s)
    {
        const auto end = std::chrono::steady_clock::now() + timeout * kSanitizerScale;
        while (std::chrono::steady_clock::now() < end) {
            ProcessEvents();
            MessageHub::Instance().ServeSends();
            if (pred())
                return true;
            std::this_thread::sleep_for(1ms);
        }
        // One last check, so a condition met during the final sleep still counts.
        return pred();
    }
    COperationControlDialog& Panel() { return page->GetProductionPanel(); }
    QWidget* Control(int id) { return FindControl<QWidget>(&Panel(), id); }
    // The id must belong to a control of the panel, since the pointer found is dereferenced
    // directly.
    std::string Text(int id) { return CStringWToUtf8(qx::appui::GetWindowTextW(*Control(id))); }
    std::string StateText()
    {
        return CStringWToUtf8(FindControl<CUnicodeStatic>(&Panel(), Panel::IDC_STATE_TEXT)->GetText());
    }
    // Changes the simulator only. The panel shows the new state after the report has travelled
    // over the connection and been pumped.
    void SetState(const std::string& state)
    {
        sim->WithController([&](qx::sim::SimController& c) { c.SetState(state); });
    }
    // The commands and messages received, for failure messages.
    std::string SimCommands()
    {
        std::string all;
        for (const char* channel : {"cmd", "evt"})
            for (const std::string& text : sim->Recorder().Texts(channel, qx::sim::SimRecord::Dir::In))
                all += std::string(channel) + " " + text + " | ";
        for (const std::string& text : sim->Recorder().Texts("2211", qx::sim::SimRecord::Dir::Note))
            all += "2211 " + text + " | ";
        return all;
    }
    // A command or message that begins with prefix after its tag ("Start:" is not "EthStart:").
    // The controller's actual job, written through the panel's laser control; the
    // connection learns it from the controller's next init record.
    void SelectJob(const std::string& job)
    {
        std::u16string name = Utf8ToCStringW(job);
        ASSERT_TRUE(Panel().GetLaserControl().CallBool(IActiveLaserControl::SetPropertyW,
                                                       {qx::Variant(std::u16string(u"ActualJob")), qx::Variant::Ref(&name)}));
        // Setting the property does not prove that the controller took the job, so the value is
        // read back until it equals the name. A failed assertion leaves only this helper; the
        // calling test carries on.
        ASSERT_TRUE(PumpUntil([&] {
            std::u16string actual;
            return Panel().GetLaserControl().CallBool(IActiveLaserControl::GetPropertyW,
                                                      {qx::Variant(std::u16string(u"ActualJob")), qx::Variant::Ref(&actual)}) &&
                   actual == name;
        }));
    }
    // Searches commands and event messages alike, over everything recorded since the recorder was
    // last cleared.
    bool SimReceived(const std::string& prefix)
    {
        auto texts = sim->Recorder().Texts("cmd", qx::sim::SimRecord::Dir::In);
        for (const std::string& text : sim->Recorder().Texts("evt", qx::sim::SimRecord::Dir::In))
            texts.push_back(text);
        for (const std::string& text : texts) {
            const std::size_t colon = text.find(':');
            // A tag is a non-empty run of digits before the first colon. In "12:Start:J1" the
            // colon and the first non-digit are both at 2, so "Start:J1" is compared. In
            // "EthStart:" the first non-digit is at 0 and the colon at 8, so the whole text is
            // compared and "Start:" does not match.
            const bool tagged = colon != std::string::npos && colon > 0 &&
                                text.find_first_not_of("0123456789") == colon;
            if (std::string_view(text).substr(tagged ? colon + 1 : 0).starts_with(prefix))
                return true;
        }
        return false;
    }

    ShellWorld shell{1};
    // What the simulator answers to "EthStart:".
    bool simAllowsStart = true;
    // Declared after shell, so it is destroyed before it even if TearDown did not reset it.
    std::unique_ptr<CQuorvantixUIDlg> main;
    // Not owned; it points into main and is valid only as long as main is.
    COperationBaseDialog* page = nullptr;
};

// Same window and connection, but the simulator answers the start question with a refusal. The
// flag has to be set before the base SetUp starts the simulator.
class ProductionSimRefusedStartTest : public ProductionSimTest {
protected:
    void SetUp() override
    {
        simAllowsStart = false;
        ProductionSimTest::SetUp();
    }
};

// The selected side is the controller itself; its job is marked again on every trigger,
// so a run stays marking until something ends it.
class RepeatingSide : public qx::shell::IDirectMarkingSide {
public:
    std::string GetActualJobName() override { return "J1"; }
    std::string GetActualJobConfig() override { return "C1"; }
    std::string GetActualJobParameterSet() override { return "P1"; }
    std::string GetSingleJobTemplateName() override { return {}; }
    qx::DispatchPtr GetDatabaseControl() override { return database.GetDispatch(); }
    bool GetProductConfigProperty(std::string_view name, std::string& value) override
    {
        // For a name other than these two, value is left untouched and false is returned.
        if (name == "BMode")
            value = "1";
        else if (name == "LockDelay")
            value = "200000";
        else
            return false;
        return true;
    }
    // Created and released by the fixture, because it needs the window's connection;
    // GetDatabaseControl is useful only in between.
    qx::DispatchDriver database;
};

// Direct marking runs beside the panel; reached states (1329) are counted.
class ProductionSimDirectTest : public ProductionSimTest {
protected:
    void SetUp() override
    {
        // The service is handed over before the base SetUp opens the window.
        shell.shellServices.directMarking = &service;
        ProductionSimTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the lines below could use a null page or main.
        if (HasFatalFailure())
            return;
        target = MessageHub::Instance().Register([this](unsigned msg, std::uintptr_t, std::intptr_t) {
            if (msg == qx::shell::WM_QX_LASER_STATE_REACHED)
                ++reached;
            return std::intptr_t{0};
        });
        Panel().SetStateReachedTarget(target);
        ASSERT_TRUE(side.database.CreateDispatch("Zentrivo.ActiveDatabaseControl.1"));
        // The database control works over the window's own connection, so marking and panel talk
        // to the same simulator.
        ASSERT_TRUE(side.database.CallBool(IActiveDatabaseControl::SetConnection,
                                           {qx::Variant(main->GetConnectionControl2()->FetchDispatch())}));
        // Comes last, when the side's database control is ready to be handed out.
        service.Controller().SetSelectedSide(&side);
    }
    // The worker is stopped and joined first, as it may still be using the side and its database
    // control. The side pointer is then cleared, because side is declared after service and so
    // destroyed before it. The window closes last.
    void TearDown() override
    {
        service.Stop();
        service.Worker().JoinWorker();
        service.Controller().SetSelectedSide(nullptr);
        side.database.ReleaseDispatch();
        // Still 0 when SetUp ended before registering.
        if (target)
            MessageHub::Instance().Unregister(target);
        ProductionSimTest::TearDown();
    }
    // The simulator reports the state; the panel has taken it (its code).
    void Report(const std::string& state, int code)
    {
        SetState(state);
        ASSERT_TRUE(PumpUntil([&] { return Panel().GetLaserState() == code; })) << state;
        // If the panel already holds the code, as when "Marking" is reported during a marking run,
        // the wait above ends after one round. The extra pause lets the report and the messages it
        // triggers, such as a reached state, arrive before the caller checks.
        PumpUntil([] { return false; }, 30ms);
    }
    // A note on channel "2211", the stop port, is the evidence of a stop. Notes accumulate, so a
    // test that repeats the check clears the recorder first.
    bool LaserStopped() { return !sim->Recorder().Texts("2211", qx::sim::SimRecord::Dir::Note).empty(); }

    qx::shell::CDirectMarkingService service{MessageHub::Instance()};
    RepeatingSide side;
    qx::ui::TargetId target = 0;
    int reached = 0;
};

}  // namespace

TEST_F(ProductionSimTest, TheControllersStateShowsOnThePanelAndADisconnectionClearsIt)
{
    main->resize(1000, 700);
    main->DispatchCommand(qx::shell::ID_TAB_OPERATOR);
    ProcessEvents();
    ASSERT_TRUE(Panel().isVisible());
    // Not awaited: the wait below is for the later of the two states, whose text the panel shows
    // in German.
    SetState("Key-switch open");
    SetState("Laser ready");
    const bool ready = PumpUntil([&] { return StateText() == "Laser bereit"; });
    ASSERT_TRUE(ready) << StateText();
    EXPECT_FALSE(Control(Panel::IDC_LAMP_READY)->isHidden());
    EXPECT_TRUE(Control(Panel::IDC_LAMP_DISCONNECTED)->isHidden());
    EXPECT_EQ(Text(Panel::IDC_CONNECTION_NAME), "Sim");
    EXPECT_TRUE(Control(Panel::IDC_START)->isEnabled()) << "the simulator allows starting over the network";

    const QImage grab = SaveGrab(Panel(), "production_panel_ready");
    // Sample points are relative to the image: the horizontal centre 3 pixels above the bottom for
    // the banner, and 3 pixels in from the left at half height for the background.
    EXPECT_EQ(PixelAt(grab, grab.width() / 2, grab.height() - 3), (Rgb{255, 100, 100})) << "the banner";
    EXPECT_EQ(PixelAt(grab, 3, grab.height() / 2), (Rgb{212, 208, 200})) << "the panel's grey";
    SaveGrab(*main, "operator_page_in_main_window");

    main->GetConnectionControl2()->Disconnect();
    ASSERT_TRUE(PumpUntil([&] { return StateText() == "Verbindung getrennt"; })) << StateText();
    EXPECT_FALSE(Control(Panel::IDC_LAMP_DISCONNECTED)->isHidden());
    EXPECT_FALSE(Control(Panel::IDC_START)->isEnabled());
    EXPECT_FALSE(Control(Panel::IDC_STOP)->isEnabled());
    // A cleared field holds a single space, not an empty text, and the comparison depends on it.
    for (int id : {Panel::IDC_JOB, Panel::IDC_PARAMETER_SET, Panel::IDC_CONFIG, Panel::IDC_MARKING_TIME,
                   Panel::IDC_GLOBAL_COUNTER, Panel::IDC_PRINT_COUNTER})
        EXPECT_EQ(Text(id), " ") << id;
}

TEST_F(ProductionSimTest, StartStopAndACounterAdjustmentReachTheController)
{
    // Without this permission OnStart shows a message instead of sending a command, as the
    // refused-start test checks.
    ASSERT_TRUE(Panel().IsEthernetStartAllowed());
    SelectJob("J1");
    Panel().OnStart();
    EXPECT_TRUE(PumpUntil([&] { return SimReceived("Start:"); })) << SimCommands();
    Panel().OnStop();
    EXPECT_TRUE(PumpUntil([&] { return !sim->Recorder().Texts("2211", qx::sim::SimRecord::Dir::Note).empty(); }))
        << "stop connects to the stop port";

    std::u16string ten = u"10";
    ASSERT_TRUE(Panel().GetLaserControl().CallBool(IActiveLaserControl::SetPropertyW,
                                                   {qx::Variant(std::u16string(u"PrintCounter")), qx::Variant::Ref(&ten)}));
    // The answer is queued before the dialog opens, since the opening call returns only after it
    // is answered. The callback finds the edit field by its object name, the numeric id written as
    // text, and fills it before OK is applied.
    ModalHost::Expect(qx::ui::ModalAnswer{qx::ui::IDOK, {}, [](QWidget& dialog) {
                                             dialog.findChild<QLineEdit*>(QString::number(CAdjustCounterDialog::IDC_OFFSET))
                                                 ->setText("-5");
                                         }});
    Panel().Counters().OnAdjustCounter(Panel::IDC_ADJUST_PRINT);
    // The controller is sent the offset itself, -5, not the total that results from the 10 set
    // above.
    EXPECT_TRUE(PumpUntil([&] { return SimReceived("SetPrintOffset:-5:"); }));
}

// A START the controller refuses (it holds no job) is told as the controller tells it: its
// logged message comes up once, the counters stay, and a later message is no refusal.
TEST_F(ProductionSimTest, AStartTheControllerRefusesShowsItsMessageAndCountsNothing)
{
    // With both orders erased the simulator has no job to start, which leads to its "no job
    // selected" message.
    sim->WithController([](qx::sim::SimController& c) {
        c.Database().EraseEntry("Order", "J1");
        c.Database().EraseEntry("Order", "J2");
    });
    main->DispatchCommand(qx::shell::ID_TAB_OPERATOR);
    ProcessEvents();
    SetState("Laser ready");
    ASSERT_TRUE(PumpUntil([&] { return StateText() == "Laser bereit"; })) << StateText();
    // Exactly one box is answered; a second would be unscripted and fail the test.
    ModalHost::Expect(qx::ui::IDOK);
    Panel().OnStart();
    // Reads the log afresh on each call and keeps message boxes only, so it can serve as a wait
    // condition and as the final count.
    auto boxes = [] {
        std::vector<std::string> texts;
        for (const qx::ui::ModalRequest& request : ModalHost::Log())
            if (request.kind == qx::ui::ModalKind::MessageBox)
                texts.push_back(request.text);
        return texts;
    };
    ASSERT_TRUE(PumpUntil([&] { return !boxes().empty(); })) << SimCommands();
    EXPECT_EQ(boxes(), std::vector<std::string>{"no job selected"});
    EXPECT_EQ(StateText(), "Laser bereit");
    sim->WithController([](qx::sim::SimController& c) { EXPECT_EQ(c.PrintCounter(), 0); });

    // Another message of the controller, with no START before it, is only logged.
    sim->WithController([](qx::sim::SimController& c) { c.LogError("0 E10999 door open"); });
    // That nothing appears cannot be awaited as a condition, so a fixed time is given for a wrong
    // box to show up.
    PumpUntil([] { return false; }, 200ms);
    EXPECT_EQ(boxes().size(), 1u);
}

TEST_F(ProductionSimRefusedStartTest, AControllerThatRefusesNetworkStartKeepsStartDisabledAndSendsNothing)
{
    // The question must have reached the simulator first; otherwise a disabled start button could
    // just mean that nothing had been asked yet.
    ASSERT_TRUE(PumpUntil([&] { return SimReceived("EthStart:"); }));
    main->DispatchCommand(qx::shell::ID_TAB_OPERATOR);
    ProcessEvents();
    // A job and the ready state are set up so that the missing permission is what keeps the start
    // disabled.
    SelectJob("J1");
    SetState("Laser ready");
    ASSERT_TRUE(PumpUntil([&] { return StateText() == "Laser bereit"; })) << StateText();
    EXPECT_FALSE(Panel().IsEthernetStartAllowed());
    EXPECT_FALSE(Control(Panel::IDC_START)->isEnabled());

    ModalHost::Expect(qx::ui::IDOK);
    // Called directly, past the disabled button, to show that the handler refuses on its own
    // account. The log is read without pumping, so the message must appear within this call.
    Panel().OnStart();
    std::vector<std::string> boxes;
    for (const qx::ui::ModalRequest& request : ModalHost::Log())
        if (request.kind == qx::ui::ModalKind::MessageBox)
            boxes.push_back(request.text);
    EXPECT_EQ(boxes, std::vector<std::string>{
                         "Starten des Lasers mit dem Quorvantix zur Zeit \naus Sicherheitsgründen nicht möglich !!!"});
    // Gives a wrongly sent command time to arrive before its absence is checked.
    PumpUntil([] { return false; }, 100ms);
    EXPECT_FALSE(SimReceived("Start:"));
    EXPECT_FALSE(Control(Panel::IDC_START)->isEnabled());
}

TEST_F(ProductionSimDirectTest, StatesDuringARunReachTheControllerWithThePreviousState)
{
    struct Case {
        const char* previous;
        int code;
        bool endsRun;  // "Laser ready" ends a run only from marking or waiting for a trigger
    } cases[] = {{"Stand-by", 10, false}, {"Marking", 7, true}};
    // Both cases share one window, connection and service, so each pass must leave its run
    // finished.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.previous);
        qx::shell::CDirectMarking& direct = service.Worker();
        qx::shell::CDirectMarkingController* controller = &service.Controller();
        // The first marking starts the simulator's job, which reports "Marking"; the run
        // goes on, waiting for the next trigger.
        Report("Laser ready", 3);
        // Start returns 0 when the run has begun; GetExitCode stays at -1 until the run ends.
        ASSERT_EQ(direct.Start(), 0);
        ASSERT_TRUE(PumpUntil([&] { return controller->IsMarking() && Panel().GetLaserState() == 7; }, 10s));
        // Long enough for a run that stops after a single marking to show it in its exit code.
        PumpUntil([] { return false; }, 300ms);
        ASSERT_EQ(direct.GetExitCode(), -1) << "the run ended after its first marking";
        // Stop notes and reached states from the start phase or the previous case would otherwise
        // count in the checks below.
        sim->Recorder().Clear();
        reached = 0;

        Report(c.previous, c.code);
        Report("Laser ready", 3);
        // Two states were reported, yet one reached message is expected: 10 then 3 in the first
        // case, 7 then 3 in the second.
        EXPECT_EQ(reached, 1) << "one reached state while the run re-arms it";
        const std::string run = "running " + std::to_string(direct.IsRunning()) + ", exit " +
                                std::to_string(direct.GetExitCode());
        EXPECT_EQ(LaserStopped(), c.endsRun) << SimCommands() << run;
        EXPECT_EQ(controller->IsMarking(), !c.endsRun) << run;
        if (c.endsRun) {
            // The exit code may follow the stop a little later, so it is awaited before the next
            // state is reported.
            EXPECT_TRUE(PumpUntil([&] { return direct.GetExitCode() != -1; }));
            Report("Error", 17);
            EXPECT_EQ(reached, 1) << "no run re-arms it any more";
        }
        // Ends the "Stand-by" run, which is still going; the "Marking" run has ended by itself.
        // Waiting for the exit code keeps the next pass from starting during an old run.
        direct.Stop();
        ASSERT_TRUE(PumpUntil([&] { return direct.GetExitCode() != -1; }));
    }
}
