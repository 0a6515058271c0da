// The job-lists dialog over control doubles: the three modes, the element editing with its
// checks, the actual job, and what OK writes to the controller's and the local database.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>

#include "app/shell/COperationJobNewDlg.h"
#include "app/shell/COperationJoblistDlg.h"
#include "app/ui/controls/CFilteredEdit.h"
#include "app/ui/controls/CUnicodeListCtrl.h"
#include "app/ui/dbclient/IFileManager.h"
#include "core/templatetext/CTemplate.h"
#include "tests/app/shell/JobPanelWorld.h"
#include "tests/app/ui/dbclient/QuietFileManager.h"

using namespace qx::test;
using namespace qx::test::jobpanel;

namespace {

using ListDlg = COperationJoblistDlg;
using qx::ui::ModalAnswer;

// A file manager that records what the dialog asks of it.
class RecordingFileManager : public qx::test::QuietFileManager {
public:
    // Logs into the same vector as RefreshDatabaseTree, so a test can check the order of the two
    // calls as well as their arguments. A true flag is written as "AutoSave 1", a false one as
    // "AutoSave 0".
    int AutoSave(bool refresh) override
    {
        calls.push_back(std::string("AutoSave ") + (refresh ? "1" : "0"));
        return 0;
    }
    // Fixed at true, so a file counts as open in each test; what a test varies is which pane is
    // shown, through filePaneShown.
    bool IsFileDatabase() override { return true; }
    bool IsFilePaneActive() override { return filePaneShown; }
    void RefreshDatabaseTree(bool fileSide) override { calls.push_back(std::string("Refresh ") + (fileSide ? "1" : "0")); }
    std::vector<std::string> calls;
    bool filePaneShown = true;  // a file is open; which pane is shown
};

// One local database with an order of each kind the dialog edits, plus a scripted controller
// database that writes down the calls it gets. A test runs the dialog through Run and then
// compares three records: `remote` for calls to the controller's database, world.objectSets for
// what was set on the object sent there, and Local for the program's own copy.
class ListsWorld {
public:
    ListsWorld()
    {
        CPerDatabase& db = world.local;
        for (const char* name : {"TplA", "TplB"}) {
            const std::string text = "Text(\"a\")";
            EXPECT_TRUE(db.InsertEntry(new CTemplate(&db, text.c_str(), int(text.size())), "Template", name));
        }
        // The numbers leave gaps and TplA stands twice, so a test can tell whether the dialog goes
        // by number or by name, and whether numbers survive a removal.
        auto* list = new COrderMap(&db);
        list->SetJobName(0, "TplA");
        list->SetJobName(5, "TplB");
        list->SetJobName(7, "TplA");
        world.AddOrder("L", list);
        auto* batch = new CSequentialOrder(&db);
        // The stored mode value is not the dialog's mode: an order with value 0 is listed by
        // dialog mode 1, one with value 1 by dialog mode 2.
        batch->SetMode(0);
        batch->InsertOrder(0, "TplA");
        batch->InsertOrder(1, "TplB");
        world.AddOrder("B", batch);
        auto* sequence = new CSequentialOrder(&db);
        sequence->SetMode(1);
        sequence->InsertOrder(0, "TplB");
        world.AddOrder("S", sequence);
        world.AddSingle("J1");
        // Stands in for the controller's insert. The call is logged before the answer is worked
        // out, so a refused write appears in `remote` too; a name in refusedInserts gets false,
        // any other true.
        world.database->On(IActiveDatabaseControl::InsertDbObjectW, [this](std::span<Variant> args) -> std::optional<Variant> {
            const std::string name = ScriptedObject::Text(args[2]);
            remote.push_back("Insert " + ScriptedObject::Text(args[1]) + " " + name);
            return Variant::FromBool(!refusedInserts.count(name));
        });
        // Answers true whatever is erased; args[0] is the kind and args[1] the name, logged as in
        // "Erase Order S".
        world.database->On(IActiveDatabaseControl::EraseEntryW, [this](std::span<Variant> args) -> std::optional<Variant> {
            remote.push_back("Erase " + ScriptedObject::Text(args[0]) + " " + ScriptedObject::Text(args[1]));
            return Variant::FromBool(true);
        });
        // The client is handed the address of a member of this object, which the destructor has to
        // take back.
        world.client->SetFileManager(&files);
        EXPECT_TRUE(qx::shell::CreateHostedControl(laser, qx::shell::CActiveLaserControl::kProgId));
    }
    // Members are destroyed in reverse order, so `files` goes before `world`. Without this reset
    // the client would hold a pointer to a destroyed file manager while the rest of the world is
    // taken down.
    ~ListsWorld() { world.client->SetFileManager(nullptr); }

    // Runs the dialog; drive acts while it is shown, then `result` ends it.
    void Run(int mode, int result, const std::function<void(ListDlg&)>& drive)
    {
        // `result` is the dialog's end code: 1 for OK, 2 for Cancel. The answer is queued before
        // DoModal, since DoModal does not return until the dialog has ended. For the same reason
        // `drive` may be captured by reference, and a handler that opens a further dialog needs
        // that dialog's answer queued before it is called.
        ListDlg dialog(nullptr, world.shell.services, mode, &laser);
        ModalHost::Expect(ModalAnswer{result, {}, [&](QWidget& shown) { drive(dynamic_cast<ListDlg&>(shown)); }});
        dialog.DoModal();
    }
    // The local entry's elements ("index:template" or the names in order).
    std::vector<std::string> Local(const std::string& name) const
    {
        std::vector<std::string> out;
        // A missing entry is null, both casts then give null, and the result is an empty vector.
        PPersistent* entry = world.local.GetEntry("Order", name.c_str());
        if (auto* list = dynamic_cast<COrderMap*>(entry)) {
            // Goes through the numbers 0 to 255 and skips those without a template, so the output
            // is in number order with gaps left visible: "0:TplA", "5:TplB", "7:TplA".
            for (int i = 0; i < 256; ++i)
                if (const char* templ = list->GetJobName(i))
                    out.push_back(std::to_string(i) + ":" + templ);
        } else if (auto* sequence = dynamic_cast<CSequentialOrder*>(entry)) {
            out.push_back(sequence->GetMode() ? "batch" : "sequence");
            for (int i = 0; i < sequence->GetOrderCount(); ++i)
                out.push_back(std::to_string(sequence->GetRepeat(i)) + ":" + sequence->GetOrderName(i));
        }
        return out;
    }
    // Reads the cells back from the list control and not from the dialog's data, so a change that
    // never reached the screen is noticed. Column 0 is the number and column 1 the template;
    // batches and sequences have an empty number, which gives "|TplA".
    static std::vector<std::string> Rows(const ListDlg& dialog)
    {
        std::vector<std::string> rows;
        CUnicodeListCtrl* list = dialog.GetElementList();
        for (int i = 0; i < list->GetItemCount(); ++i) {
            std::string number, templ;
            list->GetItemTextUtf8(number, i, 0);
            list->GetItemTextUtf8(templ, i, 1);
            rows.push_back(number + "|" + templ);
        }
        return rows;
    }
    static bool Enabled(const ListDlg& dialog, int id) { return FindControl(&dialog, id)->isEnabled(); }
    // isHidden tells whether the control itself was hidden, whereas isVisible would also depend on
    // its parents being on screen.
    static bool Shown(const ListDlg& dialog, int id) { return !FindControl(&dialog, id)->isHidden(); }
    static void SelectJob(ListDlg& dialog, const std::string& name)
    {
        dialog.GetJobCombo()->setCurrentIndex(dialog.GetJobCombo()->FindStringUtf8(-1, name));
        dialog.OnJobSelected();
    }
    // Clears first, so that rows picked earlier do not stay selected and get moved or removed
    // along with this one.
    static void SelectRow(ListDlg& dialog, int row)
    {
        dialog.GetElementList()->clearSelection();
        dialog.GetElementList()->selectRow(row);
    }
    // Gives the texts logged since the previous call and moves `seen` to the end of the log. A
    // call whose result is dropped therefore serves to forget what came before. Entries containing
    // "Dlg" or "Template" are left out, so a box whose own text holds one of these words would not
    // be found here.
    std::vector<std::string> Boxes()
    {
        std::vector<std::string> texts;
        for (std::size_t i = seen; i < ModalHost::Log().size(); ++i)
            if (ModalHost::Log()[i].text.find("Dlg") == std::string::npos &&
                ModalHost::Log()[i].text.find("Template") == std::string::npos)
                texts.push_back(ModalHost::Log()[i].text);
        seen = ModalHost::Log().size();
        return texts;
    }

    // Declared first and so destroyed last: the laser control and the file manager end while the
    // client and the databases still exist.
    JobPanelWorld world;
    qx::shell::CActiveLaserControl laser;
    RecordingFileManager files;
    std::vector<std::string> remote;
    // Names whose insert the scripted controller answers with false; a test fills it before it
    // runs the dialog.
    std::set<std::string> refusedInserts;
    std::size_t seen = 0;
};

TEST(JobListsDialog, EachModeShowsItsKindWithItsCaptionColumnsAndControls)
{
    // Only template lists address their elements by number. They show a number column of width 60
    // and the edit button; the other two kinds go by order, so their number column has width 0 and
    // the up/down control takes the place of the edit button.
    const struct {
        int mode;
        std::string caption;
        int numberWidth;
        std::vector<std::string> jobs;
        std::vector<std::string> rows;
    } cases[] = {
        {0, "Vorlagenlisten", 60, {"L"}, {"0|TplA", "5|TplB", "7|TplA"}},
        {1, "Vorlagenstapel", 0, {"B"}, {"|TplA", "|TplB"}},
        {2, "Vorlagensequenzen", 0, {"S"}, {"|TplB"}},
    };
    for (const auto& c : cases) {
        // A fresh world for each mode, so that no case sees what an earlier one logged or changed.
        ListsWorld w;
        w.Run(c.mode, 2, [&](ListDlg& dialog) {
            EXPECT_EQ(dialog.windowTitle().toStdString(), c.caption);
            EXPECT_EQ(dialog.GetElementList()->columnWidth(0), c.numberWidth);
            EXPECT_EQ(ListsWorld::Shown(dialog, ListDlg::IDC_UPDOWN), c.mode != 0);
            EXPECT_EQ(ListsWorld::Shown(dialog, ListDlg::IDC_EDIT), c.mode == 0);
            std::vector<std::string> jobs;
            for (const auto& job : dialog.GetJobs())
                jobs.push_back(CStringWToUtf8(job.name));
            EXPECT_EQ(jobs, c.jobs) << c.mode;
            EXPECT_EQ(ListsWorld::Rows(dialog), c.rows) << c.mode;
            // Two templates are offered although list L has three elements, since TplA is used
            // twice.
            EXPECT_EQ(dialog.GetTemplates().size(), 2u);
            // Id 1 is the OK button; it stays disabled as long as nothing has been changed.
            EXPECT_FALSE(ListsWorld::Enabled(dialog, 1));
        });
        EXPECT_TRUE(w.remote.empty()) << "Cancel writes nothing";
    }
}

TEST(JobListsDialog, ElementsGetAProposedUniqueNumberAndEditsAreNotChecked)
{
    // Each world in a block of its own: the worlds share the database client, which the
    // first to end destroys.
    {
        ListsWorld w;
        w.Run(0, 2, [&](ListDlg& dialog) {
            // 0, 5, 7: 8 is proposed.
            ModalHost::Expect(ModalAnswer{1, {}, [](QWidget& pick) {
                                              EXPECT_EQ(FindControl<QLineEdit>(&pick, 9283)->text().toStdString(), "8");
                                          }});
            dialog.OnAddElement();
            // The pick dialog's template choice was left alone, so the new row carries the one it
            // opened with.
            EXPECT_EQ(ListsWorld::Rows(dialog).back(), "8|TplA");
            // 5 again is refused.
            ModalHost::Expect(
                ModalAnswer{1, {}, [](QWidget& pick) { FindControl<QLineEdit>(&pick, 9283)->setText("5"); }});
            // Answers the message box that refuses the number; the answer before it belongs to the
            // pick dialog.
            ModalHost::Expect(1);
            w.Boxes();
            dialog.OnAddElement();
            EXPECT_EQ(w.Boxes().back(), "Die Vorlagennummer muß eindeutig sein!");
            // The three original rows and the one numbered 8; the refused element was not added.
            EXPECT_EQ(ListsWorld::Rows(dialog).size(), 4u);
            // Editing the last element to 5 is accepted.
            ListsWorld::SelectRow(dialog, 3);
            ModalHost::Expect(
                ModalAnswer{1, {}, [](QWidget& pick) { FindControl<QLineEdit>(&pick, 9283)->setText("5"); }});
            dialog.OnEditElement();
            // The row keeps its place at the end although its number fell from 8 to 5: editing
            // does not sort the list again.
            EXPECT_EQ(ListsWorld::Rows(dialog)[3], "5|TplA");
            EXPECT_TRUE(ListsWorld::Enabled(dialog, 1));
        });
    }

    // An empty list proposes 0.
    ListsWorld empty;
    // L already has elements, so the empty list is made by creating a job M first. The addition
    // then lands in M, and the single row at the end shows that a new job becomes the selected
    // one.
    empty.Run(0, 2, [&](ListDlg& dialog) {
        ModalHost::Expect(ModalAnswer{1, {}, [](QWidget& ask) {
                                          dynamic_cast<CFilteredEdit*>(FindControl(&ask, COperationJobNewDlg::IDC_NAME))
                                              ->SetTextW(u"M", false);
                                      }});
        dialog.OnNewJob();
        ModalHost::Expect(ModalAnswer{1, {}, [](QWidget& pick) {
                                          EXPECT_EQ(FindControl<QLineEdit>(&pick, 9283)->text().toStdString(), "0");
                                      }});
        dialog.OnAddElement();
        EXPECT_EQ(ListsWorld::Rows(dialog), (std::vector<std::string>{"0|TplA"}));
    });
}

TEST(JobListsDialog, NewNamesMustNotExistAsAnyOrderAndTheActualJobStaysUntouched)
{
    ListsWorld w;
    // Mode 1 lists only B, so this setting has no bearing on the first run; the second, in mode 0,
    // meets L as both its only list and the actual job.
    w.world.laserProperties["ActualJob"] = "L";
    w.Run(1, 2, [&](ListDlg& dialog) {
        // "J1" is a single job: refused, asked again, then cancelled.
        ModalHost::Expect(ModalAnswer{1, {}, [](QWidget& ask) {
                                          EXPECT_EQ(ask.windowTitle().toStdString(), "Vorlagenstapel erstellen");
                                          dynamic_cast<CFilteredEdit*>(FindControl(&ask, COperationJobNewDlg::IDC_NAME))
                                              ->SetTextW(u"J1", false);
                                      }});
        // Three answers are used up in order: the name prompt is confirmed with J1, this one
        // closes the refusal, and the next cancels the prompt that comes up again.
        ModalHost::Expect(1);
        ModalHost::Expect(2);
        w.Boxes();
        dialog.OnNewJob();
        std::vector<std::string> boxes = w.Boxes();
        // Searched for in the whole log, because the prompt is shown again after the box and the
        // refusal need not be the last entry.
        EXPECT_NE(std::find(boxes.begin(), boxes.end(), "Der Name existiert schon. Bitte wählen Sie einen anderen Namen."),
                  boxes.end());
        EXPECT_EQ(dialog.GetJobs().size(), 1u);
        // Moving the first up or the last down changes nothing.
        ListsWorld::SelectRow(dialog, 0);
        dialog.OnMoveElement(-1);
        ListsWorld::SelectRow(dialog, 1);
        dialog.OnMoveElement(1);
        // A move past either end must not count as a change.
        EXPECT_FALSE(dialog.IsModified());
        dialog.OnMoveElement(-1);
        // Row 1 is still selected after the move that did nothing, so this move swaps it with row
        // 0.
        EXPECT_EQ(ListsWorld::Rows(dialog), (std::vector<std::string>{"|TplB", "|TplA"}));
    });

    w.Run(0, 2, [&](ListDlg& dialog) {
        EXPECT_TRUE(dialog.IsActualJobShown());
        for (int id : {ListDlg::IDC_DELETE_JOB, ListDlg::IDC_ADD, ListDlg::IDC_REMOVE, ListDlg::IDC_EDIT})
            EXPECT_FALSE(ListsWorld::Enabled(dialog, id)) << id;
        // The handler is called directly although its button is disabled, which tests its own
        // check. It first asks for confirmation, answered with Yes, and only then refuses, which
        // the next answer acknowledges.
        ModalHost::Expect(qx::ui::IDYES);
        ModalHost::Expect(1);
        w.Boxes();
        dialog.OnDeleteJob();
        EXPECT_EQ(w.Boxes().back(), "Die aktuelle Vorlage kann nicht gelöscht werden!");
        EXPECT_EQ(dialog.GetJobs().size(), 1u);
    });
}

TEST(JobListsDialog, OkWritesEveryJobOfTheKindOnBothSides)
{
    {
        ListsWorld w;
        CDirtyFlags word;
        w.world.shell.set.DirtyFlags().Register(&word);
        // Cleared before the run, so the flag tested below can only have been set by it.
        word.Clear(0xFF);
        w.Run(0, 1, [&](ListDlg& dialog) {
            ListsWorld::SelectRow(dialog, 0);
            // Removes number 0; the others keep 5 and 7 and are not renumbered.
            dialog.OnRemoveElements();
        });
        // One write, for L alone: B and S are of other kinds and are not sent.
        EXPECT_EQ(w.remote, (std::vector<std::string>{"Insert Job L"}));
        EXPECT_EQ(w.world.objectSets, (std::vector<std::string>{"Insert=5:TplB", "Insert=7:TplA"}));
        EXPECT_EQ(w.Local("L"), (std::vector<std::string>{"5:TplB", "7:TplA"}));
        EXPECT_TRUE(word.Test(2));
        // The save comes before the tree is rebuilt.
        EXPECT_EQ(w.files.calls, (std::vector<std::string>{"AutoSave 1", "Refresh 1"}));
        // `word` is destroyed before `w`, whose registry would otherwise keep the address of a
        // dead object.
        w.world.shell.set.DirtyFlags().Unregister(&word);
    }
    {
        // A file open beside the controller's pane: the tree shown is the one rebuilt (the
        // file's tree was, and the controller's went on listing the old list).
        ListsWorld w;
        w.files.filePaneShown = false;
        w.Run(0, 1, [&](ListDlg& dialog) {
            ListsWorld::SelectRow(dialog, 0);
            dialog.OnRemoveElements();
        });
        EXPECT_EQ(w.files.calls, (std::vector<std::string>{"AutoSave 1", "Refresh 0"}));
    }
    {
        // A batch with mode value 0 and each element with position 1; a sequence with 1.
        ListsWorld w;
        w.Run(1, 1, [&](ListDlg& dialog) {
            ListsWorld::SelectRow(dialog, 1);
            dialog.OnMoveElement(-1);
        });
        // The mode is set ahead of the elements, and the elements follow in their new order.
        EXPECT_EQ(w.world.objectSets, (std::vector<std::string>{"Mode=0", "Insert=1:TplB", "Insert=1:TplA"}));
        EXPECT_EQ(w.Local("B"), (std::vector<std::string>{"batch", "0:TplB", "1:TplA"}));
        // Emptied so that the second run's writes can be compared on their own.
        w.world.objectSets.clear();
        // Nothing is edited here, yet S is written: OK sends the jobs of its kind whether or not
        // they were changed.
        w.Run(2, 1, [&](ListDlg&) {});
        EXPECT_EQ(w.world.objectSets, (std::vector<std::string>{"Mode=1", "Insert=1:TplB"}));
        EXPECT_EQ(w.Local("S"), (std::vector<std::string>{"sequence", "0:TplB"}));
    }
    {
        // A job left empty goes on both sides.
        ListsWorld w;
        w.Run(2, 1, [&](ListDlg& dialog) {
            ListsWorld::SelectRow(dialog, 0);
            dialog.OnRemoveElements();
        });
        // No insert is logged, only the erase: the emptied job is not written first.
        EXPECT_EQ(w.remote, (std::vector<std::string>{"Erase Order S"}));
        EXPECT_EQ(w.world.local.GetEntry("Order", "S"), nullptr);
    }
    {
        // A refused write keeps the old job on both sides and names it.
        ListsWorld w;
        w.refusedInserts = {"L"};
        ModalHost::Expect(1);
        w.Run(0, 1, [&](ListDlg& dialog) {
            ListsWorld::SelectRow(dialog, 0);
            dialog.OnRemoveElements();
        });
        // This records the attempt, not a success, and no erase follows it.
        EXPECT_EQ(w.remote, (std::vector<std::string>{"Insert Job L"}));
        EXPECT_EQ(w.Local("L"), (std::vector<std::string>{"0:TplA", "5:TplB", "7:TplA"}));
        std::vector<std::string> boxes = w.Boxes();
        EXPECT_NE(std::find(boxes.begin(), boxes.end(), "L konnte nicht gespeichert werden."), boxes.end());
    }
}

TEST(JobListsDialog, GrabOfATemplateList)
{
    ListsWorld w;
    w.Run(0, 2, [&](ListDlg& dialog) {
        // Selects the second row so that the first, whose pixels are counted below, is drawn
        // without the selection colours.
        ListsWorld::SelectRow(dialog, 1);
        dialog.OnElementClicked();
        ProcessEvents();
        const QImage grab = SaveGrab(dialog, "job_lists_dialog");
        // Inside the lambda a failed ASSERT leaves only the lambda; Run still ends the dialog.
        ASSERT_FALSE(grab.isNull());
        // Text pixels of row 1 inside the number column.
        CUnicodeListCtrl* list = dialog.GetElementList();
        const QRect cell = list->visualRect(list->model()->index(0, 0));
        // visualRect counts from the list's viewport while the picture is of the whole dialog, so
        // the corner has to be mapped.
        const QPoint origin = list->viewport()->mapTo(&dialog, cell.topLeft());
        int dark = 0;
        // The picture may have more pixels than the dialog has units. On a display with a ratio of
        // 2, x = 10 is read at pixel 20, which is why both coordinates are scaled.
        for (int y = origin.y(); y < origin.y() + cell.height(); ++y)
            for (int x = origin.x(); x < origin.x() + ListDlg::kNumberColumnWidth; ++x)
                if (qGray(grab.pixel(x * grab.width() / dialog.width(), y * grab.height() / dialog.height())) < 100)
                    ++dark;
        // One dark pixel is enough, which keeps the test independent of the font.
        EXPECT_GT(dark, 0);
    });
}

}  // namespace
