/*
 * Drives the file manager panel's controller side through a simulator, or in the last test a
 * second database file, and checks what reaches the controller, the left file, the local copy and
 * the dialogs. A test makes the panel, starts a listed simulator, chooses it in the right pane's
 * list, and then calls the panel's commands directly. The simulator's own database is inspected as
 * well as the client's controls, so a result seen by the client can be told from one that reached
 * the controller. Dialogs run through the static ModalHost: answers must be queued before the call
 * that opens a dialog, and its log is read afterwards.
 */
#include "tests/app/filemanager/panel/PanelFixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <arpa/inet.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/config/pages/CConfigConnectionsDlg.h"
#include "app/config/pages/CIpAddressCtrl.h"
#include "app/filemanager/import/CFileNewDBDlg.h"
#include "app/remote/CQuorvantixCommands.h"
#include "app/ui/controls/CUnicodeComboboxEx.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/model/CScanner.h"
#include "core/orders/COrder.h"
#include "core/persist/CDBFile.h"
#include "core/persist/CTextString.h"
#include "core/templatetext/CTemplate.h"
#include "uikit/MessageBoxes.h"
#include "uikit/ModalHost.h"
#include "tests/support/TestFonts.h"
#include "tests/support/ui/UiTestSupport.h"

namespace qx::test {
namespace {

namespace fs = std::filesystem;
using Dlg = CQuorvantixFileDialog;
using qx::ui::ModalAnswer;
using qx::ui::ModalHost;

// A port of 127.0.0.1 bound here and never listened on: a connection to it is refused, and
// no other program can take it while the object lives.
struct ClosedPort {
    // Binding with sin_port left at 0 lets the system pick a free port, which getsockname then
    // reads back. If any of the calls fails, port stays 0, so a user has to check it before use.
    ClosedPort()
    {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // getsockname reads this as the buffer size and overwrites it with the size of the
        // address, so it can't be const.
        socklen_t length = sizeof address;
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
    }
    // Closing the descriptor gives the port back, so the object has to outlive each connection
    // attempt that must be refused.
    ~ClosedPort()
    {
        if (fd >= 0)
            ::close(fd);
    }
    // A copy would share the descriptor, and the second destructor would close a number that may
    // by then belong to something else.
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;
    int fd = -1;
    // Kept in host byte order, ready to be printed into the connection file; 0 means that no port
    // was obtained.
    int port = 0;
};

// The panel with a simulator named "Sim" in the connection file; every controller model
// is served.
class FilePanelMarkingSystemsTest : public FilePanelTest {
protected:
    // The base set-up comes first. The ModalHost log and the all-mode switch are static, so
    // neither starts fresh with a new fixture object.
    void SetUp() override
    {
        FilePanelTest::SetUp();
        ModalHost::Reset();
        Dlg::SetAllMode(true);
    }
    // The switch outlives the fixture, so it is taken back here for tests that run later in the
    // same process.
    void TearDown() override
    {
        Dlg::SetAllMode(false);
        FilePanelTest::TearDown();
    }
    // Returns the text of each logged request in order, whatever its kind. A name prompt is
    // included too, which is why the rename test filters for message boxes itself.
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> texts;
        for (const auto& request : ModalHost::Log())
            texts.push_back(request.text);
        return texts;
    }
    CUnicodeComboboxEx* Systems() { return FindControl<CUnicodeComboboxEx>(panel.get(), Dlg::IDC_RIGHT_LIST); }
    std::vector<std::string> SystemNames()
    {
        std::vector<std::string> names;
        for (int i = 0; i < Systems()->count(); ++i)
            names.push_back(Systems()->itemText(i).toStdString());
        return names;
    }
    std::string SelectedSystem() { return Systems()->currentText().toStdString(); }
    // Chooses an entry as a user would, but runs the panel's handler exactly once: signals are
    // blocked while the index changes, and the handler is then called directly. Its effects, such
    // as connecting or opening the edit dialog, are therefore complete when this returns. A
    // missing name fails the test here, before the handler runs.
    void ChooseSystem(const std::string& name)
    {
        const int index = Systems()->FindStringUtf8(-1, name);
        ASSERT_GE(index, 0) << name;
        {
            const QSignalBlocker block(Systems());
            Systems()->setCurrentIndex(index);
        }
        panel->Sources().OnConnectionSelectionChanged();
    }
    // The simulator started, its database filled first, and listed as "Sim".
    void StartNamedSim(const std::function<void(sim::SimController&)>& fill = {})
    {
        // The simulator has to run first, because its address and port go into the connection
        // file. The fill comes before any client connects, so the client finds a complete
        // database.
        StartSim();
        if (fill)
            sim->WithController(fill);
        connectionFile = dir.file("Connections.txt");
        std::ofstream(connectionFile) << "1\nSim:Ethernet:" << sim->Address() << ":" << sim->Port() << ":\n";
        ASSERT_TRUE(connection2.SetPropertyW("ConfigFile", connectionFile));
        panel->Sources().FillConnectionList();
    }
    // Counts received records that hold the ready message, so two messages within one record would
    // count once. Clear the recorder first to count from a given moment.
    int ClientReadyCount()
    {
        int count = 0;
        for (const auto& record : sim->Recorder().Snapshot())
            if (record.dir == sim::SimRecord::Dir::In && record.bytes.find("SetClientReady:1:") != std::string::npos)
                ++count;
        return count;
    }
    // Looks into the simulator's database under its own access call instead of asking the client,
    // so the answer doesn't depend on what the client has cached or reported. Here jobs are found
    // under "Order", while the client's control is asked for them under "Job".
    bool ControllerHolds(const char* category, const char* name)
    {
        bool held = false;
        sim->WithController([&](sim::SimController& c) { held = c.Database().GetEntry(category, name) != nullptr; });
        return held;
    }
    // The message itself carries no data: the job name travels in the shared command object. The
    // other fields are emptied so that nothing from an earlier request takes part. The result is 0
    // when the job was deleted and 1 when it was refused.
    std::intptr_t DeleteJobRequest(const std::string& name)
    {
        CQuorvantixCommands* executor = &services->Commands();
        executor->m_strName = name;
        executor->m_strCategory.clear();
        executor->m_strSide.clear();
        executor->m_strValue.clear();
        return panel->OnShellMessage(Dlg::WM_DELETE_TEMPLATE, 0, 0);
    }

    std::string connectionFile;
};

TEST_F(FilePanelMarkingSystemsTest, TheControllersActualJobIsNotDeletedButTheSameNameInTheFileIs)
{
    MakePanel();
    OpenLeftFile();
    StartNamedSim([](sim::SimController& c) { AddKnownJobs(c); });
    ChooseSystem("Sim");
    panel->SetConnected(true);
    ASSERT_TRUE(connection2.IsConnectedToLaser());
    ASSERT_FALSE(panel->IsFilePaneActive());
    std::string actual;
    // Read from the simulator itself, because the refusal below depends on which job the
    // controller regards as actual, not on which is selected in the panel.
    sim->WithController([&](sim::SimController& c) { actual = c.ActualJob(); });
    ASSERT_EQ(actual, "J1");

    // The job the controller marks: refused with a message, kept everywhere.
    ModalHost::Expect(qx::ui::IDOK);
    // Both the job and its template are checked after the refusal, since a delete that stopped
    // halfway could leave the job without its template.
    EXPECT_EQ(DeleteJobRequest("J1"), 1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Die aktuelle Vorlage kann nicht gelöscht werden!"});
    EXPECT_TRUE(ControllerHolds("Order", "J1"));
    EXPECT_TRUE(ControllerHolds("Template", "T1"));

    // Another job of the controller goes with its template, without a question.
    ModalHost::Reset();
    // The log was reset and no answer is queued, so the empty list afterwards shows that this path
    // opened no dialog at all.
    EXPECT_EQ(DeleteJobRequest("J2"), 0);
    EXPECT_TRUE(Shown().empty());
    EXPECT_FALSE(ControllerHolds("Order", "J2"));
    EXPECT_FALSE(ControllerHolds("Template", "T2"));

    // In the file pane the controller's actual job is no reason to refuse.
    panel->SetActivePane(true);
    // The same request as the refused one now goes to the left file, because the active pane
    // decides which database is meant. The last check makes sure the controller still has its own
    // J1.
    EXPECT_EQ(DeleteJobRequest("J1"), 0);
    EXPECT_TRUE(Shown().empty());
    qx::shell::CActiveDbObject object(qx::dbclient::DbObjectDriver::kProgId);
    EXPECT_FALSE(panel->GetDatabaseControl(true).GetEntryW("Job", "J1", object));
    EXPECT_TRUE(ControllerHolds("Order", "J1"));
}

// Renames two jobs through the tree command, the actual one and another, and compares the
// controller's entries, the boxes shown and the tree's label. The second job shows that the
// refusal comes from being actual and not from being on the controller.
TEST_F(FilePanelMarkingSystemsTest, TheControllersActualJobKeepsItsName)
{
    MakePanel();
    OpenLeftFile();
    StartNamedSim([](sim::SimController& c) {
        AddKnownJobs(c);
        // A job stored under its template's name, as the program stores them.
        const std::string text = "Prompt(3,\"abc\",\"p\")";
        // The template goes in before the job that refers to it, and both get the name "JR",
        // unlike the known pair J2 and T2.
        ASSERT_TRUE(c.Database().InsertEntry(new CTemplate(&c.Database(), text.c_str(), static_cast<int>(text.size())),
                                             "Template", "JR"));
        auto* order = new COrder(&c.Database());
        order->SetTemplateName("JR");
        order->SetParameterName("P1");
        order->SetConfigName("C1");
        ASSERT_TRUE(c.Database().InsertEntry(order, "Order", "JR"));
    });
    ChooseSystem("Sim");
    panel->SetConnected(true);
    ASSERT_FALSE(panel->IsFilePaneActive());
    // The real tree is replaced so that the test can dictate the selected item and its group, and
    // can count the label changes.
    RefPtr<RecordingTree> tree = PutRecordingTree(panel->GetTree(false));
    std::string actual;
    sim->WithController([&](sim::SimController& c) { actual = c.ActualJob(); });
    ASSERT_EQ(actual, "J1");
    struct Row {
        const char* job;
        std::vector<std::string> shown;
        bool renamed;
    } rows[] = {
        {"J1", {"Die aktuelle Vorlage kann nicht umbenannt werden."}, false},
        {"JR", {}, true},  // another job of the controller
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.job);
        ModalHost::Reset();
        tree->calls.clear();
        // The command learns what is selected only from the tree's answers: the parent's text
        // names the group and the selected text the job.
        tree->parent = "Vorlagen";
        tree->selected = row.job;
        const std::string next = std::string(row.job) + "x";
        // Answers are used in the order queued: the name prompt first, then OK for the refusal,
        // which is expected only for the actual job. For J1 the new name typed is "J1x".
        ModalHost::Expect(NamePrompt(next));
        if (!row.renamed)
            ModalHost::Expect(qx::ui::IDOK);
        panel->TreeCommands().RenameSelectedEntry();
        // A leftover answer would mean that an expected dialog never opened.
        EXPECT_EQ(ModalHost::PendingAnswers(), 0u);
        std::vector<std::string> boxes;
        // The name prompt is logged as well, so only message boxes are compared with the row.
        for (const auto& request : ModalHost::Log())
            if (request.kind == qx::ui::ModalKind::MessageBox)
                boxes.push_back(request.text);
        EXPECT_EQ(boxes, row.shown);
        // Old and new name are checked as a pair. J1 must remain and "J1x" must not appear, while
        // JR must vanish and "JRx" must exist, so neither a copy nor a loss passes.
        EXPECT_EQ(ControllerHolds("Order", row.job), !row.renamed);
        EXPECT_EQ(ControllerHolds("Order", next.c_str()), row.renamed);
        // The label in the tree may change only when the controller has taken the new name;
        // otherwise the tree would show a job that doesn't exist.
        EXPECT_EQ(tree->Calls("SetSelectedItemText").size(), row.renamed ? 1u : 0u);
    }
}

// A font deleted on the controller leaves the file pane's own file of that name; deleted in
// the file pane, the file goes with it.
TEST_F(FilePanelMarkingSystemsTest, OnlyTheFilePaneDeletesAFontsOwnFile)
{
    MakePanel();
    OpenLeftFile([](CPerDatabase& db) {
        FillKnownDatabase(db);
        ASSERT_NE(AddStrokeFont(db, kTickMetrics, TickGlyph, "F1"), nullptr);
    });
    StartNamedSim([](sim::SimController& c) {
        AddKnownJobs(c);
        ASSERT_NE(AddStrokeFont(c.Database(), kTickMetrics, TickGlyph, "F1"), nullptr);
    });
    ChooseSystem("Sim");
    panel->SetConnected(true);
    // The file lies beside the opened database and is named after the font. Its content plays no
    // part, only whether it is still there.
    const fs::path own = fs::path(filePath).parent_path() / "F1.fn.gz";
    std::ofstream(own) << "font";
    // Index 0 is the controller's tree and index 1 the file pane's, matching the left flag in the
    // rows.
    RefPtr<RecordingTree> trees[2] = {PutRecordingTree(panel->GetTree(false)), PutRecordingTree(panel->GetTree(true))};
    struct Row {
        // The controller row has to run first: it needs the file to be present to show that it
        // stays, and the file pane row then removes it.
        bool left;
        bool fileStays;
    } rows[] = {{false, true}, {true, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.left ? "file pane" : "controller pane");
        panel->SetActivePane(row.left);
        ModalHost::Reset();
        // A selection is written as the quoted group, a colon, the quoted item and a comma. The
        // item is the label shown, so "F1 (95)" has to lead to the entry "F1".
        trees[row.left ? 1 : 0]->selection = "\"Zeichensätze\":\"F1 (95)\",";
        ModalHost::Expect(qx::ui::IDYES);
        panel->TreeCommands().DeleteSelectedEntries();
        EXPECT_EQ(ModalHost::PendingAnswers(), 0u);
        EXPECT_EQ(Shown(), std::vector<std::string>{"Möchten Sie die ausgewählten Einträge löschen?"});
        qx::shell::CActiveDbObject object(qx::dbclient::DbObjectDriver::kProgId);
        // Each row asks its own pane's database, so the font must be gone from the side where it
        // was deleted, whatever happened to the file.
        EXPECT_FALSE(panel->GetDatabaseControl(row.left).GetEntryW("Font", "F1", object));
        EXPECT_EQ(fs::exists(own), row.fileStays);
    }
    EXPECT_FALSE(ControllerHolds("Font", "F1"));
}

TEST_F(FilePanelMarkingSystemsTest, EditingTheMarkingSystemsKeepsTheConnectionWhileItsNameStays)
{
    // These helpers are static so that the lambdas in the table can use them without a capture.
    static auto Click = [](QWidget& shown, int id) { FindControl<QAbstractButton>(&shown, id)->click(); };
    static auto TypeName = [](QWidget& shown, const char* name) {
        auto* edit = FindControl<QLineEdit>(&shown, CConfigConnectionsDlg::IDC_NAME);
        // The field is emptied before typing, since the typed keys would otherwise be added to the
        // name already there. Typing also sends key events, as a user's input does.
        edit->selectAll();
        edit->del();
        QTest::keyClicks(edit, name);
    };
    MakePanel();
    StartNamedSim();
    ChooseSystem("Sim");
    panel->SetConnected(true);
    ASSERT_TRUE(connection2.IsConnectedToLaser());
    // These two entries stand before the systems in the list. Choosing the second is what opens
    // the dialog.
    const std::string disconnect = "<Verbindung trennen>", edit = "<Markiersysteme bearbeiten>";

    struct Row {
        const char* what;
        int result;
        std::function<void(QWidget&)> drive;
        std::vector<std::string> names;
        std::string selected;
        bool connected;
    };
    const Row rows[] = {
        {"cancelled", qx::ui::IDCANCEL, {}, {disconnect, edit, "Sim"}, "Sim", true},
        {"another system added",
         qx::ui::IDOK,
         [](QWidget& shown) {
             Click(shown, CConfigConnectionsDlg::IDC_NEW);
             TypeName(shown, "Line 2");
             FindControl<CIpAddressCtrl>(&shown, CConfigConnectionsDlg::IDC_ADDRESS)->SetAddress("10.0.0.2");
         },
         {disconnect, edit, "Line 2", "Sim"},
         "Sim",
         true},
        {"the connected one renamed",
         qx::ui::IDOK,
         [](QWidget& shown) {
             auto* names = FindControl<QComboBox>(&shown, CConfigConnectionsDlg::IDC_NAMES);
             // The system is selected in the dialog first, so that the new name applies to "Sim"
             // and not to whichever entry happens to be shown.
             names->setCurrentIndex(names->findText("Sim"));
             TypeName(shown, "Sim 2");
             Click(shown, CConfigConnectionsDlg::IDC_APPLY);
         },
         {disconnect, edit, "Line 2", "Sim 2"},
         disconnect,
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ModalHost::Reset();
        // The answer is queued with the steps to drive the dialog, because the dialog opens and
        // closes inside the ChooseSystem call that follows.
        ModalHost::Expect(ModalAnswer{row.result, {}, row.drive});
        ChooseSystem(edit);
        ASSERT_FALSE(ModalHost::Log().empty());
        EXPECT_EQ(ModalHost::Log().front().kind, qx::ui::ModalKind::Dialog);
        std::vector<std::string> names = SystemNames();
        // Sorting starts behind the two fixed entries, so their place is still checked while the
        // order of the systems doesn't matter.
        std::sort(names.begin() + 2, names.end());
        EXPECT_EQ(names, row.names);
        // The list must not stay on the edit entry. It returns to the connected system, or to the
        // disconnect entry once the connection is lost.
        EXPECT_EQ(SelectedSystem(), row.selected);
        EXPECT_EQ(connection2.IsConnectedToLaser(), row.connected);
    }
    EXPECT_EQ(profile.GetProfileString("Connection", "ConnectionFile", ""), connectionFile);
    // The list reacts to a choice again.
    ChooseSystem("Sim 2");
    EXPECT_TRUE(connection2.IsConnectedToLaser());
}

TEST_F(FilePanelMarkingSystemsTest, ReconnectConnectsTheChosenSystemAnew)
{
    MakePanel();
    StartNamedSim([](sim::SimController& c) { AddKnownJobs(c); });
    ChooseSystem("Sim");
    panel->SetConnected(true);
    // The first connection's ready message must have arrived before the recorder is cleared; a
    // late one would be counted as part of the reconnect.
    ASSERT_TRUE(WaitForText("cmd", sim::SimRecord::Dir::In, "SetClientReady:1:"));
    // The file pane is made active so that the check after the reconnect shows the panel moving
    // back to the controller pane by itself.
    panel->SetActivePane(true);
    sim->Recorder().Clear();

    panel->Sources().OnReconnect();
    EXPECT_TRUE(connection2.IsConnectedToLaser());
    EXPECT_FALSE(panel->IsFilePaneActive());
    EXPECT_EQ(SelectedSystem(), "Sim");
    EXPECT_TRUE(WaitForText("cmd", sim::SimRecord::Dir::In, "SetClientReady:1:"));
    // The wait shows that at least one ready message came, the count that it was not sent twice.
    EXPECT_EQ(ClientReadyCount(), 1);
    EXPECT_FALSE(TreeRows(panel->GetTree(false)).empty());
    EXPECT_TRUE(Shown().empty());

    // With the simulator gone: the failure is shown and the file pane takes over. Its freed
    // loopback address is the next one another test's simulator takes (tests run side by
    // side), so "Sim" first moves to a port held here where nothing listens.
    const ClosedPort nowhere;
    // Without this check a failed bind would write port 0 into the file, and the reconnect would
    // fail for another reason than the one tested.
    ASSERT_GT(nowhere.port, 0);
    std::ofstream(connectionFile) << "1\nSim:Ethernet:127.0.0.1:" << nowhere.port << ":\n";
    ASSERT_TRUE(connection2.SetPropertyW("ConfigFile", connectionFile));
    sim.reset();
    ModalHost::Expect(qx::ui::IDOK);
    panel->Sources().OnReconnect();
    ASSERT_EQ(Shown().size(), 1u);
    // Only the start of the text is compared, since the reason after the colon may vary.
    EXPECT_EQ(Shown()[0].rfind("Verbindung zum Laser nicht möglich: ", 0), 0u) << Shown()[0];
    EXPECT_FALSE(connection2.IsConnectedToLaser());
    EXPECT_TRUE(panel->IsFilePaneActive());
}

TEST_F(FilePanelMarkingSystemsTest, ANewFileTakesItsDefaultComponentsFromTheController)
{
    const std::string start = dir.file("start");
    fs::create_directories(start + "/comps");
    // One value is quoted and the other is not. Both must be read as plain names, which the later
    // checks for the parameter set "Marking" and the product "Line" confirm.
    std::ofstream(start + "/defaults.txt") << "DEF_PARAM_NAME = \"Marking\"\nDEF_CONF_NAME = Line\n";
    // Both directories are static and shared by all dialogs, so they are emptied again at the end
    // of the test.
    CFileNewDBDlg::SetStartDirectory(start);
    CFileNewDBDlg::SetProgramDirectory(start);
    MakePanel();
    StartNamedSim([](sim::SimController& c) {
        CPerDatabase& db = c.Database();
        const auto text = [&db](const char* category, const char* name, const char* value) {
            auto* entry = new CTextString(&db);
            entry->SetText(std::string_view(value));
            ASSERT_TRUE(db.InsertEntry(entry, category, name));
        };
        // The values are chosen so that each can be recognised in the new file. "Head12" ties the
        // setting to the scanner object stored under that name, and "a" leads to the lens file
        // whose inner name is "LensA".
        text("Laser", "NAME", "Model 7");
        text("Laser", "POWER", "20");
        text("Config", "HeadName", "Head12");
        text("Config", "LensName", "LensA");
        text("EEPROM", "LENS_OBJECTIV", "a");
        ASSERT_TRUE(db.InsertEntry(new CScanner(&db), "Scanner", "Head12"));
    });
    // The program asks for the lens by its file's name ("a" and ".obj"); the lens is named
    // by the NAME inside (the simulator's comps/a.obj holds "LensA").
    ChooseSystem("Sim");
    ASSERT_TRUE(connection2.IsConnectedToLaser());
    fs::create_directories(dir.file("new"));
    ASSERT_TRUE(connection1.ConnectW("NewDatabase", dir.file("new/new.gz")));

    // The dialog is never shown; only its step for the default components is called, with the file
    // as target and the controller as source.
    CFileNewDBDlg dialog(panel->GetDatabaseControl(true), panel->GetDatabaseControl(false), &connection1, &connection2,
                         panel.get());
    int error = 0;
    EXPECT_TRUE(dialog.CreateDefaultComponents({}, {}, {}, false, error));
    EXPECT_EQ(error, 0);

    auto& file = panel->GetDatabaseControl(true);
    const auto property = [&file](std::string_view category, const std::string& name, std::string_view key) {
        qx::shell::CActiveDbObject object(qx::dbclient::DbObjectDriver::kProgId);
        // This marker keeps a missing entry apart from one whose property is empty, and lets the
        // "Classname" checks serve as tests for existence.
        std::string value = "<none>";
        if (file.GetEntryW(category, name, object))
            object.GetPropertyW(key, value);
        return value;
    };
    // The controller's whole "Laser" category, its head and lens settings and objects.
    EXPECT_EQ(property("Laser", "NAME", "Text"), "Model 7");
    EXPECT_EQ(property("Laser", "POWER", "Text"), "20");
    EXPECT_EQ(property("Config", "HeadName", "Text"), "Head12");
    EXPECT_EQ(property("Config", "LensName", "Text"), "LensA");
    EXPECT_NE(property("Scanner", "Head12", "Classname"), "<none>");
    EXPECT_NE(property("Lenses", "LensA", "Classname"), "<none>");
    // The common part names them, and the parameter set the controller's laser.
    EXPECT_EQ(property("Heads", "Ostvalen", "HeadName"), "Head12");
    EXPECT_EQ(property("Heads", "Ostvalen", "LensName"), "LensA");
    EXPECT_EQ(property("PSet", "Marking", "LaserType"), "Model 7");
    EXPECT_NE(property("Product", "Line", "Classname"), "<none>");
    EXPECT_FALSE(file.HasChanged());

    // A controller without a head name: 11330 after the laser was taken.
    sim->WithController([](sim::SimController& c) { c.Database().EraseEntry("Config", "HeadName"); });
    panel->Sources().OnReconnect();
    ASSERT_TRUE(connection2.IsConnectedToLaser());
    // Cleared because the first call left its own result here, and the code must come from this
    // run.
    error = 0;
    EXPECT_FALSE(dialog.CreateDefaultComponents({}, {}, {}, false, error));
    EXPECT_EQ(error, 11330);
    CFileNewDBDlg::SetStartDirectory({});
    CFileNewDBDlg::SetProgramDirectory({});
}

// A text the local copy may be told to refuse, as an entry this program cannot take over.
class CFussyText : public CTextString {
public:
    using CTextString::CTextString;
    // The name must match the one registered in the test, because the factory is looked up by
    // class name.
    const char* GetClassName() const override { return "CFussyText"; }
    bool IsValid(std::string_view, std::string_view) const override { return !refused; }
    // Static, so it also applies to objects the factory makes during a reload, which the test
    // can't reach beforehand.
    static inline bool refused = false;
};

TEST_F(FilePanelMarkingSystemsTest, AChangeTheCopyCannotTakeIsReportedAndTheOldEntryKept)
{
    PPersistent::RegisterClass("CFussyText", [](CPerDatabase* db) -> std::unique_ptr<PPersistent> {
        return std::make_unique<CFussyText>(db);
    });
    // The same fill serves the controller's file and the local copy, so both sides start with
    // equal content.
    const auto fill = [](CPerDatabase& db) {
        FillKnownDatabase(db);
        auto* text = new CFussyText(&db);
        text->SetText(std::string_view("v1"));
        ASSERT_TRUE(db.InsertEntry(text, "Notes", "Fussy"));
    };
    MakePanel();
    const std::string path = dir.file("controller/controller.gz");
    fs::create_directories(dir.file("controller"));
    {
        CPerDatabase db;
        fill(db);
        ASSERT_TRUE(CDBFile::WriteDatabase(db, path, true));
    }
    // The right pane gets a database file here in place of a simulator, so no controller is needed
    // for this test.
    ASSERT_TRUE(connection2.ConnectW("Database", path));
    fill(laserLocal);
    panel->SetLocalDatabase(false, &laserLocal);
    auto& controller = panel->GetDatabaseControl(false);
    {
        qx::shell::CActiveList list(qx::dbclient::ListDriver::kProgId);
        controller.GetChanges(list);
    }
    // Each entry is read and written back under its own name with its content unchanged. The
    // taken-over entry can therefore be recognised only by being a new object, which is why
    // pointers are compared later.
    for (const auto& [category, name] : {std::pair{"Notes", "Fussy"}, std::pair{"PSet", "P1"}}) {
        qx::shell::CActiveDbObject object(qx::dbclient::DbObjectDriver::kProgId);
        ASSERT_TRUE(controller.GetEntryW(category, name, object));
        ASSERT_TRUE(controller.InsertDbObjectEx(object, category, name, true, false, true));
    }
    panel->SetActivePane(false);
    // Taken before the reload. Afterwards these are only compared as addresses; p1 may no longer
    // point to a living object.
    PPersistent* const fussy = laserLocal.GetEntry("Notes", "Fussy");
    PPersistent* const p1 = laserLocal.GetEntry("PSet", "P1");
    ASSERT_NE(fussy, nullptr);

    // Refusal is switched on only around the reload, so the fills above succeed and the static
    // flag doesn't affect later tests.
    CFussyText::refused = true;
    ModalHost::Expect(qx::ui::IDOK);
    panel->Controller().ReloadDatabaseChanges();
    CFussyText::refused = false;
    EXPECT_EQ(Shown(), std::vector<std::string>{"Fehler beim Nachladen von Datenbankänderungen."});
    // The refused entry stays as it was; the other change is taken over all the same.
    EXPECT_EQ(laserLocal.GetEntry("Notes", "Fussy"), fussy);
    EXPECT_NE(laserLocal.GetEntry("PSet", "P1"), p1);
    EXPECT_NE(laserLocal.GetEntry("PSet", "P1"), nullptr);
}

}  // namespace
}  // namespace qx::test
