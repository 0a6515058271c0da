// The operator marking a job of the controller on "Laser-Betrieb": what the page shows of the
// state the controller reports, whether START is offered, and what the controller counts.
#include <gtest/gtest.h>

#include <QWidget>
#include <cstdint>
#include <string>

#include "app/shell/COperationControlDialog.h"
#include "app/shell/COperationJobDialog.h"
#include "ctrlsim/CtrlSim.h"
#include "ctrlsim/SimController.h"
#include "tests/workflows/Fixtures.h"
#include "tests/workflows/Rig.h"
#include "app/mainwindow/CQuorvantixUIDlg.h"
#include "app/ui/controls/CUnicodeStatic.h"
#include "core/persist/TextHelpers.h"

namespace qx::workflow::marking_on_controller {
namespace {

using qx::workflow::Control;
using qx::workflow::Rig;
using Production = COperationControlDialog;

std::int64_t Counted(const Rig& rig)
{
    std::int64_t count = -1;
    rig.WithController([&](sim::SimController& c) { count = c.PrintCounter(); });
    return count;
}

// The large state text of the page shown now.
std::string StateShown(const Rig& rig)
{
    for (auto* text : rig.Main().findChildren<CUnicodeStatic*>(QString::number(Production::IDC_STATE_TEXT)))
        if (text->isVisible())
            return CStringWToUtf8(text->GetText());
    return "<none>";
}

bool StartOffered(const Rig& rig)
{
    return rig.Query(Control::Id(Production::IDC_START)) != nullptr;
}

// The controller's state changes under the page, as its own events report them; each row
// after the one before, from "Laser ready". A state the page would not know kept the one
// before: a fatal error after "Laser ready" went on showing "Laser bereit" with START.
TEST(MarkingOnController, TheStateTheControllerReportsIsShownAndGatesStart)
{
    Rig::Options options;
    options.fillController = FillMarkingLine;
    Rig rig("marking-on-controller-states", options);
    ASSERT_TRUE(rig.Start());
    rig.Tab(2);
    // The state the controller was in when the page connected, in the page's language: the
    // controller's own "Laser ready" stood there until its next change.
    EXPECT_EQ(StateShown(rig), "Laser bereit");
    rig.Click(Control::Text("Markierung einrichten"));
    rig.Choose(Control::Id(COperationJobDialog::IDC_JOB), kJob);
    rig.Click(Control::Text("Markieren"));

    struct Row {
        const char* reported;
        const char* shown;
        bool start;
    };
    const Row rows[] = {
        {"Laser ready", "Laser bereit", true},
        {"Fatal-Error", "Schwerer Fehler", false},
        {"Laser ready", "Laser bereit", true},
        {"Error1", "Fehler", false},
        {"Stand-by", "Stand-by", true},
        {"Fatal-Error", "Schwerer Fehler", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reported);
        rig.Sim().SetState(row.reported);
        rig.WaitUntil([&] { return StateShown(rig) == row.shown; }, std::string("the page shows ") + row.shown);
        rig.Grab(std::string("state-") + row.reported);
        EXPECT_EQ(StartOffered(rig), row.start) << "START offered";
    }
    // The controller refuses to mark in a fatal error; the page offers nothing to press.
    EXPECT_EQ(Counted(rig), 0);
    EXPECT_TRUE(rig.Faults().empty());
}

}  // namespace
}  // namespace qx::workflow::marking_on_controller
