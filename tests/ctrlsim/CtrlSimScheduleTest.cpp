#include "tests/ctrlsim/SimTestKit.h"

#include "core/orders/COrder.h"
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/CTemplate.h"

#include <algorithm>
#include <regex>

namespace qx::test {
namespace {

using Dir = sim::SimRecord::Dir;

class CtrlSimScheduleTest : public SimFixture {
protected:
    void SetUp() override
    {
        StartSim();
        OpenHost(host);
        OpenHost(other, "Other");
        ASSERT_TRUE(WaitForText("evt", Dir::Note, "client Other"));
    }
    // The messages one client received on its event socket, in order.
    std::vector<std::string> Events(RawSocket& evt)
    {
        std::vector<std::string> out;
        for (std::string m = evt.ReadFrame(200ms); m != "<none>"; m = evt.ReadFrame(200ms))
            out.push_back(m);
        return out;
    }
    RawHost host, other;
};

TEST_F(CtrlSimScheduleTest, AJobRunsOnTheClock)
{
    sim->SetState("Laser ready");
    ASSERT_TRUE(host.evt.Send(EventFrame("Start:")));
    ASSERT_TRUE(WaitForText("evt", Dir::Out, "Mark:1:"));
    sim->AdvanceClock(std::chrono::milliseconds(499));
    EXPECT_EQ(host.Command("GetState:"), "State:Marking");
    sim->AdvanceClock(std::chrono::milliseconds(1));
    const std::vector<std::string> expected = {
        "State:Laser ready:0:", "State:Marking:0:", "Mark:1:0:", "Mark:0:500000:",
        "Counter:GlobalPrint:1:Print:1:Product:1:Lot:1:LotSize:0:", "State:Laser ready:0:"};
    EXPECT_EQ(Events(host.evt), expected);
    EXPECT_EQ(Events(other.evt), expected) << "every client hears the controller";

    EXPECT_EQ(host.Command("Start:"), "1");
    EXPECT_EQ(host.Command("Pause:"), "1");
    sim->AdvanceClock(std::chrono::milliseconds(1000));
    EXPECT_EQ(host.Command("GetState:"), "State:Pause") << "the clock stands while paused";
    EXPECT_EQ(host.Command("Resume:"), "1");
    sim->AdvanceClock(std::chrono::milliseconds(500));
    EXPECT_EQ(host.Command("GetState:"), "State:Laser ready");

    sim->SetState("Interlock open");
    EXPECT_EQ(host.Command("Start:"), "0 E10301 not ready: Interlock open");
}

// A controller marks only a job it holds: a START without one marks nothing, counts
// nothing, and the controller logs why (the message channel has no reply).
TEST_F(CtrlSimScheduleTest, AStartWithoutAJobIsRefusedAndLogged)
{
    sim->SetState("Laser ready");
    sim->WithController([](sim::SimController& c) {
        c.Database().EraseEntry("Order", "J1");
        c.Database().EraseEntry("Order", "J2");
    });
    Events(host.evt);  // the state just set
    EXPECT_EQ(host.Command("Start:"), "0 E10303 no job selected");
    ASSERT_TRUE(host.evt.Send(EventFrame("Start:")));
    const std::vector<std::string> events = Events(host.evt);
    ASSERT_EQ(events.size(), 1u);
    // "M:<code>:<length>:<date and time>:<length>:<text>", the form the host splits.
    const std::regex message("M:E10303:20:[0-9]{2}\\.[0-9]{2}\\.[0-9]{4}  [0-9]{2}:[0-9]{2}:[0-9]{2}:15:no job selected");
    EXPECT_TRUE(std::regex_match(events.front(), message)) << events.front();
    EXPECT_EQ(host.Command("GetState:"), "State:Laser ready");
    sim->WithController([](sim::SimController& c) {
        EXPECT_EQ(c.PrintCounter(), 0);
        ASSERT_EQ(c.Log().size(), 1u);
        EXPECT_EQ(c.Log().front().flags, "xE103030000") << "unconfirmed, an error, its code";
    });
    const std::string list = host.Command("MsgList:0:10:");
    EXPECT_TRUE(list.starts_with("MsgList:0:1:36:")) << list;
    EXPECT_TRUE(list.ends_with(":no job selected:11:xE103030000:")) << list;
}

// A job of the controller's own is drawn when it starts (a Data Matrix, a serial number, a
// date, a rectangle), and its record reads like a direct job's on port 2230; its serial number steps with each marking, so the next one marks the
// next number and a host reads that number before it.
TEST_F(CtrlSimScheduleTest, AnOwnJobIsDrawnWhenMarkedAndItsSerialSteps)
{
    sim->WithController([](sim::SimController& c) {
        CPerDatabase& db = c.Database();
        const std::string text = "ABS(0,-12) IDMATRIX(ECC200) \"DM \" Serial(\"0041\",\"9999\",1,1,zero,0,9,\"sn\")\nABS(0,0) HEIGHT(2) Serial(\"0041\",\"9999\",1,1,zero,0,9,\"sn\") \" \" Date(dd|.|mm|.|yyyy|,\"dt\")\n"
                                 "Rect(uid=\"r1\",0.000,5.000:10.000:5.000:0,0)\n";
        ASSERT_TRUE(db.InsertEntry(new CTemplate(&db, text.c_str(), static_cast<int>(text.size())), "Template", "T3"));
        auto* order = new COrder(&db);
        order->SetTemplateName("T3");
        order->SetParameterName("P1");
        order->SetConfigName("C1");
        ASSERT_TRUE(db.InsertEntry(order, "Order", "J3"));
        c.DatabaseChanged();
    });
    sim->SetState("Laser ready");
    ASSERT_EQ(host.Command("SyncOrderSelect:J3:"), "1");
    const auto marking = [&](int number) {
        std::vector<std::string> steps;
        for (const sim::SimRecord& r : sim->Recorder().Snapshot())
            if (r.channel == "job" && r.client == number)
                steps.push_back(r.bytes);
        return steps;
    };
    const auto markings = [&](int number) {
        return WaitForText("job", Dir::Note, "endjob") && !marking(number).empty() && marking(number).back() == "endjob 0";
    };
    EXPECT_EQ(host.Command("VNameGetVT:sn:J3:"), "1:7:0041:S:");
    EXPECT_EQ(host.Command("Start:"), "1");
    ASSERT_TRUE(markings(1)) << (marking(1).empty() ? "nothing recorded" : marking(1).back());
    sim->AdvanceClock(std::chrono::milliseconds(500));
    EXPECT_EQ(host.Command("GetState:"), "State:Laser ready");
    EXPECT_EQ(host.Command("VNameGetVT:sn:J3:"), "1:7:0042:S:") << "the serial stepped with the marking";
    EXPECT_TRUE(WaitForText("evt", Dir::Out, "\nS:sn:0042\n")) << "the hosts hear the next number (VLStr:)";

    EXPECT_EQ(host.Command("Start:"), "1");
    sim->AdvanceClock(std::chrono::milliseconds(500));
    const std::vector<std::string> first = marking(1), second = marking(2);
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second.back(), "endjob 0");
    const auto marks = [](const std::vector<std::string>& steps) {
        return std::count_if(steps.begin(), steps.end(), [](const std::string& s) { return s.starts_with("mark ") || s.starts_with("last "); });
    };
    // Some twenty strokes of the digits, the date and the rectangle; the code's modules are
    // filled line by line at the set's line width (a device without the set drew one stroke).
    EXPECT_GT(marks(first), 1000) << "the code's modules are filled";
    EXPECT_NE(first, second) << "the second marking marks the next number";
    EXPECT_EQ(host.Command("VNameGetVT:sn:J3:"), "1:7:0043:S:");
}

// A controller reports the start of a marking at once and its end after the marking: the
// start goes out before the simulator draws the job (a large job takes seconds to draw), the
// end after the last step is drawn.
TEST_F(CtrlSimScheduleTest, TheStartGoesOutBeforeTheJobIsDrawnAndTheEndAfter)
{
    sim->SetState("Laser ready");
    ASSERT_EQ(host.Command("SyncOrderSelect:J1:"), "1");
    EXPECT_EQ(host.Command("Start:"), "1");
    ASSERT_TRUE(WaitForText("job", Dir::Note, "endjob"));
    sim->AdvanceClock(std::chrono::milliseconds(500));
    // The state before the start, told a second time.
    ASSERT_TRUE(sim->Recorder().WaitFor(
        [](const sim::SimRecorder::Records& records) {
            return std::count_if(records.begin(), records.end(), [](const sim::SimRecord& r) {
                       return r.channel == "evt" && r.dir == Dir::Out && r.client == 1 &&
                              r.bytes.find("State:Laser ready:0:") != std::string::npos;
                   }) == 2;
        },
        3000ms));
    std::vector<std::string> order;
    for (const sim::SimRecord& r : sim->Recorder().Snapshot()) {
        if (r.channel == "job" && (order.empty() || order.back() != "drawn"))
            order.push_back("drawn");
        else if (r.channel == "evt" && r.dir == Dir::Out && r.client == 1)
            for (const char* event : {"State:Marking:0:", "Mark:1:0:", "Mark:0:500000:", "State:Laser ready:0:"})
                if (r.bytes.find(event) != std::string::npos)
                    order.push_back(event);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"State:Laser ready:0:", "State:Marking:0:", "Mark:1:0:", "drawn",
                                               "Mark:0:500000:", "State:Laser ready:0:"}));
}

// A direct marking's data ends with the job's end and the host's end of data ("endjob 0",
// "end 0"): one marking starts and ends, and no further one starts that nothing ends.
TEST_F(CtrlSimScheduleTest, TheHostsEndOfDataAfterADirectMarkingStartsNoOther)
{
    sim->SetState("Laser ready");
    EXPECT_EQ(host.Command("SyncOrderSelect:DirectTemplate:"), "1");
    Events(host.evt);
    EXPECT_EQ(host.Command("Start:"), "1");
    RawSocket data;
    ASSERT_TRUE(data.Connect(sim->Address(), 2230));
    ASSERT_TRUE(data.Send(std::string("\x00\x42\x00\x00\x00\x00\x00\x0A\x00\x00\x00\x14\x00\x52\x00\x00"
                                      "\x00\x41\x00\x00", 20)));
    ASSERT_TRUE(WaitForText("2230", Dir::Note, "end 0"));
    sim->AdvanceClock(std::chrono::milliseconds(500));
    EXPECT_EQ(host.Command("GetState:"), "State:Laser ready");
    std::vector<std::string> marks;
    for (const std::string& event : Events(host.evt))
        if (event.starts_with("Mark:"))
            marks.push_back(event);
    EXPECT_EQ(marks, (std::vector<std::string>{"Mark:1:0:", "Mark:0:500000:"}));
}

// A job that cannot be drawn is still marked by the schedule; the record says why it shows
// nothing.
TEST_F(CtrlSimScheduleTest, AnOwnJobThatCannotBeDrawnIsRecordedWithItsReason)
{
    sim->WithController([](sim::SimController& c) {
        auto* order = new COrder(&c.Database());
        order->SetTemplateName("none");
        order->SetParameterName("P1");
        order->SetConfigName("C1");
        ASSERT_TRUE(c.Database().InsertEntry(order, "Order", "J4"));
        c.DatabaseChanged();
    });
    sim->SetState("Laser ready");
    ASSERT_EQ(host.Command("SyncOrderSelect:J4:"), "1");
    EXPECT_EQ(host.Command("Start:"), "1");
    EXPECT_TRUE(WaitForText("job", Dir::Note, "error job J4"));
}

TEST_F(CtrlSimScheduleTest, StopPortAndRecordPort)
{
    sim->SetState("Laser ready");
    EXPECT_EQ(host.Command("Start:"), "1");
    Events(host.evt);
    Events(other.evt);
    {
        RawSocket stop;
        ASSERT_TRUE(stop.Connect(sim->Address(), 2211));
    }
    EXPECT_EQ(host.evt.ReadFrame(), "State:Stand-by:0:");
    EXPECT_EQ(other.evt.ReadFrame(), "State:Stand-by:0:");
    RawSocket record;
    ASSERT_TRUE(record.Connect(sim->Address(), 2012));
    ASSERT_TRUE(record.Send("hello"));
    EXPECT_TRUE(WaitForText("2012", Dir::In, "hello"));
}

TEST_F(CtrlSimScheduleTest, MarkingDataOnPort2230)
{
    const std::string words("\x00\x42\x00\x00\x00\x00\x00\x0A\x00\x00\x00\x14"
                            "\x00\x47\x00\x00\x00\x00\x00\x1E\x00\x00\x00\x14"
                            "\x00\x48\x00\x00\x00\x00\x00\x05\x00\x52\x00\x00", 36);
    RawSocket data;
    ASSERT_TRUE(data.Connect(sim->Address(), 2230));
    ASSERT_TRUE(data.Send(words.substr(0, 7)));
    ASSERT_TRUE(data.Send(words.substr(7)));
    ASSERT_TRUE(WaitForText("2230", Dir::Note, "endjob"));
    std::vector<std::string> steps;
    for (const auto& r : sim->Recorder().Snapshot())
        if (r.channel == "2230" && r.dir == Dir::Note && r.bytes.rfind("connected", 0) != 0)
            steps.push_back(r.bytes);
    EXPECT_EQ(steps, (std::vector<std::string>{"jump 10 20", "last 30 20", "wait 5", "endjob 0"}));
    const auto events = Events(host.evt);
    EXPECT_EQ(events, (std::vector<std::string>{"Mark:1:0:", "Mark:0:0:",
                                                "Counter:GlobalPrint:1:Print:1:Product:1:Lot:0:LotSize:0:"}));

    RawSocket bad;
    ASSERT_TRUE(bad.Connect(sim->Address(), 2230));
    ASSERT_TRUE(bad.Send(std::string("\x01\x42\x00\x00", 4)));
    EXPECT_TRUE(bad.WaitClosed());
    EXPECT_TRUE(WaitForText("2230", Dir::Error, "zero byte"));
}

// The host's direct job: a START of "DirectTemplate" marks what comes on 2230; the marking
// is counted once, when its data ends, not again when the job's time is up.
TEST_F(CtrlSimScheduleTest, ADirectJobIsCountedOnce)
{
    sim->SetState("Laser ready");
    EXPECT_EQ(host.Command("SyncOrderSelect:DirectTemplate:"), "1");
    EXPECT_EQ(host.Command("Start:"), "1");
    RawSocket data;
    ASSERT_TRUE(data.Connect(sim->Address(), 2230));
    ASSERT_TRUE(data.Send(std::string("\x00\x42\x00\x00\x00\x00\x00\x0A\x00\x00\x00\x14\x00\x52\x00\x00", 16)));
    ASSERT_TRUE(WaitForText("2230", Dir::Note, "endjob"));
    sim->AdvanceClock(std::chrono::milliseconds(500));
    EXPECT_EQ(host.Command("GetState:"), "State:Laser ready");
    std::vector<std::string> counters;
    for (const std::string& event : Events(host.evt))
        if (event.starts_with("Counter:"))
            counters.push_back(event);
    EXPECT_EQ(counters, std::vector<std::string>{"Counter:GlobalPrint:1:Print:1:Product:1:Lot:0:LotSize:0:"})
        << "one marking, counted once";
}

}  // namespace
}  // namespace qx::test
