// The operator types a job's external text on "Markierung einrichten" and presses START on
// "Markieren" without "Übernehmen": the program asks whether to apply the value before it
// marks (it was silently not marked), Yes marks the typed value, No the stored one.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QWidget>
#include <cstdint>
#include <string>

#include "app/shell/COperationControlDialog.h"
#include "app/shell/COperationJobDialog.h"
#include "core/orders/COrder.h"
#include "core/orders/CWinVarList.h"
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/CTemplate.h"
#include "ctrlsim/CtrlSim.h"
#include "ctrlsim/SimController.h"
#include "tests/workflows/Fixtures.h"
#include "tests/workflows/Rig.h"
#include "uikit/MessageBoxes.h"
#include "uikit/ModalHost.h"

namespace qx::workflow::typed_value {
namespace {

using Production = COperationControlDialog;
using JobPage = COperationJobDialog;

constexpr const char* kLabel = "Kundenetikett";
constexpr const char* kQuestion = "Änderungen an Variable kunde übernehmen?";

void FillPromptJob(CPerDatabase& database)
{
    FillMarkingLine(database);
    const std::string text = "ABS(-20,0) HEIGHT(5) Prompt(8,\"ALT\",\"kunde\")\n";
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

// The controller's variable line of the label ("kunde" and its value among them).
std::string ControllersValues(const Rig& rig)
{
    std::string values;
    rig.WithController([&](sim::SimController& c) { values = c.VarList().GetLineList(kLabel).value_or("<none>"); });
    return values;
}

int QuestionsAsked(const Rig& rig)
{
    int asked = 0;
    for (const auto& modal : rig.Modals())
        asked += modal.text == kQuestion;
    return asked;
}

// The prompt's text replaced as the operator does it: its old text deleted, the new typed.
void TypeValue(Rig& rig, const std::string& value)
{
    rig.Click(Control::Id(JobPage::IDC_PROMPT), "prompt-field");
    rig.Key(Qt::Key_End);
    for (int i = 0; i < 8; ++i)
        rig.Key(Qt::Key_Backspace);
    rig.Type(value, "type-" + value);
}

TEST(TypedValue, StartAsksWhetherToApplyAValueTypedAndNotApplied)
{
    Rig::Options options;
    options.fillController = FillPromptJob;
    Rig rig("typed-value-asked-at-start", options);
    ASSERT_TRUE(rig.Start());
    rig.Tab(2);
    rig.Click(Control::Text("Markierung einrichten"), "job-page");
    rig.Choose(Control::Id(JobPage::IDC_JOB), kLabel);
    rig.WaitUntil([&] {
        std::string job;
        rig.WithController([&](sim::SimController& c) { job = c.ActualJob(); });
        return job == kLabel;
    }, "the label the controller's job");
    rig.Choose(Control::Id(JobPage::IDC_VARIABLE), "kunde");
    ASSERT_NE(ControllersValues(rig).find("ALT"), std::string::npos) << ControllersValues(rig);

    // Typed, not applied, START: asked; Yes marks the typed value.
    TypeValue(rig, "NEU");
    rig.Click(Control::Text("Markieren"), "production-page");
    rig.Answer(qx::ui::IDYES);
    rig.Click(Control::Id(Production::IDC_START), "START-yes");
    EXPECT_EQ(QuestionsAsked(rig), 1) << "no question before the marking";
    rig.WaitUntil([&] { return Counted(rig) == 1; }, "the first marking counted", 20s);
    EXPECT_NE(ControllersValues(rig).find("NEU"), std::string::npos) << ControllersValues(rig);
    rig.Grab("marked-new-value");

    // Typed again, START, No: the stored value is marked and shown again.
    rig.Click(Control::Text("Markierung einrichten"), "job-page-again");
    TypeValue(rig, "XYZ");
    rig.Click(Control::Text("Markieren"), "production-page-again");
    rig.Answer(qx::ui::IDNO);
    rig.Click(Control::Id(Production::IDC_START), "START-no");
    EXPECT_EQ(QuestionsAsked(rig), 2);
    rig.WaitUntil([&] { return Counted(rig) == 2; }, "the second marking counted", 20s);
    EXPECT_NE(ControllersValues(rig).find("NEU"), std::string::npos) << ControllersValues(rig);
    EXPECT_EQ(ControllersValues(rig).find("XYZ"), std::string::npos) << ControllersValues(rig);
    rig.Click(Control::Text("Markierung einrichten"), "job-page-after-no");
    rig.Grab("stored-value-shown");

    // Nothing typed: START asks nothing.
    rig.Click(Control::Text("Markieren"), "production-page-last");
    rig.Click(Control::Id(Production::IDC_START), "START-unchanged");
    rig.WaitUntil([&] { return Counted(rig) == 3; }, "the third marking counted", 20s);
    EXPECT_EQ(QuestionsAsked(rig), 2);
    EXPECT_EQ(rig.PendingAnswers(), 0u);
    EXPECT_TRUE(rig.Faults().empty());
}

}  // namespace
}  // namespace qx::workflow::typed_value
