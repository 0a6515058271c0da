// The marking test dialog against scripted connection and laser controls and the database
// file of the panel tests.
#include <gtest/gtest.h>

#include <map>

#include "app/editorpanel/CLayoutTestDlg.h"
#include "app/shell/ShellPanels.h"
#include "app/ui/controls/CBmpButton.h"
#include "app/ui/controls/CColorStatic.h"
#include "uikit/MessageBoxes.h"
#include "server/connection/IActiveConnectionControl.h"
#include "server/lasercontrol/CActiveLaserControl.h"
#include "tests/app/editorpanel/PanelFixture.h"
#include "tests/app/shell/ScriptedObjects.h"
#include "tests/support/ui/UiTestSupport.h"

namespace qx::test {
namespace {

using qx::ui::ModalAnswer;
using qx::ui::ModalHost;

// A control answering GetPropertyW from its table (a missing name fails) and recording
// its calls by dispatch id.
class PropertyObject : public ScriptedObject {
public:
    // The id is a parameter because the connection and the laser control each have their own id
    // for reading a property.
    explicit PropertyObject(DispId getProperty)
    {
        // The value goes back through args[1]. Erasing a name from the table is thus the way for a
        // test to make a read fail.
        On(getProperty, [this](std::span<Variant> args) -> std::optional<Variant> {
            const auto found = properties.find(Text(args[0]));
            if (found == properties.end())
                return Variant::FromBool(false);
            SetText(args[1], found->second);
            return Variant::FromBool(true);
        });
    }
    std::map<std::string, std::string> properties;
};

// Notes only Start and Stop. IsRunning and IsMarking answer false even after Start, so a stop in
// the dialog has to take the way through the laser control.
class RecordingDirectMarking final : public qx::shell::IDirectMarking {
public:
    int Start() override
    {
        calls.push_back("Start");
        return 0;
    }
    void Stop() override { calls.push_back("Stop"); }
    void FinishRun(bool) override {}
    void AttachMainWindow(qx::shell::IMainWindow*) override {}
    bool IsRunning() override { return false; }
    bool IsMarking() override { return false; }
    void OnLaserState(std::string_view, int) override {}
    bool PutBackControllerJob() override { return false; }
    std::vector<std::string> calls;
};

class LayoutTestDialog : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        connectionObject = MakeRef<PropertyObject>(IActiveConnectionControl::GetPropertyW);
        connectionObject->properties["EthernetStartAllowed"] = "true";
        // Reads the member at the time of the call, so a test can cut the connection after SetUp
        // by changing connected.
        connectionObject->On(IActiveConnectionControl::IsConnectedToLaser,
                             [this](std::span<Variant>) { return std::optional<Variant>(Variant::FromBool(connected)); });
        laserObject = MakeRef<PropertyObject>(IActiveLaserControl::GetPropertyW);
        laserObject->properties["State"] = "Laser ready";
        laserObject->On(IActiveLaserControl::Stop, [this](std::span<Variant>) {
            ++laserStops;
            return std::optional<Variant>(Variant::FromBool(true));
        });
        connection.AttachDispatch(DispatchPtr(connectionObject.Get()));
        // The services as the editor hands them on, their direct marking the recording one.
        shell.directMarking = &direct;
        // A copy of the fixture's services in which only the shell is replaced. This has to be
        // done before the dialog is constructed from it.
        services = std::make_unique<qx::shell::AppServices>(Services());
        services->shell = &shell;
        dialog = std::make_unique<CLayoutTestDlg>(*services);
        // The connection control belongs to the fixture and is only lent to the dialog, while the
        // laser control is the dialog's own and just gets its object attached.
        dialog->SetConnectionControl(&connection);
        dialog->GetLaserControl().AttachDispatch(DispatchPtr(laserObject.Get()));
        Client().SetActualJobName("J1");
    }
    void TearDown() override
    {
        // services is declared after dialog and would be destroyed before it. Resetting here ends
        // the dialog while the services, the shell and the connection still exist.
        dialog.reset();
        PanelTest::TearDown();
    }
    // Opens the dialog; drive runs while it is shown, then it ends with Cancel.
    int Open(const std::function<void(QWidget&)>& drive)
    {
        // The answer must be queued before DoModal, which takes it from there.
        ModalHost::Expect(ModalAnswer{qx::ui::IDCANCEL, {}, drive});
        return dialog->DoModal();
    }
    std::string State() const
    {
        // The line holds wide text; as UTF-8 it can be compared with the literals of the tests.
        return CStringWToUtf8(dialog->GetStateLine()->GetDisplayText());
    }

    RefPtr<PropertyObject> connectionObject, laserObject;
    qx::shell::CActiveConnectionControl connection;
    std::unique_ptr<CLayoutTestDlg> dialog;
    RecordingDirectMarking direct;
    qx::shell::ShellServices shell;
    std::unique_ptr<qx::shell::AppServices> services;
    bool connected = true;
    int laserStops = 0;
};

TEST_F(LayoutTestDialog, StatesSetTheStatusLineAndTheButtons)
{
    struct Case {
        const char* allowed;
        const char* state;
        const char* text;
        // Start needs both the state "Laser ready" and the permission spelled exactly "true": the
        // row with "TRUE" keeps the text but not the button. Stop is enabled in the "Marking" row
        // alone.
        bool start, stop;
    } cases[] = {
        {"true", "Laser ready", "Laser bereit", true, false},
        {"TRUE", "Laser ready", "Laser bereit", false, false},
        {"TRUE", "Stand-by", "Stand-by", false, false},
        {"true", "Marking", "Markieren", false, true},
        {"true", "Error7", "Fehler", false, false},
        {"true", "Fatal-error", "Schwerer Fehler", false, false},
        {"true", "Fatal-Error", "Schwerer Fehler", false, false},  // the controller's spelling
        {"true", "Something else", "", false, false},
        {"true", "Disconnected", "Verbindung getrennt", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        connectionObject->properties["EthernetStartAllowed"] = c.allowed;
        laserObject->properties["State"] = c.state;
        // The dialog is opened anew for each row, because it takes permission and state from the
        // controls when it opens.
        Open([&](QWidget&) {
            EXPECT_EQ(dialog->GetStartButton()->isEnabled(), c.start);
            EXPECT_EQ(dialog->GetStopButton()->isEnabled(), c.stop);
            const std::string shown = State();
            // Cuts trailing blanks. If the line is blank throughout, find_last_not_of gives npos,
            // adding 1 wraps to 0 and the result is empty, as the row with the unknown state
            // expects.
            EXPECT_EQ(shown.substr(0, shown.find_last_not_of(' ') + 1), c.text);
        });
    }
    // Service mode leaves both buttons as they were.
    connectionObject->properties["EthernetStartAllowed"] = "true";
    // Marking gives the two buttons different states, so a change to either one by the service
    // mode would show.
    laserObject->properties["State"] = "Marking";
    Open([&](QWidget&) {
        dialog->ShowState("Service mode");
        EXPECT_EQ(State(), "Service Modus");
        EXPECT_FALSE(dialog->GetStartButton()->isEnabled());
        EXPECT_TRUE(dialog->GetStopButton()->isEnabled());
    });
}

// A permission read as "true" once and withdrawn later does not enable start.
TEST_F(LayoutTestDialog, StartPermissionIsReadAtEveryOpening)
{
    // The same dialog object is opened twice; a permission kept from the first opening would show
    // in the second.
    Open([&](QWidget&) { EXPECT_TRUE(dialog->GetStartButton()->isEnabled()); });
    connectionObject->properties["EthernetStartAllowed"] = "false";
    Open([&](QWidget&) { EXPECT_FALSE(dialog->GetStartButton()->isEnabled()); });
}

TEST_F(LayoutTestDialog, RefusedOpenings)
{
    connected = false;
    // Both answers are queued in the order in which the windows appear. The message comes up last,
    // which is why the last log entry holds its text.
    ModalHost::Expect(qx::ui::IDCANCEL);  // the dialog
    ModalHost::Expect(qx::ui::IDOK);      // its message
    EXPECT_EQ(dialog->DoModal(), qx::ui::IDCANCEL);
    EXPECT_EQ(ModalHost::Log().back().text, "Verbindung getrennt");
    connected = true;

    // The connection is back and the permission still stands, so the job is the only reason left
    // for this refusal.
    Client().SetActualJobName("Bare");
    ModalHost::Expect(qx::ui::IDCANCEL);  // the dialog
    ModalHost::Expect(qx::ui::IDOK);      // its message
    EXPECT_EQ(dialog->DoModal(), qx::ui::IDCANCEL);
    EXPECT_EQ(ModalHost::Log().back().text, "Es ist keine direkte Markierung möglich.");

    // Back to the job that can be marked, so that the missing property alone decides.
    Client().SetActualJobName("J1");
    // The read now fails instead of giving "false", and this too must refuse the opening with a
    // message.
    connectionObject->properties.erase("EthernetStartAllowed");
    ModalHost::Expect(qx::ui::IDCANCEL);  // the dialog
    ModalHost::Expect(qx::ui::IDOK);      // its message
    EXPECT_EQ(dialog->DoModal(), qx::ui::IDCANCEL);
    EXPECT_EQ(ModalHost::Log().back().text, "Es ist keine direkte Markierung möglich.");
}

TEST_F(LayoutTestDialog, StartAndStop)
{
    // Calls the handlers directly while the dialog is shown, without going through the buttons.
    Open([&](QWidget& shown) {
        dialog->OnStart();
        dialog->OnStop();
        // The list holds no "Stop": the recorder reports that nothing is running, so the stop goes
        // to the laser control, counted below.
        EXPECT_EQ(direct.calls, std::vector<std::string>{"Start"});
        EXPECT_EQ(laserStops, 1) << "no direct marking runs: the laser control stops";
        // Having started a marking leaves the dialog with something to close; OnClose takes this
        // mark back after the dialog has ended.
        EXPECT_TRUE(dialog->IsCloseNeeded());
        SaveGrab(shown, "marking-test");
        EXPECT_EQ(ClippedTexts(shown), "");
    });
    dialog->OnClose();
    EXPECT_FALSE(dialog->IsCloseNeeded());
}

}  // namespace
}  // namespace qx::test
