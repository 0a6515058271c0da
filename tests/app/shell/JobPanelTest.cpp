// The job panel against control doubles: the job box, selection, the side, the preview and
// its zoom, the data exchange and keys, the job-lists and job-control buttons, the rights.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>

#include <clocale>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

#include "app/shell/CLaserStatus.h"
#include "controls/markview/CMarkViewWidget.h"
#include "app/shell/COperationBaseDialog.h"
#include "app/shell/COperationJobDialog.h"
#include "app/shell/COperationJoblistDlg.h"
#include "app/shell/JobPosition.h"
#include "app/shell/JobVariableEditor.h"
#include "app/shell/ShellMessages.h"
#include "app/shell/ShellPanels.h"
#include "app/mainwindow/CQuorvantixUIDlg.h"
#include "app/ui/controls/CNumEdit.h"
#include "app/ui/controls/CSKPEdit.h"
#include "app/ui/controls/CGraphEditCtrl.h"
#include "app/ui/controls/CUnicodeComboboxEx.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/model/MessageCatalogue.h"
#include "core/orders/CDirectOrder.h"
#include "core/orders/COrder.h"
#include "core/orders/COrderMap.h"
#include "core/orders/CSequentialOrder.h"
#include "core/orders/OrderClasses.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/NumberText.h"
#include "uikit/ModalHost.h"
#include "server/databasecontrol/CActiveDatabaseControl.h"
#include "server/dbobject/CActiveDbObject.h"
#include "server/dbobject/CActiveList.h"
#include "app/ui/UiHooks.h"
#include "app/ui/controls/KeyboardExports.h"
#include "platform/process/Process.h"
#include <QPushButton>
#include "server/lasercontrol/CActiveLaserControl.h"
#include "server/markcontrol/CActiveMarkControl.h"
#include "server/variablecontrol/CActiveVariableControl.h"
#include "server/zentrivo/ZentrivoModule.h"
#include "tests/app/shell/ScriptedObjects.h"
#include "tests/app/shell/ShellFakes.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ui/UiTestSupport.h"
#include "tests/app/shell/JobPanelWorld.h"

using namespace qx::test;
using qx::DispatchPtr;
using qx::Variant;
using qx::ui::ModalHost;
using JobDlg = COperationJobDialog;

using namespace qx::test::jobpanel;

// Six names go in and three come out. "b" carries 0 as a single job, "A" and "c" carry 1 as a
// COrderMap and a CSequentialOrder; "D" drops out as a CDirectOrder, the direct template by its
// name and "x" for want of an entry. The jobs are added out of order, so the expected order has to
// come from the sorting.
TEST(JobPanel, FillJobListSortsWithoutRegardToCaseAndLeavesOutDirectAndUnknownJobs)
{
    JobPanelWorld world;
    world.AddSingle("b");
    world.AddOrder("A", new COrderMap(&world.local));
    world.AddOrder("c", new CSequentialOrder(&world.local));
    world.AddOrder("D", new CDirectOrder(&world.local));
    world.AddSingle(JobDlg::kDirectTemplate);
    world.listed.push_back("x");  // listed by the control, no "Order" entry here
    JobDlg& panel = world.Open();
    panel.FillJobList(panel.GetJobCombo());
    EXPECT_EQ(world.Box(), (std::vector<std::pair<std::string, int>>{{"A", 1}, {"b", 0}, {"c", 1}}));

    // Without a local database, or without a list object: an empty box.
    world.client->SetDatabase(nullptr);
    panel.FillJobList(panel.GetJobCombo());
    EXPECT_EQ(panel.GetJobCombo()->count(), 0);
    world.client->SetDatabase(&world.local);
    // The local database is back in place by now, so an empty box can come only from the list
    // object that cannot be made. The box had been emptied by the step before, so what counts here
    // is that the failure adds nothing.
    world.listMakeable = false;
    panel.FillJobList(panel.GetJobCombo());
    EXPECT_EQ(panel.GetJobCombo()->count(), 0);
}

TEST(JobPanel, CompareJobNamesOrdersDescendingWithoutRegardToCase)
{
    // Descending means that the greater name comes before: "b" goes before "A", and the longer
    // "ab" before its own beginning "A". "X" and "x" count as equal and must give false, since a
    // sort needs a strict order in which equal elements do not precede one another.
    const struct {
        const char* a;
        const char* b;
        bool before;
    } cases[] = {{"b", "A", true}, {"A", "b", false}, {"abc", "ABD", false}, {"ab", "A", true}, {"X", "x", false}};
    for (const auto& c : cases)
        EXPECT_EQ(JobDlg::CompareJobNames({c.a, 0}, {c.b, 0}), c.before) << c.a << " " << c.b;
}

TEST(JobPanel, FirstShowingChoosesTheSideRefreshesTheSelectionAndClearsOnlyTheTemplateBit)
{
    JobPanelWorld world;
    world.AddSingle("J1");
    world.AddSingle("J2");
    world.client->SetActualJobName("J2");
    JobDlg& panel = world.Open(false);
    // All three low bits are set before the first showing: 0x01 + 0x02 + 0x04 = 7. Showing takes
    // away 0x04 and leaves 3, and the refresh of the view further down takes away 0x01 and leaves
    // 2.
    EXPECT_EQ(panel.GetDirtyFlags().GetValue(), 7);
    panel.show();
    ProcessEvents();
    EXPECT_EQ(panel.GetDirtyFlags().GetValue(), 3);
    EXPECT_EQ(panel.GetShownJob(), "J2");
    EXPECT_EQ(panel.GetJobCombo()->currentIndex(), 1);
    // The PC side: its preview shown, the controller's hidden.
    EXPECT_FALSE(world.Item(JobDlg::IDC_ONLINE_MARK)->isVisible());
    EXPECT_TRUE(world.Item(JobDlg::IDC_OFFLINE_MARK)->isVisible());
    EXPECT_EQ(panel.GetMarkControl(), &panel.GetOfflineMarkControl());

    // The next refresh of the view clears the side bit; a new side sets it again.
    panel.RefreshJobView();
    EXPECT_EQ(panel.GetDirtyFlags().GetValue(), 2);
    world.client->SetOnline(true);
    world.client->SetConnectionControl(DispatchPtr(qx::MakeRef<ScriptedObject>()));
    // SelectSide needs a connection control to decide at all; with one present and the client
    // online it moves to the controller. Both have to be set before the call, and the call itself
    // swaps the two previews and the control that GetMarkControl returns.
    EXPECT_TRUE(panel.SelectSide());
    EXPECT_TRUE(panel.GetDirtyFlags().Test(0x01));
    EXPECT_TRUE(world.Item(JobDlg::IDC_ONLINE_MARK)->isVisible());
    EXPECT_FALSE(world.Item(JobDlg::IDC_OFFLINE_MARK)->isVisible());
    EXPECT_EQ(panel.GetMarkControl(), &panel.GetOnlineMarkControl());
}

TEST(JobPanel, WithoutAConnectionControlNoSideIsChosenAndThePreviewDoesNothing)
{
    JobPanelWorld world;
    world.AddSingle("J1");
    world.client->SetConnectionControl(DispatchPtr());
    JobDlg& panel = world.Open();
    EXPECT_FALSE(panel.SelectSide());
    EXPECT_EQ(panel.GetMarkControl(), nullptr);
    // Empties the log, so that whatever opening the panel wrote is not mistaken for work of the
    // preview calls below. With no side chosen there is no mark control, and each of the five
    // calls has to cope with that null pointer.
    world.Take();
    panel.ShowJob("J1");
    panel.OnZoomIn();
    panel.OnZoomOut();
    panel.OnFit();
    panel.SetZoom(400);
    EXPECT_TRUE(world.Take("mark").empty());
}

TEST(JobPanel, RefreshJobSelectionFallsBackToTheFirstJob)
{
    // The shown job is found in steps. An actual job that is in the box is selected; otherwise a
    // filled box gives its first entry, even when "J2" was shown before. With an empty box the
    // index is -1 and the name comes from the actual job, "J9", or, if that is empty too, from the
    // job shown earlier, "K".
    const struct {
        const char* name;
        std::vector<std::string> jobs;
        std::string actual;
        std::string shownBefore;
        int selected;
        std::string shown;
    } cases[] = {
        {"in the box", {"J1", "J2"}, "J2", "", 1, "J2"},
        {"not in the box", {"J1", "J2"}, "J9", "", 0, "J1"},
        {"empty actual", {"J1", "J2"}, "", "J2", 0, "J1"},
        {"empty box", {}, "J9", "", -1, "J9"},
        {"empty box, empty actual", {}, "", "K", -1, "K"},
    };
    for (const auto& c : cases) {
        JobPanelWorld world;
        for (const std::string& job : c.jobs)
            world.AddSingle(job);
        // The client has this name while the panel opens, which is how the panel comes to its
        // earlier shown job. The name under test is set afterwards, just before the refresh.
        world.client->SetActualJobName(c.shownBefore);
        JobDlg& panel = world.Open();
        world.client->SetActualJobName(c.actual);
        panel.RefreshJobSelection();
        EXPECT_EQ(panel.GetJobCombo()->currentIndex(), c.selected) << c.name;
        EXPECT_EQ(panel.GetShownJob(), c.shown) << c.name;
        // The variables are marked for reloading in all five cases, also when nothing could be
        // selected, so that a following ShowJob reads them anew.
        EXPECT_TRUE(panel.Variables().IsReloadVariables()) << c.name;
    }
}

// Counts the operations the variable and position editing fills in.
class CountingJobPanel : public JobDlg {
public:
    using COperationJobDialog::COperationJobDialog;
    // The overrides do not call the base class. ShowJob and the key handling therefore run as in
    // the real panel, but no position is read, no variable box is built and nothing is applied; a
    // test sees how often they got there.
    void ReadJobPosition(const std::string&, qx::dbclient::DbObjectDriver&) override { ++readPosition; }
    void RebuildVariableBox(const std::string&) override { ++rebuild; }
    void ReshowVariables(bool) override { ++reshow; }
    // Keeps the argument of each call in order, so a test can tell an apply that came from the
    // editor (true) from one made while showing a job (false), and an empty vector means no call
    // at all.
    void ApplyVariable(bool fromEditor) override { applied.push_back(fromEditor); }
    void ApplyPosition() override { ++applyPosition; }
    int readPosition = 0, rebuild = 0, reshow = 0, applyPosition = 0;
    std::vector<bool> applied;
};

TEST(JobPanel, SelectingAJobMakesItTheActualJobOnceAndLeavesTheSameStateOnTheSecondRun)
{
    JobPanelWorld world;
    world.AddSingle("J1");
    world.AddSingle("J2", {"C2", "P2"});
    world.client->SetActualJobName("J1");
    // A second set of flags stands for another panel. It starts with all eight bits cleared, so
    // the 0x08 found set later must have been passed on through the registration when the job
    // changed.
    CDirtyFlags other;
    other.Clear(0xFF);
    world.shell.set.DirtyFlags().Register(&other);
    JobDlg& panel = world.Open();
    world.Take();
    world.shell.log.clear();

    panel.GetJobCombo()->setCurrentIndex(1);  // the change; then the confirmation
    const JobLines first = world.Take("mark");
    // Qt emits activated for a choice by the user and not for setCurrentIndex, so the test emits
    // it itself. The same job is then handled a second time: the preview is drawn again with the
    // same lines, while RemoveAllComponents stays at one call because the actual job no longer
    // changes.
    Q_EMIT panel.GetJobCombo()->activated(1);
    const JobLines second = world.Take("mark");
    EXPECT_EQ(world.client->GetActualJobName(), "J2");
    EXPECT_EQ(world.shell.Calls("editor: RemoveAllComponents").size(), 1u);
    EXPECT_TRUE(other.Test(0x08));
    EXPECT_EQ(first, second);
    // From ClearView to the first Fit these are the lines ShowJob writes by itself, as the table
    // of the next test shows. The selection puts the MaxZoom line before them and a second Fit
    // after them.
    const JobLines expected = {"mark Set MaxZoom=FitFirst", "mark ClearView", "mark Set Config=C2",
                            "mark Set Parameterset=P2", "mark Begin", "mark DrawDbEntryW(Job,J2,false)",
                            "mark End", "mark Fit", "mark Fit"};
    EXPECT_EQ(first, expected);
    EXPECT_EQ(panel.GetShownJob(), "J2");
    EXPECT_TRUE(world.Take("laser").empty()) << "the PC side leaves the controller alone";

    // A job change reported on the PC side only tells the laser status the shown job.
    panel.OnJobChanged("J1");
    EXPECT_EQ(panel.GetShownJob(), "J2");
    EXPECT_TRUE(world.Take("mark").empty());

    // SetActualJob writes "ActualJob" and nothing else.
    panel.SetActualJob("J1");
    // Take without a prefix compares the whole log, so any additional property or call would fail
    // here. The client's own actual job name is not touched either and stays "J2".
    EXPECT_EQ(world.Take(), (JobLines{"laser Set ActualJob=J1"}));
    EXPECT_EQ(world.client->GetActualJobName(), "J2");
    // The registration holds the address of a local variable. That variable is destroyed before
    // the world, since locals go in reverse order, so it has to be taken out first.
    world.shell.set.DirtyFlags().Unregister(&other);
}

TEST(JobPanel, ShowJobSetsTheControlsAndDrawsByKind)
{
    // One row holds what is shown and what must follow from it. The defaults are those of a single
    // job with all rights: one position read, one variable box built, position controls shown.
    struct Case {
        const char* name;
        std::string job;
        bool move = true, rotate = true;
        JobLines drawn;
        int readPosition = 1, rebuild = 1;
        bool positionShown = true;
    };
    // The configuration and the parameter set come before Begin, and the drawing lies between
    // Begin and End. The comparison is by order, so moving one of these calls fails the test.
    const JobLines drawnJ1 = {"mark ClearView",       "mark Set Config=C1", "mark Set Parameterset=P1", "mark Begin",
                           "mark DrawDbEntryW(Job,J1,false)", "mark End", "mark Fit"};
    const JobLines drawnList = {"mark ClearView", "mark Set Config=C1", "mark Set Parameterset=P1", "mark Begin",
                             "mark DrawDbEntryW(Job,L1,false)", "mark End", "mark Fit"};
    const Case cases[] = {
        {"single", "J1", true, true, drawnJ1, 1, 1, true},
        {"moving not allowed", "J1", false, true, drawnJ1, 1, 1, false},
        {"a job list", "L1", true, true, drawnList, 0, 0, false},
        {"empty", "", true, true, {"mark ClearView"}, 0, 0, false},
    };
    for (const Case& c : cases) {
        JobPanelWorld world;
        world.AddSingle("J1");
        world.AddOrder("L1", new COrderMap(&world.local));
        if (!c.move) {
            // The rights file must be on disk before Load reads it, and its folder may not exist
            // yet. It names a single right for level 0. The assertion below makes sure that the
            // restriction has taken hold, as otherwise the row would test an unrestricted panel.
            std::filesystem::create_directories(std::filesystem::path(CAccessRights::GetRightsFilePath()).parent_path());
            std::ofstream(CAccessRights::GetRightsFilePath())
                << "<AccessRights><Level0><TplAdjustMove>false</TplAdjustMove></Level0></AccessRights>\n";
            world.shell.rights.Load();
            world.shell.rights.SetLevel(0);
            ASSERT_FALSE(world.shell.rights.CanAdjustMove());
        }
        // The panel is built by hand because the world's Open would not give the counting class.
        // The world then owns it; the reference stays valid since moving the pointer does not move
        // the object.
        auto panelPtr = std::make_unique<CountingJobPanel>(world.shell.services);
        auto& panel = *panelPtr;
        world.panel = std::move(panelPtr);
        panel.show();
        ProcessEvents();
        world.Take();
        // Showing the panel has already shown a job and counted. The counters are reset here and
        // the log just before, so the numbers in the table belong to the one ShowJob call below.
        panel.readPosition = panel.rebuild = 0;
        panel.Variables().SetVariablesChanged(false);
        // Reload set, as after a selection.
        panel.RefreshJobSelection();
        panel.ShowJob(c.job);
        EXPECT_EQ(world.Take("mark"), c.drawn) << c.name;
        EXPECT_EQ(panel.readPosition, c.readPosition) << c.name;
        EXPECT_EQ(panel.rebuild, c.rebuild) << c.name;
        // The buttons and the frame are hidden, whereas the X and Y fields stay in place and are
        // merely disabled. Without the right to move, the position is still read and the variables
        // are still built; just the controls follow the right.
        for (int id : {JobDlg::IDC_UP, JobDlg::IDC_DOWN, JobDlg::IDC_LEFT, JobDlg::IDC_RIGHT, JobDlg::IDC_MOVE_FRAME})
            EXPECT_EQ(world.Item(id)->isVisible(), c.positionShown) << c.name << " " << id;
        EXPECT_EQ(world.Item(JobDlg::IDC_X)->isEnabled(), c.positionShown) << c.name;
        EXPECT_EQ(world.Item(JobDlg::IDC_Y)->isEnabled(), c.positionShown) << c.name;
        if (std::string(c.name) == "moving not allowed") {
            // Level 0 keeps the default rights: rotation allowed.
            EXPECT_TRUE(world.Item(JobDlg::IDC_CW)->isVisible());
            EXPECT_TRUE(world.Item(JobDlg::IDC_ROTATION)->isEnabled());
        }
        if (std::string(c.name) == "a job list") {
            EXPECT_FALSE(world.Item(JobDlg::IDC_VARIABLE)->isVisible());
            EXPECT_FALSE(world.Item(JobDlg::IDC_ROTATION)->isEnabled());
        }
        if (c.job.empty()) {
            EXPECT_EQ(panel.GetRequestedJob(), "");
        }
    }
}

TEST(JobPanel, ShowJobDrawsTheSetOrRefusesAndTheDirectTemplateDrawsTheActualJob)
{
    JobPanelWorld world;
    world.AddSingle("J1");
    world.AddSingle("N1", {"C1", ""});
    world.AddSingle("NC", {"", "P1"});
    world.client->SetActualJobName("J1");
    JobDlg& panel = world.Open();
    world.Take();

    panel.ShowJob("N1");  // no set of its own: the job's parameters
    EXPECT_EQ(world.Take("mark"), (JobLines{"mark ClearView", "mark Set Config=C1", "mark Set TmpPSet=N1", "mark Begin",
                                         "mark DrawDbEntryW(Job,N1,false)", "mark End", "mark Fit"}));
    // From here on the control double refuses this property. ShowJob still tries it, as the log
    // shows, but then stops before Begin, so no job is drawn with the parameters of an earlier
    // one.
    world.Mark()->refused.insert("TmpPSet");
    panel.ShowJob("N1");
    EXPECT_EQ(world.Take("mark"), (JobLines{"mark ClearView", "mark Set Config=C1", "mark Set TmpPSet=N1"}));
    panel.ShowJob("NC");  // no configuration
    // "NC" has the parameter set "P1" but no configuration. ShowJob gives up before setting either
    // property, and since ClearView has already run, the preview is left empty.
    EXPECT_EQ(world.Take("mark"), (JobLines{"mark ClearView"}));

    panel.ShowJob(JobDlg::kDirectTemplate);
    EXPECT_EQ(world.Take("mark"), (JobLines{"mark ClearView", "mark Set Config=DirectConfig",
                                         "mark Set Parameterset=DirectPSet", "mark Begin", "mark DrawDbObject",
                                         "mark End", "mark Fit"}));
    // The template is drawn as an object and not by an entry name, with its own fixed
    // configuration and parameter set. The shown job is nevertheless the actual job "J1", not the
    // name of the template that was asked for.
    EXPECT_EQ(panel.GetShownJob(), "J1");
    EXPECT_EQ(world.objects.back()->Get("DbPointer"), "true");
}

TEST(JobPanel, ShowJobDrawsTheActualJobInModeOneAndTheControllersTemplateOnline)
{
    {
        JobPanelWorld world;
        world.AddSingle("J1");
        world.AddSingle("J2");
        world.client->SetActualJobName("J2");
        world.shell.profile.WriteProfileInt("Mode", "Mode", 1);
        // The mode goes into the profile first and the main window is opened anew, with the old
        // one destroyed before its successor is made. The assertion confirms that the new window
        // runs in mode 1; otherwise the test would check the ordinary drawing.
        world.main.reset();
        world.main = world.shell.Open();
        ASSERT_EQ(world.main->GetMode(), 1);
        JobDlg& panel = world.Open();
        world.Take();
        panel.ShowJob("J1");
        // What is drawn and what is shown differ here: "J1" was requested and is reported as the
        // shown job, while the drawing takes the client's actual job "J2".
        EXPECT_EQ(world.Take("mark DrawDbEntryW"), (JobLines{"mark DrawDbEntryW(Job,J2,false)"}));
        EXPECT_EQ(panel.GetShownJob(), "J1");
    }
    {
        JobPanelWorld world(true);
        world.AddSingle("J1");
        world.AddSingle("T9");
        // Set before the panel opens. Online, the name read from the controller wins over the
        // request: ShowJob("J1") draws "T9". That job has to exist in the database too, as it is
        // drawn from its entry.
        world.laserProperties["ActualTemplate"] = "T9";
        JobDlg& panel = world.Open();
        world.Take();
        panel.ShowJob("J1");
        EXPECT_EQ(world.Take("mark DrawDbEntryW"), (JobLines{"mark DrawDbEntryW(Job,T9,false)"}));
    }
}

TEST(JobPanel, AHiddenPanelOnlyHandsOnChangedVariables)
{
    JobPanelWorld world;
    world.AddSingle("J1");
    JobDlg& panel = world.Open();
    panel.hide();
    world.Take();
    // The changed mark is the one thing a hidden panel still deals with: ShowJob clears it and
    // returns without drawing or loading. The log is emptied after hiding, so nothing from the
    // showing is left in it.
    panel.Variables().SetVariablesChanged(true);
    panel.ShowJob("J1");
    EXPECT_FALSE(panel.Variables().IsVariablesChanged());
    EXPECT_TRUE(world.Take("mark").empty());
    EXPECT_TRUE(world.Take("db").empty()) << "no job is loaded";
}

TEST(JobPanel, ZoomButtonsAndTheZoomLimit)
{
    JobPanelWorld world;
    world.AddSingle("J1");
    world.client->SetActualJobName("J1");
    JobDlg& panel = world.Open();
    JobMarkControl& mark = *world.Mark();
    auto fieldText = [&] { return FindControl<QLineEdit>(&panel, JobDlg::IDC_ZOOM)->text().toStdString(); };

    // Out at 3: nothing; out at 100: 75.
    mark.zoom = 3;
    // The zoom was set on the double directly, behind the panel's back. RefreshZoom makes the
    // panel take it over; without it the next step would start from an old value.
    panel.RefreshZoom();
    world.Take();
    panel.OnZoomOut();
    EXPECT_TRUE(world.Take("mark").empty());
    mark.zoom = 100;
    panel.RefreshZoom();
    panel.OnZoomOut();
    EXPECT_EQ(world.Take("mark"), (JobLines{"mark ZoomFactor(75)"}));
    EXPECT_EQ(fieldText(), "75");

    // In at 100: 150, under the limit.
    mark.zoom = 100;
    // The limit leaves room for 150, so this step checks the plain path, where ZoomFactor is
    // called without raising the limit. The zoom had to be put back to 100 because the step out
    // left it at 75.
    mark.properties["MaxZoom"] = "1000";
    panel.RefreshZoom();
    panel.OnZoomIn();
    EXPECT_EQ(world.Take("mark"), (JobLines{"mark ZoomFactor(150)"}));

    // Above the limit: the limit goes to factor + 1 and the job is drawn again once the
    // preview reaches the factor.
    const struct {
        // The highest zoom the double will go to. Asked for 400 with a limit of 300, the panel
        // raises the limit to 401. If the double reaches 400, the job is drawn once more; if it
        // stops at 350, nothing is drawn and the field shows the 350 really reached.
        double reachable;
        bool redrawn;
        std::string field;
    } limits[] = {{400, true, "400"}, {350, false, "350"}};
    // Drawing a job ends with a fit. Were the fit to set a zoom of its own, the redrawn case would
    // show that value in the field instead of 400.
    mark.fitZoom = -1;  // a fit that keeps the zoom
    for (const auto& c : limits) {
        // The first round has left the limit at 401, which would already allow 400. It goes back
        // to 300 so that the second round has to raise it again.
        mark.properties["MaxZoom"] = "300";
        mark.reachable = c.reachable;
        world.Take();
        panel.SetZoom(400);
        EXPECT_EQ(mark.properties["MaxZoom"], "401");
        const JobLines drawn = world.Take("mark DrawDbEntryW");
        EXPECT_EQ(drawn.size(), c.redrawn ? 1u : 0u) << c.reachable;
        EXPECT_EQ(fieldText(), c.field) << c.reachable;
    }
    mark.reachable = 1e9;
}

TEST(JobPanel, ZoomFieldPutsBackTheZoomForTextThatIsNoNumberAndAppliesOnlyOnEnter)
{
    JobPanelWorld world;
    world.AddSingle("J1");
    world.client->SetActualJobName("J1");
    JobDlg& panel = world.Open();
    JobMarkControl& mark = *world.Mark();
    mark.zoom = 100;
    mark.properties["MaxZoom"] = "1000";
    panel.RefreshZoom();
    auto* field = FindControl<QLineEdit>(&panel, JobDlg::IDC_ZOOM);
    // The field's own filter refuses what is no number at all; what it lets through that
    // is no unsigned number the panel replaces by the zoom with one decimal.
    field->setText("12a");
    // The text shows which of the two stages answered: "100" is the old text, kept because the
    // filter refused "12a", while "100.0" is written by the panel after "-5" got through the
    // filter.
    EXPECT_EQ(field->text().toStdString(), "100");
    field->setText("-5");
    EXPECT_EQ(field->text().toStdString(), "100.0");

    // Focus leaving keeps the typed zoom without applying it.
    panel.activateWindow();
    // Qt gives the keyboard focus to a widget of the active window, hence the activation first,
    // and the events have to run before the panel knows of the change. While the field has the
    // focus, the zoom does not count as idle.
    field->setFocus();
    ProcessEvents();
    EXPECT_FALSE(panel.IsZoomIdle());
    field->setText("250");
    world.Take();
    FindControl(&panel, JobDlg::IDC_X)->setFocus();
    ProcessEvents();
    EXPECT_TRUE(panel.IsZoomIdle());
    // The panel has taken over the typed 250, although the preview has not been told. That is why
    // Enter further down can apply it without typing it again.
    EXPECT_EQ(panel.GetZoom(), 250);
    EXPECT_TRUE(world.Take("mark ZoomFactor").empty());

    // Enter applies it.
    field->setFocus();
    ProcessEvents();
    // sendEvent delivers at once and does not take ownership, so the event may live on the stack;
    // postEvent would need one on the heap.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(field, &enter);
    EXPECT_EQ(world.Take("mark ZoomFactor"), (JobLines{"mark ZoomFactor(250)"}));
}

TEST(JobPanel, PositionsAreShownWithThreeDecimalsInTheUnitOfTheProfile)
{
    // German text has a decimal comma, yet the fields must show a point in both rounds. The locale
    // is set before the panel is built, so building and formatting both run under it. 0.9995 comes
    // out as 1.000, and -0.0004 rounds to zero but keeps its minus sign.
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        std::setlocale(LC_ALL, locale);
        JobPanelWorld world;
        JobDlg& panel = world.Open();
        panel.Position().SetPosition(0.9995f, -0.0004f, 0.0f);
        panel.UpdateData(false);
        EXPECT_EQ(FindControl<QLineEdit>(&panel, JobDlg::IDC_X)->text().toStdString(), "1.000") << locale;
        EXPECT_EQ(FindControl<QLineEdit>(&panel, JobDlg::IDC_Y)->text().toStdString(), "-0.000") << locale;
        EXPECT_EQ(FindControl<QLineEdit>(&panel, JobDlg::IDC_ROTATION)->text().toStdString(), "0.000") << locale;
        EXPECT_EQ(FindControl<QLabel>(&panel, JobDlg::IDC_X_UNIT)->text().toStdString(), "mm");
    }
    // The locale belongs to the whole process and would otherwise carry over into the inch part
    // below and into later tests.
    std::setlocale(LC_ALL, "C");

    JobPanelWorld world;
    // Written before the panel opens, as the unit labels and the ranges are checked straight after
    // opening.
    world.shell.profile.WriteProfileInt("Unit", "Unit", 1);
    JobDlg& panel = world.Open();
    EXPECT_EQ(FindControl<QLabel>(&panel, JobDlg::IDC_X_UNIT)->text().toStdString(), "in");
    EXPECT_EQ(FindControl<QLabel>(&panel, JobDlg::IDC_Y_UNIT)->text().toStdString(), "in");
    float low = 0, high = 0;
    FindControl<CNumEdit>(&panel, JobDlg::IDC_X)->GetRange(low, high);
    // The range is 500 mm either way, shown in the unit of the field: 500 / 25.4 is about 19.685
    // inches.
    EXPECT_FLOAT_EQ(high, 500.0f / 25.4f);
    EXPECT_FLOAT_EQ(low, -500.0f / 25.4f);
    FindControl<QLineEdit>(&panel, JobDlg::IDC_X)->setText("1.000");
    // With true the fields are read into the panel, with false they are written from it. The
    // position is kept in millimetres whatever the unit: "1.000" inch is stored as 25.4 and comes
    // back as "1.000", so the round trip loses nothing.
    panel.UpdateData(true);
    EXPECT_FLOAT_EQ(panel.Position().GetOffsetX(), 25.4f);
    panel.UpdateData(false);
    EXPECT_EQ(FindControl<QLineEdit>(&panel, JobDlg::IDC_X)->text().toStdString(), "1.000");
}

TEST(JobPanel, EnterAndEscapeKeys)
{
    JobPanelWorld world;
    world.AddSingle("J1");
    world.client->SetActualJobName("J1");
    auto panelPtr = std::make_unique<CountingJobPanel>(world.shell.services);
    CountingJobPanel& panel = *panelPtr;
    world.panel = std::move(panelPtr);
    panel.resize(JobDlg::Dlu(0, 0, 346, 248).size());
    panel.show();
    ProcessEvents();
    // Showing a single job shows its variables again and applies them, without an editor.
    EXPECT_EQ(panel.reshow, 1);
    EXPECT_EQ(panel.applied, (std::vector<bool>{false}));
    world.Mark()->properties["MaxZoom"] = "1000";
    auto press = [&](int id, int key) {
        QWidget* target = FindControl(&panel, id);
        // A hidden widget cannot take the focus, and the panel handles Enter by the field that has
        // it. The target is therefore shown and focused, and the events run, before the key is
        // sent.
        target->show();
        target->setFocus();
        ProcessEvents();
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };

    // Enter in the number field does two things: it applies the variable if the apply button is
    // enabled, and it applies the zoom in either case. A disabled button leaves the vector empty
    // but does not keep the zoom from being set.
    const struct {
        bool applyEnabled;
        std::vector<bool> applied;
    } cases[] = {{false, {}}, {true, {true}}};
    for (const auto& c : cases) {
        // The vector still holds the false from the first showing, or the entry of the previous
        // round, and the comparison is with the full content.
        panel.applied.clear();
        FindControl(&panel, JobDlg::IDC_APPLY)->setEnabled(c.applyEnabled);
        world.Take();
        press(JobDlg::IDC_NUMBER, Qt::Key_Return);
        EXPECT_EQ(panel.applied, c.applied);
        EXPECT_EQ(world.Take("mark ZoomFactor").size(), 1u) << "then the zoom";
    }
    press(JobDlg::IDC_X, Qt::Key_Return);
    // The count covers the whole test, so it also shows that the two presses in the number field
    // did not apply a position.
    EXPECT_EQ(panel.applyPosition, 1);
    press(JobDlg::IDC_X, Qt::Key_Escape);
    EXPECT_TRUE(panel.isVisible()) << "Escape does nothing";
}

TEST(JobPanel, PositionLabelsTakeTheSmallFontWhenNarrow)
{
    JobPanelWorld world;
    JobDlg& panel = world.Open();
    QWidget* label = FindControl(&panel, JobDlg::IDC_X_LABEL);
    // The border lies between 79 and 80 pixels: 79 gives the font of 17 pixels, 80 already the one
    // of 20. The width of the X label decides for the common font; a single label may then shrink
    // further so that its caption fits.
    const struct {
        int width;
        int font;
    } cases[] = {{79, 17}, {80, 20}, {400, 20}};
    for (const auto& c : cases) {
        label->resize(c.width, label->height());
        // repaint paints at once, whereas update would wait for the event loop, and the font is
        // read on the next line.
        panel.repaint();
        EXPECT_EQ(panel.GetPositionLabelFont().pixelSize(), c.font) << c.width;
        // Made smaller only where the caption would not fit.
        for (int id : {JobDlg::IDC_X_LABEL, JobDlg::IDC_Y_LABEL}) {
            auto* shown = FindControl<QLabel>(&panel, id);
            EXPECT_LE(shown->font().pixelSize(), c.font) << c.width;
            EXPECT_LE(QFontMetrics(shown->font()).horizontalAdvance(shown->text()), std::max(shown->width(), label->width()));
        }
    }
    EXPECT_EQ(label->font().pixelSize(), 20) << "wide enough for the big font";
}

TEST(JobPanel, JobControlProgramStartsOnceByItsAbsolutePath)
{
    JobPanelWorld world;
    TempDir folder;
    const std::string programFolder = folder.file("Program Files");
    std::filesystem::create_directories(programFolder);
    // Three states: false for not running, true for running, and no value when the process list
    // could not be read. The launcher captures the variable by reference, so changing it later
    // changes the answer for the panel already open.
    std::optional<bool> running = false;
    std::vector<std::vector<std::string>> started;
    // Replaces the three things the panel would ask the system for: the program folder, whether
    // the program runs, and the start itself. The start just records its arguments and reports 0,
    // so no process is created.
    JobDlg::SetJobControlLauncher({[&] { return programFolder; },
                                  [&](std::string_view name) {
                                      EXPECT_EQ(name, "Jobrix");
                                      return running;
                                  },
                                  [&](const std::vector<std::string>& argv) {
                                      started.push_back(argv);
                                      return 0;
                                  }});
    // Without the file the button stays disabled at every level.
    for (int level : {0, 3}) {
        // Level 3 is tried as well, since there the right cannot be the reason; the missing file
        // alone keeps the button disabled. ApplyAccessRights must not enable it again either.
        world.shell.rights.SetLevel(level);
        JobDlg& panel = world.Open();
        EXPECT_FALSE(world.Item(JobDlg::IDC_SEQUENCE_CONTROL)->isEnabled()) << level;
        panel.ApplyAccessRights();
        EXPECT_FALSE(world.Item(JobDlg::IDC_SEQUENCE_CONTROL)->isEnabled()) << level;
    }
    const std::string program = programFolder + "/Jobrix";
    // A plain file without execute permission will do, because its presence is what enables the
    // button and the recording start does not run it. The panel is opened again below, after the
    // file is there.
    std::ofstream(program) << "#!/bin/sh\n";
    world.shell.rights.SetLevel(3);
    JobDlg& panel = world.Open();
    ASSERT_TRUE(world.Item(JobDlg::IDC_SEQUENCE_CONTROL)->isEnabled());
    static_cast<QPushButton*>(world.Item(JobDlg::IDC_SEQUENCE_CONTROL))->click();
    // One argument, the full path. The folder name contains a space, so a path cut up at blanks
    // would show here as several arguments.
    EXPECT_EQ(started, (std::vector<std::vector<std::string>>{{program}}));
    // A process list that cannot be read tells nothing about a running one: no start.
    running = std::nullopt;
    panel.OnSequenceControl();
    EXPECT_EQ(started.size(), 1u);
    running = true;
    panel.OnSequenceControl();
    EXPECT_EQ(started.size(), 1u);
}

TEST(JobPanel, AJobControlProgramThatRunsIsFoundByItsExecutableName)
{
    JobPanelWorld world;
    TempDir folder;
    const std::string program = folder.file("Jobrix");
    // A real process is needed whose executable is called Jobrix. Copying sleep under that name
    // gives one that does nothing but wait.
    std::filesystem::copy_file("/bin/sleep", program);
    std::vector<std::vector<std::string>> started;
    // The middle function is left empty, so no scripted answer says whether the program runs; the
    // panel has to find the child process itself. The recording start must then stay unused.
    JobDlg::SetJobControlLauncher({[&] { return folder.file(""); }, {}, [&](const std::vector<std::string>& argv) {
                                      started.push_back(argv);
                                      return 0;
                                  }});
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        execl(program.c_str(), "Jobrix", "30", static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit ends the child without running the exit handlers and
        // destructors of the test program it was forked from.
        _exit(127);
    }
    // Until execl has run, the child is still a copy of the test program under its old name. The
    // loop waits for the new name, at most 200 times 10 ms, so about 2 seconds. The capitals check
    // that case does not matter.
    for (int i = 0; i < 200 && !qx::platform::IsProgramRunning("JOBRIX"); ++i)
        usleep(10000);
    JobDlg& panel = world.Open();
    panel.OnSequenceControl();
    EXPECT_TRUE(started.empty());
    // The child would otherwise sleep on for up to 30 seconds. waitpid then collects it so that no
    // zombie process remains.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

TEST(JobPanel, JobListButtonsRunTheDialogInTheirModeAndRefillOnlyAfterOk)
{
    JobPanelWorld world;
    world.AddSingle("J1");
    world.AddSingle("J2");
    world.client->SetActualJobName("J2");
    JobDlg& panel = world.Open();
    // The job-lists dialog as the panel runs it; it ends with `result` without writing (what
    // its OK writes is the dialog's own test), a new job list having come first meanwhile.
    auto answer = [&](int result, std::string* caption) {
        // The answer has to be queued before the click, because the click does not return until
        // the dialog has ended. The caption goes out through a pointer, as the dialog is gone by
        // the time the test compares it.
        ModalHost::Expect(qx::ui::ModalAnswer{0, {}, [&panel, &world, result, caption](QWidget& shown) {
            EXPECT_EQ(shown.parentWidget(), &panel);
            *caption = shown.windowTitle().toStdString();
            // Added while the dialog is open, so "A0" can get into the box only by a refill after
            // the dialog has closed.
            world.AddSingle("A0");
            static_cast<COperationJoblistDlg&>(shown).EndDialog(result);
        }});
    };
    const struct {
        int button;
        std::string caption;
    } buttons[] = {{JobDlg::IDC_JOB_LISTS, "Vorlagenlisten"},
                   {JobDlg::IDC_JOB_BATCHES, "Vorlagenstapel"},
                   {JobDlg::IDC_JOB_SEQUENCES, "Vorlagensequenzen"}};
    for (const auto& b : buttons) {
        std::string caption;
        answer(1, &caption);
        // click does nothing on a disabled button, so the button is enabled first, whatever the
        // rights have made of it.
        static_cast<QPushButton*>(world.Item(b.button))->setEnabled(true);
        static_cast<QPushButton*>(world.Item(b.button))->click();
        EXPECT_EQ(caption, b.caption) << b.button;
    }
    EXPECT_EQ(ModalHost::PendingAnswers(), 0u);
    EXPECT_EQ(world.Box().front().first, "A0");
    std::string selected;
    // "A0" sorts before "J2" and pushes it down, so an index remembered from before the refill
    // would now point at another job. The selection has to be found again by its name.
    panel.GetJobCombo()->GetItemTextUtf8(panel.GetJobCombo()->currentIndex(), selected);
    EXPECT_EQ(selected, "J2") << "the earlier entry again";

    world.listed.insert(world.listed.begin(), "0first");
    world.AddSingle("00");
    // "00" has an order entry and would lengthen the box on a refill. The dialog now ends with 2
    // instead of 1, and an unchanged count shows that no refill took place.
    const int before = panel.GetJobCombo()->count();
    std::string caption;
    answer(2, &caption);
    panel.OnJobLists();
    EXPECT_EQ(caption, "Vorlagenlisten");
    EXPECT_EQ(panel.GetJobCombo()->count(), before) << "cancelled: not refilled";
}

TEST(JobPanel, RightsDisableTheJobSelectionAndKeypadsFollowTheSoftkeySetting)
{
    JobPanelWorld world;
    world.AddSingle("J1");
    std::filesystem::create_directories(std::filesystem::path(CAccessRights::GetRightsFilePath()).parent_path());
    std::ofstream(CAccessRights::GetRightsFilePath())
        << "<AccessRights><Level0><JobSelect>false</JobSelect></Level0></AccessRights>\n";
    world.shell.rights.Load();
    world.shell.rights.SetAccessControl(true);
    world.shell.rights.SetLevel(0);
    world.shell.profile.WriteProfileInt("Softkey", "Softkey", 0);
    // The hook reads the setting from the test's profile, where it was just written as 0. Both
    // must be in place before the panel opens, as the keypad state of its fields is checked on
    // that same panel.
    world.shell.set.Hooks().softkeyEnabled = [&] { return qx::appui::ReadSoftkeySetting(world.shell.profile); };
    JobDlg& panel = world.Open();
    panel.EnableJobSelection();
    for (int id : {JobDlg::IDC_JOB, JobDlg::IDC_JOB_LISTS, JobDlg::IDC_JOB_SEQUENCES, JobDlg::IDC_JOB_BATCHES})
        EXPECT_FALSE(world.Item(id)->isEnabled()) << id;

    // After a showing: sequences and batches only with a job in the box and the right.
    world.shell.rights.SetLevel(3);
    // The level alone does not change the buttons here; hiding and showing the panel brings the
    // new rights in.
    panel.hide();
    panel.show();
    ProcessEvents();
    EXPECT_TRUE(world.Item(JobDlg::IDC_JOB_SEQUENCES)->isEnabled());
    EXPECT_TRUE(world.Item(JobDlg::IDC_JOB_BATCHES)->isEnabled());
    // The right stays at level 3 and the box becomes empty, so the disabled buttons after the next
    // showing are due to the missing job. The job-lists button is found disabled along with the
    // other two.
    world.listed.clear();
    panel.FillJobList(panel.GetJobCombo());
    panel.hide();
    panel.show();
    ProcessEvents();
    EXPECT_FALSE(world.Item(JobDlg::IDC_JOB_SEQUENCES)->isEnabled());
    EXPECT_FALSE(world.Item(JobDlg::IDC_JOB_BATCHES)->isEnabled());
    EXPECT_FALSE(world.Item(JobDlg::IDC_JOB_LISTS)->isEnabled());

    for (int id : {JobDlg::IDC_NUMBER, JobDlg::IDC_SERIAL, JobDlg::IDC_X, JobDlg::IDC_Y, JobDlg::IDC_ROTATION, JobDlg::IDC_ZOOM})
        EXPECT_FALSE(FindControl<CSKPEdit>(&panel, id)->IsOnScreenKeypadEnabled()) << id;
    EXPECT_FALSE(FindControl<CGraphEditCtrl>(&panel, JobDlg::IDC_PROMPT)->GetKeyboard().enabled);
    // The hook refers to the world's profile and is taken out again before the world goes.
    world.shell.set.Hooks().softkeyEnabled = nullptr;
}

TEST(JobPanel, TheOperatorPageShowsThePanelOnItsSetupTabAndRoutesTheJobRequests)
{
    JobPanelWorld world;
    world.AddSingle("J1");
    world.AddSingle("J2");
    world.client->SetActualJobName("J2");
    {
        // The page lives in a block of its own so that it, and the panel it holds as a child, are
        // destroyed while the world they use still exists.
        COperationBaseDialog page(world.shell.services);
        page.resize(800, 600);
        page.show();
        ProcessEvents();
        // The page hands out its panel by the interface; the cast checks that it is the real job
        // panel, whose box and visibility the interface does not give.
        auto* panel = dynamic_cast<JobDlg*>(page.GetJobPanel());
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->parentWidget(), &page);
        page.OnTabSetup();
        ProcessEvents();
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(panel->GetJobCombo()->count(), 2);
        EXPECT_EQ(panel->GetShownJob(), "J2");

        // 1286: the selection, then the view.
        world.client->SetActualJobName("J1");
        // The client alone has changed its job; the page has not heard of it yet. The one message
        // must then bring the selection to "J1" before the view is drawn, which is why exactly one
        // drawing, that of "J1", is expected.
        world.Take();
        page.OnShellMessage(qx::shell::WM_QX_REFRESH_JOB_VIEW, 0, 0);
        std::string shown;
        page.GetJobPanelJobName(shown);
        EXPECT_EQ(shown, "J1");
        EXPECT_EQ(world.Take("mark DrawDbEntryW"), (JobLines{"mark DrawDbEntryW(Job,J1,false)"}));

        world.Take();
        page.SetActualJob("J2");
        EXPECT_EQ(world.Take("laser"), (JobLines{"laser Set ActualJob=J2"}));

        // A job added meanwhile (the file manager renamed one): listed anew.
        world.AddSingle("J3");
        page.RefreshJobList();
        EXPECT_EQ(panel->GetJobCombo()->count(), 3);
    }
}

TEST(JobPanel, CopyCutAndPasteFromTheOperatorPageUseTheProgramsTextBuffer)
{
    JobPanelWorld world;
    world.AddSingle("J1");
    {
        COperationBaseDialog page(world.shell.services);
        page.resize(800, 600);
        page.show();
        ProcessEvents();
        auto* panel = dynamic_cast<JobDlg*>(page.GetJobPanel());
        ASSERT_NE(panel, nullptr);
        page.OnTabSetup();
        ProcessEvents();
        ASSERT_TRUE(panel->isVisible());

        using Call = std::pair<std::string, QWidget*>;
        // Each entry pairs the operation with the widget it was called for. The pointer compared
        // below is the panel and not the page, so the page has to pass the command on to the panel
        // first.
        std::vector<Call> calls;
        qx::shell::ShellServices& services = world.shell.shellServices;
        services.copyFocusText = [&](QWidget* owner) { calls.emplace_back("copy", owner); };
        services.cutFocusText = [&](QWidget* owner) { calls.emplace_back("cut", owner); };
        services.pasteFocusText = [&](QWidget* owner) { calls.emplace_back("paste", owner); };
        const struct {
            int command;
            const char* operation;
        } cases[] = {
            {qx::shell::ID_EDIT_COPY, "copy"},
            {qx::shell::ID_EDIT_CUT, "cut"},
            {qx::shell::ID_EDIT_PASTE, "paste"},
        };
        for (const auto& c : cases) {
            calls.clear();
            page.SendToControlPanel(c.command);
            EXPECT_EQ(calls, (std::vector<Call>{{c.operation, panel}})) << c.command;
        }

        // A program without the text buffer: the commands do nothing.
        services.copyFocusText = nullptr;
        // Calling an empty std::function throws, so the panel has to test each of the three before
        // using it. The commands below must get through without an exception.
        services.cutFocusText = nullptr;
        services.pasteFocusText = nullptr;
        calls.clear();
        for (const auto& c : cases)
            page.SendToControlPanel(c.command);
        EXPECT_TRUE(calls.empty());
    }
}
