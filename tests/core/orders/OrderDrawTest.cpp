/*
 * Prepares orders from short template texts and draws them into devices that log their calls, then
 * compares the logs with expected sequences. A test puts a template and an order into the
 * fixture's database, calls Assign to prepare the order, and only then draws. One unit in a
 * template comes out as 10000 in the log, so a line ending at x 2 reads "LineTo 20000 0". The end
 * point is what identifies a line, which is why the lines in a template end at different places.
 */
#include "tests/core/orders/OrderPrepTestKit.h"
#include "tests/support/CallLogDC.h"
#include "tests/support/RecordingMarkDC.h"

#include "core/devices/CCacheDC.h"
#include "core/devices/CInfoDC.h"

#include <string>
#include <vector>

namespace {

using qx::test::CCallLogDC;
using qx::test::CRecordingMarkDC;
using OrderDrawTest = qx::test::OrderPrepFixture;

// Layer A (1) holds two lines, layer B (2) one; each line ends at its own x.
const std::string kTwoLayers = "LAYER(\"A\",ON,ON,ON,OFF,1,1,1,\"\",\"\",50,2,0,0) LINE(0,0:1,0) LINE(0,0:2,0) "
                               "LAYER(\"B\",ON,ON,ON,OFF,2,2,1,\"\",\"\",0,3,0,0) LINE(0,0:3,0)";

// The layer calls and the end point of every line drawn, in order.
std::vector<std::string> LayersAndLines(const CCallLogDC& dc)
{
    // Only three kinds of call pass the filter, so other device calls can come and go without
    // disturbing the comparison. The text holds name and arguments together, which makes one
    // string comparison cover both.
    std::vector<std::string> out;
    for (const auto& call : dc.Calls())
        if (call.name == "BeginLayer" || call.name == "EndLayer" || call.name == "LineTo")
            out.push_back(call.text);
    return out;
}

// Hands out the counts in list order to the records that have an item; a record without one uses
// up no count. Records beyond the end of the vector keep the count they had.
void SetRepeats(COrder& order, const std::vector<int>& repeats)
{
    std::size_t i = 0;
    for (auto& record : *order.GetPathList())
        if (record->GetItem() && i < repeats.size())
            record->SetRepeatCount(repeats[i++]);
}

TEST_F(OrderDrawTest, LayersAndRepeats)
{
    AddTemplate("T", kTwoLayers);
    COrder* order = AddOrder("O", "T");
    ASSERT_EQ(order->Assign(false, false, 0, true), 1) << Attribute(*order, "LastError");
    // The template gives its three lines the layer counts 2, 2 and 3; this replaces them by 2, 1
    // and 3, so a result made from the layer's count would show up at the second line.
    SetRepeats(*order, {2, 1, 3});

    const std::vector<std::string> repeated = {"BeginLayer 1", "LineTo 10000 0", "LineTo 10000 0", "LineTo 20000 0",
                                               "EndLayer",     "BeginLayer 2",   "LineTo 30000 0", "LineTo 30000 0",
                                               "LineTo 30000 0", "EndLayer"};
    const std::vector<std::string> once = {"BeginLayer 1", "LineTo 10000 0", "LineTo 20000 0", "EndLayer",
                                           "BeginLayer 2", "LineTo 30000 0", "EndLayer"};
    // The same prepared order is drawn in both modes: mode 1 gives 2 + 1 + 3 = 6 lines, mode 0 one
    // line per record. The marking time is the same after each, so it must not add up from one
    // drawing to the next.
    for (int mode : {1, 0}) {
        SCOPED_TRACE(mode);
        order->SetPrepareMode(static_cast<std::uint8_t>(mode));
        CCallLogDC dc;
        EXPECT_TRUE(order->Draw(&dc));
        EXPECT_EQ(LayersAndLines(dc), mode == 1 ? repeated : once);
        // Delay 50 ms of layer A once per change into it; layer B has none.
        EXPECT_EQ(order->GetExtraMarkingTime(), 50000);
    }
}

TEST_F(OrderDrawTest, SwitchedOffMatrixCellsAreSkipped)
{
    std::string text = "MATRIX(uid=\"m1\",2,3,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0) ";
    // The line in cell n ends at x n + 1, so the log tells which cells were drawn: "LineTo 20000
    // 0" can only come from cell 1.
    for (int cell = 0; cell < 6; ++cell)
        text += "MATRIXCELL(1," + std::to_string(cell) + ") LINE(0,0:" + std::to_string(cell + 1) + ",0) ";
    text += "MATRIX()";
    AddTemplate("T", text);
    COrder* order = AddOrder("O", "T");
    ASSERT_EQ(order->Assign(false, false, 0, true), 1) << Attribute(*order, "LastError");
    // Four flags for six cells: cells 0 to 3 get off, on, off, on, and the last flag is carried on
    // to the rest.
    ASSERT_TRUE(order->SetAttribute("MarkableCells", "0101"));
    CCallLogDC dc;
    EXPECT_TRUE(order->Draw(&dc));
    std::vector<std::string> lines;
    for (const auto& call : dc.CallsNamed("LineTo"))
        lines.push_back(call.text);
    // Cells 0 and 2 are off; 4 and 5 take the last given flag.
    EXPECT_EQ(lines, (std::vector<std::string>{"LineTo 20000 0", "LineTo 40000 0", "LineTo 50000 0", "LineTo 60000 0"}));
}

// Nothing to draw counts as success, while a missing parameter set is a failure. Both leave the
// log without layers and lines, so only the result of Draw tells them apart.
TEST_F(OrderDrawTest, NoRecordsSucceedsAndNoParameterSetFails)
{
    AddTemplate("Empty", "");
    COrder* empty = AddOrder("E", "Empty");
    EXPECT_EQ(empty->Assign(false, false, 0, true), 1) << Attribute(*empty, "LastError");
    CCallLogDC dc;
    EXPECT_TRUE(empty->Draw(&dc));
    EXPECT_TRUE(LayersAndLines(dc).empty());

    AddTemplate("T", "LINE(0,0:1,0)");
    COrder* order = AddOrder("O", "T");
    ASSERT_EQ(order->Assign(false, false, 0, true), 1);
    // The set stops being watched (and may go): the order keeps no pointer to it.
    auto* set = dynamic_cast<CParameterSet*>(db.GetEntry("PSet", "PS"));
    set->Detach(order);
    CCallLogDC after;
    // Draw has to give up before the first layer call, although Assign had succeeded with the set
    // in place.
    EXPECT_FALSE(order->Draw(&after));
    EXPECT_TRUE(LayersAndLines(after).empty());
}

TEST_F(OrderDrawTest, FailedPromptCheckStopsTheMarkingDeviceOnly)
{
    AddTemplate("T", "Prompt(3,\"x\",\"p\",2) LINE(0,0:1,0)");
    COrder* order = AddOrder("O", "T");
    ASSERT_EQ(order->Assign(false, false, 0, true), 1) << Attribute(*order, "LastError");
    order->MarkingDone(true);  // no new value since: the once prompt is stale

    // A marking device must not receive even a first call, since the failed check has to come
    // before any output.
    CRecordingMarkDC mark;
    EXPECT_FALSE(order->Draw(&mark));
    EXPECT_TRUE(mark.Entries().empty());

    CCallLogDC info;
    // The result is false here too, yet the line is drawn: for this device a false result does not
    // mean an empty picture.
    EXPECT_FALSE(order->Draw(&info));
    EXPECT_FALSE(info.CallsNamed("LineTo").empty());
}

// The first line stands behind PARAMETER(2), so 2 is selected although PARAMETER(1) follows later.
// The set has to reach the device before the number that picks from it, and neither a layer nor a
// line may be sent.
TEST_F(OrderDrawTest, PrimeDeviceSelectsTheFirstItemsParameter)
{
    AddTemplate("T", "LAYER(\"A\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,1,0,0) PARAMETER(2) LINE(0,0:1,0) PARAMETER(1) "
                     "LINE(0,0:2,0)");
    COrder* order = AddOrder("O", "T");
    ASSERT_EQ(order->Assign(false, false, 0, true), 1) << Attribute(*order, "LastError");
    CCallLogDC dc;
    order->PrimeDevice(&dc);
    ASSERT_EQ(dc.Calls().size(), 2u) << dc.Text();
    EXPECT_EQ(dc.Calls()[0].name, "SetParameterSet");
    EXPECT_EQ(dc.Calls()[1].text, "SetParameter 2");
}

// A view records what it is shown; the records keep no recording of their own for it (a
// large job's would stay in memory). Other drawings keep theirs, and a marking replays them.
TEST_F(OrderDrawTest, DrawnIntoARecordingTheRecordsKeepNoneOfTheirOwn)
{
    AddTemplate("T", kTwoLayers);
    COrder* order = AddOrder("O", "T");
    ASSERT_EQ(order->Assign(false, false, 0, true), 1) << Attribute(*order, "LastError");
    const auto drawnRecords = [](COrder& job) {
        int drawn = 0;
        for (const auto& record : *job.GetPathList())
            drawn += record->IsDrawn() ? 1 : 0;
        return drawn;
    };
    CCallLogDC direct;
    CCacheDC recording;
    // The recording passes the calls on to its target while it records, so one Draw fills both and
    // the two can be compared afterwards.
    recording.SetTarget(&direct);
    ASSERT_TRUE(order->Draw(&recording));
    EXPECT_EQ(drawnRecords(*order), 0);
    // The recording holds the whole picture, repeats included, as its target was shown it.
    CCallLogDC replayed;
    ASSERT_TRUE(recording.Replay(&replayed));
    const auto lines = [](const CCallLogDC& dc) {
        std::vector<std::string> out;
        for (const auto& call : dc.CallsNamed("LineTo"))
            out.push_back(call.text);
        return out;
    };
    // Layer A draws its two lines twice and layer B its one line three times: 2 * 2 + 3 = 7.
    EXPECT_EQ(lines(replayed).size(), 7u) << replayed.Text();
    EXPECT_EQ(lines(replayed), lines(direct));

    for (bool mark : {false, true}) {
        SCOPED_TRACE(mark ? "marking" : "another device");
        // Each pass uses an order of its own, so records drawn in the first pass cannot be counted
        // in the second.
        COrder* job = AddOrder(mark ? "Marked" : "Shown", "T");
        ASSERT_EQ(job->Assign(false, false, 0, true), 1) << Attribute(*job, "LastError");
        CRecordingMarkDC marking;
        CCallLogDC other;
        EXPECT_TRUE(job->Draw(mark ? static_cast<PDC*>(&marking) : &other));
        EXPECT_EQ(drawnRecords(*job), static_cast<int>(job->GetPathList()->size()));
    }
}

// Mode and angle go into a product configuration; the other two fields are what the log must then
// show. The rotation is compared with the first SetRotation call only.
struct SetupCase {
    int mode;
    float angle;
    const char* rotation;
    std::vector<std::string> order;  // end points of the lines, in drawing order
};

// Mode 0 expects the lines as the template lists them. Mode 1 at angle 0 expects falling x: 0.75,
// 0.5, then the two lines at x 0 in template order. At 90 degrees it expects falling y, which
// turns the template order round.
TEST_F(OrderDrawTest, SetupDeviceOrdersItemsAlongTheProductsDirection)
{
    // Angle value 0 in the template: the conveyor alone gives the direction.
    AddTemplate("T", "TEMPLATEPARAM(0,0,10,10,ON,ON,0,0,1,1,0,0) LINE(0,0:0,0.5) LINE(0.5,0:0.5,1) "
                     "LINE(0.75,0:0.75,1.5) LINE(0,2:0,2.5)");
    const std::vector<SetupCase> cases = {
        {0, 0.0f, "SetRotation 0", {"LineTo 0 5000", "LineTo 5000 10000", "LineTo 7500 15000", "LineTo 0 25000"}},
        {1, 0.0f, "SetRotation 0", {"LineTo 7500 15000", "LineTo 5000 10000", "LineTo 0 5000", "LineTo 0 25000"}},
        // Ordered by the records' reference points, which rise in y from line to line.
        {1, 90.0f, "SetRotation 90", {"LineTo 0 25000", "LineTo 7500 15000", "LineTo 5000 10000", "LineTo 0 5000"}},
    };
    int n = 0;
    for (const SetupCase& c : cases) {
        SCOPED_TRACE(c.rotation + std::string(" mode ") + std::to_string(c.mode));
        const std::string confName = "Conf" + std::to_string(n);
        // The number is raised only here, after the configuration's name was made, so both names
        // of a case share it. The database keeps the entries of earlier cases, hence a new pair of
        // names each time.
        const std::string orderName = "O" + std::to_string(n++);
        AddConfig(confName.c_str(), c.mode, c.angle);
        COrder* order = AddOrder(orderName.c_str(), "T", "PS", confName.c_str());
        ASSERT_EQ(order->Assign(false, false, 0, true), 1) << Attribute(*order, "LastError");
        CCallLogDC dc;
        EXPECT_TRUE(order->Draw(&dc));
        const auto rotations = dc.CallsNamed("SetRotation");
        ASSERT_FALSE(rotations.empty());
        EXPECT_EQ(rotations.front().text, c.rotation);
        if (c.mode == 0) {
            EXPECT_EQ(dc.CallsNamed("SetProjectionDistance").front().number, 2000000.0);
        }
        std::vector<std::string> lines;
        for (const auto& call : dc.CallsNamed("LineTo"))
            lines.push_back(call.text);
        EXPECT_EQ(lines, c.order);
    }
}

TEST_F(OrderDrawTest, BarcodesSurviveAPreparationAfterAFontChange)
{
    AddTemplate("T", "FONT(\"STAND-1L\") BC(EAN13,0.33,20,10,OFF,NONE,ON,1.5) \"590123412345\"");
    COrder* order = AddOrder("O", "T");
    ASSERT_EQ(order->Assign(false, false, 0, true), 1) << Attribute(*order, "LastError");
    CCallLogDC before;
    EXPECT_TRUE(order->Draw(&before));
    const std::size_t strokes = before.CallsNamed("MoveTo").size();
    // Without this check two empty drawings would compare as equal at the end and the test would
    // pass with no barcode at all.
    EXPECT_GT(strokes, 0u);

    // The template builds again and the order follows without being asked.
    dynamic_cast<CSubject*>(db.GetEntry("Font", "STAND-1L"))->Notify();
    // Assign is not called a second time; the order must already be prepared again when Notify
    // returns.
    EXPECT_TRUE(order->IsPrepared());
    CCallLogDC after;
    EXPECT_TRUE(order->Draw(&after));
    EXPECT_EQ(after.CallsNamed("MoveTo").size(), strokes);
}

TEST_F(OrderDrawTest, DrawsIntoTheEstimatorAndMeasuresThePlacedJob)
{
    AddTemplate("T", "LINE(0,0:1,0)");
    COrder* order = AddOrder("O", "T");
    ASSERT_EQ(order->Assign(false, false, 0, true), 1);
    // Moves the job by 10000 and 20000 without turning or scaling it. The position is set after
    // Assign, so MeasureBounds has to run before the reference point is read.
    ASSERT_TRUE(order->SetAttribute("JobPosition", "x=10000,y=20000,r=0.000000,sx=1.000000,sy=1.000000"));
    order->MeasureBounds();
    std::int32_t x = 0, y = 0;
    ASSERT_TRUE(order->GetReferencePoint(x, y));
    EXPECT_EQ(x, 10000);
    EXPECT_EQ(y, 20000);
    CInfoDC info(true);
    info.Begin();
    EXPECT_TRUE(order->Draw(&info));
    std::int32_t x0, y0, x1, y1;
    info.GetExtent(x0, y0, x1, y1);
    // The line runs from 0 to 10000 before placing, so the shift of 10000 gives 10000 to 20000.
    EXPECT_EQ(x0, 10000);
    EXPECT_EQ(x1, 20000);
}

}  // namespace
