/*
 * Drives the saving side of the file dialog: writing a pane's database, reloading the file, asking
 * before closing and opening a file that is already listed. Each test builds the panel, opens the
 * file pane or connects the controller pane, makes a change and calls panel->Saving(). Answers to
 * message boxes are queued with ModalHost::Expect before the call that shows them, and the
 * questions are read back from ModalHost::Log. That log is shared, so SetUp resets it, and a test
 * resets it again where only later boxes count.
 */
#include "tests/app/filemanager/panel/PanelFixture.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "app/ui/controls/CUnicodeComboboxEx.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "uikit/MessageBoxes.h"
#include "uikit/ModalHost.h"
#include "tests/support/ui/UiTestSupport.h"

namespace qx::test {
namespace {

namespace fs = std::filesystem;
using Dlg = CQuorvantixFileDialog;
using qx::ui::ModalHost;

// The texts of the message boxes shown since the last reset.
std::vector<std::string> ShownTexts()
{
    std::vector<std::string> texts;
    for (const auto& request : ModalHost::Log()) {
        // The log also records dialogs, so these are skipped. The order of the boxes is kept, and
        // comparing the whole vector also catches a box too many.
        if (request.kind == qx::ui::ModalKind::MessageBox)
            texts.push_back(request.text);
    }
    return texts;
}

// Reads the owner's write bit instead of trying to open the file, since root could open it in
// spite of mode 0444. A file that cannot be examined counts as not writable.
bool OwnerMayWrite(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && (info.st_mode & S_IWUSR) != 0;
}

class FilePanelSaveTest : public FilePanelTest {
protected:
    void SetUp() override
    {
        FilePanelTest::SetUp();
        ModalHost::Reset();
    }
    // A change in a pane's database: its second parameter set erased.
    void ChangeLeft() { ASSERT_TRUE(panel->GetDatabaseControl(true).EraseEntryW("PSet", "P2")); }
    // Copies P1 of the file pane into the controller pane as P7, so it needs an open file that
    // holds P1 and a connected controller. A failed ASSERT leaves this helper but not the test
    // that called it.
    void ChangeRight()
    {
        qx::shell::CActiveDbObject set(qx::dbclient::DbObjectDriver::kProgId);
        ASSERT_TRUE(panel->GetDatabaseControl(true).GetEntryW("PSet", "P1", set));
        ASSERT_TRUE(panel->GetDatabaseControl(false).InsertDbObjectEx(set, "PSet", "P7", true, true, true));
        ASSERT_TRUE(panel->GetDatabaseControl(false).HasChanged());
    }
    // The file's folder becomes a plain file: nobody, root included, can write the file.
    void BreakFolder()
    {
        const fs::path folder = fs::path(filePath).parent_path();
        // The whole folder goes, so the test that calls this opens its file in a subfolder of its
        // own, "sub/left.ydb".
        fs::remove_all(folder);
        std::ofstream(folder.string()) << "in the way";
    }
};

TEST_F(FilePanelSaveTest, SavingThePanesReportsWhatHappened)
{
    MakePanel();
    OpenLeftFile(FillKnownDatabase, "sub/left.ydb");
    panel->SetActivePane(true);
    auto leftTree = PutRecordingTree(panel->GetTree(true));

    // Nothing changed: nothing written, no rebuild.
    EXPECT_EQ(panel->Saving().SaveDatabase(true), 0);
    EXPECT_TRUE(leftTree->calls.empty());

    // A write that fails: the message, 1, and the unsaved work still known.
    ChangeLeft();
    // Set before the save, so that the check at the end shows a failed write leaves the flag
    // standing.
    panel->SetSaveNeeded(true);
    BreakFolder();
    ModalHost::Expect(qx::ui::IDOK);
    EXPECT_EQ(panel->Saving().SaveDatabase(true), 1);
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{"Die Datenbank konnte nicht geschrieben werden."});
    EXPECT_TRUE(panel->IsSaveNeeded());

    // The controller pane without a connection: nothing to do.
    panel->SetActivePane(false);
    EXPECT_EQ(panel->Saving().SaveDatabase(false), 0);
}

TEST_F(FilePanelSaveTest, TheControllerPaneIsSavedAndRebuiltEvenWithoutRefresh)
{
    MakePanel();
    // The file is needed here too: ChangeRight takes its parameter set from it.
    OpenLeftFile();
    ConnectRight();
    ChangeRight();
    panel->SetActivePane(false);
    auto rightTree = PutRecordingTree(panel->GetTree(false));
    panel->SetSaveNeeded(true);
    EXPECT_EQ(panel->Saving().SaveDatabase(false), 0);
    EXPECT_FALSE(panel->IsSaveNeeded());
    EXPECT_FALSE(panel->GetDatabaseControl(false).HasChanged());
    // A rebuild starts by emptying the tree, so a recorded DeleteAllItems is enough to prove one.
    EXPECT_FALSE(rightTree->Calls("DeleteAllItems").empty());
}

TEST_F(FilePanelSaveTest, AReadOnlyFileIsWrittenOnlyWhenTheUserAgrees)
{
    MakePanel();
    OpenLeftFile();
    panel->SetActivePane(true);
    ChangeLeft();
    ASSERT_EQ(::chmod(filePath.c_str(), 0444), 0);
    // Taken after the chmod and before the question: an equal time after the answer "no" shows
    // that nothing was written. The change then stays pending for the second OnSave.
    const auto before = fs::last_write_time(filePath);

    ModalHost::Expect(qx::ui::IDNO);
    panel->Saving().OnSave();
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{"Die aktuelle Datei ist schreibgeschützt. Attribute ändern?"});
    EXPECT_FALSE(OwnerMayWrite(filePath));
    EXPECT_EQ(fs::last_write_time(filePath), before);
    EXPECT_TRUE(panel->GetDatabaseControl(true).HasChanged());

    ModalHost::Expect(qx::ui::IDYES);
    panel->Saving().OnSave();
    EXPECT_TRUE(OwnerMayWrite(filePath));
    EXPECT_FALSE(panel->GetDatabaseControl(true).HasChanged());
}

TEST_F(FilePanelSaveTest, ReloadAsksOnlyAboutUnsavedWorkWithoutAutosave)
{
    MakePanel();
    OpenLeftFile();
    ChangeLeft();
    panel->SetSaveNeeded(true);
    ModalHost::Expect(qx::ui::IDNO);
    panel->Saving().ReloadFileDatabase();
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{"Alle Änderungen gehen verloren. Trotzdem neuladen?"});
    EXPECT_TRUE(panel->IsSaveNeeded());
    EXPECT_TRUE(panel->GetDatabaseControl(true).HasChanged());

    // Autosave on: no question, the file is read again.
    host->autosave = true;
    ModalHost::Reset();
    panel->Saving().ReloadFileDatabase();
    EXPECT_TRUE(ShownTexts().empty());
    EXPECT_FALSE(panel->IsSaveNeeded());
}

TEST_F(FilePanelSaveTest, ClosingAsksForTheFileThenTheController)
{
    MakePanel();
    OpenLeftFile();
    ConnectRight();
    ChangeLeft();
    ChangeRight();
    host->autosave = false;

    // The answers are used in the order they are queued: "no" for the file, then "cancel" for the
    // controller, which makes CanClose return false.
    ModalHost::Expect(qx::ui::IDNO);
    ModalHost::Expect(qx::ui::IDCANCEL);
    EXPECT_FALSE(panel->Saving().CanClose());
    const std::vector<std::string> asked = {filePath + " :  Soll die geänderte Datenbank gespeichert werden?",
                                            "Laser :  Soll die geänderte Datenbank gespeichert werden?"};
    EXPECT_EQ(ShownTexts(), asked);

    // Autosave on: no question, the active pane saved.
    ModalHost::Reset();
    host->autosave = true;
    panel->SetActivePane(true);
    EXPECT_TRUE(panel->Saving().CanClose());
    EXPECT_TRUE(ShownTexts().empty());
    EXPECT_FALSE(panel->GetDatabaseControl(true).HasChanged());
}

TEST_F(FilePanelSaveTest, OpeningAListedFileSelectsItsEntry)
{
    MakePanel();
    OpenLeftFile();
    auto* list = FindControl<CUnicodeComboboxEx>(panel.get(), Dlg::IDC_LEFT_LIST);
    ASSERT_NE(list, nullptr);
    // Counted before the call: opening a file that is already listed must select its entry and not
    // add a second one.
    const int entries = list->count();
    panel->Saving().OpenFileDatabase(filePath);
    EXPECT_EQ(list->count(), entries);
    std::string selected;
    ASSERT_TRUE(list->GetItemTextUtf8(list->currentIndex(), selected));
    EXPECT_EQ(selected, filePath);
    EXPECT_TRUE(panel->HasFileDatabase());
    EXPECT_EQ(panel->GetToolTipText(Dlg::IDC_RELOAD), filePath);
    // The list was not cleared after OpenLeftFile, so only its last value is compared.
    EXPECT_EQ(hooks->dirtyBits.back(), 1u);
}

}  // namespace
}  // namespace qx::test
