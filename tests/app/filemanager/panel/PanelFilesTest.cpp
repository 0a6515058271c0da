/*
 * Exercises what follows when an entry of the left pane's file list is chosen: a new database, the
 * browse dialog, an old .ydb file, or a file that is missing or unreadable. It also covers how the
 * list goes into the profile and comes back at the next start. Answers are queued in ModalHost
 * before the action that opens a dialog, because the dialogs take them while the action runs.
 * Choose() sets the list index and calls the selection handler directly. The outcome is then
 * compared on disk, in the list, in the panel's path and in the database behind the left control.
 */
#include "tests/app/filemanager/panel/PanelFixture.h"

#include <filesystem>
#include <fstream>

#include "app/filemanager/panel/PanelCalls.h"
#include "app/ui/controls/CBanner.h"
#include "app/ui/controls/CUnicodeComboboxEx.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/persist/CDBFile.h"
#include "uikit/MessageBoxes.h"
#include "uikit/ModalHost.h"
#include "tests/support/ui/UiTestSupport.h"

namespace qx::test {
namespace {

namespace fs = std::filesystem;
using Dlg = CQuorvantixFileDialog;
using qx::ui::ModalAnswer;
using qx::ui::ModalHost;
using qx::ui::ModalKind;

// Keeps log order. The log reaches back to the last ModalHost::Reset(), so a test that counts
// entries relies on a reset just before the action it watches.
std::vector<std::string> Logged(ModalKind kind)
{
    std::vector<std::string> texts;
    for (const auto& request : ModalHost::Log()) {
        if (request.kind == kind)
            texts.push_back(request.text);
    }
    return texts;
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, not an error.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Creates the parent folders first, so a name such as "line/line.gz" works at once. A failed write
// is reported, but the ASSERT leaves only this helper and the calling test goes on.
void WriteDatabaseFile(const std::string& path)
{
    fs::create_directories(fs::path(path).parent_path());
    CPerDatabase db;
    FillKnownDatabase(db);
    std::string error;
    ASSERT_TRUE(CDBFile::WriteDatabase(db, path, true, &error)) << error;
}

class FilePanelFilesTest : public FilePanelTest {
protected:
    // The reset comes after the base set-up, so answers or log entries left until then cannot
    // reach the test.
    void SetUp() override
    {
        FilePanelTest::SetUp();
        ModalHost::Reset();
    }
    // Looked up again on each call, since the panel is created only later in the test body. The
    // pointer belongs to the panel.
    CUnicodeComboboxEx* Files() { return FindControl<CUnicodeComboboxEx>(panel.get(), Dlg::IDC_LEFT_LIST); }
    std::vector<std::string> Items()
    {
        // Includes the command entries at the top, "< Durchsuchen ... >" and "< Neue
        // Datenbankdatei >", so comparisons have to list them too.
        std::vector<std::string> items;
        for (int i = 0; i < Files()->count(); ++i) {
            std::string text;
            Files()->GetItemTextUtf8(i, text);
            items.push_back(text);
        }
        return items;
    }
    std::string Selected()
    {
        std::string text;
        Files()->GetItemTextUtf8(Files()->currentIndex(), text);
        return text;
    }
    // The item added (as a recent file would be) and chosen.
    int Choose(const std::string& text)
    {
        // An entry that is already listed is reused, so choosing the same file twice adds no
        // second row.
        int index = Files()->FindStringUtf8(-1, text);
        if (index < 0)
            index = Files()->AddTextUtf8(text);
        {
            // With the signals blocked, the index change triggers no slot of its own. The handler
            // runs once, through the call below, whose return value the tests can check.
            const QSignalBlocker block(Files());
            Files()->setCurrentIndex(index);
        }
        return panel->Sources().OnFileSelectionChanged();
    }
    // The left pane's database holds the entry (read through its own control).
    bool LeftHolds(std::string_view category, const std::string& name)
    {
        // The object merely receives the entry and is thrown away; the success of the call is the
        // answer. Asking the connection shows which file is really open, where the list text and
        // the path would show only what the panel displays.
        qx::shell::CActiveDbObject object(qx::dbclient::DbObjectDriver::kProgId);
        return panel->GetDatabaseControl(true).GetEntryW(category, name, object);
    }
    // Path inside the fixture's directory; the name may contain sub-folders.
    std::string t(const std::string& name) { return dir.file(name); }
};

TEST_F(FilePanelFilesTest, ANewFileGetsItsOwnFolderTheDefaultComponentsAndIsOpened)
{
    MakePanel();
    OpenLeftFile();
    int dialogs = 0;
    // Takes the place of the dialog for a new database. It runs while the empty database is
    // already open in the left control, and returning true accepts the result.
    panel->Sources().SetNewDatabaseRunner([&](Dlg& p) {
        ++dialogs;
        // The dialog writes into the new, empty database.
        qx::shell::CActiveDbObject set(qx::dbclient::DbObjectDriver::kProgId);
        EXPECT_TRUE(set.CreateDbObject("CNdYagPSet"));
        EXPECT_TRUE(p.GetDatabaseControl(true).InsertDbObjectW(set, "PSet", "Paper"));
        return true;
    });
    // Opening the first file may have set bits already; without the clear they could satisfy the
    // checks below.
    hooks->dirtyBits.clear();
    // The chosen name is x/line.gz, but the file is expected at x/line/line.gz: the stem "line"
    // becomes a folder of its own, and the missing folder x is created as well.
    ModalHost::Expect(ModalAnswer{qx::ui::IDOK, t("x/line.gz"), {}});
    EXPECT_EQ(Choose("< Neue Datenbankdatei >"), 0);

    const std::string file = t("x/line/line.gz");
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(fs::is_regular_file(file));
    EXPECT_EQ(panel->GetFilePath(), file);
    EXPECT_EQ(Selected(), file);
    // Stored default names, written before the file was read again, and what the dialog put.
    EXPECT_TRUE(LeftHolds("Defaults", "PSet"));
    EXPECT_TRUE(LeftHolds("PSet", "Paper"));
    // P1 belongs to the file opened before, so its absence shows that the new database did not
    // take over the old content.
    EXPECT_FALSE(LeftHolds("PSet", "P1"));
    ASSERT_FALSE(hooks->dirtyBits.empty());
    EXPECT_NE(std::find(hooks->dirtyBits.begin(), hooks->dirtyBits.end(), 1u), hooks->dirtyBits.end());
    EXPECT_NE(panel->GetLocalDatabase(true), nullptr);
    EXPECT_NE(panel->GetLocalDatabase(true)->GetEntry("PSet", "Paper"), nullptr);
    // The queued file name was used up, so the chooser really was asked.
    EXPECT_EQ(ModalHost::PendingAnswers(), 0u);
}

TEST_F(FilePanelFilesTest, ADeclinedNewDatabaseIsDeletedAndThePreviousFileComesBack)
{
    MakePanel();
    OpenLeftFile();
    // Returning false stands for a cancelled dialog; by then the new file and its folder have to
    // be removed again.
    panel->Sources().SetNewDatabaseRunner([](Dlg&) { return false; });
    ModalHost::Expect(ModalAnswer{qx::ui::IDOK, t("x/line.gz"), {}});
    Choose("< Neue Datenbankdatei >");

    EXPECT_FALSE(fs::exists(t("x/line/line.gz")));
    EXPECT_FALSE(fs::exists(t("x/line")));
    EXPECT_EQ(panel->GetFilePath(), filePath);
    EXPECT_EQ(Selected(), filePath);
    // The path and the list could be right while another database is connected; P1 proves that the
    // earlier file is open again.
    EXPECT_TRUE(LeftHolds("PSet", "P1"));
}

TEST_F(FilePanelFilesTest, OldYdbFilesAreConvertedOnceIntoTheirOwnFolder)
{
    MakePanel();
    // Replaces the real tree, so that emptying and disabling it can be counted further down.
    auto leftTree = PutRecordingTree(panel->GetTree(true));

    // Converted: the message names the folder, the list holds the new file, the old one is
    // put aside.
    WriteDatabaseFile(t("line.ydb"));
    ModalHost::Expect(qx::ui::IDOK);
    EXPECT_EQ(Choose(t("line.ydb")), 0);
    const std::vector<std::string> shown = Logged(ModalKind::MessageBox);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("Die Datenbank wird in das neue Datenbankformat konvertiert"), std::string::npos);
    EXPECT_NE(shown[0].find(t("line") + " gespeichert!"), std::string::npos);
    EXPECT_EQ(panel->GetFilePath(), t("line/line.gz"));
    // The comparison covers the whole list: the .ydb entry must be gone, not merely joined by the
    // converted file.
    EXPECT_EQ(Items(), (std::vector<std::string>{"< Durchsuchen ... >", "< Neue Datenbankdatei >", t("line/line.gz")}));
    EXPECT_TRUE(fs::exists(t("line.ydb.old")));
    EXPECT_FALSE(fs::exists(t("line.ydb")));
    EXPECT_TRUE(LeftHolds("PSet", "P1"));

    // The folder is there already: no conversion, 16034, the pane emptied, the old file
    // keeps its name so that it can be chosen again.
    WriteDatabaseFile(t("second.ydb"));
    // This folder alone blocks the conversion, because second.ydb would have to go into
    // second/second.gz.
    fs::create_directories(t("second"));
    leftTree->calls.clear();
    ModalHost::Reset();
    // Two answers are queued because more than one message box may come; only the text of the last
    // one is checked.
    ModalHost::Expect(qx::ui::IDOK);
    ModalHost::Expect(qx::ui::IDOK);
    Choose(t("second.ydb"));
    // The database the connection holds is of this program's file version: no conflict.
    EXPECT_EQ(Logged(ModalKind::MessageBox).back(), "Datenbank konnte nicht gelesen werden.");
    EXPECT_EQ(Files()->FindStringUtf8(-1, t("second/second.gz")), -1);
    EXPECT_EQ(Selected(), "< Durchsuchen ... >");
    EXPECT_EQ(panel->GetFilePath(), "");
    EXPECT_EQ(leftTree->Calls("DeleteAllItems").size(), 1u);
    EXPECT_EQ(leftTree->Calls("EnableTree"), std::vector<std::string>{"EnableTree(0)"});
    EXPECT_TRUE(fs::exists(t("second.ydb")));

    // Capitals: handed to the connection control as it is.
    WriteDatabaseFile(t("LINE.YDB"));
    ModalHost::Reset();
    Choose(t("LINE.YDB"));
    // The lower-case ending is what starts a conversion: LINE.YDB opens under its own name without
    // a message.
    EXPECT_TRUE(Logged(ModalKind::MessageBox).empty());
    EXPECT_EQ(panel->GetFilePath(), t("LINE.YDB"));
    EXPECT_TRUE(LeftHolds("PSet", "P2"));
}

// A file that is no database, chosen while another was open: the one open before is closed
// with the pane, so that nothing stored afterwards reaches it, the main window is told that
// no database is open, and the header counts nothing and shows no date.
TEST_F(FilePanelFilesTest, AFileThatCannotBeOpenedLeavesNoFileOpen)
{
    MakePanel();
    auto leftTree = PutRecordingTree(panel->GetTree(true));
    WriteDatabaseFile(t("line/line.gz"));
    ASSERT_EQ(Choose(t("line/line.gz")), 0);
    ASSERT_TRUE(panel->HasFileDatabase());
    // Taken after the file was opened, so the comparison at the end covers only what happens from
    // here on.
    const std::string before = ReadBytes(t("line/line.gz"));
    auto* header = FindControl<CBanner>(panel.get(), Dlg::IDC_LEFT_HEADER);
    ASSERT_NE(header, nullptr);
    // The header text for zero entries and an empty date. The check below makes sure the open file
    // shows something else; otherwise the later comparison would prove nothing.
    const std::u16string emptyHeader = Utf8ToCStringW(qx::appui::FormatText(11366, 0, ""));
    ASSERT_NE(header->GetTextW(), emptyHeader);

    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // file is chosen.
    std::ofstream(t("notes.gz")) << "no database";
    // Cleared so that the last call recorded below comes from this choice and not from opening
    // line.gz.
    host->noDatabaseCalls.clear();
    ModalHost::Reset();
    ModalHost::Expect(qx::ui::IDOK);
    Choose(t("notes.gz"));
    EXPECT_EQ(Logged(ModalKind::MessageBox), std::vector<std::string>{"Datenbank konnte nicht gelesen werden."});
    EXPECT_EQ(panel->GetFilePath(), "");
    EXPECT_FALSE(panel->HasFileDatabase());
    EXPECT_FALSE(LeftHolds("PSet", "P1")) << "the left connection still holds the file open before";
    EXPECT_EQ(panel->GetLocalDatabase(true), nullptr);
    ASSERT_FALSE(host->noDatabaseCalls.empty());
    EXPECT_TRUE(host->noDatabaseCalls.back()) << "the main window's database tabs stay usable";
    EXPECT_EQ(panel->GetToolTipText(Dlg::IDC_RELOAD), "");
    EXPECT_EQ(header->GetTextW(), emptyHeader) << "the header keeps the closed file's count and date";

    // A product stored and saved through the file pane's control, as the configuration
    // pages store theirs: the file open before keeps its bytes.
    qx::shell::CActiveDbObject product(qx::dbclient::DbObjectDriver::kProgId);
    ASSERT_TRUE(product.CreateDbObject("CProductConf"));
    panel->GetDatabaseControl(true).InsertDbObjectW(product, "Product", "Neu");
    // Saves both ways, through the control and through the panel, since either could write to the
    // file that was open before.
    qx::filemanager::SaveQuietly(panel->GetDatabaseControl(true));
    panel->AutoSave(false);
    EXPECT_EQ(ReadBytes(t("line/line.gz")), before);
}

TEST_F(FilePanelFilesTest, UnusableRecentFilesAreDroppedAndTheBrowseDialogComes)
{
    MakePanel();
    // The two paths fail for different reasons: gone.gz does not exist, while plain exists but has
    // no extension.
    std::ofstream(t("plain")) << "no extension";
    for (const std::string& path : {t("gone.gz"), t("plain")}) {
        SCOPED_TRACE(path);
        ModalHost::Reset();
        // The cancel answers the browse dialog that follows the dropped entry, so no file is open
        // at the end.
        ModalHost::Expect(qx::ui::IDCANCEL);
        Choose(path);
        EXPECT_EQ(Files()->FindStringUtf8(-1, path), -1);
        EXPECT_EQ(Logged(ModalKind::FileChooser).size(), 1u);
        EXPECT_FALSE(panel->HasFileDatabase());
    }
}

TEST_F(FilePanelFilesTest, ABrowsedNameWithoutFileIsTriedWithGz)
{
    MakePanel();
    WriteDatabaseFile(t("a.gz"));
    // The chooser returns "a", which does not exist; a.gz does, and that is the name the path and
    // the list must show.
    ModalHost::Expect(ModalAnswer{qx::ui::IDOK, t("a"), {}});
    Choose("< Durchsuchen ... >");
    EXPECT_EQ(panel->GetFilePath(), t("a.gz"));
    EXPECT_EQ(Selected(), t("a.gz"));
    EXPECT_TRUE(LeftHolds("PSet", "P1"));
    // The pane's local copy is the file's, handed to the client.
    ASSERT_NE(panel->GetLocalDatabase(true), nullptr);
    // Compares pointers: the client works on the same object as the pane, not on a copy with equal
    // content.
    EXPECT_EQ(Client().GetDatabase(), panel->GetLocalDatabase(true));
    EXPECT_NE(panel->GetLocalDatabase(true)->GetEntry("Order", "J1"), nullptr);
}

TEST_F(FilePanelFilesTest, TheProfileKeepsTheLastFilesAndSelections)
{
    MakePanel();
    // Lies outside the four keys that the first save writes, so it must survive that save.
    profile.WriteProfileString("LastRecentFiles", "FileLeft5", "kept");
    // Five files for four keys: f5 goes to FileLeft4, f4 to FileLeft3, f3 to FileLeft2 and f2 to
    // FileLeft1, while f1 drops out.
    for (int i = 1; i <= 5; ++i)
        Files()->AddTextUtf8(t("f" + std::to_string(i) + ".gz"));
    panel->Sources().SaveProfileState();
    // The last item is the newest: FileLeft4 down to FileLeft1; other keys keep theirs.
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(profile.GetProfileString("LastRecentFiles", "FileLeft" + std::to_string(n), ""),
                  t("f" + std::to_string(n + 1) + ".gz"));
    EXPECT_EQ(profile.GetProfileString("LastRecentFiles", "FileLeft5", ""), "kept");
    EXPECT_EQ(profile.GetProfileString("LastSelection", "ConnectionLeft", ""), "< Durchsuchen ... >");
    EXPECT_EQ(profile.GetProfileString("LastSelection", "ConnectionRight", ""), "<Verbindung trennen>");

    // A larger count stops at the fixed entries: no command text is ever written.
    profile.WriteProfileInt("LastRecentFiles", "Count", 9);
    panel->Sources().SaveProfileState();
    for (int n = 5; n <= 9; ++n)
        EXPECT_EQ(profile.GetProfileString("LastRecentFiles", "FileLeft" + std::to_string(n), ""),
                  t("f" + std::to_string(n - 4) + ".gz"));
    EXPECT_EQ(profile.GetProfileString("LastRecentFiles", "FileLeft4", ""), t("f5.gz"));
}

TEST_F(FilePanelFilesTest, AStartOpensTheLastFileAndListsOnlyFilesThatExist)
{
    WriteDatabaseFile(t("kept.gz"));
    // The profile has to be filled before MakePanel(), because the panel reads it on starting.
    // missing.gz is named here but never written, so it must not appear in the list.
    profile.WriteProfileString("LastRecentFiles", "FileLeft1", t("kept.gz"));
    profile.WriteProfileString("LastRecentFiles", "FileLeft2", t("missing.gz"));
    profile.WriteProfileString("LastSelection", "ConnectionLeft", t("kept.gz"));
    MakePanel();
    EXPECT_EQ(Items(), (std::vector<std::string>{"< Durchsuchen ... >", "< Neue Datenbankdatei >", t("kept.gz")}));
    EXPECT_EQ(panel->GetFilePath(), t("kept.gz"));
    EXPECT_TRUE(LeftHolds("PSet", "P1"));
    EXPECT_TRUE(panel->IsFilePaneActive());
}

TEST_F(FilePanelFilesTest, AFirstStartShowsTheBrowseDialog)
{
    // The panel is built by hand because MakePanel() ends with a reset, which would wipe the
    // chooser entry this test counts.
    ASSERT_TRUE(connection1.Create(7150));
    ASSERT_TRUE(connection2.Create(7152));
    auto recording = std::make_unique<RecordingHost>();
    recording->connections[0] = &connection1;
    recording->connections[1] = &connection2;
    services = std::make_unique<qx::shell::AppServices>(own->Get());
    panel = std::make_unique<Dlg>(*services, nullptr, Dlg::kTemplateBoth, std::move(recording));
    ModalHost::Expect(qx::ui::IDCANCEL);
    panel->show();
    // Lets anything that show() left in the event queue run before the checks.
    ProcessEvents();
    EXPECT_EQ(Logged(ModalKind::FileChooser).size(), 1u);
    EXPECT_EQ(Selected(), "< Durchsuchen ... >");
    EXPECT_FALSE(panel->HasFileDatabase());
}

}  // namespace
}  // namespace qx::test
