#include "core/devices/CInfoDC.h"
#include "core/orders/CVarList.h"
#include "tests/core/orders/OrderPrepTestKit.h"
#include "tests/server/markview/MarkViewFakes.h"
#include "tests/support/CallLogDC.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using qx::test::FakeViewOwner;
using qx::test::FakeViewWindow;

class MarkViewDrawTest : public qx::test::OrderPrepFixture {
protected:
    void SetUp() override
    {
        qx::test::OrderPrepFixture::SetUp();
        view.SetWindow(&window);
        view.OnSize(window.width, window.height);
    }

    std::array<int, 4> Extent()
    {
        std::array<int, 4> e{};
        EXPECT_TRUE(view.GetRecordedExtent(e[0], e[1], e[2], e[3]));
        return e;
    }

    FakeViewWindow window;
    FakeViewOwner owner;
    CMarkView view{&owner};
};

TEST_F(MarkViewDrawTest, BeginNeedsASetAndAnOwnerAndEmptiesTheRecording)
{
    auto* set = dynamic_cast<CParameterSet*>(db.GetEntry("PSet", "PS"));
    ASSERT_NE(set, nullptr);
    EXPECT_FALSE(view.Begin(nullptr));
    CMarkView lone;
    EXPECT_FALSE(lone.Begin(set));

    view.GetRecording().MoveTo(0, 0, 1);
    EXPECT_TRUE(view.Begin(set));
    EXPECT_EQ(view.GetRecording().GetOperationCount(), 0u);
    int x0, y0, x1, y1;
    EXPECT_FALSE(view.GetRecordedExtent(x0, y0, x1, y1));
}

TEST_F(MarkViewDrawTest, ATemplateIsRecordedUntilEmptiedAndEachJobRepaints)
{
    CTemplate* first = AddTemplate("A", "LINE(0,0:10,0)");
    CTemplate* second = AddTemplate("B", "LINE(-5,-2:-5,7)");
    CMarkViewJob job;
    job.pParameterSet = dynamic_cast<CParameterSet*>(db.GetEntry("PSet", "PS"));
    window.repaints = 0;
    ASSERT_TRUE(view.Draw(*first, job));
    EXPECT_EQ(Extent(), (std::array<int, 4>{0, 0, 100000, 0}));
    ASSERT_TRUE(view.Draw(*second, job));
    EXPECT_EQ(Extent(), (std::array<int, 4>{-50000, -20000, 100000, 70000}));
    EXPECT_EQ(window.repaints, 2);
    // The recording is detached again: later drawing elsewhere does not reach it.
    EXPECT_EQ(view.GetRecording().GetTarget(), nullptr);
    // Drawing leaves the template built as often as before.
    EXPECT_EQ(first->GetBuildCount(), 0);

    view.Empty();
    int x0, y0, x1, y1;
    EXPECT_FALSE(view.GetRecordedExtent(x0, y0, x1, y1));
    // Neither order nor template: nothing drawn.
    EXPECT_FALSE(view.Draw(*job.pParameterSet->Clone(), job));
}

// The picture leaves out a parameter level or options given again unchanged: replayed, it
// draws every line with the parameter a plain recording of the job gives it, also in a
// drawing begun after another.
TEST_F(MarkViewDrawTest, ThePictureKeepsEachLinesParameterWithoutTheRepeats)
{
    AddTemplate("T", "PARAMETER(2) LINE(0,0:1,0) LINE(0,1:1,1) PARAMETER(1) LINE(0,2:1,2) LINE(0,3:1,3) "
                     "PARAMETER(2) LINE(0,4:1,4)");
    COrder* order = AddOrder("O", "T");
    ASSERT_EQ(order->Assign(false, false, 0, true), 1) << Attribute(*order, "LastError");
    CMarkViewJob job;
    job.pParameterSet = dynamic_cast<CParameterSet*>(db.GetEntry("PSet", "PS"));
    for (int drawing = 0; drawing < 2; ++drawing) {
        ASSERT_TRUE(view.Begin(job.pParameterSet));
        ASSERT_TRUE(view.Draw(*order, job));
        view.End();
    }
    CCacheDC plain;
    CInfoDC info;
    info.SetParameterSet(job.pParameterSet);
    plain.SetTarget(&info);
    ASSERT_TRUE(order->Draw(&plain));
    plain.SetTarget(nullptr);

    // Each line's points with the parameter given last before them, and the parameters given.
    const auto replayed = [](auto& recording, int& parameters) {
        qx::test::CCallLogDC log;
        EXPECT_TRUE(recording.Replay(&log));
        std::vector<std::string> lines;
        std::string parameter = "none";
        parameters = 0;
        for (const auto& call : log.Calls()) {
            if (call.name == "SetParameter") {
                parameter = call.text;
                ++parameters;
            } else if (call.name == "MoveTo" || call.name == "LineTo") {
                lines.push_back(parameter + ": " + call.text);
            }
        }
        return lines;
    };
    int shownParameters = 0, plainParameters = 0;
    const std::vector<std::string> shown = replayed(view.GetRecording(), shownParameters);
    const std::vector<std::string> drawn = replayed(plain, plainParameters);
    ASSERT_EQ(drawn.size(), 10u);
    EXPECT_EQ(shown, drawn);
    EXPECT_LT(shownParameters, plainParameters);
    EXPECT_LT(view.GetRecording().GetOperationCount(), plain.GetOperationCount());
}

TEST_F(MarkViewDrawTest, ANamedOrderHasItsVariablesRefreshedAndIsDrawnOnce)
{
    AddTemplate("T", "LINE(0,0:0,20)");
    COrder* order = AddOrder("O", "T");
    ASSERT_EQ(order->Assign(false, false, 0, true), 1);
    int refreshed = 0;
    CMarkViewJob job;
    job.refreshVariables = [&](COrder& o) {
        EXPECT_EQ(&o, order);
        ++refreshed;
    };
    ASSERT_TRUE(view.Draw(*order, job));
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(order->GetPrepareMode(), 1);
    EXPECT_EQ(Extent(), (std::array<int, 4>{0, 0, 0, 200000}));

    COrder unnamed(&db);
    unnamed.Assign(*order);
    unnamed.SetName("");
    view.Draw(unnamed, job);
    EXPECT_EQ(refreshed, 1);
}

// The view keeps the picture: a job's records keep no recording of their own for it (a large
// job's would be a second copy of the picture, hundreds of megabytes).
TEST_F(MarkViewDrawTest, AJobsRecordsKeepNoRecordingOfTheirOwnForTheView)
{
    AddTemplate("T", "LINE(0,0:10,0) RECT(0,0:5:5) LINE(0,1:10,1)");
    COrder* order = AddOrder("O", "T");
    ASSERT_EQ(order->Assign(false, false, 0, true), 1);
    CMarkViewJob job;
    job.pParameterSet = dynamic_cast<CParameterSet*>(db.GetEntry("PSet", "PS"));
    ASSERT_TRUE(view.Begin(job.pParameterSet));
    ASSERT_TRUE(view.Draw(*order, job));
    view.End();
    ASSERT_EQ(order->GetPathList()->size(), 3u);
    for (const auto& record : *order->GetPathList())
        EXPECT_FALSE(record->IsDrawn());
    EXPECT_EQ(Extent(), (std::array<int, 4>{0, 0, 100000, 50000}));
}

TEST_F(MarkViewDrawTest, FitFirstZoomShowsTheJobWhole)
{
    window.width = 1000;
    CTemplate* wide = AddTemplate("W", "LINE(0,0:100,20)");
    CTemplate* tiny = AddTemplate("S", "LINE(0,0:0.5,0)");
    CMarkViewJob job;
    struct Case {
        CTemplate* tpl;
        double angle;  // degrees of the running transform
        float zoom;
    };
    const Case cases[] = {{wide, 0, 10.0f}, {wide, 90, 5.0f}, {tiny, 0, 100.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        job.transform = CTransMatrix();
        job.transform.Rotate(c.angle * M_PI / 180.0);
        const std::optional<float> zoom = view.FitZoomFor(*c.tpl, job);
        ASSERT_TRUE(zoom.has_value());
        EXPECT_NEAR(*zoom, c.zoom, 1e-3);
    }
    // An order not yet placed has no size: the closest zoom.
    COrder* order = AddOrder("O", "W");
    const std::optional<float> orderZoom = view.FitZoomFor(*order, job);
    ASSERT_TRUE(orderZoom.has_value());
    EXPECT_EQ(*orderZoom, 100.0f);
    CMarkView windowless(&owner);
    EXPECT_FALSE(windowless.FitZoomFor(*wide, job).has_value());
    EXPECT_FALSE(view.FitZoomFor(*db.GetEntry("PSet", "PS"), job).has_value());
}

// The view of a running job whose ring text a client sets shorter and longer shows it where
// a job made with that value shows it: the ring lays out from the glyphs it shows.
TEST_F(MarkViewDrawTest, ARingTextShowsWhereItsNewValuePutsIt)
{
    auto text = [](const std::string& value) {
        return "RADIUS(30) SPACING(d2) ALIGN(RIGHT) RING(IN,90) Prompt(12,\"" + value + "\",\"v\") \"!\"";
    };
    AddTemplate("T", text("ABCDEFGH"));
    COrder* running = AddOrder("O", "T");
    ASSERT_EQ(running->Assign(false, false, 0, true), POrder::kPrepared);
    CVarList variables;
    variables.SetDatabase(&db);
    variables.SetAutoStore(false);
    CMarkViewJob job;
    job.pParameterSet = dynamic_cast<CParameterSet*>(db.GetEntry("PSet", "PS"));
    int made = 0;
    for (const std::string value : {"AB", "ABCDEFGHIJKL", "A"}) {
        SCOPED_TRACE(value);
        const std::string name = "F" + std::to_string(made++);
        AddTemplate(name.c_str(), text(value));
        COrder* fresh = AddOrder(name.c_str(), name.c_str());
        ASSERT_EQ(fresh->Assign(false, false, 0, true), POrder::kPrepared);
        ASSERT_TRUE(view.Draw(*fresh, job));
        const std::array<int, 4> want = Extent();
        view.Empty();

        ASSERT_TRUE(variables.SetVariable("O", "v", value.c_str()));
        ASSERT_TRUE(view.Draw(*running, job));
        EXPECT_EQ(Extent(), want);
        view.Empty();
    }
}

// A text longer than its box is squeezed into it. Moving a job (its position set on the
// prepared job, as the operator page does before each preview) moves its picture and changes
// nothing else: the view shows it as the job is marked. The move used to lay the job's lines out
// as if their text had grown, and the view showed a squeezed text at its own width.
TEST_F(MarkViewDrawTest, AMovedJobShowsItsTextsAsTheyAreMarked)
{
    const std::string text = "\"SN 000 L AB12\"";
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"a line squeezed into its field", "Field(20) Height(5) " + text},
        {"a right-aligned line", "Field(20) Height(5) ALIGN(RIGHT) " + text},
        {"a centred line", "Field(20) Height(5) ALIGN(CENTER) " + text},
        {"a line of fixed width", "FIXED_WIDTH Field(20) Height(5) " + text},
        {"a line with a serial number", "Field(20) Height(5) \"SN \" Serial(\"1\",\"999\",1,1,zero,0,3,\"s\") \" L AB12\""},
        {"a line with a prompt", "Field(20) Height(5) \"SN \" Prompt(3,\"000\",\"p\") \" L AB12\""},
        {"a text component", "BEG_TEXTCOMP(uid=\"t1\",HL,VB,-1) Field(20) Height(5) " + text + " END_TEXTCOMP"},
        {"a line that fits its field", "Field(80) Height(5) ALIGN(RIGHT) " + text},
    };
    const char* position = "x=50000,y=-20000,r=0.000000,sx=1.000000,sy=1.000000";
    CMarkViewJob job;
    job.pParameterSet = dynamic_cast<CParameterSet*>(db.GetEntry("PSet", "PS"));
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "T" + std::to_string(made++);
        AddTemplate(name.c_str(), "ABS(0,0) " + c.text);
        // As marked where the template puts it, and moved by (5, -2) mm.
        COrder* marked = AddOrder((name + "m").c_str(), name.c_str());
        ASSERT_EQ(marked->Assign(false, false, 0, true), POrder::kPrepared);
        CInfoDC info;
        info.Begin();
        ASSERT_TRUE(marked->Draw(&info));
        std::array<int32_t, 4> want{};
        info.GetExtent(want[0], want[1], want[2], want[3]);
        ASSERT_GT(want[2] - want[0], 100000) << "something of width is drawn";
        want = {want[0] + 50000, want[1] - 20000, want[2] + 50000, want[3] - 20000};

        COrder* moved = AddOrder((name + "v").c_str(), name.c_str());
        ASSERT_EQ(moved->Assign(false, false, 0, true), POrder::kPrepared);
        ASSERT_TRUE(moved->SetAttribute("JobPosition", position));
        ASSERT_TRUE(view.Begin(job.pParameterSet));
        ASSERT_TRUE(view.Draw(*moved, job));
        view.End();
        const std::array<int, 4> shown = Extent();
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(shown[i], want[i], 10) << "extent value " << i;
        // Drawn again, as the page does after each change: the same.
        ASSERT_TRUE(view.Begin(job.pParameterSet));
        ASSERT_TRUE(view.Draw(*moved, job));
        view.End();
        EXPECT_EQ(Extent(), shown);
    }
}

}  // namespace
