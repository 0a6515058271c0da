/*
 * Runs the delete, rename and context menu commands of the file panel's tree against a small
 * database and checks what changes and what stays. The same content is built twice, once written
 * to a file that the panel opens and once in the local copy, so a test can check both sides. A
 * test sets what the recording tree reports as selected, queues answers in ModalHost in the order
 * the boxes will open, and then calls one tree command. Afterwards it looks at the databases, the
 * files on disk, the logged boxes and the recorded tree calls. ModalHost keeps its log and its
 * queue between commands, so they are reset wherever a test counts from zero.
 */
#include "tests/app/filemanager/panel/PanelFixture.h"

#include <filesystem>

#include "app/ui/access/CAccessRights.h"
#include "app/ui/controls/CFilteredEdit.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "app/ui/dbclient/CQuorvantixFileActionDialog.h"
#include "core/graphics/logos/CScaleBitmap.h"
#include "core/graphics/shapes/CGraphObject.h"
#include "core/model/CHead.h"
#include "core/model/CParameterSet.h"
#include "core/model/CProductConf.h"
#include "core/orders/COrder.h"
#include "core/orders/COrderMap.h"
#include "core/persist/CDBFile.h"
#include "core/templatetext/CTemplate.h"
#include "uikit/MessageBoxes.h"
#include "uikit/ModalHost.h"
#include "tests/support/TestFonts.h"

namespace qx::test {
namespace {

namespace fs = std::filesystem;
using qx::ui::ModalAnswer;
using qx::ui::ModalHost;
using qx::ui::ModalKind;
using ActionDlg = CQuorvantixFileActionDialog;

// Three fonts nothing uses; sets "P1", "PJ", "P2"; configurations "C1", "CJ", "C2"; job "J"
// alone on "PJ"/"CJ", job "K" on "P1"/"C1"; "P2" and "C2" unused.
void FillDeleteDatabase(CPerDatabase& db)
{
    // A fatal assertion in this helper leaves only the helper. The failure is recorded, but the
    // caller runs on with a half-filled database, so the first failure reported is the one to look
    // at.
    ASSERT_NE(AddTickFont(db), nullptr);
    // Both fonts share one glyph and one set of metrics and differ only in name, which is enough
    // for tests that delete by name.
    for (const char* font : {"F1", "F2"})
        ASSERT_NE(AddStrokeFont(db, kTickMetrics, TickGlyph, font), nullptr);
    for (const char* name : {"P1", "PJ", "P2"}) {
        auto* set = new CParameterSet(&db);
        ASSERT_TRUE(set->SetParameter(set->NewParameter(), 1));
        ASSERT_TRUE(db.InsertEntry(set, "PSet", name));
    }
    // The head stands in the database before the configurations below refer to it by name.
    ASSERT_TRUE(db.InsertEntry(new CHead(&db), "Heads", "H1"));
    for (const char* name : {"C1", "CJ", "C2"}) {
        auto* conf = new CProductConf(&db);
        ASSERT_TRUE(conf->SetAttribute("Mode", "0"));
        ASSERT_TRUE(conf->SetHeadName("H1"));
        ASSERT_TRUE(db.InsertEntry(conf, "Product", name));
    }
    // A job is a pair here: a template holding the text and an order of the same name pointing to
    // it, to a set and to a configuration.
    for (const char* job : {"J", "K"}) {
        const std::string text = "LINE(0,0:1,0)";
        ASSERT_TRUE(db.InsertEntry(new CTemplate(&db, text.c_str(), static_cast<int>(text.size())), "Template", job));
        auto* order = new COrder(&db);
        order->SetTemplateName(job);
        // The comparison goes through string_view because job is a plain char pointer, and == on
        // two pointers would compare addresses instead of text.
        order->SetParameterName(std::string_view(job) == "J" ? "PJ" : "P1");
        order->SetConfigName(std::string_view(job) == "J" ? "CJ" : "C1");
        ASSERT_TRUE(db.InsertEntry(order, "Order", job));
    }
}

// Adds a panel on a freshly written file to the base fixture and remembers the access level, which
// two tests lower to 1.
class FilePanelDeleteTest : public FilePanelTest {
protected:
    void SetUp() override
    {
        FilePanelTest::SetUp();
        ModalHost::Reset();
        // Read after the base has been set up, since the rights are reached through own. TearDown
        // needs this value to undo a lowered level.
        level = qx::appui::GetAccessRights(own->Get().uiHooks).GetLevel();
    }
    void TearDown() override
    {
        // The level goes back before the base is torn down, while own can still be used.
        qx::appui::GetAccessRights(own->Get().uiHooks).SetLevel(level);
        FilePanelTest::TearDown();
    }
    // A fresh panel on a fresh file written with its fonts apart; the left tree a recording
    // one showing the groups in tree order.
    void Fresh(const std::string& name)
    {
        // Some tests call this several times. The panel goes first because it was given a pointer
        // to local; after it the connections are closed and local is emptied, so that the names
        // can be entered again.
        if (panel) {
            panel.reset();
            connection1.Destroy();
            connection2.Destroy();
            local.Clear();
        }
        MakePanel();
        // The name serves as folder and file, so "rows0" gives rows0/rows0.gz. Each row thus has
        // its own folder, and the font files of one run cannot be mistaken for those of another.
        filePath = dir.file(name + "/" + name + ".gz");
        fs::create_directories(fs::path(filePath).parent_path());
        {
            // The inner scope ends the life of this database before the panel opens the file, so
            // the panel works from what was written and not from these objects.
            CPerDatabase db;
            FillDeleteDatabase(db);
            ASSERT_TRUE(CDBFile::WriteDatabase(db, filePath, false));
        }
        // The local copy gets the same content as the file, because a deletion is expected to show
        // in both.
        FillDeleteDatabase(local);
        panel->SetLocalDatabase(true, &local);
        panel->Saving().OpenFileDatabase(filePath);
        // The tests rely on these defaults: deleting STAND-1L has to pass the role to another
        // font, and renaming any of the three is refused.
        Client().SetDefault("Font", "STAND-1L", false);
        Client().SetDefault("PSet", "P1", false);
        Client().SetDefault("Product", "C1", false);
        tree = PutRecordingTree(panel->GetTree(true));
        // Each item is a label and the label of its parent, with an empty parent for a group. The
        // order matters: when the default font is deleted, the next font that stays takes over.
        tree->items = {{"Zeichensätze (3)", ""},     {"STAND-1L (95)", "Zeichensätze (3)"},
                       {"F1 (95)", "Zeichensätze (3)"}, {"F2 (95)", "Zeichensätze (3)"},
                       {"Parameter", ""},             {"P1", "Parameter"},
                       {"PJ", "Parameter"},           {"P2", "Parameter"},
                       {"Produkterfassungen", ""},    {"C1", "Produkterfassungen"},
                       {"CJ", "Produkterfassungen"},  {"C2", "Produkterfassungen"}};
        // Clears whatever opening the file has logged or left queued, so the tests count only the
        // boxes of their own command.
        ModalHost::Reset();
    }
    bool Holds(std::string_view category, const std::string& name)
    {
        // The lookup goes through the panel's control for the file side, not through local. It
        // takes "Job" as a category, where the database itself is asked for "Order".
        qx::shell::CActiveDbObject object(qx::dbclient::DbObjectDriver::kProgId);
        return panel->GetDatabaseControl(true).GetEntryW(category, name, object);
    }
    std::vector<std::string> Boxes()
    {
        // File choosers, menus and action dialogs are in the same log and are left out here, so
        // the size of the result is the number of message boxes alone.
        std::vector<std::string> texts;
        for (const auto& request : ModalHost::Log())
            if (request.kind == ModalKind::MessageBox)
                texts.push_back(request.text);
        return texts;
    }
    std::vector<std::string> DialogCaptions()
    {
        // Dialogs are told apart by caption, while Boxes compares the message text.
        std::vector<std::string> texts;
        for (const auto& request : ModalHost::Log())
            if (request.kind == ModalKind::Dialog)
                texts.push_back(request.caption);
        return texts;
    }

    // Replaced by each call of Fresh, so a test must not keep the old pointer across such a call.
    RefPtr<RecordingTree> tree;
    int level = 0;
};

// The selection format is "group":"label", with a comma after each pair, the last one included.
// The label carries its glyph count, but the group stands without the "(3)" that the tree item
// has.
const char* const kAllFonts = "\"Zeichensätze\":\"STAND-1L (95)\",\"Zeichensätze\":\"F1 (95)\",\"Zeichensätze\":\"F2 (95)\",";

TEST_F(FilePanelDeleteTest, SelectionsAndWhatTheyLeave)
{
    // Names in erased must be gone from the file side and the local copy; names in kept are looked
    // up on the file side. The length of captions also sets how many dialogs are answered.
    struct Row {
        const char* what;
        std::string selection;
        std::vector<std::pair<const char*, const char*>> erased, kept;
        std::vector<std::string> captions;  // action dialogs shown
        const char* defaultFont;
    };
    // In the first row F1 goes together with STAND-1L, so the default skips to F2. With every font
    // selected, F2 is the one left, stays as the default, and a dialog reports it. In the last row
    // P2 goes although P1, selected with it, has to stay for job K: one refusal does not stop the
    // other deletions.
    const Row rows[] = {
        {"the default font and another",
         "\"Zeichensätze\":\"STAND-1L (95)\",\"Zeichensätze\":\"F1 (95)\",",
         {{"Font", "STAND-1L"}, {"Font", "F1"}},
         {{"Font", "F2"}},
         {},
         "F2"},
        {"every font", kAllFonts, {{"Font", "STAND-1L"}, {"Font", "F1"}}, {{"Font", "F2"}},
         {"Die Elemente können nicht gelöscht werden"}, "F2"},
        {"a set a job uses", "\"Parameter\":\"PJ\",", {}, {{"PSet", "PJ"}, {"Job", "J"}},
         {"Die Elemente können nicht gelöscht werden"}, "STAND-1L"},
        {"an unused set and the default one a job uses", "\"Parameter\":\"P2\",\"Parameter\":\"P1\",",
         {{"PSet", "P2"}}, {{"PSet", "P1"}}, {"Die Elemente können nicht gelöscht werden"}, "STAND-1L"},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Fresh("rows" + std::to_string(n++));
        tree->selection = row.selection;
        // The question comes first, then one cancel for each action dialog the row expects. The
        // queue is answered in this order.
        ModalHost::Expect(qx::ui::IDYES);
        for (std::size_t i = 0; i < row.captions.size(); ++i)
            ModalHost::Expect(qx::ui::IDCANCEL);
        panel->TreeCommands().DeleteSelectedEntries();
        // An answer left over means that an expected box never opened, which the list of captions
        // alone would not show for the question.
        EXPECT_EQ(ModalHost::PendingAnswers(), 0u);
        EXPECT_EQ(DialogCaptions(), row.captions);
        for (const auto& [category, name] : row.erased) {
            // Checking both sides catches a deletion that reached the file's database but not the
            // local copy, or the reverse.
            EXPECT_FALSE(Holds(category, name)) << name;
            EXPECT_EQ(local.GetEntry(category, name), nullptr) << name;
        }
        for (const auto& [category, name] : row.kept)
            EXPECT_TRUE(Holds(category, name)) << name;
        EXPECT_EQ(CDatabaseClient::GetDefaultFontName(), row.defaultFont);
        // This holds for the third row as well, where nothing is erased: once the question is
        // answered with yes, the panel counts as changed and the tree is rebuilt.
        EXPECT_TRUE(panel->IsSaveNeeded());
        EXPECT_FALSE(tree->Calls("DeleteAllItems").empty()) << "the tree is rebuilt";
    }
    // The default set being deleted handed over to the next one and was stored: P1 is used
    // by K and stays, so the default stays P1 too.
    EXPECT_EQ(CDatabaseClient::GetDefaultParameterSetName(), "P1");
}

// Job J is the sole user of PJ and CJ, so deleting it leaves both unused and the action dialog
// offers them. Job K would not do, since its P1 and C1 are also the defaults.
TEST_F(FilePanelDeleteTest, UnusedObjectsOfADeletedJobAreOfferedAndGoWithoutANewQuestion)
{
    Fresh("offer");
    tree->selection = "\"Vorlagen\":\"J\",";
    std::vector<std::string> offered;
    ModalHost::Expect(qx::ui::IDYES);
    // The callback runs while the dialog is open: it copies the offered names out and selects all
    // of them before IDC_DELETE ends the dialog. The list is captured by reference and therefore
    // declared outside.
    ModalHost::Expect(ModalAnswer{ActionDlg::IDC_DELETE, {}, [&](QWidget& widget) {
                                      auto& dialog = dynamic_cast<ActionDlg&>(widget);
                                      std::vector<std::string> categories;
                                      dialog.GetItems(categories, offered);
                                      dialog.DispatchCommand(ActionDlg::IDC_SELECT_ALL);
                                  }});
    panel->TreeCommands().DeleteSelectedEntries();
    EXPECT_EQ(ModalHost::PendingAnswers(), 0u);
    EXPECT_FALSE(Holds("Job", "J"));
    // The template goes with the job of its name, although only the job was selected.
    EXPECT_FALSE(Holds("Template", "J"));
    // The comparison is exact, so the set has to come before the configuration and nothing else
    // may be offered.
    EXPECT_EQ(offered, (std::vector<std::string>{"PJ", "CJ"}));
    EXPECT_FALSE(Holds("PSet", "PJ"));
    EXPECT_FALSE(Holds("Product", "CJ"));
    EXPECT_EQ(Boxes().size(), 1u) << "one confirmation";
    EXPECT_EQ(DialogCaptions(), (std::vector<std::string>{"Elemente löschen"}));
}

TEST_F(FilePanelDeleteTest, RefusalsThatChangeNothing)
{
    // "No" to the question: nothing at all, not even the tree.
    Fresh("no");
    tree->selection = "\"Zeichensätze\":\"F1 (95)\",";
    ModalHost::Expect(qx::ui::IDNO);
    panel->TreeCommands().DeleteSelectedEntries();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "Möchten Sie die ausgewählten Einträge löschen?");
    EXPECT_TRUE(Holds("Font", "F1"));
    EXPECT_TRUE(tree->Calls("DeleteAllItems").empty());
    EXPECT_FALSE(panel->IsSaveNeeded());

    // A configuration at access level 1: refused, and the font selected with it stays too.
    Fresh("level");
    qx::appui::GetAccessRights(services->uiHooks).SetLevel(1);
    tree->selection = "\"Zeichensätze\":\"F1 (95)\",\"Produkterfassungen\":\"C2\",";
    // The question is asked before the rights are checked, so two answers are needed: Boxes()[0]
    // is the question and Boxes()[1] the refusal.
    ModalHost::Expect(qx::ui::IDYES);
    ModalHost::Expect(qx::ui::IDOK);
    panel->TreeCommands().DeleteSelectedEntries();
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1], "Sie haben nicht die Rechte, um die Operation auszuführen.");
    // F1 alone could be deleted. One entry that is not permitted stops the whole selection, unlike
    // an entry in use, which holds back only itself.
    EXPECT_TRUE(Holds("Font", "F1"));
    EXPECT_TRUE(Holds("Product", "C2"));
}

TEST_F(FilePanelDeleteTest, AFontOfTheFilePaneTakesItsOwnFile)
{
    Fresh("files");
    const fs::path folder = fs::path(filePath).parent_path();
    // Without this precondition the later check that the file is gone would also pass if it had
    // never been written.
    ASSERT_TRUE(fs::exists(folder / "F1.fn.gz"));
    tree->selection = "\"Zeichensätze\":\"F1 (95)\",";
    ModalHost::Expect(qx::ui::IDYES);
    panel->TreeCommands().DeleteSelectedEntries();
    EXPECT_FALSE(Holds("Font", "F1"));
    EXPECT_FALSE(fs::exists(folder / "F1.fn.gz"));
    EXPECT_TRUE(fs::exists(folder / "F2.fn.gz"));
}

TEST_F(FilePanelDeleteTest, ListedEntriesCompareWithoutRegardToCase)
{
    CTreeCommands::EntryLists lists;
    // "Parameter" is stored under "PSet", so the second call names the same entry in other letters
    // and is dropped. Three calls leave two entries; "Paper" under "Font" counts separately
    // because its category differs.
    CTreeCommands::AddEntryToLists(lists, "Parameter", "Paper");
    CTreeCommands::AddEntryToLists(lists, "PSet", "PAPER");
    CTreeCommands::AddEntryToLists(lists, "Font", "Paper");
    EXPECT_EQ(lists.categories, (std::vector<std::string>{"PSet", "Font"}));
    EXPECT_TRUE(CTreeCommands::ListsContainEntry(lists, "pset", "paper"));
    EXPECT_FALSE(CTreeCommands::ListsContainEntry(lists, "Logo", "Paper"));
}


TEST_F(FilePanelDeleteTest, RenameRefusals)
{
    Fresh("rename");
    struct Row {
        const char* what;
        const char* parent;
        const char* selected;
        ModalAnswer answer;
        const char* message;  // empty: no message
    };
    // P2 is neither a default nor used by a job, so its refusals come from the typed name alone.
    // PJ is no default either, which leaves job J as the reason. For the font, the count is cut
    // from the label: "STAND-1L (95)" appears in the message as STAND-1L.
    const Row rows[] = {
        {"the same name", "Parameter", "P2", NamePrompt("P2"), ""},
        {"cancelled", "Parameter", "P2", NamePrompt("Q", qx::ui::IDCANCEL), ""},
        {"a slash", "Parameter", "P2", NamePrompt("a/b"), "Der eingegebene Name ist nicht erlaubt."},
        {"a backslash", "Parameter", "P2", NamePrompt("a\\b"), "Der eingegebene Name ist nicht erlaubt."},
        {"the default set", "Parameter", "P1", NamePrompt("Q"), "Default Parametersatz P1 kann nicht umbenannt werden."},
        {"the default font", "Zeichensätze (3)", "STAND-1L (95)", NamePrompt("Q"),
         "Default Zeichensatz STAND-1L kann nicht umbenannt werden."},
        {"the default configuration", "Produkterfassungen", "C1", NamePrompt("Q"),
         "Default Produkterfassung C1 kann nicht umbenannt werden."},
        {"a set in use", "Parameter", "PJ", NamePrompt("Q"),
         "Der Eintrag kann nicht umbenannt werden, da er Abhängigkeiten zu anderen Datenbankeinträgen hat."},
        {"an existing name", "Parameter", "P2", NamePrompt("PJ"),
         "Der Eintrag kann nicht umbenannt werden, da der Eintrag PJ schon vorhanden ist."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // One panel serves all rows, since none of them may change anything. Only the log, the
        // queue and the recorded calls have to start empty.
        ModalHost::Reset();
        tree->calls.clear();
        tree->parent = row.parent;
        tree->selected = row.selected;
        ModalHost::Expect(row.answer);
        // The first character is zero for an empty message. An answer is queued only where a box
        // will open, otherwise it would stay pending and fail the check below.
        if (*row.message)
            ModalHost::Expect(qx::ui::IDOK);
        panel->TreeCommands().RenameSelectedEntry();
        EXPECT_EQ(ModalHost::PendingAnswers(), 0u);
        const std::vector<std::string> shown = Boxes();
        EXPECT_EQ(shown, *row.message ? std::vector<std::string>{row.message} : std::vector<std::string>{});
        EXPECT_TRUE(tree->Calls("SetSelectedItemText").empty());
        EXPECT_FALSE(panel->IsSaveNeeded());
    }
    for (const char* name : {"P1", "P2", "PJ"})
        EXPECT_TRUE(Holds("PSet", name)) << name;
}

TEST_F(FilePanelDeleteTest, RenamedEntriesAreFollowedEverywhere)
{
    Fresh("follow");
    // The list is read through this pointer again after the rename, so the rename has to change
    // the entry in place. Number 3 names the job to be renamed and number 5 another one as a
    // control.
    auto* list = new COrderMap(&local);
    ASSERT_TRUE(list->SetJobName(3, "K"));
    ASSERT_TRUE(list->SetJobName(5, "J"));
    ASSERT_TRUE(local.InsertEntry(list, "Config", "OrderMap"));
    CDatabaseClient* client = &Client();
    client->SetActualJobName("K");

    // A job of the marking list that is also the actual job.
    tree->parent = "Vorlagen";
    tree->selected = "K";
    ModalHost::Expect(NamePrompt("K2"));
    panel->TreeCommands().RenameSelectedEntry();
    EXPECT_TRUE(Holds("Job", "K2"));
    EXPECT_FALSE(Holds("Job", "K"));
    // K is known in three places: the entry itself, the client's actual job and number 3 of the
    // list. All three must say K2, while number 5 keeps J.
    EXPECT_EQ(client->GetActualJobName(), "K2");
    EXPECT_STREQ(list->GetJobName(3), "K2");
    EXPECT_STREQ(list->GetJobName(5), "J");
    EXPECT_EQ(tree->Calls("SetSelectedItemText"), (std::vector<std::string>{"SetSelectedItemText(K2)"}));

    // A font of the file pane: its count stays in the tree, its own file follows the name.
    const fs::path folder = fs::path(filePath).parent_path();
    ASSERT_TRUE(fs::exists(folder / "F1.fn.gz"));
    tree->calls.clear();
    tree->parent = "Zeichensätze (3)";
    // The count differs from the 95 of the tree's items. The new label "new (120)" therefore shows
    // that the number is taken over from the selected label and not counted again.
    tree->selected = "F1 (120)";
    ModalHost::Expect(NamePrompt("new"));
    panel->TreeCommands().RenameSelectedEntry();
    EXPECT_TRUE(Holds("Font", "new"));
    EXPECT_EQ(tree->Calls("SetSelectedItemText"), (std::vector<std::string>{"SetSelectedItemText(new (120))"}));
    EXPECT_TRUE(fs::exists(folder / "new.fn.gz"));
    EXPECT_FALSE(fs::exists(folder / "F1.fn.gz"));
}

using Dlg = CQuorvantixFileDialog;

// The entries of the menu as "id" or "id-" (disabled).
std::vector<std::string> Entries(const CTreeCommands::TreeMenu& menu)
{
    // For example, the entry 50502 gives "50502" when enabled and "50502-" when disabled, so one
    // comparison covers order, presence and state.
    std::vector<std::string> out;
    for (const CTreeCommands::MenuEntry& entry : menu.entries)
        out.push_back(std::to_string(entry.id) + (entry.enabled ? "" : "-"));
    return out;
}

bool Has(const CTreeCommands::TreeMenu& menu, int id, bool enabled = true)
{
    // False means either that the entry is absent or that it is in the other state. To prove
    // absence, both states have to be asked for, as the loop over absent does.
    for (const CTreeCommands::MenuEntry& entry : menu.entries)
        if (entry.id == id)
            return entry.enabled == enabled;
    return false;
}

TEST_F(FilePanelDeleteTest, ContextMenuFollowsTheSelectionAndTheConnection)
{
    Fresh("menu");
    // Both logos are entered in local after the file was written, so they exist only in the copy.
    // They share one category, and the menu has to tell them apart by the kind of object.
    auto* vector = new CGraphObject(&local);
    vector->SetWidth(1200);
    vector->SetHeight(800);
    ASSERT_TRUE(local.InsertEntry(vector, "Logo", "V"));
    auto* bitmap = new CScaleBitmap(&local);
    ASSERT_TRUE(bitmap->Resize(64, 32));
    ASSERT_TRUE(local.InsertEntry(bitmap, "Logo", "B"));

    // Left pane, controller not connected: everything for a set but the transfer.
    tree->parent = "Parameter";
    tree->selected = "P2";
    CTreeCommands::TreeMenu menu = panel->TreeCommands().BuildTreeContextMenu();
    EXPECT_EQ(Entries(menu), (std::vector<std::string>{"50500", "50519", "50501", "50502-", "50503", "50504",
                                                       "50508", "50505", "50518", "50521"}));
    EXPECT_EQ(menu.entries[0].text, "Öffnen");
    panel->SetConnected(true);
    EXPECT_TRUE(Has(panel->TreeCommands().BuildTreeContextMenu(), Dlg::kCmdTransfer));
    host->mode = 1;
    EXPECT_TRUE(Has(panel->TreeCommands().BuildTreeContextMenu(), Dlg::kCmdTransfer, false)) << "a mode other than 0";
    // Back to 0 before the rows, which would otherwise run with a mode that disables the transfer.
    host->mode = 0;

    struct Row {
        const char* what;
        const char* parent;
        const char* selected;
        long state;
        std::vector<int> present, absent, disabled;
    };
    // Only a font that is not yet the default is offered as one. A job has its dependencies entry
    // disabled, and a group, recognised by its empty parent, cannot be opened or renamed.
    const Row rows[] = {
        {"a vector logo", "Logos", "V", 0, {Dlg::kCmdLogoToGlyph}, {Dlg::kCmdMakeDefault}, {}},
        {"a bitmap logo", "Logos", "B", 0, {}, {Dlg::kCmdLogoToGlyph, Dlg::kCmdMakeDefault}, {}},
        {"the default font (bold)", "Zeichensätze (3)", "STAND-1L (95)", 0x10, {}, {Dlg::kCmdMakeDefault}, {}},
        {"another font", "Zeichensätze (3)", "F1 (95)", 0, {Dlg::kCmdMakeDefault}, {}, {}},
        {"a job", "Vorlagen", "J", 0, {Dlg::kCmdOpen}, {Dlg::kCmdMakeDefault}, {Dlg::kCmdDependencies}},
        {"a group", "", "Parameter", 0, {}, {Dlg::kCmdMakeDefault},
         {Dlg::kCmdOpen, Dlg::kCmdRename, Dlg::kCmdDependencies}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        tree->parent = row.parent;
        tree->selected = row.selected;
        tree->itemState = row.state;
        menu = panel->TreeCommands().BuildTreeContextMenu();
        for (const int id : row.present)
            EXPECT_TRUE(Has(menu, id)) << id;
        for (const int id : row.absent)
            EXPECT_FALSE(Has(menu, id) || Has(menu, id, false)) << id;
        for (const int id : row.disabled)
            EXPECT_TRUE(Has(menu, id, false)) << id;
    }

    // Access level 1: a configuration can be neither opened nor deleted.
    qx::appui::GetAccessRights(services->uiHooks).SetLevel(1);
    tree->parent = "Produkterfassungen";
    tree->selected = "C2";
    tree->itemState = 0;
    menu = panel->TreeCommands().BuildTreeContextMenu();
    EXPECT_TRUE(Has(menu, Dlg::kCmdOpen, false));
    EXPECT_TRUE(Has(menu, Dlg::kCmdDelete, false));
}

TEST_F(FilePanelDeleteTest, ContextMenuCommands)
{
    Fresh("commands");
    // Right pane without a controller: no menu at all.
    panel->m_bFilePaneActive = 0;
    panel->TreeCommands().ShowTreeContextMenu();
    EXPECT_TRUE(ModalHost::Log().empty());
    panel->m_bFilePaneActive = 1;

    // Making a font the default: stored, the tree rebuilt with its groups kept.
    tree->parent = "Zeichensätze (3)";
    tree->selected = "F1 (95)";
    // The answer to a menu is the id of the chosen command, so showing the menu and running the
    // command happen in one call.
    ModalHost::Expect(Dlg::kCmdMakeDefault);
    panel->TreeCommands().ShowTreeContextMenu();
    EXPECT_EQ(CDatabaseClient::GetDefaultFontName(), "F1");
    EXPECT_FALSE(tree->Calls("SaveExpandedItems()").empty());
    EXPECT_FALSE(tree->Calls("DeleteAllItems").empty());
    EXPECT_FALSE(tree->Calls("ExpandSavedItems").empty());

    // A font group imports through the submenu: the file import's open dialog on the
    // fonts' filter alone.
    tree->parent = "";
    tree->selected = "Zeichensätze (3)";
    ModalHost::Reset();
    // Three boxes open in turn: the menu, the submenu and the file chooser. They are Log()[0] to
    // Log()[2] below, which is why the log was reset just before.
    ModalHost::Expect(Dlg::kCmdImport);
    ModalHost::Expect(Dlg::kCmdImportFile);
    ModalHost::Expect(qx::ui::IDCANCEL);
    panel->TreeCommands().ShowTreeContextMenu();
    ASSERT_EQ(ModalHost::Log().size(), 3u);
    // The submenu is logged as "label=id;" for each entry, so this fixes both the texts and the
    // commands behind them.
    EXPECT_EQ(ModalHost::Log()[1].text, "TTF importieren=50506;Datei importieren=50507;");
    EXPECT_EQ(ModalHost::Log()[2].kind, qx::ui::ModalKind::FileChooser);
    EXPECT_NE(ModalHost::Log()[2].text.find("filters \"Zeichensatz ("), std::string::npos) << ModalHost::Log()[2].text;
    EXPECT_EQ(ModalHost::Log()[2].text.find("Vorlage"), std::string::npos) << ModalHost::Log()[2].text;

    // Dependencies of an entry as an information message.
    tree->parent = "Parameter";
    tree->selected = "PJ";
    ModalHost::Reset();
    ModalHost::Expect(Dlg::kCmdDependencies);
    ModalHost::Expect(qx::ui::IDOK);
    panel->TreeCommands().ShowTreeContextMenu();
    ASSERT_EQ(Boxes().size(), 1u);
    // The text is compared with what the panel builds itself. The test covers the way from the
    // command to the box, not the wording.
    EXPECT_EQ(Boxes()[0], panel->BuildDependenciesText("PSet", "PJ"));
}

}  // namespace
}  // namespace qx::test
