/*
 * Drives transfers between the two panes of a file manager panel: the left pane holds a database
 * file, the right one a simulated controller. A test fills the left file, connects the right side,
 * queues answers for the modal dialogs in the order they will appear, and then starts a transfer,
 * a duplication or a drag. Answers must be queued beforehand because the dialogs open inside the
 * call under test. The outcome is read back from the panes' database controls, the local copies of
 * both databases, the log of dialogs and the transfer's own list of handled entries. The source of
 * a transfer is the active pane, so the tests set that pane before they start one.
 */
#include "tests/app/filemanager/panel/PanelFixture.h"

#include <QLabel>
#include <QTreeWidget>
#include <QUrl>
#include <atomic>
#include <filesystem>

#include "app/shell/CPromptDialog.h"
#include "controls/treectrl/CArbolixCtrl.h"
#include "controls/treectrl/CTreeDialog.h"
#include "app/ui/controls/CFilteredEdit.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "app/ui/dbclient/CQuorvantixFileTransferDialog.h"
#include "core/model/CHead.h"
#include "core/model/CParameterSet.h"
#include "core/model/CProductConf.h"
#include "core/orders/COrder.h"
#include "core/orders/CWinVarList.h"
#include "core/graphics/fields/PDynamic.h"
#include "core/persist/CDBFile.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/CSubject.h"
#include "core/templatetext/CTemplate.h"
#include "uikit/MessageBoxes.h"
#include "uikit/ModalHost.h"
#include "tests/support/TestFonts.h"
#include "tests/support/ui/UiTestSupport.h"

namespace qx::test {
namespace {

namespace fs = std::filesystem;
using Dlg = CQuorvantixFileDialog;
using TransferDlg = CQuorvantixFileTransferDialog;
using qx::ui::ModalAnswer;
using qx::ui::ModalHost;
using qx::ui::ModalKind;

// The question shown by the transfer dialogs answered so far.
std::vector<std::string>& QuestionTexts()
{
    // One list serves the whole process, so texts from earlier dialogs stay in it until a test
    // clears it.
    static std::vector<std::string> texts;
    return texts;
}

// A transfer dialog answered with a button; its text line noted.
ModalAnswer Answer(int result)
{
    // The callback reads the labels while the dialog still exists. Each label with text adds one
    // entry, so the tests can count questions by counting texts only as long as a dialog has a
    // single non-empty label.
    return ModalAnswer{result, {}, [](QWidget& dialog) {
                           for (const QLabel* label : dialog.findChildren<QLabel*>())
                               if (!label->text().isEmpty())
                                   QuestionTexts().push_back(label->text().toStdString());
                       }};
}

// Fonts "STAND-1L" and "F1", sets "P1" and "PJ", configurations "C1" and "CJ", the logo "lg",
// a job "J" drawing text and the logo with "PJ" and "CJ", and a job "K" sharing the font,
// the set and the configuration.
// J holds the variable "n" in that font.
void FillTransferDatabase(CPerDatabase& db)
{
    // An ASSERT here returns from this function only, not from the test that had the database
    // filled.
    ASSERT_NE(AddTickFont(db), nullptr);
    ASSERT_NE(AddStrokeFont(db, kTickMetrics, TickGlyph, "F1"), nullptr);
    ASSERT_TRUE(AddTestLogo(db));
    for (const char* name : {"P1", "PJ"}) {
        // The object is created for this database and handed to InsertEntry; nothing here deletes
        // it afterwards.
        auto* set = new CParameterSet(&db);
        ASSERT_TRUE(set->SetParameter(set->NewParameter(), 1));
        ASSERT_TRUE(db.InsertEntry(set, "PSet", name));
    }
    // The head goes in before the configurations, whose SetHeadName call refers to it and has to
    // succeed.
    ASSERT_TRUE(db.InsertEntry(new CHead(&db), "Heads", "H1"));
    for (const char* name : {"C1", "CJ"}) {
        auto* conf = new CProductConf(&db);
        ASSERT_TRUE(conf->SetAttribute("Mode", "0"));
        ASSERT_TRUE(conf->SetHeadName("H1"));
        ASSERT_TRUE(db.InsertEntry(conf, "Product", name));
    }
    // The first member names both the job and its template. Only J has a logo and a variable; K
    // has nothing but the font in common with it here, and the set and configuration are added to
    // both below.
    const std::pair<const char*, std::string> jobs[] = {
        {"J", "FONT(\"STAND-1L\") \"ab\" LOGO(\"lg\",20,5) Prompt(3,\"xyz\",\"n\")"},
        {"K", "FONT(\"STAND-1L\") \"k\""},
    };
    for (const auto& [job, text] : jobs) {
        ASSERT_TRUE(db.InsertEntry(new CTemplate(&db, text.c_str(), static_cast<int>(text.size())), "Template", job));
        auto* order = new COrder(&db);
        // The order holds no text itself; it refers to its template, set and configuration by
        // name. A transfer has to follow these names to find what a job needs. Neither job uses
        // "P1" or "C1".
        order->SetTemplateName(job);
        order->SetParameterName("PJ");
        order->SetConfigName("CJ");
        ASSERT_TRUE(db.InsertEntry(order, "Order", job));
    }
}

// Adds a filled file, a connected controller and short queries on the panes to the panel fixture.
// In all helpers, left means the file and not left means the controller.
class FilePanelTransferTest : public FilePanelTest {
protected:
    void SetUp() override
    {
        FilePanelTest::SetUp();
        // Comes after the base set-up, so that no dialog or answer from there counts in a test.
        ModalHost::Reset();
    }
    // Leaves the file pane active, which makes the file the source of the next transfer. The reset
    // comes last because opening and connecting may leave dialogs in the log that the tests would
    // otherwise count.
    void MakeBothPanes()
    {
        MakePanel();
        OpenLeftFile(FillTransferDatabase);
        ConnectRight();
        panel->SetActivePane(true);
        ModalHost::Reset();
    }
    // Asks the pane's database control, not the local copy, so jobs go by the category "Job" here
    // and by "Order" in the databases themselves. The object is only there to receive the entry
    // and is dropped.
    bool Holds(bool left, std::string_view category, const std::string& name)
    {
        qx::shell::CActiveDbObject object(qx::dbclient::DbObjectDriver::kProgId);
        return panel->GetDatabaseControl(left).GetEntryW(category, name, object);
    }
    // An entry that is not found gives an empty string, the same as an empty property; a test that
    // must tell the two apart checks Holds first.
    std::string Property(bool left, std::string_view category, const std::string& name, std::string_view property)
    {
        qx::shell::CActiveDbObject object(qx::dbclient::DbObjectDriver::kProgId);
        std::string value;
        if (panel->GetDatabaseControl(left).GetEntryW(category, name, object))
            object.GetPropertyW(property, value);
        return value;
    }
    // Picks the transfer questions out of the log by their text, so other dialogs do not count.
    // When a job is renamed, six answers are queued but five questions are found: the sixth answer
    // goes to the name prompt.
    std::vector<std::string> Questions()
    {
        std::vector<std::string> texts;
        for (const auto& request : ModalHost::Log())
            if (request.kind == ModalKind::Dialog && request.text.find("Transfer") != std::string::npos)
                texts.push_back(request.caption);
        return texts;
    }
    std::size_t Modals(ModalKind kind)
    {
        std::size_t count = 0;
        for (const auto& request : ModalHost::Log())
            count += request.kind == kind ? 1 : 0;
        return count;
    }
};

// A selection is a row of "category":"name" pairs, each closed by a comma, so selections can be
// joined by appending. The category is the label shown in the tree; the same entry appears as
// "Job:J" in the handled list.
const std::string kJobSelection = "\"Vorlagen\":\"J\",";

TEST_F(FilePanelTransferTest, AJobArrivesWithEverythingItNeeds)
{
    MakeBothPanes();
    // Emptied first because the checks below also look for entries that must be missing from it.
    panel->Transfer().m_strHandledEntries.clear();
    // The controller has a font of that name: asked for J; skipped, it is asked again for K
    // (only what was copied counts as handled); the set and configuration K shares with J
    // were copied with J and are not asked about.
    ModalHost::Expect(Answer(TransferDlg::IDC_SKIP));
    ModalHost::Expect(Answer(TransferDlg::IDC_SKIP));
    panel->Transfer().TransferSelectedEntries(kJobSelection + "\"Vorlagen\":\"K\",");
    ASSERT_EQ(QuestionTexts().size(), 2u) << ::testing::PrintToString(QuestionTexts());
    // Equal texts show that both questions were about the same font.
    EXPECT_EQ(QuestionTexts()[1], QuestionTexts()[0]);
    const std::pair<const char*, const char*> arrived[] = {{"Job", "J"},      {"Template", "J"}, {"PSet", "PJ"},
                                                           {"Product", "CJ"}, {"Font", "STAND-1L"}, {"Logo", "lg"},
                                                           {"Job", "K"},      {"Template", "K"}};
    for (const auto& [category, name] : arrived) {
        SCOPED_TRACE(std::string(category) + " " + name);
        EXPECT_TRUE(Holds(false, category, name));
        // The control's "Job" is stored as "Order" in the database behind it; the other categories
        // have the same name in both.
        const std::string local = std::string_view(category) == "Job" ? "Order" : category;
        // The font was skipped, so its transfer gives no reason to expect it in the mirror.
        if (std::string_view(category) != "Font") {
            EXPECT_NE(laserLocal.GetEntry(local.c_str(), name), nullptr) << "the controller's mirror";
        }
    }
    EXPECT_EQ(Property(false, "Job", "J", "Template"), "J");
    // The skipped font was not copied; what K shares with J is written again unasked.
    const std::string& handled = panel->Transfer().m_strHandledEntries;
    EXPECT_EQ(handled.find("\"Font:STAND-1L\""), std::string::npos) << handled;
    // The first and last position differ only if the set was written at least twice, once with J
    // and once with K. A set that is missing altogether gives the same "not found" value for both
    // and fails as well.
    EXPECT_NE(handled.find("\"PSet:PJ\","), handled.rfind("\"PSet:PJ\",")) << handled;
    EXPECT_NE(handled.find("\"Job:K\","), std::string::npos) << handled;
    EXPECT_FALSE(panel->IsFilePaneActive()) << "the target pane is active";
    EXPECT_EQ(panel->Transfer().m_bCopyToOtherPane, 0);
}

// Counts the subjects it was taken from (the simulator's thread tells it): an entry
// replaced hands its watchers on to the object that replaced it.
class FontWatcher : public PObserver {
public:
    // The watcher is a local of the test and goes before the fixture does. Detaching here covers a
    // test that stops early, which would otherwise leave a subject with a pointer to a dead
    // observer.
    ~FontWatcher() override { DetachFromAll(); }
    void Update(CSubject*) override {}
    // The base class must still be called: it keeps the list of subjects that GetSubjects returns
    // later.
    void SubjectRemoved(CSubject* subject) override
    {
        ++removals;
        PObserver::SubjectRemoved(subject);
    }
    // Atomic because the increment and the read can happen on different threads.
    std::atomic<int> removals{0};
};

// The controller's font is overwritten while its jobs hold variables in it: the controller
// lays them out with the new font and keeps their values, and the jobs that follow go in.
TEST_F(FilePanelTransferTest, AJobOverwritesTheControllersFontOnce)
{
    MakeBothPanes();
    // The old font is told apart by its watcher, not by its address: the allocator may give
    // the new font the old one's.
    FontWatcher watcher;
    // Puts a job "JV" straight into the controller, past the transfer. Its text names no font, yet
    // its fields are expected to use "STAND-1L" further down.
    sim->WithController([&](sim::SimController& c) {
        const std::string text = "Prompt(5,\"aaaaa\",\"p\")";
        ASSERT_TRUE(c.Database().InsertEntry(new CTemplate(&c.Database(), text.c_str(), static_cast<int>(text.size())),
                                             "Template", "JV"));
        auto* order = new COrder(&c.Database());
        order->SetTemplateName("JV");
        order->SetParameterName("P1");
        order->SetConfigName("C1");
        ASSERT_TRUE(c.Database().InsertEntry(order, "Order", "JV"));
        // The entries were inserted directly, so the controller is told of them before its
        // variable list is used for the new job.
        c.DatabaseChanged();
        // The value differs from the template's own "aaaaa", so finding "xyz" after the transfer
        // proves that it was kept and not taken from the template again.
        ASSERT_TRUE(c.VarList().SetVariable("JV", "p", "xyz", nullptr));
        auto* font = dynamic_cast<CSubject*>(c.Database().GetEntry("Font", "STAND-1L"));
        ASSERT_NE(font, nullptr);
        font->Attach(&watcher);
    });
    // Only notifications caused by the transfer may count in the search below.
    hooks->dirtyBits.clear();
    panel->Transfer().m_strHandledEntries.clear();
    QuestionTexts().clear();
    // Asked once, for J; K shares the font and is not asked about it again.
    ModalHost::Expect(Answer(TransferDlg::IDC_OVERWRITE));
    panel->Transfer().TransferSelectedEntries(kJobSelection + "\"Vorlagen\":\"K\",");
    // Comparing the whole list checks the number of questions and the wording at once.
    EXPECT_EQ(QuestionTexts(), std::vector<std::string>{"Zeichensatz STAND-1L ist bereits vorhanden."});
    EXPECT_EQ(ModalHost::PendingAnswers(), 0u);

    // These names are looked up in the databases and not through the pane's control, hence "Order"
    // for a job.
    const std::pair<const char*, const char*> arrived[] = {{"Order", "J"},      {"Template", "J"}, {"PSet", "PJ"},
                                                           {"Product", "CJ"},   {"Font", "STAND-1L"}, {"Logo", "lg"},
                                                           {"Order", "K"},      {"Template", "K"}};
    for (const auto& [category, name] : arrived) {
        SCOPED_TRACE(std::string(category) + " " + name);
        EXPECT_NE(laserLocal.GetEntry(category, name), nullptr) << "the controller's mirror";
        // The names are captured by initialisers because C++17 does not allow a lambda to capture
        // structured bindings directly.
        sim->WithController(
            [&, category = category, name = name](sim::SimController& c) {
                EXPECT_NE(c.Database().GetEntry(category, name), nullptr);
            });
    }
    const std::string& handled = panel->Transfer().m_strHandledEntries;
    EXPECT_NE(handled.find("\"Font:STAND-1L\","), std::string::npos) << handled;
    EXPECT_FALSE(panel->IsFilePaneActive()) << "the target pane is active";
    EXPECT_NE(std::find(hooks->dirtyBits.begin(), hooks->dirtyBits.end(), 4u), hooks->dirtyBits.end());

    sim->WithController([&](sim::SimController& c) {
        auto* font = dynamic_cast<CSubject*>(c.Database().GetEntry("Font", "STAND-1L"));
        // A lower bound only, since entries shared with K may be written a second time.
        EXPECT_GE(watcher.removals.load(), 1) << "the old font was not replaced";
        // The watcher must end up with exactly one subject, the font now stored. This fails if the
        // old font stayed attached, if the watcher was dropped, or if it was handed to another
        // object.
        EXPECT_EQ(watcher.GetSubjects(), std::vector<CSubject*>{font}) << "the entry is not the font that replaced it";
        // JV and J1 were in the controller before the transfer, J came with it; all three must use
        // the new font.
        for (const char* job : {"JV", "J", "J1"}) {
            SCOPED_TRACE(job);
            auto* order = dynamic_cast<COrder*>(c.Database().GetEntry("Order", job));
            ASSERT_NE(order, nullptr);
            // The job is assigned first, so that the fields compared below come from a layout made
            // after the font was replaced.
            ASSERT_EQ(order->Assign(false, false, 0, true), 1);
            ASSERT_NE(order->GetDynamicList(), nullptr);
            for (const auto& field : *order->GetDynamicList())
                EXPECT_EQ(field->GetFont(), font);
        }
        EXPECT_EQ(c.VarList().GetVariableText("JV", "p").value_or("<none>"), "20:xyz:P:");
        EXPECT_TRUE(c.VarList().GetVariableText("J", "n").has_value());
        // Done while the controller is still at hand, so that the font no longer refers to the
        // watcher when the test ends.
        watcher.DetachFromAll();
    });
}

TEST_F(FilePanelTransferTest, ExistingEntriesAreAskedAbout)
{
    MakeBothPanes();
    // One answer is enough: of all that J needs, only the font is already in the controller.
    ModalHost::Expect(Answer(TransferDlg::IDC_SKIP));
    panel->Transfer().TransferSelectedEntries(kJobSelection);
    ASSERT_TRUE(Holds(false, "Job", "J"));

    // Back from the controller into the file, where everything exists: asked in the order
    // font, logo, set, configuration, job.
    struct Row {
        const char* what;
        // Used strictly in order, so the position decides which entry an answer is for: the first
        // goes to the font, the fifth to the job.
        std::vector<ModalAnswer> answers;
        std::size_t questions;
        // Samples, not full lists: an entry named in neither is not checked in that row.
        std::vector<const char*> copied, left;  // in the handled list or not
        bool renamed;                           // job and template arrive as J2
    };
    const ModalAnswer over = Answer(TransferDlg::IDC_OVERWRITE);
    // A job and its template share one question, so six entries lead to five. An "all" answer at
    // the font settles the other four too. Closing the dialog leaves out just that entry: the font
    // is missing, the next question comes up for the logo, and "overwrite all" there copies the
    // rest. After a rename the handled list still shows the source name "J", not "J2".
    const Row rows[] = {
        {"rename the job", {over, over, over, over, Answer(TransferDlg::IDC_RENAME), NamePrompt("J2")}, 5,
         {"Font:STAND-1L", "PSet:PJ", "Job:J", "Template:J"}, {}, true},
        {"overwrite each", {over, over, over, over, over}, 5, {"Logo:lg", "Product:CJ", "Job:J"}, {}, false},
        {"overwrite all at the font", {Answer(TransferDlg::IDC_OVERWRITE_ALL)}, 1,
         {"Font:STAND-1L", "Logo:lg", "Job:J", "Template:J"}, {}, false},
        {"skip all at the font", {Answer(TransferDlg::IDC_SKIP_ALL)}, 1, {}, {"Logo:lg", "Job:J", "Template:J"},
         false},
        {"skip the font", {Answer(TransferDlg::IDC_SKIP), over, over, over, over}, 5, {"Logo:lg", "Job:J"},
         {"Font:STAND-1L"}, false},
        {"abort at the font", {Answer(TransferDlg::IDC_ABORT)}, 1, {}, {"Font:STAND-1L", "Job:J"}, false},
        {"closed, then overwrite all", {Answer(qx::ui::IDCANCEL), Answer(TransferDlg::IDC_OVERWRITE_ALL)}, 2,
         {"Logo:lg", "Job:J"}, {"Font:STAND-1L"}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The rows share one file, so the J2 made by the renaming row has to go before a later row
        // can show that none arrives. In the first row there is nothing to erase, and the result
        // is not looked at.
        panel->GetDatabaseControl(true).EraseEntryW("Job", "J2");
        panel->GetDatabaseControl(true).EraseEntryW("Template", "J2");
        ModalHost::Reset();
        QuestionTexts().clear();
        for (const ModalAnswer& answer : row.answers)
            ModalHost::Expect(answer);
        // Needed in each row: a transfer ends with the target pane active, which is the file here,
        // while the next row must start from the controller again.
        panel->SetActivePane(false);
        panel->Transfer().m_strHandledEntries.clear();
        panel->Transfer().TransferSelectedEntries(kJobSelection);
        EXPECT_EQ(Questions().size(), row.questions);
        // No answer left over means that the transfer asked for everything the row foresaw, the
        // name prompt included.
        EXPECT_EQ(ModalHost::PendingAnswers(), 0u);
        ASSERT_FALSE(QuestionTexts().empty());
        EXPECT_EQ(QuestionTexts().front(), "Zeichensatz STAND-1L ist bereits vorhanden.");
        const std::string& handled = panel->Transfer().m_strHandledEntries;
        for (const char* entry : row.copied)
            EXPECT_NE(handled.find("\"" + std::string(entry) + "\","), std::string::npos) << entry << " " << handled;
        for (const char* entry : row.left)
            EXPECT_EQ(handled.find("\"" + std::string(entry) + "\""), std::string::npos) << entry << " " << handled;
        // Compared with the flag in both directions: J2 must exist after a rename and must not
        // exist otherwise.
        EXPECT_EQ(Holds(true, "Job", "J2"), row.renamed);
        EXPECT_EQ(Holds(true, "Template", "J2"), row.renamed);
        if (row.renamed) {
            // The renamed job has to point to the renamed template, not to the "J" that is still
            // in the file.
            EXPECT_EQ(Property(true, "Job", "J2", "Template"), "J2");
            EXPECT_NE(local.GetEntry("Order", "J2"), nullptr) << "the file's local copy follows";
        }
        EXPECT_TRUE(panel->IsFilePaneActive());
    }
}

TEST_F(FilePanelTransferTest, AnEntryTheTargetCannotBeAskedAboutIsSkippedAndReported)
{
    MakeBothPanes();
    // Without this object the transfer cannot find out whether the target already holds an entry,
    // so it has to leave the job out instead of writing it unasked.
    panel->GetDbObjectControl().ReleaseDispatch();
    // Meant for the closing list of entries left out; no transfer question is expected in this
    // test.
    ModalHost::Expect(qx::ui::IDOK);
    panel->Transfer().TransferSelectedEntries(kJobSelection);
    EXPECT_FALSE(Holds(false, "Job", "J"));
    EXPECT_FALSE(Holds(false, "Font", "STAND-1L") && !Holds(true, "Font", "STAND-1L"));
    ASSERT_EQ(Modals(ModalKind::Dialog), 1u) << "the list of entries left out";
    EXPECT_TRUE(panel->Transfer().GetUncheckedNames().empty()) << "shown and emptied";
}

TEST_F(FilePanelTransferTest, DuplicatingAJobCopiesItsTemplateWithFreshIdentities)
{
    MakePanel();
    OpenLeftFile(FillTransferDatabase);
    ModalHost::Reset();
    std::string proposed;
    // The proposed name is read before it is overwritten with "B". If the edit field is missing,
    // the ASSERT leaves only this callback; the proposed name then stays empty and the check after
    // the call fails.
    ModalHost::Expect(ModalAnswer{qx::ui::IDOK, {}, [&](QWidget& dialog) {
                                      auto* edit = dialog.findChild<CFilteredEdit*>();
                                      ASSERT_NE(edit, nullptr);
                                      edit->GetTextUtf8(proposed, false);
                                      edit->SetTextUtf8("B", false);
                                  }});
    panel->TreeCommands().DuplicateEntry("Job", "J", panel->GetDatabaseControl(true));
    EXPECT_EQ(proposed, "Kopieren von J");
    EXPECT_TRUE(Holds(true, "Job", "B"));
    EXPECT_TRUE(Holds(true, "Template", "B"));
    EXPECT_EQ(Property(true, "Job", "B", "Template"), "B");
    // The copy keeps using the same parameter set; only the template is duplicated with the job.
    EXPECT_EQ(Property(true, "Job", "B", "Parameter"), "PJ");
    auto* original = dynamic_cast<CTemplate*>(local.GetEntry("Template", "J"));
    auto* copy = dynamic_cast<CTemplate*>(local.GetEntry("Template", "B"));
    ASSERT_NE(original, nullptr);
    ASSERT_NE(copy, nullptr) << "the local copy follows";
    // The strings are taken from the file's local copy, where original and duplicate stand side by
    // side.
    const std::string before = original->GetTemplateString(), after = copy->GetTemplateString();
    EXPECT_NE(after, before) << "components got identities of their own";
    EXPECT_NE(after.find("LOGO("), std::string::npos);
    EXPECT_NE(after.find("uid"), std::string::npos) << after;
    EXPECT_EQ(dynamic_cast<COrder*>(local.GetEntry("Order", "B")) != nullptr, true);

    // A parameter set's copy gets a new identity of its own.
    ModalHost::Reset();
    ModalHost::Expect(NamePrompt("PJ2"));
    panel->TreeCommands().DuplicateEntry("PSet", "PJ", panel->GetDatabaseControl(true));
    ASSERT_TRUE(Holds(true, "PSet", "PJ2"));
    // Property returns an empty string for a missing identity, so two missing ones would be equal
    // and fail the check too.
    const std::string oldId = Property(true, "PSet", "PJ", "UUID"), newId = Property(true, "PSet", "PJ2", "UUID");
    EXPECT_NE(oldId, newId);
}

TEST_F(FilePanelTransferTest, NamesTypedForACopyFollowTheNameRules)
{
    MakePanel();
    OpenLeftFile(FillTransferDatabase);
    ModalHost::Reset();
    for (const char* bad : {"a/b", "a\\b"}) {
        SCOPED_TRACE(bad);
        // Each name starts with an empty log, because the number of dialogs is checked for each
        // one.
        ModalHost::Reset();
        ModalHost::Expect(NamePrompt(bad));
        // Answers the message box that follows the rejected name.
        ModalHost::Expect(qx::ui::IDOK);
        panel->TreeCommands().DuplicateEntry("PSet", "PJ", panel->GetDatabaseControl(true));
        // Exactly the name prompt and the message: after a rejected name the prompt does not come
        // back.
        ASSERT_EQ(ModalHost::Log().size(), 2u);
        EXPECT_EQ(ModalHost::Log().back().text, "Der eingegebene Name ist nicht erlaubt.");
        EXPECT_FALSE(Holds(true, "PSet", bad));
    }
}


TEST_F(FilePanelTransferTest, DraggedEntriesBecomeFilesWhenTheDropAsksForThem)
{
    MakePanel();
    OpenLeftFile(FillTransferDatabase);
    auto tree = PutRecordingTree(panel->GetTree(true));
    tree->selection = kJobSelection + "\"Parameter\":\"PJ\",";
    // The data source is returned as a plain pointer and belongs to the caller.
    std::unique_ptr<CQuorvantixOleDataSource> data(panel->Transfer().MakeDragData(true));
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat(CQuorvantixOleDataSource::kUriList));
    // A fixed position far off any usual screen replaces the real cursor, so the result does not
    // depend on where the mouse happens to be.
    data->SetCursorSource([] { return QPoint(-30000, -30000); });
    // The files have to be written before the list of their addresses is asked for.
    ASSERT_TRUE(data->PrepareFiles());
    const QList<QUrl> urls = data->RenderFileList();
    // One file for each selected entry. The template and logo that J needs do not become files of
    // their own; they are inside J.tpl, as reading it back shows.
    ASSERT_EQ(urls.size(), 2);
    const std::string tpl = urls[0].toLocalFile().toStdString(), par = urls[1].toLocalFile().toStdString();
    EXPECT_EQ(fs::path(tpl).filename().string(), "J.tpl");
    EXPECT_EQ(fs::path(par).filename().string(), "PJ.par");
    EXPECT_TRUE(fs::exists(par));
    // Read into a fresh database, so whatever is found in it came from the written file.
    CPerDatabase written;
    std::string error;
    ASSERT_TRUE(CDBFile::ReadDatabase(written, tpl, &error)) << error;
    EXPECT_NE(written.GetEntry("Order", "J"), nullptr);
    EXPECT_NE(written.GetEntry("Template", "J"), nullptr);
    EXPECT_NE(written.GetEntry("Logo", "lg"), nullptr);
    // Making files for a drag must not ask the user anything.
    EXPECT_TRUE(ModalHost::Log().empty());
}


TEST_F(FilePanelTransferTest, TheTargetPaneAfterATransferAsTheUserSeesIt)
{
    MakePanel(Dlg::kTemplateBoth, QSize(800, 540));
    OpenLeftFile(FillTransferDatabase);
    ConnectRight();
    panel->GetTree(false).EnableTree(true);
    panel->SetActivePane(true);
    ModalHost::Reset();
    ModalHost::Expect(Answer(TransferDlg::IDC_SKIP));
    panel->Transfer().TransferSelectedEntries(kJobSelection);
    // Gives the widgets time to repaint before the picture is taken.
    ProcessEvents(50);
    const QImage image = SaveGrab(*panel, "file_manager_after_transfer");
    // geometry() is relative to the parent widget, so it fits the picture only as long as the
    // header is a direct child of the panel. The colour is read two pixels in from the corner.
    const QRect rightHeader = FindControl(panel.get(), Dlg::IDC_RIGHT_HEADER)->geometry();
    EXPECT_EQ(PixelAt(image, rightHeader.left() + 2, rightHeader.top() + 2), (Rgb{242, 180, 96}));

    // J's row in the controller's tree holds dark text.
    auto* control = dynamic_cast<CArbolixCtrl*>(panel->GetTree(false).GetDispatch().Get());
    ASSERT_TRUE(control && control->GetTreeDialog());
    QTreeWidget& widget = control->GetTreeDialog()->GetTree();
    // Searches all levels of the first column for the exact text, so "JV" or "J1" do not match.
    const QList<QTreeWidgetItem*> found = widget.findItems("J", Qt::MatchExactly | Qt::MatchRecursive, 0);
    ASSERT_FALSE(found.isEmpty());
    QTreeWidgetItem* row = found.front();
    widget.scrollToItem(row);
    if (row->parent())
        row->parent()->setExpanded(true);
    ProcessEvents(20);
    // The first picture was taken before the row was scrolled to and its parent expanded, so a new
    // one is needed.
    const QImage again = SaveGrab(*panel, "file_manager_after_transfer");
    // The rectangle is in the coordinates of the tree's viewport and must be moved into those of
    // the panel, which the picture uses.
    QRect area = widget.visualItemRect(row);
    area.moveTopLeft(widget.viewport()->mapTo(panel.get(), area.topLeft()));
    int dark = 0;
    // bottom() and right() of a QRect are the last row and column inside it, so both loops include
    // them.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const Rgb c = PixelAt(again, x, y);
            // Dark means that all three channels are below 80, so a strongly coloured background
            // does not count as text.
            dark += (c.r < 80 && c.g < 80 && c.b < 80) ? 1 : 0;
        }
    // An empty row or an empty rectangle gives 0; the margin of five keeps a few stray pixels from
    // passing as text.
    EXPECT_GT(dark, 5);
}

}  // namespace
}  // namespace qx::test
