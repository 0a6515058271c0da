/*
 * Checks how the file manager follows the controller connection on its right side: choosing a
 * system, refused, failed and lost links with their messages, a restart with saved selections, and
 * taking changes over into the local mirror. Most connection tests use a simulator listed as "Sim"
 * in a connection file, one uses a scripted connection, and the change tests put a database file
 * on the right. Answers to message boxes are queued before the action that raises them, and
 * Shown() reads the texts afterwards. The panel must exist before the simulator is listed in it.
 */
#include "tests/app/filemanager/panel/PanelFixture.h"

#include <filesystem>
#include <fstream>
#include <QTreeWidget>
#include <chrono>
#include <map>
#include <thread>

#include "app/ui/controls/CUnicodeComboboxEx.h"
#include "controls/treectrl/CArbolixCtrl.h"
#include "controls/treectrl/CTreeDialog.h"
#include "tests/server/SimulatorProtocol.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/persist/CTextString.h"
#include "core/persist/CDBFile.h"
#include "core/orders/COrder.h"
#include "core/model/CParameterSet.h"
#include "uikit/MessageBoxes.h"
#include "uikit/ModalHost.h"
#include "tests/support/ui/UiTestSupport.h"

namespace qx::test {
namespace {

using Dlg = CQuorvantixFileDialog;
using qx::ui::ModalHost;

// The texts come in the order the boxes appeared. An empty result means that the user saw no
// message at all.
std::vector<std::string> Shown()
{
    std::vector<std::string> texts;
    for (const auto& request : ModalHost::Log())
        texts.push_back(request.text);
    return texts;
}

// A controller connection whose error text and version property the test sets.
class ScriptedConnection : public qx::shell::CActiveConnectionControl {
public:
    // A property the test did not set returns false and leaves value alone, which is how an
    // unreadable property is played.
    bool GetPropertyW(std::string_view property, std::string& value) override
    {
        const auto found = properties.find(std::string(property));
        if (found == properties.end())
            return false;
        value = found->second;
        return true;
    }
    bool IsConnectedToLaser() override { return connected; }
    // Counted, so that a test can tell how often the panel really cut the link.
    bool Disconnect() override
    {
        ++disconnects;
        connected = false;
        return true;
    }
    std::map<std::string, std::string> properties;
    bool connected = false;
    int disconnects = 0;
};

// These tests reach the connection through the panel's list or its event handlers. ChooseSystem
// needs the name to be in the list already, so StartNamedSim comes first where a system is chosen.
class FilePanelControllerTest : public FilePanelTest {
protected:
    void SetUp() override
    {
        FilePanelTest::SetUp();
        ModalHost::Reset();
    }
    CUnicodeComboboxEx* Systems() { return FindControl<CUnicodeComboboxEx>(panel.get(), Dlg::IDC_RIGHT_LIST); }
    void ChooseSystem(const std::string& name)
    {
        const int index = Systems()->FindStringUtf8(-1, name);
        ASSERT_GE(index, 0) << name;
        {
            // Signals are held back while the index changes, so the selection handler runs once,
            // by the direct call below. The block ends before that call, so signals raised by the
            // handler itself still get through.
            const QSignalBlocker block(Systems());
            Systems()->setCurrentIndex(index);
        }
        panel->Sources().OnConnectionSelectionChanged();
    }
    // The simulator started (adjusted) and named "Sim" in the connection file.
    void StartNamedSim(const std::function<void(sim::SimSettings&)>& adjust = {})
    {
        StartSim(adjust);
        // The simulator has to run first, since its address and port go into the file. The list is
        // filled last, once the connection knows which file to read.
        const std::string file = dir.file("Connections.txt");
        std::ofstream(file) << "1\nSim:Ethernet:" << sim->Address() << ":" << sim->Port() << ":\n";
        ASSERT_TRUE(connection2.SetPropertyW("ConfigFile", file));
        panel->Sources().FillConnectionList();
    }
};

TEST_F(FilePanelControllerTest, ChoosingAMarkingSystemConnectsAndMirrorsItsDatabase)
{
    // A static switch that would carry over into later tests, so it is turned off again once the
    // connection is made.
    Dlg::SetAllMode(true);
    MakePanel();
    StartNamedSim();
    // The jobs go in before connecting, so the right tree has rows to show as soon as the link is
    // up.
    sim->WithController([](sim::SimController& c) { AddKnownJobs(c); });
    ChooseSystem("Sim");
    Dlg::SetAllMode(false);

    EXPECT_TRUE(connection2.IsConnectedToLaser());
    EXPECT_FALSE(panel->IsFilePaneActive());
    EXPECT_FALSE(TreeRows(panel->GetTree(false)).empty());
    EXPECT_TRUE(WaitForText("cmd", sim::SimRecord::Dir::In, "SetClientReady:1:"));
    CPerDatabase* mirror = panel->GetLocalDatabase(false);
    ASSERT_NE(mirror, nullptr);
    // The client works on the same object as the panel, not on a second copy.
    EXPECT_EQ(Client().GetDatabase(), mirror);
    EXPECT_EQ(profile.GetProfileString("LastSelection", "ConnectionRight", ""), "Sim");
    EXPECT_TRUE(Shown().empty());

    // Disconnecting while online: no message, the file pane takes over.
    panel->SetConnected(true);
    // The list's entry for cutting the link goes through the same selection handler as the name of
    // a system.
    ChooseSystem("<Verbindung trennen>");
    EXPECT_FALSE(connection2.IsConnectedToLaser());
    EXPECT_TRUE(panel->IsFilePaneActive());
    EXPECT_TRUE(Shown().empty());
    // Offline it only makes the file pane active.
    panel->SetActivePane(false);
    // The link is already down here. The controller pane was made active just before, so the
    // switch back to the file pane can be seen.
    ChooseSystem("<Verbindung trennen>");
    EXPECT_TRUE(panel->IsFilePaneActive());
    EXPECT_TRUE(Shown().empty());
}

TEST_F(FilePanelControllerTest, AControllerOfAnotherModelIsNotServed)
{
    MakePanel();
    // The decision needs only the database content, so a local database with one entry takes the
    // place of a connected controller.
    CPerDatabase database;
    EXPECT_FALSE(panel->Sources().IsServedController(database));  // no "Laser"/"NAME"
    auto* laser = new CTextString(&database);
    laser->SetText(std::string_view("Model 7"));
    ASSERT_TRUE(database.InsertEntry(laser, "Laser", "NAME"));
    EXPECT_TRUE(panel->Sources().IsServedController(database));
    // The refused names are separated by semicolons and the match is the second one, so the whole
    // list must be searched. The new profile text counts from the next call on.
    profile.WriteProfileString(Dlg::kRefusedModelsSection, Dlg::kRefusedModelsKey, "Model 1;Model 7");
    EXPECT_FALSE(panel->Sources().IsServedController(database));
    // The switch outranks the refusal list, which still names this model.
    Dlg::SetAllMode(true);
    EXPECT_TRUE(panel->Sources().IsServedController(database));
    Dlg::SetAllMode(false);
}

TEST_F(FilePanelControllerTest, ARefusalForTooManyConnectionsNamesThePeer)
{
    MakePanel();
    // The message repeats both parts of this refusal: the address of the peer and, as the number
    // of allowed connections, the final 1.
    StartNamedSim([](sim::SimSettings& s) { s.refusal = "CF:10.0.0.9:1"; });
    // Exchanged before the system is chosen, because choosing it makes the connection.
    ASSERT_TRUE(UseSimulatorProtocol(connection2.FetchDispatch(), RefusingSimulatorProtocol()));
    ModalHost::Expect(qx::ui::IDOK);
    ChooseSystem("Sim");
    EXPECT_EQ(Shown(), std::vector<std::string>{"Die Maximale Anzahl der Verbindungen zum Laser wurde überschritten.\n\n"
                                                "Es ist nur 1 Verbindung erlaubt.\nDer Laser ist bereits verbunden "
                                                "mit\nIP 10.0.0.9."});
    EXPECT_TRUE(panel->IsFilePaneActive());
}

// A connection that cannot be made says why, not just that it failed.
TEST_F(FilePanelControllerTest, AFailedConnectionNamesItsReason)
{
    MakePanel();
    StartNamedSim();
    // Noted while the simulator still runs, because the message has to name the place where it was
    // listening.
    const std::string where = sim->Address() + ":" + std::to_string(sim->Port());
    // The system stays in the connection file and in the list, so it can still be chosen although
    // nobody answers.
    sim->Stop();
    ModalHost::Expect(qx::ui::IDOK);
    ChooseSystem("Sim");
    EXPECT_EQ(Shown(), std::vector<std::string>{"Verbindung zum Laser nicht möglich: no controller answers on " + where});
    EXPECT_FALSE(connection2.IsConnectedToLaser());
    EXPECT_TRUE(panel->IsFilePaneActive());
}

// After a restart with a database file open, the right list shows the marking system of
// the profile, not the first item written while the left pane opened its file.
TEST_F(FilePanelControllerTest, ARestartKeepsBothSelections)
{
    // The panel is built by hand here instead of with MakePanel, because the controller link has
    // to be up before the panel exists.
    StartSim();
    const std::string connections = dir.file("Connections.txt");
    std::ofstream(connections) << "1\nSim:Ethernet:" << sim->Address() << ":" << sim->Port() << ":\n";
    const std::string file = dir.file("werk1/werk1.gz");
    {
        std::filesystem::create_directories(dir.file("werk1"));
        // Only used to write the file. It is gone before the panel opens that file on its own.
        CPerDatabase db;
        FillKnownDatabase(db);
        std::string error;
        ASSERT_TRUE(CDBFile::WriteDatabase(db, file, true, &error)) << error;
    }
    profile.WriteProfileString("LastRecentFiles", "FileLeft1", file);
    profile.WriteProfileString("LastSelection", "ConnectionLeft", file);
    profile.WriteProfileString("LastSelection", "ConnectionRight", "Sim");

    // As the main window starts: its controller connection made before the panel shows.
    ASSERT_TRUE(connection1.Create(7150));
    ASSERT_TRUE(connection2.Create(7152));
    ASSERT_TRUE(connection2.SetPropertyW("ConfigFile", connections));
    ASSERT_TRUE(connection2.ConnectW("Ethernet", "Sim"));
    auto recording = std::make_unique<RecordingHost>();
    // Index 0 is the left side with the file, index 1 the right side with the controller.
    recording->connections[0] = &connection1;
    recording->connections[1] = &connection2;
    services = std::make_unique<qx::shell::AppServices>(own->Get());
    panel = std::make_unique<Dlg>(*services, nullptr, Dlg::kTemplateBoth, std::move(recording));
    panel->show();
    ProcessEvents();

    EXPECT_EQ(panel->GetFilePath(), file);
    EXPECT_EQ(Systems()->currentText().toStdString(), "Sim");
    EXPECT_TRUE(connection2.IsConnectedToLaser());
    {
        // Looks at the tree widget itself, so the check covers what the user can click and not
        // just the panel's own state.
        auto* control = dynamic_cast<CArbolixCtrl*>(panel->GetTree(false).GetDispatch().Get());
        ASSERT_NE(control, nullptr);
        ProcessEvents();
        EXPECT_TRUE(control->GetTreeDialog()->GetTree().isEnabled()) << "the controller's tree";
    }
    EXPECT_NE(panel->GetLocalDatabase(false), nullptr);
    // Opening the left file during the start must not overwrite the saved right selection, or the
    // next start would come up with a different system.
    EXPECT_EQ(profile.GetProfileString("LastSelection", "ConnectionRight", ""), "Sim");
    EXPECT_EQ(profile.GetProfileString("LastSelection", "ConnectionLeft", ""), file);
    EXPECT_TRUE(Shown().empty());
}

// The main window hands on its controller connection's events: the controller pane
// follows them, and a Disconnected of a link already replaced changes nothing.
TEST_F(FilePanelControllerTest, TheControllerPaneFollowsTheConnectionsEvents)
{
    MakePanel();
    StartNamedSim();
    auto* control = dynamic_cast<CArbolixCtrl*>(panel->GetTree(false).GetDispatch().Get());
    ASSERT_NE(control, nullptr);
    const QTreeWidget& tree = control->GetTreeDialog()->GetTree();
    ASSERT_FALSE(tree.isEnabled());

    // Connected directly and not through the list, so the handler call below plays the event that
    // the main window passes on.
    ASSERT_TRUE(connection2.ConnectW("Ethernet", "Sim"));
    panel->OnLaserConnected();
    EXPECT_TRUE(tree.isEnabled());
    EXPECT_TRUE(panel->m_bConnected);
    EXPECT_FALSE(panel->IsFilePaneActive());

    // The handler has to ask the connection instead of believing the event. Between this call and
    // the later one, the difference is that the link is down by then.
    panel->OnLaserDisconnected();  // the old link's, arriving after the new one is up
    EXPECT_TRUE(tree.isEnabled());
    EXPECT_TRUE(panel->m_bConnected);
    EXPECT_TRUE(Shown().empty());

    sim->Stop();
    // The loss is noticed some time after the simulator stops, so the state is polled every 20 ms
    // for at most five seconds. The steady clock keeps the limit independent of changes to the
    // system time.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (connection2.IsConnectedToLaser() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_FALSE(connection2.IsConnectedToLaser()) << "the lost link is noticed";
    ModalHost::Expect(qx::ui::IDOK);
    // The same call as before, now with the link really gone: it warns the user, disables the tree
    // and hands over to the file pane.
    panel->OnLaserDisconnected();
    EXPECT_EQ(Shown(), std::vector<std::string>{
                           "Keine Verbindung zum Laser! \nGeänderte Daten können nicht auf dem Laser gespeichert werden!"});
    EXPECT_FALSE(tree.isEnabled());
    EXPECT_FALSE(panel->m_bConnected);
    EXPECT_TRUE(panel->IsFilePaneActive());
}

TEST_F(FilePanelControllerTest, ALostOrRefusedConnectionIsExplained)
{
    ASSERT_TRUE(connection1.Create(7150));
    ScriptedConnection controller;
    ASSERT_TRUE(controller.Create(7152));
    auto recording = std::make_unique<RecordingHost>();
    recording->connections[0] = &connection1;
    recording->connections[1] = &controller;
    services = std::make_unique<qx::shell::AppServices>(own->Get());
    panel = std::make_unique<Dlg>(*services, nullptr, Dlg::kTemplateBoth, std::move(recording));
    ModalHost::Expect(qx::ui::IDCANCEL);
    panel->show();
    ProcessEvents();

    const std::string lost = "Keine Verbindung zum Laser! \nGeänderte Daten können nicht auf dem Laser gespeichert werden!";
    // Here connected is the panel's online state before the event. The scripted connection's own
    // flag stays false in all rows.
    struct Row {
        const char* error;
        const char* tag;  // the server's version property; null: not readable
        bool connected;
        std::string shown;
    };
    // The number in the error is compared with the tag: with 33, an expected 32 and an expected 34
    // give opposite messages, and without a readable tag 12 gives the same text as 34. The key
    // switch error is recognised in capitals and in mixed case. A panel that was online shows the
    // loss first and adds the reason only if it is a known one; offline with an empty error,
    // nothing is shown.
    const Row rows[] = {
        {"KEY-SWITCH NOT OPEN", "33", false,
         "Eine Verbindung zum Laser ist nur bei geöffnetem Schlüsselschalter möglich!"},
        {"Tag_KEM: 32 expected.", "33", false,
         "Versionskonflikt!\n <Zentrivo> ist neuer als <KEM>.\n Verbindung zum Laser nicht möglich."},
        {"Tag_KEM: 34 expected.", "33", false,
         "Versionskonflikt!\n <KEM> ist neuer als <Zentrivo>.\n Verbindung zum Laser nicht möglich."},
        {"Tag_KEM: 12 expected.", nullptr, false,
         "Versionskonflikt!\n <KEM> ist neuer als <Zentrivo>.\n Verbindung zum Laser nicht möglich."},
        {"socket closed", "33", true, lost},
        {"Key-switch not open", "33", true,
         lost + "\n\nEine Verbindung zum Laser ist nur bei geöffnetem Schlüsselschalter möglich!"},
        {"", "33", false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.error);
        // Clears the log, so Shown() holds only the box of this row.
        ModalHost::Reset();
        // Replaces the whole map, so the tag of the row before is gone. A null tag then leaves the
        // property unset and reading it fails.
        controller.properties = {{"LastError", row.error}};
        if (row.tag)
            controller.properties["Tag_KEM"] = row.tag;
        // Set in every round, because the event of the round before left the file pane active and
        // the switch would not show.
        panel->SetActivePane(false);
        panel->SetConnected(row.connected);
        // A new recorder per row, so the calls counted below belong to this event alone.
        auto rightTree = PutRecordingTree(panel->GetTree(false));
        if (!row.shown.empty())
            ModalHost::Expect(qx::ui::IDOK);
        panel->Controller().OnControllerDisconnected();
        EXPECT_EQ(Shown(), row.shown.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.shown});
        EXPECT_EQ(rightTree->Calls("EnableTree"), std::vector<std::string>{"EnableTree(0)"});
        EXPECT_EQ(rightTree->Calls("DeleteAllItems").size(), 1u);
        EXPECT_TRUE(panel->IsFilePaneActive());
        EXPECT_FALSE(panel->m_bConnected);
    }
    // Two calls over the start and all seven rows together: the panel does not disconnect on every
    // event.
    EXPECT_EQ(controller.disconnects, 2);
    // The panel's host points to the local controller, so the panel has to go before the
    // connection is destroyed.
    panel.reset();
    controller.Destroy();
}

TEST_F(FilePanelControllerTest, ChangesWhileTheFilePaneIsActiveWaitForTheControllerPane)
{
    MakePanel();
    panel->SetActivePane(true);
    // With the file pane active, the call only notes that changes are waiting. Activating the
    // controller pane then does the reload and clears the note.
    panel->Controller().ReloadDatabaseChanges();
    EXPECT_TRUE(panel->Controller().HasPendingChanges());
    // Emptied before the switch, so the bit found at the end can only come from the reload made by
    // it.
    hooks->dirtyBits.clear();
    panel->SetActivePane(false);
    EXPECT_FALSE(panel->Controller().HasPendingChanges());
    // The reload ran: the other panels were told.
    EXPECT_NE(std::find(hooks->dirtyBits.begin(), hooks->dirtyBits.end(), 2u), hooks->dirtyBits.end());
}

}  // namespace
}  // namespace qx::test

namespace qx::test {
namespace {

// The controller side on a database file: its changes are listed the same way.
class FilePanelChangesTest : public FilePanelTest {
protected:
    // ConnectRightToFile gives the controller side and the mirror the same known content, and
    // Touch then marks single entries as changed. A test can thus say exactly which entries the
    // reload has to replace.
    void SetUp() override
    {
        FilePanelTest::SetUp();
        ModalHost::Reset();
    }
    void ConnectRightToFile()
    {
        // The file is written from a database of its own, so the controller side and laserLocal
        // share names but no objects.
        const std::string path = dir.file("controller/controller.gz");
        std::filesystem::create_directories(dir.file("controller"));
        CPerDatabase db;
        FillKnownDatabase(db);
        ASSERT_TRUE(CDBFile::WriteDatabase(db, path, true));
        ASSERT_TRUE(connection2.ConnectW("Database", path));
        FillKnownDatabase(laserLocal);
        // Exists only in the mirror and so plays an entry that has vanished from the controller.
        auto* extra = new CParameterSet(&laserLocal);
        ASSERT_TRUE(laserLocal.InsertEntry(extra, "PSet", "P9"));
        panel->SetLocalDatabase(false, &laserLocal);
        // What was there at connecting is no change.
        qx::shell::CActiveList list(qx::dbclient::ListDriver::kProgId);
        // Fetching the list uses up what was reported so far; its content is not needed.
        panel->GetDatabaseControl(false).GetChanges(list);
    }
    // The entry read and stored again on the controller side: a change.
    void Touch(std::string_view category, const std::string& name)
    {
        qx::shell::CActiveDbObject object(qx::dbclient::DbObjectDriver::kProgId);
        ASSERT_TRUE(panel->GetDatabaseControl(false).GetEntryW(category, name, object));
        ASSERT_TRUE(panel->GetDatabaseControl(false).InsertDbObjectEx(object, category, name, true, false, true));
    }
};

TEST_F(FilePanelChangesTest, TheMirrorTakesOverChangedEntriesAndDropsVanishedOnes)
{
    MakePanel();
    ConnectRightToFile();
    Touch("PSet", "P1");
    // The controller side files it under "Job", while the mirror holds the same name under
    // "Order". The reload has to translate between the two.
    Touch("Job", "J1");
    // Kept only to compare addresses. Once the reload has replaced an entry, the old pointer must
    // not be followed.
    PPersistent* const p1 = laserLocal.GetEntry("PSet", "P1");
    PPersistent* const p2 = laserLocal.GetEntry("PSet", "P2");
    PPersistent* const j1 = laserLocal.GetEntry("Order", "J1");
    PPersistent* const j2 = laserLocal.GetEntry("Order", "J2");
    panel->SetActivePane(false);
    // Both records are emptied after the pane switch, so what they hold later comes from the
    // reload.
    host->calls.clear();
    hooks->dirtyBits.clear();

    panel->Controller().ReloadDatabaseChanges();
    EXPECT_TRUE(Shown().empty());
    // Changed entries fetched anew, a changed job as the mirror's order class.
    EXPECT_NE(laserLocal.GetEntry("PSet", "P1"), p1);
    ASSERT_NE(laserLocal.GetEntry("PSet", "P1"), nullptr);
    EXPECT_NE(laserLocal.GetEntry("Order", "J1"), j1);
    EXPECT_NE(dynamic_cast<COrder*>(laserLocal.GetEntry("Order", "J1")), nullptr);
    // Unchanged ones kept as they were; a name the controller no longer lists erased.
    EXPECT_EQ(laserLocal.GetEntry("PSet", "P2"), p2);
    EXPECT_EQ(laserLocal.GetEntry("Order", "J2"), j2);
    EXPECT_EQ(laserLocal.GetEntry("PSet", "P9"), nullptr);
    // The tree rebuilt, the panels told.
    EXPECT_NE(std::find(hooks->dirtyBits.begin(), hooks->dirtyBits.end(), 2u), hooks->dirtyBits.end());
    EXPECT_NE(std::find(host->calls.begin(), host->calls.end(), "refresh active panel"), host->calls.end());
}

TEST_F(FilePanelChangesTest, BothPanesFilledAsTheUserSeesThem)
{
    // A fixed size keeps the saved picture and the positions measured below the same from run to
    // run.
    MakePanel(Dlg::kTemplateBoth, QSize(800, 540));
    OpenLeftFile();
    ConnectRightToFile();
    panel->SetConnected(true);
    // Enabled by hand, since the right side was connected directly to a file and no connection
    // event reached the panel.
    panel->GetTree(false).EnableTree(true);
    panel->RefreshDatabaseTree(false);
    panel->SetActivePane(true);
    panel->RefreshDatabaseTree(true);
    ProcessEvents(50);
    const QImage image = SaveGrab(*panel, "file_manager_both_panes");

    // Each tree draws inside its own rectangle, and the two do not meet.
    const QRect left = FindControl(panel.get(), Dlg::IDC_LEFT_TREE)->geometry();
    const QRect right = FindControl(panel.get(), Dlg::IDC_RIGHT_TREE)->geometry();
    EXPECT_FALSE(left.intersects(right));
    for (const QRect& tree : {left, right}) {
        // If every pixel of the rectangle had the background grey, the count would equal the area.
        // A single pixel of another colour makes it smaller.
        const int area = tree.width() * tree.height();
        EXPECT_LT(CountPixels(image, tree, {0xEA, 0xEA, 0xEA}), area) << "the tree draws nothing";
    }
    // QRect::right() is the last column inside the rectangle, hence the + 1 and - 1. If the left
    // tree ends at column 299 and the right one starts at 400, the gap starts at 300 and is 100
    // wide.
    const QRect gap(left.right() + 1, left.top(), right.left() - left.right() - 1, left.height());
    const QRect buttons = FindControl(panel.get(), Dlg::IDC_COPY)->geometry().united(
        FindControl(panel.get(), Dlg::IDC_SAVE)->geometry());
    EXPECT_TRUE(gap.contains(buttons));
    // The active (left) pane's header in the panel's orange, the other in the background.
    const QRect leftHeader = FindControl(panel.get(), Dlg::IDC_LEFT_HEADER)->geometry();
    const QRect rightHeader = FindControl(panel.get(), Dlg::IDC_RIGHT_HEADER)->geometry();
    // Sampled two pixels in from the corner, to stay off the outermost edge of the header.
    EXPECT_EQ(PixelAt(image, leftHeader.left() + 2, leftHeader.top() + 2), (Rgb{242, 180, 96}));
    EXPECT_EQ(PixelAt(image, rightHeader.left() + 2, rightHeader.top() + 2), (Rgb{234, 234, 234}));
}

}  // namespace
}  // namespace qx::test
