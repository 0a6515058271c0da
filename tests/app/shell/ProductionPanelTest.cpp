// The operator page and its production panel against recording controls: the state
// table and display, the laser mask, start and stop, the job line, the marking time,
// counters and lot, and the page's tabs and remote requests.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <clocale>
#include <thread>

#include "app/remote/CQuorvantixCommands.h"
#include "app/shell/CDirtyFlags.h"
#include "app/shell/CLaserStatus.h"
#include "app/shell/COperationBaseDialog.h"
#include "app/shell/COperationControlDialog.h"
#include "app/shell/COperationMessagesDialog.h"
#include "app/shell/CStockButton.h"
#include "app/shell/CTriggerSocket.h"
#include "app/shell/ShellMessages.h"
#include "app/ui/controls/CBmpButton.h"
#include "app/ui/controls/CNumEdit.h"
#include "app/ui/controls/CUnicodeStatic.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "controls/markview/CMarkViewWidget.h"
#include "core/orders/COrder.h"
#include "core/orders/COrderMap.h"
#include "core/orders/OrderClasses.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/TextHelpers.h"
#include "uikit/MessageBoxes.h"
#include "uikit/MessageHub.h"
#include "uikit/ModalHost.h"
#include "server/dbobject/CActiveDbObject.h"
#include "server/lasercontrol/CActiveLaserControl.h"
#include "server/zentrivo/ZentrivoModule.h"
#include "tests/app/shell/JobPanelStub.h"
#include "tests/app/shell/ScriptedObjects.h"
#include "tests/app/shell/ShellFakes.h"
#include "tests/support/SanitizerScale.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ui/UiTestSupport.h"

using namespace qx::test;
using namespace std::chrono_literals;
using qx::DispatchPtr;
using qx::Variant;
using qx::ui::MessageHub;
using qx::ui::ModalAnswer;
using qx::ui::ModalHost;
using qx::ui::ModalKind;
using Panel = COperationControlDialog;

namespace {

// The laser control: properties in a map (a missing one cannot be read), writes, starts
// and stops in a log.
class FakeLaser : public ScriptedObject {
public:
    FakeLaser()
    {
        On(IActiveLaserControl::GetPropertyW, [this](std::span<Variant> args) -> std::optional<Variant> {
            const std::string name = Text(args[0]);
            // Noted before the lookup, so attempts to read an unknown property are counted too.
            log.push_back("get " + name);
            const auto found = properties.find(name);
            if (found == properties.end())
                return Variant::FromBool(false);
            SetText(args[1], found->second);
            return Variant::FromBool(true);
        });
        // A write is stored as well as noted, so a later read returns the new value, as the read
        // back after applying the laser mask needs.
        On(IActiveLaserControl::SetPropertyW, [this](std::span<Variant> args) -> std::optional<Variant> {
            log.push_back("set " + Text(args[0]) + "=" + Text(args[1]));
            properties[Text(args[0])] = Text(args[1]);
            return Variant::FromBool(true);
        });
        On(IActiveLaserControl::Start, [this](std::span<Variant>) -> std::optional<Variant> {
            log.push_back("Start");
            return Variant::FromBool(true);
        });
        On(IActiveLaserControl::Stop, [this](std::span<Variant>) -> std::optional<Variant> {
            log.push_back("Stop");
            return Variant::FromBool(true);
        });
    }
    // The writes alone, in order and without their "set " prefix, as in "LaserMask=3". Reads,
    // starts and stops are left out, so a test can demand that exactly these writes happened.
    std::vector<std::string> Writes() const
    {
        std::vector<std::string> out;
        for (const std::string& line : log)
            if (line.rfind("set ", 0) == 0)
                out.push_back(line.substr(4));
        return out;
    }
    std::map<std::string, std::string> properties;
    std::vector<std::string> log;
};

// The mark control: property writes, drawings and clears in a log.
class FakeMark : public ScriptedObject {
public:
    // Property writes are noted as "name=value" and drawings as "draw" with both arguments, so one
    // log keeps the order between them and Count can look for either by its beginning.
    FakeMark()
    {
        On(11, [this](std::span<Variant> args) -> std::optional<Variant> {
            log.push_back(Text(args[0]) + "=" + Text(args[1]));
            return Variant::FromBool(true);
        });
        On(6, [this](std::span<Variant> args) -> std::optional<Variant> {
            log.push_back("draw " + Text(args[0]) + " " + Text(args[1]));
            return Variant(int32_t{1});
        });
        On(14, [this](std::span<Variant>) -> std::optional<Variant> {
            log.push_back("clear");
            return Variant::FromBool(true);
        });
    }
    // Counts by prefix: "draw Job" finds the drawings whose first argument begins with Job,
    // whatever the second one is.
    int Count(const std::string& prefix) const
    {
        int n = 0;
        for (const std::string& line : log)
            n += line.rfind(prefix, 0) == 0;
        return n;
    }
    std::vector<std::string> log;
};

// A job panel that records what the page hands it.
class FakeJobPanel : public qx::test::JobPanelStub {
public:
    // The window is a child of the page's widget, which deletes it by Qt's parent rule; this class
    // only keeps the pointer. The log is a reference to the test's own, so entries can be read
    // without reaching the panel.
    FakeJobPanel(QWidget* parent, Log& log) : m_pWindow(new QWidget(parent)), m_log(log) {}
    QWidget* GetWindow() override { return m_pWindow; }
    void EnableJobSelection() override { m_log.push_back("EnableJobSelection"); }
    void RefreshJobSelection() override { m_log.push_back("RefreshJobSelection"); }
    void RefreshJobView() override { m_log.push_back("RefreshJobView"); }
    void ApplyAccessRights() override { m_log.push_back("ApplyAccessRights"); }
    int SetDateVariable(const std::string& n, const std::string& v, const std::string& u) override
    {
        return Note("SetDate " + n + "," + v + "," + u);
    }
    int SetTimeVariable(const std::string& n, const std::string& v, const std::string& u) override
    {
        return Note("SetTime " + n + "," + v + "," + u);
    }
    int SetSerialVariable(const std::string& n, const std::string& v) override { return Note("SetSerial " + n + "," + v); }
    int SetPromptVariable(const std::string& n, const std::string& v) override { return Note("SetPrompt " + n + "," + v); }
    int SetVariableList(const std::string& o, const std::string& j, const std::string& l) override
    {
        return Note("SetVariableList " + o + "," + j + "," + l);
    }
    // Writes a list that differs from the one passed in, so the test can see that the page stores
    // the result in the request.
    int GetVariableList(const std::string& o, const std::string& j, std::string& l) override
    {
        l = "V1=1";
        return Note("GetVariableList " + o + "," + j);
    }
    // The two scales are noted as one flag, 1 if both are exactly 1.0, which keeps floating-point
    // text out of the expected line.
    int SetTemplateAdjust(const std::string& j, int x, int y, int a, double sx, double sy) override
    {
        return Note("SetTemplateAdjust " + j + "," + std::to_string(x) + "," + std::to_string(y) + "," +
                    std::to_string(a) + "," + std::to_string(sx == 1.0 && sy == 1.0));
    }
    // Fills in three distinct numbers, so that mixed up values would show. The scales are left as
    // the caller set them.
    int GetTemplateAdjust(const std::string& j, int& x, int& y, int& a, double&, double&) override
    {
        x = 7, y = 8, a = 9;
        return Note("GetTemplateAdjust " + j);
    }
    int SetMarkableMatrixCells(const std::string& j, const std::string& c) override
    {
        return Note("SetMarkableMatrixCells " + j + "," + c);
    }
    // Differs from the 0 and the 1 that the page returns on its own, so a 15 coming back proves
    // that the panel's result was passed through.
    int result = 15;

private:
    int Note(const std::string& line)
    {
        m_log.push_back(line);
        return result;
    }
    QWidget* m_pWindow;
    Log& m_log;
};

// An operator page made without a job panel (its job requests then fail).
std::unique_ptr<qx::shell::IOperationJobPanel> NoJobPanel(QWidget*, const qx::shell::AppServices&)
{
    return nullptr;
}

// A production panel over recording controls, a main window whose second connection
// control is a fake (its properties set per test), the model rules of a test
// configuration, 1329 counted.
class ProductionWorld {
public:
    explicit ProductionWorld(int level = 1) : shell(level)
    {
        // The real database controls are registered first and the fake list is set over them; the
        // other order would put the real list back.
        qx::RegisterOrderClasses();
        RegisterDbObjectControls();
        ModalHost::BeginScript([](const std::string& what) { ADD_FAILURE() << "unscripted " << what; });
        // Every request gets the same laser object, so a test can set properties before Open and
        // read one log, whichever panel made the calls.
        SetZentrivoFactory("ActiveLaserControl", [this] { return DispatchPtr(laser); });
        SetZentrivoFactory("ActiveList", [this] {
            if (!listAvailable)
                return DispatchPtr();
            // A list is made new from jobs for each request, so a change to jobs counts from the
            // next list on. With listAvailable false the caller gets no object at all.
            list = qx::MakeRef<FakeList>();
            list->rows = jobs;
            return DispatchPtr(list);
        });
        // The model rules have to stand in the profile before the windows are made. SetPilot
        // relies on them: it uses the board PB and the model X9, which is in neither of the two
        // model lists.
        shell.profile.WriteProfileString("Production", "PilotBoard", "PB");
        shell.profile.WriteProfileString("Production", "PilotFreeModels", "A1");
        shell.profile.WriteProfileString("Production", "PilotMarkingModels", "A1;B1");
        // Counts the messages that report a reached state. The panel gets this target in Open;
        // posted messages arrive only when the test calls ProcessEvents.
        target = MessageHub::Instance().Register([this](unsigned msg, std::uintptr_t, std::intptr_t) {
            if (msg == qx::shell::WM_QX_LASER_STATE_REACHED)
                ++reached;
            return std::intptr_t{0};
        });
        // The fake connections are a member and therefore in place before this body runs, so the
        // main window finds them.
        main = shell.Open();
    }
    ~ProductionWorld()
    {
        // The windows go before the target they post to and before the script that answers their
        // boxes. The Register calls at the end replace the factories that hold a pointer to this
        // world.
        page.reset();
        panel.reset();
        main.reset();
        MessageHub::Instance().Unregister(target);
        ModalHost::EndScript();
        RegisterLaserControl();
        RegisterDbObjectControls();
    }
    // The panel made and shown, its mark control the recording one.
    Panel& Open()
    {
        panel = std::make_unique<Panel>(shell.services);
        // The target and the mode are set before Initialize, so mode has to be chosen before Open.
        // The recording mark control is attached after Initialize, in place of the panel's own,
        // and before show, so that it also gets what showing the panel draws.
        panel->SetStateReachedTarget(target);
        panel->SetModeOverride(mode);
        panel->Initialize();
        panel->GetMarkControl().AttachDispatch(DispatchPtr(mark));
        panel->show();
        ProcessEvents();
        return *panel;
    }
    // E: the controller allows starting over the network.
    void Connect(const std::string& allowed)
    {
        // All fake connections are set alike, so it does not matter which of them the panel uses.
        // OnConnected comes last, because the panel takes the permission from these properties.
        for (const auto& made : connections.made) {
            made->connected = true;
            made->properties["EthernetStartAllowed"] = allowed;
        }
        panel->OnConnected();
    }
    // P: the pilot laser may mark (pilot checked, the pilot board, a model in no list).
    void SetPilot(bool possible)
    {
        // Board and model have to be there before the mask is reported, since the panel judges by
        // them whether the pilot laser may mark. Mask 3 checks both lasers, mask 1 leaves the
        // pilot laser out.
        laser->properties["Board"] = "PB";
        laser->properties["Name"] = "X9";
        panel->OnLaserPropertyChanged("LaserMask", possible ? "3" : "1");
    }
    QWidget* Control(int id) const { return FindControl<QWidget>(panel.get(), id); }
    // isHidden() asks for the control's own flag, where isVisible() would be false for every
    // control as soon as a parent is hidden. An unknown id counts as not shown.
    bool Shown(int id) const { return Control(id) && !Control(id)->isHidden(); }
    bool Enabled(int id) const { return Control(id) && Control(id)->isEnabled(); }
    std::string Text(int id) const { return CStringWToUtf8(qx::appui::GetWindowTextW(*Control(id))); }
    std::string StateText() const
    {
        return CStringWToUtf8(FindControl<CUnicodeStatic>(panel.get(), Panel::IDC_STATE_TEXT)->GetText());
    }
    std::vector<int> ShownLamps() const
    {
        std::vector<int> shown;
        // The result follows this order and not the order of the numbers: 9117 comes last.
        // Expected lists with several lamps have to be written the same way.
        for (int id : {9105, 9114, 9115, 9116, 9118, 9119, 9117})
            if (Shown(id))
                shown.push_back(id);
        return shown;
    }
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> texts;
        for (const qx::ui::ModalRequest& request : ModalHost::Log())
            if (request.kind == ModalKind::MessageBox)
                texts.push_back(request.text);
        return texts;
    }
    // The checkboxes carry their id as object name, so the number is turned into text for the
    // search.
    QCheckBox* Check(int id) const { return panel->findChild<QCheckBox*>(QString::number(id)); }

    ShellWorld shell;
    ScopedFakeConnections connections;
    // The laser and mark fakes exist before any window, so a test can fill in properties that the
    // panel reads while it is being made.
    qx::RefPtr<FakeLaser> laser = qx::MakeRef<FakeLaser>();
    qx::RefPtr<FakeMark> mark = qx::MakeRef<FakeMark>();
    qx::RefPtr<FakeList> list;
    std::vector<std::map<std::string, std::string>> jobs{{{"name", "J1"}}};
    bool listAvailable = true;
    qx::ui::TargetId target = 0;
    // The operating mode the panel is made with (1: direct).
    int mode = 0;
    int reached = 0;
    std::unique_ptr<CQuorvantixUIDlg> main;
    std::unique_ptr<Panel> panel;
    std::unique_ptr<COperationBaseDialog> page;
};

}  // namespace

// --- laser state -----------------------------------------------------------------------------------

TEST(ProductionState, TheStateTableMapsEveryTextAndKeepsTheCodeForOthers)
{
    // Several texts share a code: all three errors give 17, and both spellings of the fatal error
    // give 15. Code 17 is what lets a second error be recognised as no change.
    const std::pair<const char*, int> cases[] = {
        {"Key-switch open", 1},       {"Laser start-up", 2},      {"Laser ready", 3},
        {"Stand-by", 10},             {"Marking", 7},             {"Wait for trigger delay", 6},
        {"Wait for trigger", 5},      {"Prepare for marking", 4}, {"Error", 17},
        {"Error1", 17},               {"Error2", 17},             {"Fatal-error", 15},
        {"Fatal-Error", 15},          {"Protected service mode", 13}, {"Service laser start-up", 18}, {"Service mode", 14},
        {"Bleeding", 11},             {"Interlock open", 12},     {"Interlock time-out", 19},
        {"Interlock release", 20},    {"Shutterlock open", 25},   {"Shutdown", 22},
        {"Config", 23},
    };
    for (const auto& [text, code] : cases)
        EXPECT_EQ(Panel::StateCode(text, 99), code) << text;
    // Only an exact match counts: a trailing space, a line break or a small first letter returns
    // the second argument unchanged. The panel can thus keep its code when an unknown text
    // arrives.
    for (const char* other : {"Marking ", "marking", "", "Laser ready\n"})
        EXPECT_EQ(Panel::StateCode(other, 7), 7) << '"' << other << '"';
}

TEST(ProductionState, TheDisplayShowsTextLampAndButtonsByStateAndPilotAndNetworkStart)
{
    struct Case {
        std::vector<const char*> states;
        bool pilot, ethernet;
        const char* text;
        std::vector<int> lamps;
        int start, stop, service;  // 1 enabled, 0 disabled, -1 not checked
    };
    // With pilot marking possible, start and stop are both enabled when the laser is ready, and
    // also with the key switch open, where otherwise both are off. Errors switch both off even
    // then. Only the fatal error disables the service button.
    const Case cases[] = {
        {{"Laser ready"}, false, true, "Laser bereit", {9114}, 1, 0, 1},
        {{"Laser ready"}, true, true, "Laser bereit", {9114}, 1, 1, 1},
        {{"Key-switch open"}, false, true, "Schlüsselschalter offen", {9115}, 0, 0, 1},
        {{"Key-switch open"}, true, true, "Schlüsselschalter offen", {9115}, 1, 1, 1},
        {{"Prepare for marking"}, false, true, "Markieren vorbereiten", {9105}, 0, 1, 1},
        {{"Fatal-error"}, true, true, "Schwerer Fehler", {9118}, 0, 0, 0},
        {{"Error1"}, true, true, "Fehler", {9118}, 0, 0, 1},
        {{"Laser ready", "Service mode"}, false, true, "Service Modus", {9114}, 1, 0, 1},
        {{"Shutdown"}, false, true, "Herunterfahren", {}, 0, 0, 1},
        {{"Laser start-up"}, true, false, "Laser hochfahren", {9114, 9116}, 0, 1, 1},
        {{"Interlock open"}, false, true, "Interlock geöffnet", {9119}, 0, 0, 1},
    };
    // A new world for each case, because the state stays from one report to the next. The case
    // with two reports needs this: after "Service mode" the text changes, but the lamp is still
    // the one of "Laser ready".
    for (const Case& c : cases) {
        ProductionWorld world;
        world.Open();
        world.Connect(c.ethernet ? "true" : "false");
        world.SetPilot(c.pilot);
        for (const char* state : c.states)
            world.panel->OnStateChanged(state);
        SCOPED_TRACE(c.states.back());
        EXPECT_EQ(world.StateText(), c.text);
        EXPECT_EQ(world.ShownLamps(), c.lamps);
        EXPECT_EQ(world.Enabled(Panel::IDC_START), c.start == 1);
        EXPECT_EQ(world.Enabled(Panel::IDC_STOP), c.stop == 1);
        EXPECT_EQ(world.Enabled(Panel::IDC_SERVICE), c.service == 1);
    }
}

TEST(ProductionState, WithoutAStateThePanelShowsDisconnected)
{
    ProductionWorld world;
    world.Open();
    // Network start is allowed here, so the disabled start button is due to the state alone and
    // not to the permission.
    world.Connect("true");
    world.panel->UpdateStateDisplay();
    EXPECT_EQ(world.StateText(), "Verbindung getrennt");
    EXPECT_EQ(world.ShownLamps(), std::vector<int>{9117});
    EXPECT_FALSE(world.Enabled(Panel::IDC_START));
}

TEST(ProductionState, ReportsSetTheLaserStatusAndTheRemoteEventAndPostReachedStatesOnce)
{
    ProductionWorld world;
    world.Open();
    qx::platform::SyncEvent& event = world.shell.set.Commands().GetLaserStateEvent();

    // Reset first, or a signal left from opening the panel would pass for the one of this report.
    // Waiting 0 ms only asks whether the event is set.
    event.Reset();
    world.panel->OnStateChanged("Marking");
    EXPECT_TRUE(world.shell.set.LaserStatus().IsMarkingActive());
    EXPECT_TRUE(event.Wait(0ms)) << "every report sets the event";
    world.panel->OnStateChanged("Error1");
    EXPECT_FALSE(world.shell.set.LaserStatus().IsLaserOperable());

    // After start nothing is posted until direct marking re-arms it.
    world.panel->OnStateChanged("Laser ready");
    ProcessEvents();
    EXPECT_EQ(world.reached, 0);
    // Of the two reports that follow only one is posted, because the first post disarms the panel
    // again. ProcessEvents has to run before the count is read, since posted messages wait in the
    // queue.
    world.panel->RearmStateReached();
    world.panel->OnStateChanged("Laser ready");
    world.panel->OnStateChanged("Error");
    ProcessEvents();
    EXPECT_EQ(world.reached, 1);
}

TEST(ProductionState, AnErrorAfterAnErrorRedrawsWithoutReadingTheMarkingTimeAgain)
{
    ProductionWorld world;
    world.Open();
    world.panel->OnStateChanged("Error");
    // Forgets what the first error read, so that the count below covers the second report only.
    // Both texts have code 17, hence no change of state and no new reading of the marking time.
    world.laser->log.clear();
    world.panel->OnStateChanged("Error1");
    EXPECT_EQ(world.StateText(), "Fehler");
    EXPECT_EQ(std::count(world.laser->log.begin(), world.laser->log.end(), "get MarkingTime"), 0);
}

TEST(ProductionState, TheFirstReportReadsTheCountersOnce)
{
    // The panel's first report may come while it is made: the counters are there before.
    ProductionWorld world;
    // There is no lot size among the properties, so that one read fails and its field has to stay
    // empty instead of showing a zero.
    world.laser->properties = {{"GlobalPrintCounter", "11"}, {"PrintCounter", "12"}, {"ProductCounter", "13"},
                               {"LotCounter", "14"}};
    world.Open();
    world.panel->OnStateChanged("Laser ready");
    world.panel->OnStateChanged("Marking");
    // The count covers opening the panel and both reports together, so neither the second report
    // nor the start may read the counters again.
    EXPECT_EQ(std::count(world.laser->log.begin(), world.laser->log.end(), "get GlobalPrintCounter"), 1);
    EXPECT_EQ(world.Text(Panel::IDC_GLOBAL_COUNTER), "11");
    EXPECT_EQ(world.Text(Panel::IDC_LOT_COUNTER), "14");
    EXPECT_TRUE(world.panel->findChild<CNumEdit*>("9295")->text().trimmed().isEmpty()) << "an unreadable lot size";
}

// A report the laser control fires on a worker reaches the panel while the user-interface
// thread waits for the remote executor's event.
TEST(ProductionState, AReportFromAWorkerEndsAWaitOfTheUserInterfaceThread)
{
    ProductionWorld world;
    // Puts the real laser control back over the world's fake, because only that one can fire
    // events. It has to happen before Open, where the panel makes its control.
    RegisterLaserControl();
    world.Open();
    auto* laser = dynamic_cast<::CActiveLaserControl*>(world.panel->GetLaserControl().GetDispatch().Get());
    ASSERT_NE(laser, nullptr);
    // Without this the panel is not connected to the control's events, and the report would reach
    // nobody.
    world.panel->AdviseEvents();
    qx::platform::SyncEvent& event = world.shell.set.Commands().GetLaserStateEvent();
    // Reset before the thread starts; afterwards it could wipe out the signal the test waits for.
    // The worker's short sleep lets this thread get into its wait first.
    event.Reset();
    std::thread worker([laser] {
        std::this_thread::sleep_for(20ms);
        laser->FireStateChanged("Laser ready");
    });
    // Unserved, the worker's report would never reach the state: the wait would run out (a
    // bound far above the report's time).
    const bool signalled = MessageHub::Instance().WaitServing(event, 30s);
    // Joined before the world goes, since the worker calls into the laser control that the panel
    // holds.
    worker.join();
    EXPECT_TRUE(signalled);
    EXPECT_EQ(world.panel->GetLaserState(), 3);
}

// --- laser mask ------------------------------------------------------------------------------------

TEST(ProductionMask, TheControllersMaskSetsTheBoxesAndOnlyOneDigitCounts)
{
    ProductionWorld world;
    world.Open();
    // The three spellings show that the property name is compared without regard to case. Bit 1 of
    // the mask stands for the laser and bit 2 for the pilot laser, so "2" checks the pilot box
    // alone.
    world.panel->OnLaserPropertyChanged("lasermask", "2");
    EXPECT_FALSE(world.Check(Panel::IDC_CHECK_LASER)->isChecked());
    EXPECT_TRUE(world.Check(Panel::IDC_CHECK_PILOT)->isChecked());
    EXPECT_FALSE(world.Shown(Panel::IDC_APPLY_MASK));
    // Two digits are ignored as a whole, so the boxes stay as mask 2 left them; reading just the
    // first digit would check the laser box here.
    world.panel->OnLaserPropertyChanged("LaserMask", "12");
    EXPECT_FALSE(world.Check(Panel::IDC_CHECK_LASER)->isChecked());
    world.panel->OnLaserPropertyChanged("LASERMASK", "1");
    EXPECT_TRUE(world.Check(Panel::IDC_CHECK_LASER)->isChecked());
    EXPECT_FALSE(world.Check(Panel::IDC_CHECK_PILOT)->isChecked());
}

TEST(ProductionMask, OneBoxIsAlwaysCheckedAndBothOnlyWhilePilotMarkingIsPossible)
{
    ProductionWorld world;
    world.Open();
    QCheckBox* laser = world.Check(Panel::IDC_CHECK_LASER);
    QCheckBox* pilot = world.Check(Panel::IDC_CHECK_PILOT);
    // setChecked() emits no clicked signal, so the test sets the boxes itself and then calls the
    // handler a click would have reached. Both boxes are off at that moment, the condition the
    // handler must not leave behind.
    laser->setChecked(false);
    pilot->setChecked(false);
    world.panel->OnLaserCheck();
    EXPECT_TRUE(pilot->isChecked()) << "unchecking the laser checks the pilot laser";
    EXPECT_TRUE(world.Shown(Panel::IDC_APPLY_MASK));

    // Another board rules pilot marking out, so both boxes cannot stay checked together. The box
    // just checked wins and the other one is cleared, whichever of the two it is.
    world.laser->properties["Board"] = "other";  // P false
    laser->setChecked(true);
    world.panel->OnLaserCheck();
    EXPECT_TRUE(laser->isChecked());
    EXPECT_FALSE(pilot->isChecked());
    pilot->setChecked(true);
    world.panel->OnPilotCheck();
    EXPECT_FALSE(laser->isChecked());
    EXPECT_TRUE(pilot->isChecked());
}

TEST(ProductionMask, ApplyWritesTheMaskAndReadsItBackAndSwitchingThePilotOffWritesOne)
{
    ProductionWorld world;
    world.Open();
    // Checks both boxes through mask 3. The log is cleared afterwards, so that only the traffic of
    // OnApplyLaserMask is looked at: 1 for the laser and 2 for the pilot laser give 3.
    world.SetPilot(true);
    world.Check(Panel::IDC_CHECK_LASER)->setChecked(true);
    world.laser->log.clear();
    world.panel->OnApplyLaserMask();
    ASSERT_EQ(world.laser->Writes(), std::vector<std::string>{"LaserMask=3"});
    // The search for the read starts at the write, so a read made earlier does not count as
    // reading back.
    const auto set = std::find(world.laser->log.begin(), world.laser->log.end(), "set LaserMask=3");
    EXPECT_NE(std::find(set, world.laser->log.end(), "get LaserMask"), world.laser->log.end()) << "read back";

    world.laser->log.clear();
    world.panel->SwitchOffPilotLaser();
    EXPECT_EQ(world.laser->Writes(), std::vector<std::string>{"LaserMask=1"});
    EXPECT_EQ(world.panel->GetPilotCheck(), 0);
    world.laser->log.clear();
    // The mask is 1 by now, so a second call finds nothing to do and must not write to the
    // controller.
    world.panel->SwitchOffPilotLaser();
    EXPECT_TRUE(world.laser->Writes().empty()) << "mask 1 has no pilot laser to switch off";
}

// --- start and stop --------------------------------------------------------------------------------

TEST(ProductionStart, StartGoesToTheControllerOnlyWhenNetworkStartIsAllowed)
{
    const char* refused = "Starten des Lasers mit dem Quorvantix zur Zeit \naus Sicherheitsgründen nicht möglich !!!";
    // Only the exact text "true" allows the start; "TRUE" is refused like "0".
    for (const char* allowed : {"TRUE", "0", "false"}) {
        ProductionWorld world;
        world.Open();
        // With a job in place the refusal can only come from the permission. The same job in the
        // last part then lets the start through.
        world.laser->properties["ActualJob"] = "J1";
        world.Connect(allowed);
        ModalHost::Expect(qx::ui::IDOK);
        world.panel->OnStart();
        EXPECT_FALSE(world.Enabled(Panel::IDC_START)) << allowed;
        EXPECT_EQ(world.Boxes(), std::vector<std::string>{refused}) << allowed;
        EXPECT_EQ(std::count(world.laser->log.begin(), world.laser->log.end(), "Start"), 0) << allowed;
    }
    ProductionWorld world;
    world.Open();
    world.laser->properties["ActualJob"] = "J1";
    world.Connect("true");
    EXPECT_TRUE(world.Enabled(Panel::IDC_START));
    world.panel->OnStart();
    EXPECT_EQ(std::count(world.laser->log.begin(), world.laser->log.end(), "Start"), 1);
    EXPECT_TRUE(world.Boxes().empty());
}

TEST(ProductionStart, WithoutAJobAndWithoutAListNothingHappens)
{
    ProductionWorld world;
    // Set before Open, so the panel never gets a list from which it could take a job. Start is
    // allowed over the network here, which leaves the absent job as the only thing in its way.
    world.listAvailable = false;
    world.Open();
    world.Connect("true");
    world.panel->OnStart();
    EXPECT_EQ(std::count(world.laser->log.begin(), world.laser->log.end(), "Start"), 0);
    // Looks at the whole log and not only at message boxes: the panel is silent in this case.
    EXPECT_TRUE(ModalHost::Log().empty());
}

TEST(ProductionStart, InDirectModeOnlyASingleJobStartsDirectMarking)
{
    CPerDatabase db;  // outlives the world's client, which reads it
    ProductionWorld world;
    ASSERT_TRUE(db.InsertEntry(new COrder(&db), "Order", "J1"));
    // J1 is a single order and L1 an order map. Direct marking accepts the first and answers the
    // second with a box.
    ASSERT_TRUE(db.InsertEntry(new COrderMap(&db), "Order", "L1"));
    CDatabaseClient* client = &world.shell.set.Database();
    client->SetDatabase(&db);
    // Read by Open, so it has to be set before. The test never calls Connect: a direct start goes
    // to the direct marking and does not need the controller's permission for network starts.
    world.mode = 1;
    world.Open();

    client->SetActualJobName("L1");
    ModalHost::Expect(qx::ui::IDOK);
    world.panel->OnStart();
    EXPECT_EQ(world.Boxes(), std::vector<std::string>{"Es ist keine direkte Markierung möglich."});
    EXPECT_TRUE(world.shell.Calls("direct:").empty());
    EXPECT_FALSE(world.panel->IsDirectStarted());

    client->SetActualJobName("J1");
    world.panel->OnStart();
    EXPECT_EQ(world.shell.Calls("direct:"), std::vector<std::string>{"direct: Start"});
    EXPECT_TRUE(world.panel->IsDirectStarted());

    world.panel->OnStop();
    EXPECT_EQ(world.shell.Calls("direct:").back(), "direct: Stop");
    // Started directly, so the stop goes to the direct marking too, and the laser control gets
    // none.
    EXPECT_EQ(std::count(world.laser->log.begin(), world.laser->log.end(), "Stop"), 0);
    client->SetActualJobName("");
    // Takes the database away from the client before either of them is destroyed.
    client->SetDatabase(nullptr);
}

// --- job display -----------------------------------------------------------------------------------

TEST(ProductionJob, TheJobLineShowsJobTemplateSetAndConfigurationAndDrawsThePreviewOnce)
{
    struct Case {
        std::string job, templ, set;
        std::string line;
        std::string setProperty;
    };
    // The template is added in brackets only if its name differs from the job's. A name of 25
    // characters is cut to 19 and three dots. Two sets in "P1,P2" make the panel set TmpPSet to
    // the job name instead of Parameterset, while the field shows both.
    const Case cases[] = {
        {"J1", "T1", "P1", "J1 (T1)", "Parameterset=P1"},
        {"J1", "J1", "P1", "J1", "Parameterset=P1"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRSTUVWXY", "P1", "ABCDEFGHIJKLMNOPQRS...", "Parameterset=P1"},
        {"J1", "J1", "P1,P2", "J1", "TmpPSet=J1"},
    };
    for (const Case& c : cases) {
        ProductionWorld world;
        world.Open();
        world.laser->properties = {{"ActualParameter", c.set}, {"ActualProductConf", "C1"}, {"ActualTemplate", c.templ}};
        // Drops what opening the panel drew, so the counts of 1 below mean once for this job
        // change.
        world.mark->log.clear();
        world.panel->OnJobChanged(c.job, false);
        SCOPED_TRACE(c.job + " " + c.templ + " " + c.set);
        EXPECT_EQ(world.Text(Panel::IDC_JOB), c.line);
        EXPECT_EQ(world.Text(Panel::IDC_PARAMETER_SET), c.set);
        EXPECT_EQ(world.Text(Panel::IDC_CONFIG), "C1");
        EXPECT_EQ(world.mark->Count("Config=C1"), 1);
        EXPECT_EQ(world.mark->Count(c.setProperty), 1);
        EXPECT_EQ(world.mark->Count("draw Job"), 1);
    }
}

// The first name has exactly 19 characters and stays whole; the umlaut name has 20 and loses the
// last one. In UTF-8 its letters take two bytes each, so a cut after 19 bytes would fall into the
// middle of a letter.
TEST(ProductionJob, NamesAreCutAfterNineteenCharactersNotBytes)
{
    EXPECT_EQ(Panel::AbbreviateName("ABCDEFGHIJKLMNOPQRS"), "ABCDEFGHIJKLMNOPQRS");
    EXPECT_EQ(Panel::AbbreviateName("ÄÖÜäöüßÄÖÜäöüßÄÖÜäöü"), "ÄÖÜäöüßÄÖÜäöüßÄÖÜäö...");
    EXPECT_EQ(Panel::AbbreviateName(""), "");
}

TEST(ProductionJob, DirectReportsWhileDirectStartedAndHiddenPanelsAreLeftAlone)
{
    ProductionWorld world;
    world.Open();
    world.laser->properties = {{"ActualParameter", "P1"}, {"ActualProductConf", "C1"}, {"ActualTemplate", "T1"}};
    world.panel->OnJobChanged("J1", false);
    // While this flag is set, the report of "DirectTemplate" must not replace the job the operator
    // chose. The same report is sent again once the flag is off, which shows that the flag alone
    // made the difference.
    world.panel->SetDirectStarted(true);
    world.panel->OnJobChanged("DirectTemplate", false);
    EXPECT_EQ(world.Text(Panel::IDC_JOB), "J1 (T1)");
    world.panel->SetDirectStarted(false);
    world.panel->OnJobChanged("DirectTemplate", false);
    EXPECT_EQ(world.Text(Panel::IDC_JOB), "DirectTemplate (T1)");

    // A hidden panel ignores the report altogether: the text stays and the mark control gets
    // neither a property nor a drawing.
    world.panel->hide();
    world.mark->log.clear();
    world.panel->OnJobChanged("J2", false);
    EXPECT_EQ(world.Text(Panel::IDC_JOB), "DirectTemplate (T1)");
    EXPECT_TRUE(world.mark->log.empty());
}

TEST(ProductionJob, InDirectModeWithoutAnActualJobTheFirstJobBecomesActual)
{
    ProductionWorld world;
    world.jobs = {{{"name", "JA"}}, {{"name", "JB"}}};
    CDatabaseClient* client = &world.shell.set.Database();
    client->SetActualJobName("");
    CDirtyFlags word;
    // All flags are cleared before registering, so a set flag 0x08 can only come from the change
    // of the actual job.
    word.Clear(0xFF);
    world.shell.set.DirtyFlags().Register(&word);
    world.mode = 1;
    world.Open();
    SetZentrivoFactory("ActiveDatabaseControl", [] {
        auto database = qx::MakeRef<ScriptedObject>();
        return DispatchPtr(database);
    });
    world.panel->OnJobChanged("", false);
    EXPECT_EQ(client->GetActualJobName(), "JA");
    EXPECT_TRUE(word.Test(0x08));
    // The local word has to be unregistered before it goes out of scope, since the shell still
    // lives then and would keep its address.
    world.shell.set.DirtyFlags().Unregister(&word);
    client->SetActualJobName("");
}

// --- marking time ----------------------------------------------------------------------------------

TEST(ProductionTime, TheMarkingTimeIsShownInItsUnit)
{
    // The values are microseconds: 999400 gives 999 ms, and from one second on the unit changes.
    // 6.15e+07 is 61.5 s, shown as one minute and the rest of 1.5 s rounded to 2. Empty, negative
    // and unreadable values all give a single space.
    const std::pair<const char*, const char*> cases[] = {
        {"9.994000e+05", "999 ms"},      {"999400", "999 ms"},          {"1.000000e+06", "1 Sek."},
        {"1.500000e+06", "1.5 Sek."},    {"6.150000e+07", "1 Min.  2 Sek."}, {"3.600000e+09", "1 Std.  0 Min."},
        {"", " "},                       {"-5.000000e+03", " "},        {"abc", " "},
    };
    // The German locale uses a decimal comma, which would change both the reading of
    // "1.500000e+06" and the printing of "1.5" if the locale were used. If it is not installed,
    // setlocale() changes nothing and the cases simply run once more.
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        // Copied into a string, because the next setlocale() call may overwrite the text the
        // pointer refers to.
        const std::string old = std::setlocale(LC_ALL, nullptr);
        std::setlocale(LC_ALL, locale);
        for (const auto& [value, text] : cases)
            EXPECT_EQ(CStringWToUtf8(Panel::FormatMarkingTime(value)), text) << value << " " << locale;
        std::setlocale(LC_ALL, old.c_str());
    }
}

TEST(ProductionTime, TheRemoteRequestReturnsMillisecondsOrZero)
{
    ProductionWorld world;
    world.page = std::make_unique<COperationBaseDialog>(world.shell.services, nullptr, NoJobPanel);
    // The page makes its own production panel, so the shared fake is attached to that panel's
    // laser control here.
    world.page->GetProductionPanel().GetLaserControl().AttachDispatch(DispatchPtr(world.laser));
    world.laser->properties["MarkingTime"] = "9.994000e+05";
    // The reading is in microseconds and the answer in whole milliseconds, so 999400 becomes 999.
    // An empty property gives 0, which a remote caller cannot tell from a time below one
    // millisecond.
    EXPECT_EQ(world.page->OnShellMessage(qx::shell::WM_QX_GET_MARKING_TIME_LASER, 0, 0), 999);
    world.laser->properties["MarkingTime"] = "";
    EXPECT_EQ(world.page->OnShellMessage(qx::shell::WM_QX_GET_MARKING_TIME_LASER, 0, 0), 0);
}

// The service button signals the controller the panel is connected to: each panel gives
// its own trigger the connection's address.
TEST(ProductionService, TheTriggerTakesTheAddressOfTheConnectedController)
{
    ProductionWorld world;
    world.Open();
    EXPECT_EQ(world.panel->GetTriggerSocket().GetHost(), "") << "no controller yet";
    // Name and address are set before Connect, because OnConnected is where the panel passes them
    // on to its trigger and its display.
    for (const auto& made : world.connections.made) {
        made->name = "Linie 3";
        made->address = "127.0.0.42";
    }
    world.Connect("true");
    EXPECT_EQ(world.panel->GetTriggerSocket().GetHost(), "127.0.0.42");
    EXPECT_EQ(world.panel->GetTriggerSocket().m_nPort, CTriggerSocket::kPort);
    EXPECT_EQ(world.Text(Panel::IDC_CONNECTION_NAME), "Linie 3");
}

// --- counters and lot (CountersPanelTest has the child panel's own behaviour) ---------------------

// The panel's buttons reach its counters and lot: a click goes through the panel's command
// handling to the child panel, a report through the panel's own handler, and access rights
// apply when the panel is shown.
TEST(ProductionCounters, ButtonsReportsAndShowingReachTheCountersPanel)
{
    // Level 0 has no right to reset counters or change the lot size, so the reset button is hidden
    // and the field read-only. The display and the lot toggle work at both levels.
    for (int level : {0, 1}) {
        SCOPED_TRACE("level " + std::to_string(level));
        ProductionWorld world(level);
        world.Open();
        EXPECT_EQ(world.Shown(Panel::IDC_RESET_PRODUCT), level > 0);
        EXPECT_EQ(world.panel->findChild<CNumEdit*>("9295")->isReadOnly(), level == 0);
        // The third value is the product counter and the fourth the lot counter. The fifth is 0
        // here, meaning that no lot runs.
        world.panel->OnCounterChanged(1, 2, 3, 4, 0);
        EXPECT_EQ(world.Text(Panel::IDC_PRODUCT_COUNTER), "3");
        EXPECT_TRUE(world.panel->Counters().IsLotCollapsed());
        auto* toggle = FindControl<QPushButton>(world.panel.get(), Panel::IDC_LOT_TOGGLE);
        ASSERT_NE(toggle, nullptr);
        toggle->click();
        EXPECT_FALSE(world.panel->Counters().IsLotCollapsed());
        EXPECT_TRUE(world.Shown(Panel::IDC_LOT_COUNTER));
        if (level > 0) {
            world.panel->OnCounterChanged(1, 2, 3, 4, 5);  // a lot runs: its reset is enabled
            // Cleared after the report, so that only the writes of the two clicks remain. Their
            // order in the expected list is the order of the clicks.
            world.laser->log.clear();
            FindControl<QPushButton>(world.panel.get(), Panel::IDC_RESET_PRODUCT)->click();
            FindControl<QPushButton>(world.panel.get(), Panel::IDC_RESET_LOT)->click();
            EXPECT_EQ(world.laser->Writes(), (std::vector<std::string>{"ProductCounter=0", "LotCounter=0"}));
        }
    }
}

// --- the page ---------------------------------------------------------------------------------------

TEST(OperatorPage, TabsShowOnePanelEachAndShowingThePageReturnsToProduction)
{
    ProductionWorld world;
    world.jobs.clear();  // the message panel's list: an empty log
    Log log;
    world.page = std::make_unique<COperationBaseDialog>(
        world.shell.services, nullptr,
        [&log](QWidget* parent, const qx::shell::AppServices&) { return std::make_unique<FakeJobPanel>(parent, log); });
    COperationBaseDialog& page = *world.page;
    page.resize(700, 480);
    page.show();
    ProcessEvents();
    QWidget* production = &page.GetProductionPanel();
    QWidget* job = page.GetJobPanel()->GetWindow();
    QWidget* messages = &page.GetMessagesPanel();
    struct Case {
        int tab;
        QWidget* shown;
    };
    // The page opens on the production panel, so the cases start with another tab and come back to
    // it last; every step is a real change.
    for (const Case& c : {Case{COperationBaseDialog::IDC_TAB_SETUP, job},
                          Case{COperationBaseDialog::IDC_TAB_MESSAGES, messages},
                          Case{COperationBaseDialog::IDC_TAB_MARK, production}}) {
        page.DispatchCommand(c.tab);
        ProcessEvents();
        for (QWidget* panel : {production, job, messages}) {
            EXPECT_EQ(panel->isVisible(), panel == c.shown) << c.tab;
            // A panel that is not shown must be disabled as well as hidden, so both are checked
            // for all three panels after each change.
            EXPECT_EQ(panel->isEnabled(), panel == c.shown) << c.tab;
        }
        // The message page is not reported as a shown panel: the answer is null for that tab, and
        // a caller has to expect this.
        EXPECT_EQ(page.GetShownPanel(), c.shown == messages ? nullptr : c.shown);
        const QImage grab = page.grab().toImage();
        for (int tab : {COperationBaseDialog::IDC_TAB_MARK, COperationBaseDialog::IDC_TAB_SETUP,
                        COperationBaseDialog::IDC_TAB_MESSAGES}) {
            const QRect r = FindControl<QWidget>(&page, tab)->geometry();
            const Rgb expected = tab == c.tab ? Rgb{255, 100, 100} : Rgb{227, 227, 227};
            // The pixel lies 6 in from the left edge of the tab, clear of the centred caption. The
            // active tab has the red of the banner, the others are grey.
            EXPECT_EQ(PixelAt(grab, r.left() + 6, r.center().y()), expected) << "tab " << tab << " after " << c.tab;
        }
    }
    // Leaves the production panel first, or the return to it after hiding and showing would not be
    // visible.
    page.DispatchCommand(COperationBaseDialog::IDC_TAB_MESSAGES);
    EXPECT_TRUE(messages->isVisible());
    page.hide();
    page.show();
    ProcessEvents();
    EXPECT_TRUE(production->isVisible()) << "the page comes back on the production panel";
    EXPECT_FALSE(messages->isVisible());

    // Enter and Escape leave the page open.
    QTest::keyClick(&page, Qt::Key_Return);
    QTest::keyClick(&page, Qt::Key_Escape);
    ProcessEvents();
    EXPECT_TRUE(page.isVisible());
    SaveGrab(page, "operator_page_tabs");
}

TEST(OperatorPage, RemoteRequestsReachTheirPanelWithTheStoredArguments)
{
    ProductionWorld world;
    Log log;
    FakeJobPanel* jobPanel = nullptr;
    world.page = std::make_unique<COperationBaseDialog>(world.shell.services, nullptr,
                                                        [&](QWidget* parent, const qx::shell::AppServices&) {
                                                            // The page becomes the owner of the panel; the raw
                                                            // pointer only shows at the end that the factory was
                                                            // called.
                                                            auto panel = std::make_unique<FakeJobPanel>(parent, log);
                                                            jobPanel = panel.get();
                                                            return panel;
                                                        });
    COperationBaseDialog& page = *world.page;
    page.GetProductionPanel().GetLaserControl().AttachDispatch(DispatchPtr(world.laser));
    world.laser->properties["ActualTemplate"] = "T1";
    CQuorvantixCommands& request = world.shell.set.Commands();

    // -1 stands for a state that was never reported, which keeps it apart from the codes of the
    // state table.
    EXPECT_EQ(page.OnShellMessage(qx::shell::WM_QX_GET_LASER_STATUS, 0, 0), -1) << "no report yet";
    ModalHost::Expect(qx::ui::IDOK);  // start refused: no network start
    EXPECT_EQ(page.OnShellMessage(qx::shell::WM_QX_START_LASER, 0, 0), 0);
    // Emptied first, so the name found afterwards must have been stored by this request. The text
    // travels in the request object, since the message returns only a number.
    request.m_strActualTemplate.clear();
    EXPECT_EQ(page.OnShellMessage(qx::shell::WM_QX_GET_ACTUAL_TEMPLATE_NAME, 0, 0), 0);
    EXPECT_EQ(request.m_strActualTemplate, "T1");

    // The messages carry 0 in both parameters, so the page takes all arguments from these fields.
    // J1 and J2 differ on purpose: reading the template adjustment goes by m_strName, the other
    // job requests by m_strOrderName.
    request.m_strField = "V";
    request.m_strValue = "5";
    request.m_strFormat = "d";
    request.m_strSide = "online";
    request.m_strOrderName = "J1";
    request.m_strVarList = "A=1";
    request.m_strCellFlags = "101";
    request.m_strName = "J2";
    request.SetTemplateAdjustResult(1, 2, 3);
    // The setting requests stand before the reading ones, because GetVariableList and
    // GetTemplateAdjust overwrite the fields that the setting requests pass on. The last 1 of
    // SetTemplateAdjust says that both scales are 1.0.
    const std::pair<unsigned, const char*> cases[] = {
        {qx::shell::WM_QX_SET_DATE, "SetDate V,5,d"},
        {qx::shell::WM_QX_SET_TIME, "SetTime V,5,d"},
        {qx::shell::WM_QX_SET_SERIAL, "SetSerial V,5"},
        {qx::shell::WM_QX_SET_EXTERN_TEXT, "SetPrompt V,5"},
        {qx::shell::WM_QX_SET_VAR_LIST, "SetVariableList online,J1,A=1"},
        {qx::shell::WM_QX_SET_TEMPLATE_ADJUST, "SetTemplateAdjust J1,1,2,3,1"},
        {qx::shell::WM_QX_SET_MARKABLE_MATRIX_CELLS, "SetMarkableMatrixCells J1,101"},
        {qx::shell::WM_QX_GET_VAR_LIST, "GetVariableList online,J1"},
        {qx::shell::WM_QX_GET_TEMPLATE_ADJUST, "GetTemplateAdjust J2"},
    };
    for (const auto& [msg, line] : cases) {
        log.clear();
        EXPECT_EQ(page.OnShellMessage(msg, 0, 0), 15) << line;
        EXPECT_EQ(log, std::vector<std::string>{line});
    }
    EXPECT_EQ(request.m_strVarList, "V1=1");
    EXPECT_EQ(request.m_nAdjustX, 7);
    EXPECT_EQ(request.m_nAdjustRotation, 9);

    log.clear();
    EXPECT_EQ(page.OnShellMessage(qx::shell::WM_QX_REFRESH_JOB_VIEW, 0, 0), 0);
    // The selection is refreshed before the view, and the comparison of the whole log fixes that
    // order.
    EXPECT_EQ(log, (std::vector<std::string>{"RefreshJobSelection", "RefreshJobView"}));
    log.clear();
    page.OnLaserConnected();
    EXPECT_EQ(log, std::vector<std::string>{"EnableJobSelection"});
    EXPECT_NE(jobPanel, nullptr);
}

TEST(OperatorPage, WithoutAJobPanelTheJobRequestsFail)
{
    ProductionWorld world;
    // The factory returns null, which the page has to accept. Each job request then returns 1, the
    // failure value, instead of calling a panel that is not there.
    world.page = std::make_unique<COperationBaseDialog>(world.shell.services, nullptr, NoJobPanel);
    EXPECT_EQ(world.page->GetJobPanel(), nullptr);
    for (unsigned msg : {qx::shell::WM_QX_SET_DATE, qx::shell::WM_QX_GET_VAR_LIST, qx::shell::WM_QX_SET_TEMPLATE_ADJUST,
                         qx::shell::WM_QX_SET_MARKABLE_MATRIX_CELLS})
        EXPECT_EQ(world.page->OnShellMessage(msg, 0, 0), 1) << msg;
}
