// Direct marking and the message page against the controller simulator: the main window's
// controller connection is connected to it, so everything goes over real controls and the
// wire.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "app/shell/CDirectMarking.h"
#include "app/shell/CDirectMarkingController.h"
#include "app/shell/COperationMessagesDialog.h"
#include "app/mainwindow/CQuorvantixUIDlg.h"
#include "app/ui/controls/CBmpButton.h"
#include "core/model/MessageCatalogue.h"
#include "core/orders/OrderClasses.h"
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/TemplateTextClasses.h"
#include "platform/automation/DispatchDriver.h"
#include "uikit/MessageHub.h"
#include "uikit/ModalHost.h"
#include "server/connectioncontrol/CActiveConnectionControl.h"
#include "server/databasecontrol/CActiveDatabaseControl.h"
#include "server/dbobject/CActiveDbObject.h"
#include "server/lasercontrol/CActiveLaserControl.h"
#include "server/markcontrol/CActiveMarkControl.h"
#include "server/zentrivo/ZentrivoModule.h"
#include "tests/app/shell/ShellFakes.h"
#include "tests/ctrlsim/SimTestKit.h"
#include "tests/support/SanitizerScale.h"
#include "tests/server/SimulatorProtocol.h"
#include "tests/support/ui/UiTestSupport.h"

using namespace qx::test;
using namespace qx::shell;
using namespace std::chrono_literals;
using qx::DispatchPtr;
using qx::Variant;
using qx::ui::MessageHub;
using qx::ui::ModalHost;

namespace {

// The selected side is the controller itself: its jobs are read through a database control
// on the main window's connection.
class ControllerSide : public IDirectMarkingSide {
public:
    std::string GetActualJobName() override { return "J1"; }
    std::string GetActualJobConfig() override { return "C1"; }
    std::string GetActualJobParameterSet() override { return "P1"; }
    std::string GetSingleJobTemplateName() override { return {}; }
    // Hands out whatever the driver holds at the moment of the call, so the test has to create the
    // control and give it its connection before it selects this side.
    DispatchPtr GetDatabaseControl() override { return database.GetDispatch(); }
    bool GetProductConfigProperty(std::string_view name, std::string& value) override
    {
        if (name != "BMode")
            return false;
        value = "2";  // one marking per start
        return true;
    }
    qx::DispatchDriver database;
};

// Each test gets a real main window that is already connected to a running simulator. SetUp works
// in a fixed order: control classes, simulator, connection file with the simulator's address and
// port, window, protocol, connection. TearDown undoes it so that nothing still running can reach
// an object that is already gone.
class ControllerSimTest : public SimFixture {
protected:
    void SetUp() override
    {
        qx::RegisterTemplateTextClasses();
        qx::RegisterOrderClasses();
        ASSERT_TRUE(qx::InstallMessageCatalogue());
        // The real controls, whatever another test of this program put in the class table.
        RegisterConnectionControl();
        RegisterDatabaseControl();
        RegisterLaserControl();
        RegisterMarkControl();
        RegisterDbObjectControls();
        // A modal box that no test has announced fails the test instead of waiting for a user.
        ModalHost::BeginScript([](const std::string& what) { ADD_FAILURE() << "unscripted " << what; });
        StartSim();
        const std::string configFile = root + "/Connections.txt";
        // The temporary stream is destroyed at the end of this statement, which writes out and
        // closes the file before the control is given its path.
        std::ofstream(configFile) << "1\nSim:Ethernet:" << sim->Address() << ":" << sim->Port() << ":\n";
        // The window is opened with these services, so the service has to be in place first.
        shell.shellServices.directMarking = &service;
        main = shell.Open();
        auto* control = main->GetConnectionControl2();
        ASSERT_TRUE(control->IsValid());
        ASSERT_TRUE(control->SetPropertyW("ConfigFile", configFile));
        ASSERT_TRUE(UseSimulatorProtocol(control->FetchDispatch()));
        ASSERT_TRUE(control->ConnectW("Ethernet", "Sim"));
        ASSERT_TRUE(control->IsConnectedToLaser());
    }
    // The worker is stopped and joined before the selected side is cleared and its control
    // released, because it can read the side from its own thread. The window goes before
    // EndScript, so a box raised while it closes is still reported.
    void TearDown() override
    {
        page.reset();
        service.Stop();
        service.Worker().JoinWorker();
        service.Controller().SetSelectedSide(nullptr);
        side.database.ReleaseDispatch();
        // An ASSERT in SetUp can return before the window exists, and gtest still calls TearDown.
        if (main)
            main->GetConnectionControl2()->Disconnect();
        main.reset();
        ModalHost::EndScript();
        SimFixture::TearDown();
    }
    // Serves the window's messages until the condition holds.
    template <class Pred>
    bool PumpUntil(Pred pred, std::chrono::milliseconds timeout = 5s)
    {
        const auto end = std::chrono::steady_clock::now() + timeout * kSanitizerScale;
        while (std::chrono::steady_clock::now() < end) {
            ProcessEvents();
            // Qt's events and the hub's sends are served separately; a worker that sends to the
            // window waits until this thread serves the send.
            MessageHub::Instance().ServeSends();
            if (pred())
                return true;
            std::this_thread::sleep_for(1ms);
        }
        // A last look, so that a condition that became true during the final sleep still counts.
        return pred();
    }
    std::vector<std::string> Commands()
    {
        auto texts = sim->Recorder().Texts("cmd", qx::sim::SimRecord::Dir::In);
        // Drops the lines that contain "Alive:", so a search through the result sees the other
        // commands alone.
        texts.erase(std::remove_if(texts.begin(), texts.end(),
                                   [](const std::string& t) { return t.find("Alive:") != std::string::npos; }),
                    texts.end());
        return texts;
    }
    bool SentCommand(const std::string& prefix)
    {
        const auto texts = Commands();
        // Despite the parameter's name, the text may stand anywhere in the command, not just at
        // its start.
        return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(prefix) != std::string::npos; });
    }
    bool SimHas(const char* category, const char* name)
    {
        bool found = false;
        // Only the yes or no leaves the callback, no pointer into the controller's database.
        sim->WithController([&](qx::sim::SimController& c) { found = c.Database().GetEntry(category, name) != nullptr; });
        return found;
    }
    std::vector<qx::sim::SimLogEntry> SimLog()
    {
        std::vector<qx::sim::SimLogEntry> log;
        sim->WithController([&](qx::sim::SimController& c) { log = c.Log(); });
        return log;
    }

    // Members go in reverse order, so the page and the window are destroyed before the service and
    // the shell they work with.
    ShellWorld shell{1};
    CDirectMarkingService service{MessageHub::Instance()};
    ControllerSide side;
    std::unique_ptr<CQuorvantixUIDlg> main;
    std::unique_ptr<COperationMessagesDialog> page;
};

TEST_F(ControllerSimTest, DirectMarkingCopiesTheJobsSetAndConfigurationAndMarksOverTheWire)
{
    // Both names have to be absent at first, or the checks after the run would pass without a copy
    // having been made.
    ASSERT_FALSE(SimHas("PSet", "DirectPSet"));
    ASSERT_FALSE(SimHas("Product", "DirectConfig"));
    ASSERT_TRUE(side.database.CreateDispatch("Zentrivo.ActiveDatabaseControl.1"));
    ASSERT_TRUE(side.database.CallBool(IActiveDatabaseControl::SetConnection,
                                       {Variant(main->GetConnectionControl2()->FetchDispatch())}));
    service.Controller().SetSelectedSide(&side);

    CDirectMarking& direct = service.Worker();
    // Zero says that the worker was started; the marking goes on in its thread while this one
    // serves the window.
    ASSERT_EQ(direct.Start(), 0);
    ASSERT_TRUE(PumpUntil([&] { return direct.GetExitCode() != -1; }, 30s));
    EXPECT_EQ(direct.GetExitCode(), CDirectMarking::kExitNormal);
    EXPECT_FALSE(service.Controller().IsMarking());

    EXPECT_TRUE(SimHas("PSet", "DirectPSet"));
    EXPECT_TRUE(SimHas("Product", "DirectConfig"));
    EXPECT_TRUE(SimHas("Order", "J1")) << "the job itself is not copied over or changed";
    // The simulator records what it received on its own thread, maybe after the run ended.
    EXPECT_TRUE(PumpUntil([&] { return !sim->Recorder().Texts("2230", qx::sim::SimRecord::Dir::In).empty(); }))
        << "the marking went to the controller";
    std::string actual;
    sim->WithController([&](qx::sim::SimController& c) { actual = c.ActualJob(); });
    EXPECT_NE(actual, "J1") << "direct marking does not select the job on the controller";
}

TEST_F(ControllerSimTest, TheMessagePageConfirmsAndClearsTheControllersLog)
{
    sim->WithController([](qx::sim::SimController& c) {
        c.AddLogEntry("Overheat", "xE1234560000");
        c.AddLogEntry("Door open", "xW1234560000");
    });
    page = std::make_unique<COperationMessagesDialog>(shell.services);
    page->show();
    ProcessEvents();
    page->RefreshMessages();
    ASSERT_EQ(page->GetRowCount(), 2);
    EXPECT_TRUE(page->GetConfirmButton()->isEnabled());
    EXPECT_FALSE(page->GetClearButton()->isEnabled()) << "an unconfirmed error";

    page->OnConfirmAll();
    EXPECT_TRUE(SentCommand("Confirm:"));
    auto log = SimLog();
    ASSERT_EQ(log.size(), 2u);
    // Both entries began with 'x' in their flags; confirming turns that first character into 'c'.
    for (const auto& entry : log)
        EXPECT_EQ(entry.flags.substr(0, 1), "c") << entry.text;
    // With no unconfirmed error left, the log may be cleared.
    EXPECT_TRUE(page->GetClearButton()->isEnabled());

    page->OnClearLog();
    EXPECT_TRUE(SentCommand("MsgErase:"));
    EXPECT_TRUE(SimLog().empty());
    // The rows go without another RefreshMessages, so OnClearLog itself brings the page up to
    // date.
    EXPECT_EQ(page->GetRowCount(), 0);
    EXPECT_TRUE(ModalHost::Log().empty()) << "no message box on success";
}

}  // namespace
