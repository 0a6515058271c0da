// The operator marking a job of the controller on "Laser-Betrieb": what the page shows of the
// state the controller reports, whether START is offered, and what the controller counts.
#include <gtest/gtest.h>

#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>
#include <cstdint>
#include <string>

#include "app/shell/COperationControlDialog.h"
#include "app/shell/COperationJobDialog.h"
#include "core/model/CParameterSet.h"
#include "core/model/PParameter.h"
#include "core/orders/COrder.h"
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/CTemplate.h"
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

// A job whose drawing takes the controller seconds: 36 Data Matrix codes filled at 10 µm, some
// million marking words.
constexpr const char* kBigJob = "Gross";
std::string BigJobText()
{
    std::string text;
    for (int row = 0; row < 6; ++row)
        for (int column = 0; column < 6; ++column)
            text += "ABS(" + std::to_string(-27 + 9 * column) + "," + std::to_string(-27 + 9 * row) +
                    ") IDMATRIX(ECC200) \"DM " + std::to_string(6 * row + column) +
                    " 18.12.2026 ABCDEFGHIJKLMNOPQRSTUVWXYZ\"\n";
    return text;
}

void FillBigJob(CPerDatabase& database)
{
    FillMarkingLine(database);
    // The delivered set with lines of 10 µm.
    const auto* paper = dynamic_cast<const CParameterSet*>(database.GetEntry("PSet", "Paper"));
    ASSERT_NE(paper, nullptr);
    auto* fine = new CParameterSet(&database);
    fine->Assign(*paper);
    std::unique_ptr<PParameter> level = paper->GetParameter(1)->Clone();
    ASSERT_TRUE(level->SetAttribute("LineWidth", "10"));
    ASSERT_TRUE(fine->SetParameter(std::move(level), 1));
    EXPECT_TRUE(database.InsertEntry(fine, "PSet", "Fein"));
    const std::string text = BigJobText();
    EXPECT_TRUE(database.InsertEntry(new CTemplate(&database, text.c_str(), int(text.size())), "Template", kBigJob));
    auto* order = new COrder(&database);
    order->SetTemplateName(kBigJob);
    order->SetParameterName("Fein");
    order->SetConfigName("Ostvalen");
    EXPECT_TRUE(database.InsertEntry(order, "Order", kBigJob));
}

// START of a job that takes the controller longer to draw than its marking time: the page
// shows "Markieren" as soon as the controller reports the start, before the marking ends, and
// the state before the start once it has ended (the simulator reported everything at once
// after it had drawn the job, the page showed the marking for no time at all). How soon the
// page showed it is printed, not asserted.
TEST(MarkingOnController, TheMarkingStateShowsWhileTheJobIsMarked)
{
    Rig::Options options;
    options.fillController = FillBigJob;
    Rig rig("marking-on-controller-state-on-time", options);
    ASSERT_TRUE(rig.Start());
    rig.Tab(2);
    rig.Click(Control::Text("Markierung einrichten"));
    rig.Choose(Control::Id(COperationJobDialog::IDC_JOB), kBigJob);
    rig.Click(Control::Text("Markieren"));
    ASSERT_EQ(StateShown(rig), "Laser bereit");

    using Clock = std::chrono::steady_clock;
    struct Seen {
        Clock::time_point at;
        std::string state;
    };
    std::vector<Seen> seen;
    const auto note = [&] {
        const std::string state = StateShown(rig);
        if (seen.empty() || seen.back().state != state)
            seen.push_back({Clock::now(), state});
    };
    // The page looked at every few milliseconds, also while the step's events run.
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, note);
    look.start(2);
    const Clock::time_point start = Clock::now();
    rig.Click(Control::Id(Production::IDC_START), "START");
    note();
    rig.WaitUntil([&] {
        note();
        return Counted(rig) == 1 && seen.back().state == "Laser bereit";
    }, "the marking counted and the page back at \"Laser bereit\"", 60s);
    look.stop();
    rig.Grab("after-marking");

    // When the controller said the marking ended.
    Clock::time_point ended{};
    for (const sim::SimRecord& r : rig.Sim().Recorder().Snapshot())
        if (r.channel == "evt" && r.dir == sim::SimRecord::Dir::Out && r.bytes.find("Mark:0:") != std::string::npos)
            ended = r.time;
    ASSERT_NE(ended, Clock::time_point{}) << "the controller reported no end of marking";
    std::size_t steps = 0;
    std::string last;
    for (const sim::SimRecord& r : rig.Sim().Recorder().Snapshot())
        if (r.channel == "job") {
            ++steps;
            last = r.bytes;
        }
    EXPECT_EQ(last, "endjob 0") << "the job is drawn";
    const auto ms = [&](Clock::time_point t) {
        return static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(t - start).count());
    };
    std::string states;
    for (const Seen& s : seen)
        states += " " + std::to_string(ms(s.at)) + " ms " + s.state + ";";
    std::printf("[ figures  ] %zu marking steps; marking ended at %lld ms; the page showed:%s\n", steps, ms(ended),
                states.c_str());
    const auto marking = std::find_if(seen.begin(), seen.end(), [](const Seen& s) { return s.state == "Markieren"; });
    ASSERT_NE(marking, seen.end()) << "the page never showed the marking:" << states;
    EXPECT_LT(marking->at, ended) << "the marking showed only after it had ended:" << states;
    EXPECT_EQ(seen.back().state, "Laser bereit");
    EXPECT_GE(seen.back().at, ended);
    EXPECT_EQ(Counted(rig), 1);
}

}  // namespace
}  // namespace qx::workflow::marking_on_controller
