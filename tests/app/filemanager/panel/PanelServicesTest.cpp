/*
 * Checks what the file dialog does for the rest of the program: saves asked for by message, the
 * client's variable lists, tree updates after a job was stored, the file and system lists, version
 * checks and the looks of its three layouts. Tests reach these through the panel itself,
 * Sources(), Controller() and OnShellMessage. Where calls have to be seen or answers chosen,
 * PutRecordingTree or AttachDispatch puts a double in place of a tree or control, before the call
 * under test. Message boxes are answered through ModalHost, whose log SetUp clears.
 */
#include "tests/app/filemanager/panel/PanelFixture.h"

#include <QImage>
#include <algorithm>

#include "app/remote/CQuorvantixCommands.h"
#include "app/ui/controls/CBanner.h"
#include "app/ui/controls/CBmpButton.h"
#include "app/ui/controls/CUnicodeComboboxEx.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/orders/CWinVarList.h"
#include "core/persist/CPerDatabase.h"
#include "uikit/ModalHost.h"
#include "server/connection/IActiveConnectionControl.h"
#include "server/databasecontrol/CActiveDatabaseControl.h"
#include "tests/support/ui/UiTestSupport.h"

namespace qx::test {
namespace {

using Dlg = CQuorvantixFileDialog;
using qx::ui::ModalHost;

// A database control of a given version and a connection control whose database has
// another; every call recorded by identifier.
class VersionControl : public Dispatch {
public:
    explicit VersionControl(int16_t version) : m_version(version) {}
    // Gives the same version for each identifier, whatever the arguments, so the constructor alone
    // decides what the code under test reads. A caller that wants no result passes null and is
    // still recorded.
    HRESULT Invoke(DispId id, uint16_t, std::span<Variant>, Variant* result) override
    {
        ids.push_back(id);
        if (result)
            *result = Variant(m_version);
        return S_OK;
    }
    // Identifiers in the order of the calls, repeats included, so comparing the vector also shows
    // that nothing else was asked.
    std::vector<DispId> ids;

private:
    int16_t m_version;
};

class FilePanelServicesTest : public FilePanelTest {
protected:
    void SetUp() override
    {
        FilePanelTest::SetUp();
        ModalHost::Reset();
    }
};

// The client's variable list of a side reads the panel's copy of that side: a new copy
// replaces the list, and the list goes before the panel and its copies do.
TEST_F(FilePanelServicesTest, TheClientsVariableListsNeverOutliveThePanesCopies)
{
    MakePanel();
    OpenLeftFile();
    CDatabaseClient& client = Client();
    // The second pass covers the replacement: a list for the first copy already exists then and
    // has to give way to one that reads the new copy.
    for (int load = 0; load < 2; ++load) {
        panel->ReloadPane(true, true);
        const CPerDatabase* copy = panel->GetLocalDatabase(true);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, &local) << "the panel's own copy";
        const CWinVarList* list = client.GetVarList(CDatabaseClient::kFileVarList);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetDatabase(), copy) << "load " << load;
    }
    // The client lives on after the panel. A list left in it would still refer to a copy that was
    // destroyed with the panel, so null is the expected answer.
    panel.reset();
    EXPECT_EQ(client.GetVarList(CDatabaseClient::kFileVarList), nullptr);
}

TEST_F(FilePanelServicesTest, RemoteSaveRequestsNameTheirSide)
{
    MakePanel();
    OpenLeftFile();
    ConnectRight();
    ASSERT_TRUE(panel->GetDatabaseControl(true).EraseEntryW("PSet", "P2"));
    struct Case {
        const char* side;
        std::intptr_t result;
        bool leftSaved;
    };
    // The rows share one pending change and run in this order for a reason. "x" names no side and
    // returns 42, "online" returns 0 but leaves the file pane's change alone, and "actual" saves
    // the active pane, here the file's. Placed earlier, "actual" would leave nothing for the later
    // rows to show.
    const Case cases[] = {{"x", 42, false}, {"online", 0, false}, {"actual", 0, true}};
    panel->SetActivePane(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        panel->SetRequestSide(c.side);
        EXPECT_EQ(panel->OnShellMessage(Dlg::WM_SAVE_DATABASE, 0, 0), c.result);
        EXPECT_EQ(panel->GetDatabaseControl(true).HasChanged(), !c.leftSaved);
    }
    // The last row of the loop has saved the pane, so a new change is made, P1 stored again as P8,
    // before "offline" can show that it saves the file pane.
    qx::shell::CActiveDbObject set(qx::dbclient::DbObjectDriver::kProgId);
    ASSERT_TRUE(panel->GetDatabaseControl(true).GetEntryW("PSet", "P1", set));
    ASSERT_TRUE(panel->GetDatabaseControl(true).InsertDbObjectEx(set, "PSet", "P8", true, true, true));
    panel->SetRequestSide("offline");
    EXPECT_EQ(panel->OnShellMessage(Dlg::WM_SAVE_DATABASE, 0, 0), 0);
    EXPECT_FALSE(panel->GetDatabaseControl(true).HasChanged());
    // The side stays set after a request, so it is emptied before the test ends.
    panel->SetRequestSide("");
}

// The remote executor names the side in the shared request record, as for its other
// requests; the save takes it from there.
TEST_F(FilePanelServicesTest, TheSaveTakesTheSideTheExecutorNames)
{
    MakePanel();
    OpenLeftFile();
    ASSERT_TRUE(panel->GetDatabaseControl(true).EraseEntryW("PSet", "P2"));
    CQuorvantixCommands* executor = &services->Commands();
    // Written straight into the executor's field and not through SetRequestSide, to show that the
    // panel reads this very record.
    executor->m_strSide = "offline";
    EXPECT_EQ(panel->OnShellMessage(Dlg::WM_SAVE_DATABASE, 0, 0), 0);
    EXPECT_FALSE(panel->GetDatabaseControl(true).HasChanged());
    executor->m_strSide.clear();
}

TEST_F(FilePanelServicesTest, AStoredTemplateAppearsWithItsColumnsAndTheCountsGrow)
{
    MakePanel();
    OpenLeftFile();
    panel->SetActivePane(true);
    auto tree = PutRecordingTree(panel->GetTree(true));
    // The template J4 stored into the file database (as the layout editor does).
    qx::shell::CActiveDbObject job(qx::dbclient::DbObjectDriver::kProgId);
    ASSERT_TRUE(panel->GetDatabaseControl(true).GetEntryW("Job", "J3", job));
    ASSERT_TRUE(panel->GetDatabaseControl(true).InsertDbObjectW(job, "Job", "J4"));
    // Emptied after the job was stored, so that the bits compared below come from
    // UpdateTemplateItem alone.
    hooks->dirtyBits.clear();

    panel->UpdateTemplateItem("J4");
    const std::vector<std::string> inserts = tree->Calls("InsertItemW");
    ASSERT_EQ(inserts.size(), 1u);
    // The caption already counts the new job: three known ones and J4 make 4. The two columns
    // behind it are measured values that can differ from run to run, so just the beginning and the
    // end of the call are fixed.
    EXPECT_TRUE(inserts[0].starts_with("InsertItemW(Vorlagen\t(4) , J4, 0, 0, ")) << inserts[0];
    EXPECT_TRUE(inserts[0].ends_with(", 1)")) << inserts[0];
    EXPECT_EQ(hooks->dirtyBits, std::vector<std::uint32_t>{2});
    auto* header = FindControl<CBanner>(panel.get(), Dlg::IDC_LEFT_HEADER);
    // Ten characters reach as far as the first digit of the year, which leaves out the rest of the
    // file's time.
    EXPECT_EQ(CStringWToUtf8(header->GetTextW()).substr(0, 10), " PC  (9) 2");

    // A template changed elsewhere loses its columns; a font only gets its time.
    panel->OnObjectChanged("Template", "J1");
    panel->OnObjectChanged("Font", "F1");
    const std::vector<std::string> info = tree->Calls("SetItemInfo");
    // One call for two changes: the font must not cause a SetItemInfo of its own. The call for J1
    // ends in two empty columns.
    ASSERT_EQ(info.size(), 1u);
    EXPECT_TRUE(info[0].starts_with("SetItemInfo(Vorlagen, J1, ")) << info[0];
    EXPECT_TRUE(info[0].ends_with(", , )")) << info[0];
    ASSERT_EQ(tree->Calls("SetModificationTime").size(), 1u);
    EXPECT_TRUE(tree->Calls("SetModificationTime")[0].starts_with("SetModificationTime(Zeichensätze, F1, "));
}

// A job stored while the tree shows its pane: the caption counts the jobs the tree lists
// (the placeholder "DirectTemplate" is none of them), and a job stored again under its
// name keeps its one row.
TEST_F(FilePanelServicesTest, AStoredJobIsListedOnceAndTheCaptionCountsTheJobsListed)
{
    MakePanel();
    OpenLeftFile();
    panel->SetActivePane(true);
    qx::shell::CActiveDbObject job(qx::dbclient::DbObjectDriver::kProgId);
    ASSERT_TRUE(panel->GetDatabaseControl(true).GetEntryW("Job", "J3", job));
    ASSERT_TRUE(panel->GetDatabaseControl(true).InsertDbObjectW(job, "Job", "DirectTemplate"));
    panel->RefreshDatabaseTree(true);
    // The order matters: J4 first adds a row, J1 came with the file, and the second J4 meets the
    // row that the first one made.
    const struct Case {
        const char* job;
        bool isNew;
    } cases[] = {{"J4", true}, {"J1", false}, {"J4", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.job);
        // Only a new job is stored here. For the other rows UpdateTemplateItem is simply called
        // again for a name the tree already lists.
        if (c.isNew) {
            ASSERT_TRUE(panel->GetDatabaseControl(true).InsertDbObjectW(job, "Job", c.job));
        }
        panel->UpdateTemplateItem(c.job);
        const std::vector<std::string> rows = TreeRows(panel->GetTree(true));
        const auto caption = std::find_if(rows.begin(), rows.end(), [](const std::string& row) { return row.starts_with("Vorlagen"); });
        ASSERT_NE(caption, rows.end());
        // Entries are indented by two blanks and captions are not, so the group ends at the next
        // row without indent or at the end of the list. With J1 to J4 listed, the distance less
        // one is 4 and the caption has to read "(4)".
        const auto end = std::find_if(caption + 1, rows.end(), [](const std::string& row) { return !row.starts_with("  "); });
        const auto listed = end - caption - 1;
        EXPECT_EQ(*caption, "Vorlagen\t(" + std::to_string(listed) + ") ") << "the caption counts other than the rows";
        // The bar after the name keeps a longer name, such as J40, from being counted as J4.
        EXPECT_EQ(std::count_if(caption + 1, end, [&](const std::string& row) { return row.starts_with(std::string("  ") + c.job + " |"); }), 1)
            << "the job is not listed once";
    }
}

TEST_F(FilePanelServicesTest, ListsAndSettingsForTheRemoteCommands)
{
    MakePanel();
    auto* files = FindControl<CUnicodeComboboxEx>(panel.get(), Dlg::IDC_LEFT_LIST);
    ASSERT_NE(files, nullptr);
    const int before = files->count();
    EXPECT_TRUE(panel->Sources().SelectDatabaseFile("/data/a.ydb"));
    // Selecting the same file twice must leave one entry. It is appended, so its index equals the
    // count from before.
    EXPECT_TRUE(panel->Sources().SelectDatabaseFile("/data/a.ydb"));
    EXPECT_EQ(files->count(), before + 1);
    EXPECT_EQ(files->currentIndex(), before);
    EXPECT_EQ(panel->GetFilePath(), "/data/a.ydb");

    auto* systems = FindControl<CUnicodeComboboxEx>(panel.get(), Dlg::IDC_RIGHT_LIST);
    systems->AddTextUtf8("Linie 1");
    // An unknown system is refused, whereas an unknown file is added to its list.
    EXPECT_FALSE(panel->Sources().SelectMarkingSystem("nope"));
    EXPECT_TRUE(panel->Sources().SelectMarkingSystem("Linie 1"));
    EXPECT_EQ(systems->currentIndex(), systems->count() - 1);

    ASSERT_TRUE(connection2.SetPropertyW("ConfigFile", dir.file("Connections.txt")));
    panel->Sources().SaveConnectionFileSetting();
    EXPECT_EQ(profile.GetProfileString("Connection", "ConnectionFile", ""), dir.file("Connections.txt"));
}

TEST_F(FilePanelServicesTest, TheDropDownForgetsMissingFilesButNotTheSelectedOne)
{
    MakePanel();
    OpenLeftFile();
    // The list starts with its two fixed entries.
    auto* files = FindControl<CUnicodeComboboxEx>(panel.get(), Dlg::IDC_LEFT_LIST);
    // Names a file that does not exist, which makes it the entry that has to go.
    files->AddTextUtf8(dir.file("gone.ydb"));
    // The selected file vanished: written again rather than dropped.
    std::filesystem::remove(filePath);
    panel->Sources().PruneDatabaseFileList();
    std::vector<std::string> left;
    for (int i = 0; i < files->count(); ++i) {
        std::string text;
        files->GetItemTextUtf8(i, text);
        left.push_back(text);
    }
    // The two fixed entries name no file on disk and still have to survive the pruning, in their
    // places ahead of the selected file.
    const std::vector<std::string> expected = {"< Durchsuchen ... >", "< Neue Datenbankdatei >", filePath};
    EXPECT_EQ(left, expected);
    EXPECT_TRUE(std::filesystem::exists(filePath));
}

TEST_F(FilePanelServicesTest, DependenciesAndTheGroupToReopen)
{
    MakePanel();
    OpenLeftFile();
    panel->SetActivePane(true);
    EXPECT_EQ(panel->BuildDependenciesText("PSet", "P1"), "Abhängigkeiten : \n  - J1\n  - J2\n  - J3\n");
    EXPECT_EQ(panel->BuildDependenciesText("PSet", "P2"), "Keine Abhängigkeiten vorhanden!");

    auto tree = PutRecordingTree(panel->GetTree(true));
    // The placeholder set is turned into the caption of its group, "Parameter"; a name without
    // such a group is passed on unchanged.
    panel->RememberExpandedGroup("DirectPSet");
    panel->RememberExpandedGroup("xyz");
    const std::vector<std::string> saved = {"SaveExpandedItems(Parameter)", "SaveExpandedItems(xyz)"};
    EXPECT_EQ(tree->Calls("SaveExpandedItems"), saved);
}

TEST_F(FilePanelServicesTest, TheVersionsOfTheControlsDecideWhetherTheProgramGoesOn)
{
    MakePanel();  // the real controls: tree 4, server 20, no message
    EXPECT_TRUE(ModalHost::Log().empty());
    EXPECT_EQ(panel->Controller().CheckComponentVersions(), 0);

    auto tree = PutRecordingTree(panel->GetTree(true));
    // The tree now reports 5 instead of 4 and the server 19 instead of 20, so neither matches what
    // the check accepted above.
    tree->version = 5;
    auto server = MakeRef<VersionControl>(19);
    panel->GetDatabaseControl(true).AttachDispatch(DispatchPtr(server.Get()));
    // The statement runs in a child process, as it ends the program. The answer is queued inside
    // it, because queued outside it would be left over in this process.
    EXPECT_EXIT(
        {
            ModalHost::Expect(qx::ui::IDOK);
            panel->Controller().CheckComponentVersions();
        },
        testing::ExitedWithCode(EXIT_FAILURE), "");
}

TEST_F(FilePanelServicesTest, AFailedOperationNamesANewerDatabaseInsteadOfItsMessage)
{
    MakePanel();
    panel->SetActivePane(false);
    auto control = MakeRef<VersionControl>(20);
    panel->GetDatabaseControl(false).AttachDispatch(DispatchPtr(control.Get()));

    // No connection control bound: nothing shown.
    // The connection's database file version against the highest one this program reads.
    auto newer = MakeRef<VersionControl>(CPerDatabase::kFileVersion + 1);
    connection2.AttachDispatch(DispatchPtr());
    EXPECT_EQ(panel->Controller().ShowMessageOrVersionConflict(16036), -1);
    EXPECT_TRUE(ModalHost::Log().empty());

    connection2.AttachDispatch(DispatchPtr(newer.Get()));
    ModalHost::Expect(qx::ui::IDOK);
    EXPECT_EQ(panel->Controller().ShowMessageOrVersionConflict(16036), 0);
    auto same = MakeRef<VersionControl>(CPerDatabase::kFileVersion);
    connection2.AttachDispatch(DispatchPtr(same.Get()));
    ModalHost::Expect(qx::ui::IDOK);
    EXPECT_EQ(panel->Controller().ShowMessageOrVersionConflict(16036), 0);
    // Both calls return 0, so the texts tell them apart: the newer database replaces the message
    // with the version conflict, the equal one lets message 16036 through.
    ASSERT_EQ(ModalHost::Log().size(), 2u);
    EXPECT_EQ(ModalHost::Log()[0].text,
              "Versionskonflikt!\n <ActiveConnectionControl> ist neuer als <ActiveDatabaseControl>.\n Quorvantix wird beendet.");
    EXPECT_EQ(ModalHost::Log()[1].text, "Die Datenbank konnte nicht geschrieben werden.");
    // A single identifier: the version is asked for once and nothing else is called on the
    // connection.
    EXPECT_EQ(newer->ids, std::vector<DispId>{IActiveConnectionControl::GetCurrentDBVer});
    connection2.AttachDispatch(DispatchPtr());
}

TEST_F(FilePanelServicesTest, GrabsOfTheThreeTemplates)
{
    const std::pair<int, const char*> templates[] = {
        {Dlg::kTemplateBoth, "filemanager_mode0"},
        {Dlg::kTemplateFile, "filemanager_mode1"},
        {Dlg::kTemplateController, "filemanager_mode2"},
    };
    for (const auto& [templateId, name] : templates) {
        SCOPED_TRACE(name);
        // The size the main window's panel area gives it.
        MakePanel(templateId, QSize(800, 540));
        OpenLeftFile();
        // With autosave on, UpdateButtons hides the save button, whose geometry is measured below.
        host->autosave = false;
        panel->UpdateButtons();
        ProcessEvents(50);
        SaveGrab(*panel, name);
        // The clipped texts are compared as a string, so a failure prints the ones that do not
        // fit.
        EXPECT_EQ(ClippedTexts(*panel), "");
        const bool controllerOnly = templateId == Dlg::kTemplateController;
        EXPECT_EQ(FindControl(panel.get(), Dlg::IDC_LEFT_TREE)->isVisibleTo(panel.get()), !controllerOnly);
        EXPECT_EQ(FindControl(panel.get(), Dlg::IDC_RELOAD)->isVisibleTo(panel.get()), !controllerOnly);
        // One and a half times the size: the controls keep their proportions.
        QWidget* save = FindControl(panel.get(), Dlg::IDC_SAVE);
        // Read before the panel grows from 800 x 540 to 1200 x 810. Position and width may be off
        // by 2 pixels, which leaves room for rounding.
        const QRect small = save->geometry();
        const QSize size = panel->size();
        panel->resize(size * 3 / 2);
        ProcessEvents(50);
        EXPECT_NEAR(save->width(), small.width() * 1.5, 2);
        EXPECT_NEAR(save->x(), small.x() * 1.5, 2);
        SaveGrab(*panel, std::string(name) + "_large");
        // Each pass needs a fresh fixture. The panel goes first, then the connections and the
        // database it worked with.
        panel.reset();
        connection1.Destroy();
        connection2.Destroy();
        local.Clear();
    }
}

}  // namespace
}  // namespace qx::test
