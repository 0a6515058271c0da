// From design to marks as the operator does it: a job of the PC database copied to the
// controller with ">>", chosen and marked twice; a START on a controller without a job; the
// PC mode's direct marking of the PC's job through the marking-data port. What counts is the
// controller's: its database, its counters, its record.
#include <gtest/gtest.h>

#include <QWidget>
#include <algorithm>

#include "app/filemanager/panel/CQuorvantixFileDialog.h"
#include "app/editcmds/layout/CGraphSecondToolbar.h"
#include "app/shell/COperationControlDialog.h"
#include "app/shell/COperationJobDialog.h"
#include "core/orders/COrder.h"
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/CTemplate.h"
#include "ctrlsim/SimController.h"
#include "platform/sys/IniProfile.h"
#include "uikit/MessageBoxes.h"
#include "uikit/QtText.h"
#include "uikit/WindowText.h"
#include "tests/support/stack/TestStack.h"
#include "tests/workflows/Fixtures.h"
#include "tests/workflows/Rig.h"

namespace qx::workflow {
namespace {

using Files = CQuorvantixFileDialog;
using Production = COperationControlDialog;

std::int64_t PrintCounter(const Rig& rig)
{
    std::int64_t count = -1;
    rig.WithController([&](sim::SimController& c) { count = c.PrintCounter(); });
    return count;
}

std::string ShownText(const Rig& rig, int id)
{
    QWidget* control = rig.Query(Control::Id(id));
    return control ? qx::ui::ToUtf8(qx::ui::GetWindowText(*control)) : std::string("<none>");
}

// START on the production page, then the controller's marking to its end.
void StartAndWait(Rig& rig, std::int64_t counted)
{
    rig.Click(Control::Id(Production::IDC_START), "START");
    rig.WaitUntil([&] { return PrintCounter(rig) == counted; }, "the controller counts marking " + std::to_string(counted));
    rig.WaitUntil([&] { return rig.Query(Control::Id(Production::IDC_START)) != nullptr; }, "START is enabled again");
}

// The operator chooses the job on "Markierung einrichten" and goes back to "Markieren".
void ChooseJob(Rig& rig, const std::string& job)
{
    rig.Tab(2);
    rig.Click(Control::Text("Markierung einrichten"));
    rig.Choose(Control::Id(COperationJobDialog::IDC_JOB), job);
    rig.Click(Control::Text("Markieren"));
}

TEST(Production, AJobCopiedToTheControllerIsChosenAndMarkedTwice)
{
    Rig::Options options;
    options.pcDatabase = true;
    options.fillPc = FillMarkingLine;
    Rig rig("production-copied-job-marked-twice", options);
    ASSERT_TRUE(rig.Start());
    rig.Tab(1);
    rig.Select(Control::Id(Files::IDC_LEFT_TREE), kJob);
    // The controller has "Paper" already: the copy asks, the operator keeps the controller's.
    rig.AnswerDialog([&](QWidget&) { rig.Click(Control::Text("Alle überspringen")); });
    rig.Click(Control::Id(Files::IDC_COPY), ">>");
    bool copied = false;
    rig.WaitUntil(
        [&] {
            rig.WithController([&](sim::SimController& c) { copied = c.Database().GetEntry("Order", kJob) != nullptr; });
            return copied;
        },
        "the job reaches the controller");
    ASSERT_TRUE(copied) << rig.ControllerRecord();

    ChooseJob(rig, kJob);
    std::string actual;
    rig.WithController([&](sim::SimController& c) { actual = c.ActualJob(); });
    EXPECT_EQ(actual, kJob) << "the controller's job is the one chosen";
    StartAndWait(rig, 1);
    StartAndWait(rig, 2);
    rig.WaitUntil([&] { return ShownText(rig, Production::IDC_PRINT_COUNTER) == "2"; }, "the page shows 2 markings");
    EXPECT_EQ(ShownText(rig, Production::IDC_PRINT_COUNTER), "2");
}

TEST(Production, AStartWithoutAJobIsRefusedWithTheControllersMessage)
{
    Rig rig("production-start-without-job");
    ASSERT_TRUE(rig.Start());
    rig.Tab(2);
    rig.Answer(qx::ui::IDOK);
    rig.Click(Control::Id(Production::IDC_START), "START");
    const auto refused = [&] {
        const auto modals = rig.Modals();
        return std::any_of(modals.begin(), modals.end(), [](const qx::ui::ModalRequest& request) {
            return request.text.find("no job selected") != std::string::npos;
        });
    };
    rig.WaitUntil(refused, "the controller's refusal is shown");
    rig.Click(Control::Text("Meldungen"));
    rig.Settle(200ms);
    EXPECT_EQ(PrintCounter(rig), 0) << "nothing counted";
    EXPECT_EQ(rig.ControllerRecord().find("Mark:1:"), std::string::npos) << "nothing marked";
}

TEST(Production, InPcModeStartMarksThePcJobThroughTheMarkingDataPort)
{
    Rig::Options options;
    options.pcDatabase = true;
    options.fillPc = FillMarkingLine;
    Rig rig("production-pc-mode-direct-marking", options);
    // The settings page's "PC Modus" as the profile keeps it.
    qx::platform::IniProfile(rig.Home().ProfilePath()).WriteProfileInt("Mode", "Mode", 1);
    ASSERT_TRUE(rig.Start());
    ChooseJob(rig, kJob);
    StartAndWait(rig, 1);
    StartAndWait(rig, 2);
    const std::string record = rig.ControllerRecord();
    EXPECT_NE(record.find("2230"), std::string::npos) << "no marking data came on 2230";
    EXPECT_NE(record.find("endjob"), std::string::npos) << "no marking data ended a job";
    bool onController = true;
    rig.WithController([&](sim::SimController& c) { onController = c.Database().GetEntry("Order", kJob) != nullptr; });
    EXPECT_FALSE(onController) << "direct marking does not copy the job itself";
}

// The built-in stroke font on a German line: the editor shows it and the PC mode marks it
// through the marking-data port (each glyph's own contours are checked where the font is made).
TEST(Production, TheBuiltInStrokeFontShowsAndMarksAGermanLine)
{
    static const std::string kLine = "Hamburg 2026 \u2013 Gr\u00F6\u00DFe & Co. {#1}";
    Rig::Options options;
    options.pcDatabase = true;
    options.fillPc = [](CPerDatabase& database) {
        FillMarkingLine(database);
        const std::string body = "FONT(\"STAND-1L\") HEIGHT(2) ABS(-25,0) \"" + kLine + "\"\n";
        EXPECT_TRUE(database.InsertEntry(new CTemplate(&database, body.c_str(), int(body.size())), "Template", "Hamburg"));
        auto* order = new COrder(&database);
        order->SetTemplateName("Hamburg");
        order->SetParameterName("Paper");
        order->SetConfigName("Ostvalen");
        EXPECT_TRUE(database.InsertEntry(order, "Order", "Hamburg"));
    };
    Rig rig("stroke-font-shown-and-marked", options);
    qx::platform::IniProfile(rig.Home().ProfilePath()).WriteProfileInt("Mode", "Mode", 1);
    ASSERT_TRUE(rig.Start());
    rig.Tab(3);
    rig.AnswerDialog([&](QWidget&) { rig.Choose(Control::Id(14898), "Hamburg"); }, 1);
    rig.Click(Control::Id(CGraphSecondToolbar::IDC_OPEN), "open-Hamburg");
    rig.Settle(200ms);
    rig.Grab("editor-shows-the-line");
    ChooseJob(rig, "Hamburg");
    StartAndWait(rig, 1);
    const std::string record = rig.ControllerRecord();
    EXPECT_NE(record.find("2230"), std::string::npos) << "no marking data came on 2230";
    EXPECT_NE(record.find("endjob"), std::string::npos) << "no marking data ended a job";
    EXPECT_TRUE(rig.Faults().empty());
}

}  // namespace
}  // namespace qx::workflow
