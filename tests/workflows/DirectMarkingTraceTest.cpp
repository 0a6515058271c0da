// A test marking of the label in the layout editor (the palette's laser picture, START), as a
// plant engineer makes one: the controller marks the label through its direct job, whose
// helpers ("DirectTemplate", "DirectPSet", "DirectConfig") are the controller's own business.
// Afterwards the operator finds the plant's job on the production page and on "Markierung
// einrichten", selected on the controller, and the controller's pane counts what it lists.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QTreeWidget>
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "app/editcmds/layout/CGraphBitmapButtonToolbarDialog.h"
#include "app/editcmds/layout/CGraphLayoutOpenTemplateDlg.h"
#include "app/editcmds/layout/CGraphSecondToolbar.h"
#include "app/editorpanel/CLayoutTestDlg.h"
#include "app/filemanager/panel/CQuorvantixFileDialog.h"
#include "app/mainwindow/CQuorvantixUIDlg.h"
#include "app/shell/COperationControlDialog.h"
#include "app/shell/COperationJobDialog.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/orders/COrder.h"
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/CTemplate.h"
#include "ctrlsim/CtrlSim.h"
#include "ctrlsim/SimController.h"
#include "controls/markview/CMarkViewWidget.h"
#include "tests/workflows/Fixtures.h"
#include "tests/workflows/Rig.h"
#include "uikit/QtText.h"
#include "uikit/WindowText.h"

namespace qx::workflow::direct_marking_trace {
namespace {

using Production = COperationControlDialog;
using Files = CQuorvantixFileDialog;

constexpr const char* kLabel = "Etikett1";

// The marking line, and a second job "Etikett1" (two rectangles, one in the other).
void FillTwoJobs(CPerDatabase& database)
{
    FillMarkingLine(database);
    const std::string text = "Rect(uid=\"r1\",-10.000,-5.000:20.000:10.000:0,0)\nRect(uid=\"r2\",-5.000,-2.000:10.000:4.000:0,0)\n";
    EXPECT_TRUE(database.InsertEntry(new CTemplate(&database, text.c_str(), int(text.size())), "Template", kLabel));
    auto* order = new COrder(&database);
    order->SetTemplateName(kLabel);
    order->SetParameterName("Paper");
    order->SetConfigName("Ostvalen");
    EXPECT_TRUE(database.InsertEntry(order, "Order", kLabel));
}

std::int64_t Counted(const Rig& rig)
{
    std::int64_t count = -1;
    rig.WithController([&](sim::SimController& c) { count = c.PrintCounter(); });
    return count;
}

std::string ControllersJob(const Rig& rig)
{
    std::string job;
    rig.WithController([&](sim::SimController& c) { job = c.ActualJob(); });
    return job;
}

bool ControllerBusy(const Rig& rig)
{
    bool busy = true;
    rig.WithController([&](sim::SimController& c) { busy = c.IsBusy(); });
    return busy;
}

// The visible preview's dark pixels (the drawn job; the blue axes of an empty one do not count).
int PreviewInk(Rig& rig)
{
    for (auto* widget : rig.Main().findChildren<CMarkViewWidget*>())
        if (widget->isVisible())
            return DarkPixels(widget->grab().toImage());
    return -1;
}

// The controller pane's tree as listed: each group's caption and the names under it.
std::vector<std::string> ControllerTree(Rig& rig)
{
    std::vector<std::string> rows;
    QWidget* pane = rig.Files() ? rig.Files()->GetDlgItem(Files::IDC_RIGHT_TREE) : nullptr;
    auto* tree = pane ? pane->findChild<QTreeWidget*>() : nullptr;
    if (!tree)
        return {"<no tree>"};
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* group = tree->topLevelItem(i);
        rows.push_back(group->text(0).toStdString());
        for (int j = 0; j < group->childCount(); ++j)
            rows.push_back("  " + group->child(j)->text(0).toStdString());
    }
    return rows;
}

std::string ShownText(const Rig& rig, int id)
{
    QWidget* control = rig.Query(Control::Id(id));
    return control ? qx::ui::ToUtf8(qx::ui::GetWindowText(*control)) : std::string("<none>");
}

TEST(TestMarking, LeavesNoTraceInTheOperatorsPagesAndLists)
{
    Rig::Options options;
    options.fillController = FillTwoJobs;
    Rig rig("test-marking-leaves-no-trace", options);
    ASSERT_TRUE(rig.Start());

    // The label opened in the layout editor is the plant's job.
    rig.Tab(3);
    rig.AnswerDialog([&](QWidget&) { rig.Choose(Control::Id(CGraphLayoutOpenTemplateDlg::IDC_JOBS), kLabel); }, 1);
    rig.Click(Control::Id(CGraphSecondToolbar::IDC_OPEN), "open-label");
    ASSERT_TRUE(rig.WaitUntil([&] { return ControllersJob(rig) == kLabel; }, "the label the controller's job"));

    // The test marking: START, the controller marks it once, the dialog closed.
    rig.AnswerDialog([&](QWidget& dialog) {
        rig.Click(Control::Id(CLayoutTestDlg::IDC_START).In(&dialog), "test-START");
        rig.WaitUntil([&] { return Counted(rig) == 1; }, "the controller counts the test marking", 20s);
        rig.WaitUntil([&] { return !ControllerBusy(rig); }, "the controller done with it", 20s);
        rig.Grab("test-marked");
    }, 2);
    rig.Click(Control::Id(CGraphBitmapButtonToolbarDialog::IDC_PICTURE), "test-marking");
    EXPECT_EQ(Counted(rig), 1);

    // The controller marks the plant's job again at the next START.
    rig.WaitUntil([&] { return ControllersJob(rig) == kLabel; }, "the label the controller's job again");
    EXPECT_EQ(ControllersJob(rig), kLabel);

    // "Markieren": the label with its set and configuration, and its preview.
    rig.Tab(2);
    rig.Click(Control::Text("Markieren"), "production-page");
    rig.WaitUntil([&] { return ShownText(rig, Production::IDC_JOB) == kLabel; }, "the page shows the label");
    EXPECT_EQ(ShownText(rig, Production::IDC_JOB), kLabel);
    EXPECT_EQ(ShownText(rig, Production::IDC_PARAMETER_SET), "Paper");
    EXPECT_EQ(ShownText(rig, Production::IDC_CONFIG), "Ostvalen");
    EXPECT_GT(PreviewInk(rig), 50) << "the label's preview is drawn";

    // "Markierung einrichten": the controller's job.
    rig.Click(Control::Text("Markierung einrichten"), "job-page");
    auto* jobs = dynamic_cast<QComboBox*>(rig.Find(Control::Id(COperationJobDialog::IDC_JOB)));
    ASSERT_NE(jobs, nullptr);
    EXPECT_EQ(jobs->currentText().toStdString(), kLabel);
    for (int i = 0; i < jobs->count(); ++i)
        EXPECT_EQ(jobs->itemText(i).toStdString().find("Direct"), std::string::npos) << jobs->itemText(i).toStdString();
    rig.WaitUntil([&] { return PreviewInk(rig) > 50; }, "the job page's preview drawn");
    EXPECT_GT(PreviewInk(rig), 50) << "the label's preview on the job page";

    // The controller's pane counts what it lists: no helper, no helper counted.
    rig.Tab(1);
    // Each caption counts what is listed under it (a caption is its name, a tab and the count).
    const std::vector<std::string> expected = {"Vorlagen\t(2) ",      "  Etikett1",       "  Muster",
                                               "Zeichensätze\t(1) ",  "  STAND-1L\t(208) ", "Parameter\t(1) ",
                                               "  Paper",             "Produkterfassungen\t(1) ", "  Ostvalen"};
    EXPECT_EQ(ControllerTree(rig), expected);
    rig.Grab("controller-pane");
    EXPECT_TRUE(rig.Faults().empty());
}

}  // namespace
}  // namespace qx::workflow::direct_marking_trace
