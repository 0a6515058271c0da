/*
 * Checks the two panes of the file dialog as the user meets them: the rows and headers built from
 * a database, the effects of switching panes, what clicks open and which buttons are enabled. The
 * left pane shows a database file, the right one the database of a simulated controller, and the
 * shared database client follows whichever is active. A recording tree replaces the real one where
 * exact calls and their order matter. The lists in host and hooks collect what the panel reports
 * outwards, so tests clear them after the set-up and compare what follows.
 */
#include "tests/app/filemanager/panel/PanelFixture.h"

#include <QApplication>
#include <QWidget>
#include <regex>

#include "app/config/pages/CConfigurationBaseDialog.h"
#include "app/ui/controls/CBanner.h"
#include "app/ui/controls/CFontCache.h"
#include "app/ui/controls/CBmpButton.h"
#include "app/ui/controls/CUnicodeComboboxEx.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "app/ui/dbclient/MarkingField.h"
#include "core/graphics/fonts/CCFont.h"
#include "core/model/CParameterSet.h"
#include "core/orders/COrder.h"
#include "core/orders/COrderMap.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/TextHelpers.h"
#include "core/templatetext/CTemplate.h"
#include "uikit/ModalHost.h"
#include "server/databasecontrol/CActiveDatabaseControl.h"
#include "tests/support/TestFonts.h"
#include "tests/support/ui/UiTestSupport.h"

namespace qx::test {
namespace {

using Dlg = CQuorvantixFileDialog;

// What the known database holds, plus the placeholders of direct marking.
void FillWithPlaceholders(CPerDatabase& db)
{
    FillKnownDatabase(db);
    auto* direct = new CTemplate(&db, "LINE(0,0:1,0)", 13);
    ASSERT_TRUE(db.InsertEntry(direct, "Template", "DirectTemplate"));
    auto* order = new COrder(&db);
    // The order refers to its template by name, so this has to be the name under which the
    // template was stored above.
    order->SetTemplateName("DirectTemplate");
    ASSERT_TRUE(db.InsertEntry(order, "Order", "DirectTemplate"));
    auto* set = new CParameterSet(&db);
    ASSERT_TRUE(set->SetParameter(set->NewParameter(), 1));
    ASSERT_TRUE(db.InsertEntry(set, "PSet", "DirectPSet"));
}

// Only the placeholder job and one font.
void FillOnlyDirectJob(CPerDatabase& db)
{
    auto* direct = new CTemplate(&db, "LINE(0,0:1,0)", 13);
    ASSERT_TRUE(db.InsertEntry(direct, "Template", "DirectTemplate"));
    auto* order = new COrder(&db);
    order->SetTemplateName("DirectTemplate");
    ASSERT_TRUE(db.InsertEntry(order, "Order", "DirectTemplate"));
    // The font supplies the one group that has to appear, so a tree without the job group can be
    // told from an empty one.
    ASSERT_NE(AddTickFont(db), nullptr);
}

// Callers use the result without checking it, so the id has to belong to a CBmpButton of the
// panel.
CBmpButton* ButtonOf(Dlg& panel, int id)
{
    return FindControl<CBmpButton>(&panel, id);
}

TEST_F(FilePanelTest, TheFileTreeBuildsEachCategoryAsItsGroupWithoutThePlaceholders)
{
    MakePanel();
    OpenLeftFile(FillWithPlaceholders);
    // Put in place after the file was opened and before the refresh, so the record holds one
    // complete rebuild and nothing from the opening.
    auto tree = PutRecordingTree(panel->GetTree(true));
    panel->RefreshDatabaseTree(true);

    // The tree shows a font as its name, a tab and its character count. The count of F1 is used
    // for both fonts below, so the two need equally many characters.
    const std::string font = "\t(" + std::to_string(Client().FindFont("F1")->GetGlyphCount()) + ") ";
    const std::vector<std::string> inserts = tree->Calls("InsertItemW");
    // Jobs in list order with their group's position and image, nothing measured (no job was
    // prepared, so no template has its parameter set: no false zeros); fonts from the last to
    // the first with their character counts; no logo; "DirectTemplate" and "DirectPSet" left out.
    const std::vector<std::string> expected = {
        "InsertItemW(Vorlagen\t(3) , J1, 0, 0, , , 1)",
        "InsertItemW(Vorlagen\t(3) , J2, 0, 0, , , 1)",
        "InsertItemW(Vorlagen\t(3) , J3, 0, 0, , , 1)",
        "InsertItemW(Zeichensätze\t(2) , STAND-1L" + font + ", 1, 2, , , 2)",
        "InsertItemW(Zeichensätze\t(2) , F1" + font + ", 1, 2, , , 2)",
        "InsertItemW(Parameter\t(3) , P1, 3, 5, , , 4)",
        "InsertItemW(Parameter\t(3) , P2, 3, 5, , , 4)",
        "InsertItemW(Produkterfassungen\t(1) , C1, 4, 4, , , 5)",
    };
    // The whole list is compared, so a missing row, an extra one or a changed order fails. The
    // parameter caption says 3 although two rows follow: "DirectPSet" is counted but not listed.
    EXPECT_EQ(inserts, expected);
    // The defaults in bold: the font compared without its count (mask 0xFF).
    const std::vector<std::string> bold = {
        "SetItemStateW(Zeichensätze, " + CDatabaseClient::GetDefaultFontName() + ", 16, 255)",
        "SetItemStateW(Parameter, " + CDatabaseClient::GetDefaultParameterSetName() + ", 16, 16)",
        "SetItemStateW(Produkterfassungen, " + CDatabaseClient::GetDefaultConfigName() + ", 16, 16)",
    };
    EXPECT_EQ(tree->Calls("SetItemStateW"), bold);
    // Emptying has to come before the inserts and reopening the groups after them, since there is
    // nothing to expand until the rows exist.
    EXPECT_EQ(tree->calls.front(), "DeleteAllItems");
    EXPECT_EQ(tree->calls.back(), "ExpandSavedItems");

    // The header counts every entry but the placeholder job, with the file's time.
    auto* header = FindControl<CBanner>(panel.get(), Dlg::IDC_LEFT_HEADER);
    ASSERT_NE(header, nullptr);
    // The 9 is the sum of the captions above: 3 jobs, 2 fonts, 3 parameter sets and 1
    // configuration. The time is matched by its form alone, as it changes with each run.
    const std::string text = CStringWToUtf8(header->GetTextW());
    EXPECT_TRUE(std::regex_match(text, std::regex(R"( PC  \(9\) \d{4}:\d\d:\d\d \d\d:\d\d:\d\d)"))) << text;
}

// Passes every call to the real control but finds no entry of one job: that job cannot be
// read, as an entry of a class this program does not know cannot.
class UnreadableJobControl : public Dispatch {
public:
    UnreadableJobControl(DispatchPtr inner, std::u16string job) : m_inner(std::move(inner)), m_job(std::move(job)) {}
    // Steps in for GetEntryW alone and hands every other call on unchanged. In a call with
    // category, name and object the name is the middle argument, so index 1 finds it from either
    // end. The category is not looked at: an entry of another kind with the same name is not found
    // either.
    HRESULT Invoke(DispId id, uint16_t flags, std::span<Variant> args, Variant* result) override
    {
        if (id == IActiveDatabaseControl::GetEntryW && args.size() > 1 && args[1].GetBStr() == m_job) {
            // The call itself succeeds and its result is false, which means "no such entry" and
            // not a failed call.
            if (result)
                *result = Variant::FromBool(false);
            return S_OK;
        }
        return m_inner->Invoke(id, flags, args, result);
    }

private:
    // Keeps hold of the real control after the wrapper has taken its place in the panel.
    DispatchPtr m_inner;
    std::u16string m_job;
};

TEST_F(FilePanelTest, AJobThatCannotBeReadShowsAsAPlainJobWithoutTime)
{
    MakePanel();
    OpenLeftFile();
    auto tree = PutRecordingTree(panel->GetTree(true));
    // The wrapper is built around the control the panel has now and attached afterwards, so what
    // it passes on reaches the real one.
    auto control = MakeRef<UnreadableJobControl>(panel->GetDatabaseControl(true).GetDispatch(), u"J2");
    panel->GetDatabaseControl(true).AttachDispatch(DispatchPtr(control.Get()));
    // J2 and J3 prepared with their set, as a job that was marked or opened is: J3 is
    // measured, J2 still shows nothing.
    CPerDatabase* local = Client().GetDatabase();
    ASSERT_NE(local, nullptr);
    for (const char* job : {"J2", "J3"}) {
        auto* tpl = dynamic_cast<CTemplate*>(local->GetEntry("Template", job));
        ASSERT_NE(tpl, nullptr);
        // Without a parameter set as owner a template is not measured and its columns stay empty.
        // Both jobs get one, so the empty columns of J2 can only come from the failed read.
        tpl->SetOwnerObject(dynamic_cast<CParameterSet*>(local->GetEntry("PSet", "P1")));
    }
    panel->RefreshDatabaseTree(true);
    const std::vector<std::string> inserts = tree->Calls("InsertItemW(Vorlagen");
    // Still three rows: a job that cannot be read keeps its place in the list and in the caption's
    // count.
    ASSERT_EQ(inserts.size(), 3u);
    EXPECT_EQ(inserts[1], "InsertItemW(Vorlagen\t(3) , J2, 0, 0, , , 1)");
    EXPECT_TRUE(std::regex_match(inserts[2], std::regex(R"(InsertItemW\(Vorlagen\t\(3\) , J3, 0, 0, [1-9]\d*, \d+ ms, 1\))")))
        << inserts[2];
}

TEST_F(FilePanelTest, TheRealTreeShowsNoGroupWithoutShownEntries)
{
    MakePanel();
    OpenLeftFile(FillOnlyDirectJob);
    const std::vector<std::string> rows = TreeRows(panel->GetTree(true));
    // One caption and one font. The job group is missing altogether, because its only entry is the
    // placeholder.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], "Zeichensätze\t(1) ");
    // Ten characters are the indent and the name; the character count behind them is cut off.
    EXPECT_EQ(rows[1].substr(0, 10), "  STAND-1L");
    EXPECT_NE(rows[1].find("| 2"), std::string::npos) << rows[1];
}

TEST_F(FilePanelTest, TheControllerTreeAndHeaderFollowTheSimulatorsDatabase)
{
    MakePanel();
    ConnectRight();
    panel->RefreshDatabaseTree(false);
    auto* header = FindControl<CBanner>(panel.get(), Dlg::IDC_RIGHT_HEADER);
    ASSERT_NE(header, nullptr);
    // Unlike the header of the file pane, this one ends after the count and shows no time. The
    // number itself is left open, as it depends on what the simulator holds.
    EXPECT_TRUE(std::regex_match(CStringWToUtf8(header->GetTextW()), std::regex(R"( Laser  \(\d+\))")));
    ASSERT_NE(header->GetFont(), nullptr);
    EXPECT_TRUE(header->GetFont()->GetQFont().bold());
}

// A remote client's change refreshes the file manager through the database client: the tree
// rebuilt is the one of the pane shown, whether or not a database file is open beside it.
TEST_F(FilePanelTest, TheClientsRefreshRebuildsTheTreeOfThePaneShown)
{
    MakePanel();
    OpenLeftFile();
    ConnectRight();
    auto leftTree = PutRecordingTree(panel->GetTree(true));
    auto rightTree = PutRecordingTree(panel->GetTree(false));
    for (const bool left : {false, true}) {
        SCOPED_TRACE(left ? "file pane" : "controller pane");
        panel->SetActivePane(left);
        // Cleared after the switch, so that whatever the switch did to the trees is not taken for
        // the client's refresh.
        leftTree->calls.clear();
        rightTree->calls.clear();
        Client().RefreshFileDialog();
        // Exactly one rebuild in the pane shown and none in the other: a second one would fail as
        // well.
        EXPECT_EQ(leftTree->Calls("DeleteAllItems").size(), left ? 1u : 0u);
        EXPECT_EQ(rightTree->Calls("DeleteAllItems").size(), left ? 0u : 1u);
    }
}

TEST_F(FilePanelTest, SwitchingPanesRetargetsTheClientAndTheLooks)
{
    MakePanel();
    OpenLeftFile();
    ConnectRight();
    CDatabaseClient& client = Client();
    host->calls.clear();

    panel->SetActivePane(false);
    // The arrows point to the pane that copies go to: "<<" while the controller is active, ">>"
    // while the file is.
    EXPECT_EQ(ButtonOf(*panel, Dlg::IDC_COPY)->GetCaption(), u"<<");
    auto* left = FindControl<CBanner>(panel.get(), Dlg::IDC_LEFT_HEADER);
    auto* right = FindControl<CBanner>(panel.get(), Dlg::IDC_RIGHT_HEADER);
    EXPECT_EQ(right->GetBkColor(), 0x60B4F2u);
    EXPECT_EQ(left->GetBkColor(), 0xEAEAEAu);
    EXPECT_TRUE(right->GetFont()->GetQFont().bold());
    EXPECT_FALSE(left->GetFont()->GetQFont().bold());
    // The client has to change over completely: database control, connection, local copy, online
    // state and name. Anything left from the file pane would mix the two databases.
    EXPECT_EQ(client.GetDatabaseControl().Get(), panel->GetDatabaseControl(false).GetDispatch().Get());
    EXPECT_EQ(client.GetConnectionControl().Get(), connection2.GetDispatch().Get());
    EXPECT_EQ(client.GetDatabase(), &laserLocal);
    EXPECT_TRUE(client.IsOnline());
    EXPECT_EQ(client.GetDatabaseName(), "Sim");
    // Connected: the title shows the laser and the actual job is read once.
    EXPECT_NE(std::find(host->calls.begin(), host->calls.end(), "laser Sim"), host->calls.end());
    EXPECT_EQ(host->calls.back(), "job ");
    EXPECT_TRUE(panel->IsFilePaneActive() == false);

    // Gives the switch back something to clear; the name is expected to be empty afterwards.
    client.SetActualJobName("J1");
    host->calls.clear();
    panel->SetActivePane(true);
    EXPECT_EQ(ButtonOf(*panel, Dlg::IDC_COPY)->GetCaption(), u">>");
    EXPECT_EQ(left->GetBkColor(), 0x60B4F2u);
    EXPECT_EQ(right->GetBkColor(), 0xEAEAEAu);
    EXPECT_EQ(client.GetActualJobName(), "");
    EXPECT_FALSE(client.IsOnline());
    EXPECT_EQ(client.GetDatabaseName(), filePath);
    // Compared in order: the laser and the job are switched first, then the file's path is shown
    // in place of the job.
    const std::vector<std::string> status = {"switch laser", "switch job", "job " + filePath};
    EXPECT_EQ(host->calls, status);

    // The active pane again: only the buttons.
    host->calls.clear();
    // Updating the buttons reports once to noDatabaseCalls, so a count one higher, with
    // host->calls empty, shows that nothing but the buttons was touched.
    const std::size_t switches = host->noDatabaseCalls.size();
    panel->SetActivePane(true);
    EXPECT_TRUE(host->calls.empty());
    EXPECT_EQ(host->noDatabaseCalls.size(), switches + 1);
}

TEST_F(FilePanelTest, AClickOnTheControllerTreeMakesTheDefaultHead)
{
    MakePanel();
    ConnectRight();
    // A controller without the default head (a delivered one has it).
    sim->WithController([](sim::SimController& c) { c.Database().EraseEntry("Heads", "Ostvalen"); });
    ASSERT_TRUE(connection2.ConnectW("Ethernet", "Sim"));
    const std::string head = "Ostvalen";
    qx::shell::CActiveDbObject probe(qx::dbclient::DbObjectDriver::kProgId);
    // Checks the starting point: were the head still there, finding it after the click would prove
    // nothing.
    ASSERT_FALSE(panel->GetDatabaseControl(false).GetEntryW("Heads", head, probe));

    // One click does two things here: it makes the controller pane active and stores the missing
    // head.
    panel->OnTreeEvent(false, ArbolixEvents::Click);
    EXPECT_FALSE(panel->IsFilePaneActive());
    ASSERT_TRUE(panel->GetDatabaseControl(false).GetEntryW("Heads", head, probe));

    // A head that says "false" clears the elliptic field.
    ASSERT_TRUE(probe.SetPropertyW("UseEllipticMarkingField", "false"));
    ASSERT_TRUE(panel->GetDatabaseControl(false).InsertDbObjectW(probe, "Heads", head));
    // Set to true beforehand, so the false below has to come from reading the head during the
    // click.
    SetEllipticMarkingField(true);
    panel->OnTreeEvent(false, ArbolixEvents::Click);
    EXPECT_FALSE(IsEllipticMarkingField());
}

TEST_F(FilePanelTest, DoubleClickOpensOnlySingleTemplateJobs)
{
    MakePanel();
    OpenLeftFile();
    auto tree = PutRecordingTree(panel->GetTree(true));
    panel->SetActivePane(true);
    struct Case {
        const char* parent;
        const char* selected;
        uint16_t type;
        bool opens;
    };
    // The first row alone opens: an existing job of type 1 below the job group. The others cover
    // an entry of type 7, a name the database does not hold, a group caption without a parent, and
    // an empty selection.
    const Case cases[] = {
        {"Vorlagen\t(3) ", "J1", 1, true},
        {"Vorlagen\t(3) ", "M\t(2) ", 7, false},
        {"Vorlagen\t(3) ", "missing", 1, false},
        {"", "Zeichensätze\t(2) ", 0, false},
        {"Vorlagen\t(3) ", "", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        tree->parent = c.parent;
        tree->selected = c.selected;
        tree->type = c.type;
        host->calls.clear();
        hooks->dirtyBits.clear();
        // A marker: if nothing opens, this name has to be there unchanged.
        Client().SetActualJobName("before");
        panel->OnTreeEvent(true, ArbolixEvents::DblClick);
        if (c.opens) {
            EXPECT_EQ(Client().GetActualJobName(), c.selected);
            EXPECT_EQ(hooks->dirtyBits, std::vector<std::uint32_t>{8});
            // The order counts: the editor is reset before it is shown.
            EXPECT_EQ(host->calls, (std::vector<std::string>{"reset editor", "layout editor"}));
        } else {
            EXPECT_EQ(Client().GetActualJobName(), "before");
            EXPECT_TRUE(host->calls.empty());
        }
    }
}

TEST_F(FilePanelTest, OtherCategoriesOpenInTheirViewersAndEditors)
{
    // The configuration panel as the main window hands it over: asked for after the main
    // window was told to show it; none here.
    others.configuration = [this]() -> CConfigurationBaseDialog* {
        host->calls.push_back("configuration panel");
        return nullptr;
    };
    MakePanel();
    OpenLeftFile();
    auto tree = PutRecordingTree(panel->GetTree(true));
    // A font and a logo show in the import's viewers, a parameter set in its editor.
    for (int i = 0; i < 3; ++i)
        qx::ui::ModalHost::Expect(qx::ui::IDCANCEL);
    host->calls.clear();
    // Six clicks and three windows: F1, L1 and P1 open one each. "nofont" does not exist, C1 goes
    // to the main window, and the last group is unknown and opens nothing. The tab and the count
    // behind a font are no part of its name and have to be cut off before the lookup.
    const std::pair<const char*, const char*> clicks[] = {
        {"Zeichensätze\t(2) ", "F1\t(95) "}, {"Zeichensätze\t(2) ", "nofont\t(0) "}, {"Logos\t(1) ", "L1"},
        {"Parameter\t(2) ", "P1"}, {"Produkterfassungen\t(1) ", "C1"}, {"Irgendwas", "x"},
    };
    for (const auto& [parent, name] : clicks) {
        tree->parent = parent;
        tree->selected = name;
        panel->OpenSelectedEntry(true);
    }
    const auto& log = qx::ui::ModalHost::Log();
    ASSERT_EQ(log.size(), 3u) << "no viewer for a missing font";
    // In the order of the clicks, since the log keeps the order in which the dialogs were shown.
    const char* windows[] = {"CViewFontDlg", "CViewLogoDlg", "CParameterDlg"};
    for (std::size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].kind, qx::ui::ModalKind::Dialog);
        EXPECT_NE(log[i].text.find(windows[i]), std::string::npos) << log[i].text;
    }
    // The main window is told first and asked for its panel afterwards. A single pair shows that
    // just one of the six clicks led here.
    EXPECT_EQ(host->calls, (std::vector<std::string>{"configuration", "configuration panel"}));
}

TEST_F(FilePanelTest, ButtonsFollowModeConnectionFileSelectionAndAutosave)
{
    MakePanel();
    auto leftTree = PutRecordingTree(panel->GetTree(true));
    auto rightTree = PutRecordingTree(panel->GetTree(false));
    struct Case {
        int mode;
        bool connected, fileOpen, left;
        const char* selection;
        bool autosave;
        // expected: copy, delete/export, import, save shown, save enabled, no database, right tree
        bool copy, deleteExport, import, saveShown, saveEnabled, noDatabase, rightTree;
    };
    // Copy is enabled in the first two rows, the ones with both a connection and a file. The right
    // tree follows the connection in each row, and save is shown exactly where autosave is off. No
    // database is reported in mode 0 when both are missing, in mode 1 without a file and in mode 2
    // without a connection. Row 5 has no selection: delete and export are off, while import stays
    // on.
    const Case cases[] = {
        {0, true, true, true, "J1", false, true, true, true, true, true, false, true},
        {0, true, true, false, "J1", true, true, true, true, false, false, false, true},
        {0, false, true, true, "J1", false, false, true, true, true, true, false, false},
        {0, true, false, true, "J1", false, false, true, false, true, false, false, true},
        {0, true, false, false, "", false, false, false, true, true, true, false, true},
        {0, false, false, true, "J1", false, false, false, false, true, false, true, false},
        {1, false, true, true, "J1", false, false, true, true, true, true, false, false},
        {1, true, false, false, "J1", false, false, true, true, true, true, true, true},
        {2, true, false, false, "J1", false, false, true, true, true, true, false, true},
        {2, false, true, true, "J1", false, false, true, false, true, false, true, false},
        {2, false, true, true, "J1", true, false, true, false, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " connected " << c.connected << " file "
                                        << c.fileOpen << " left " << c.left << " sel '" << c.selection
                                        << "' autosave " << c.autosave);
        host->mode = c.mode;
        host->autosave = c.autosave;
        // Just the panel's state is set, no file is opened and nothing is connected. The selection
        // goes to the tree of the active pane, and UpdateButtons runs last, once the whole row is
        // in place.
        panel->SetActivePane(c.left);
        panel->SetConnected(c.connected);
        panel->SetFilePath(c.fileOpen ? "x.ydb" : "");
        (c.left ? leftTree : rightTree)->selected = c.selection;
        panel->UpdateButtons();
        EXPECT_EQ(ButtonOf(*panel, Dlg::IDC_COPY)->isEnabled(), c.copy);
        EXPECT_EQ(ButtonOf(*panel, Dlg::IDC_DELETE)->isEnabled(), c.deleteExport);
        EXPECT_EQ(ButtonOf(*panel, Dlg::IDC_EXPORT)->isEnabled(), c.deleteExport);
        EXPECT_EQ(ButtonOf(*panel, Dlg::IDC_IMPORT)->isEnabled(), c.import);
        EXPECT_EQ(ButtonOf(*panel, Dlg::IDC_SAVE)->isVisibleTo(panel.get()), c.saveShown);
        // With autosave the button is hidden, and whether it is enabled is then not compared.
        if (c.saveShown) {
            EXPECT_EQ(ButtonOf(*panel, Dlg::IDC_SAVE)->isEnabled(), c.saveEnabled);
        }
        // Earlier calls in this pass may have reported too; the last entry is the one from
        // UpdateButtons.
        EXPECT_EQ(host->noDatabaseCalls.back(), c.noDatabase);
        EXPECT_EQ(FindControl(panel.get(), Dlg::IDC_RIGHT_TREE)->isEnabled(), c.rightTree);
    }
}

}  // namespace
}  // namespace qx::test
