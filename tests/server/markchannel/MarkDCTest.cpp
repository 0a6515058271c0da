// The marking devices' words as the simulator reads them from port 2230.
#include "core/model/CParameterSet.h"
#include "platform/net/CBlockedSocket.h"
#include "server/controller/CWinSocketDevice.h"
#include "server/markchannel/CMarkDirectDC.h"
#include "tests/ctrlsim/SimTestKit.h"

#include <functional>
#include <string>
#include <vector>

namespace qx::test {
namespace {

using Dir = sim::SimRecord::Dir;

// Checks the marking device at the level of bytes and words, without a channel in between. SetUp
// connects a socket straight to port 2230 and attaches the output device to it; the tests then
// write through a CMarkDirectDC on that output. One test compares the raw bytes that arrive, the
// other the steps the simulator reads from them. What arrives may come in several pieces and a
// little late, so the helpers join the pieces and wait on the recording. The socket is declared
// before the output device and so outlives it.
class MarkDCTest : public SimFixture {
protected:
    void SetUp() override
    {
        StartSim();
        ASSERT_TRUE(socket.Connect(sim->Address(), 2230));
        ASSERT_TRUE(WaitForText("2230", Dir::Note, "connected from"));
        output.Attach(&socket);
    }
    // Everything that arrived on port 2230 since the recording was cleared.
    std::string Bytes()
    {
        std::string all;
        for (const auto& t : sim->Recorder().Texts("2230", Dir::In))
            all += t;
        return all;
    }
    bool WaitForBytes(const std::function<bool(const std::string&)>& done)
    {
        // The pieces are joined anew at each look, so the condition sees the whole stream since
        // the last Clear and not just the newest piece. The wait is limited to 3 seconds.
        return sim->Recorder().WaitFor(
            [&](const sim::SimRecorder::Records& records) {
                std::string all;
                for (const auto& r : records)
                    if (r.channel == "2230" && r.dir == Dir::In)
                        all += r.bytes;
                return done(all);
            },
            3000ms);
    }
    // What the simulator read from the words.
    static std::vector<std::string> Steps(const sim::SimRecorder::Records& records)
    {
        // A "closed" note is kept here, so a connection lost during the test shows up as an extra
        // step.
        std::vector<std::string> steps;
        for (const auto& r : records)
            if (r.channel == "2230" && r.dir == Dir::Note && r.bytes.rfind("connected", 0) != 0)
                steps.push_back(r.bytes);
        return steps;
    }

    CBlockedSocket socket;
    CWinSocketDevice output{1024, 1024, true};
};

TEST_F(MarkDCTest, DirectCommandsGoOutAtOnceAsTheirBytes)
{
    using namespace std::string_literals;
    CMarkDirectDC dc(&output);
    // The delay goes out as 32 bits, high byte first: 0x12345 ends in 00 01 23 45, while 0 and
    // negative values send nothing. The flag keeps its low byte alone, so 0x1234 becomes 34. The s
    // suffix is needed because the strings contain zero bytes, at which a plain literal would end.
    // WriteFlagByte is the one call here that needs a Flush of its own.
    const struct {
        const char* name;
        std::function<void(CMarkDirectDC&)> call;
        std::string bytes;
    } rows[] = {
        {"wait 5", [](CMarkDirectDC& d) { d.SetLayerDelay(5); }, "\x00\x48\x00\x00\x00\x00\x00\x05"s},
        {"wait 0", [](CMarkDirectDC& d) { d.SetLayerDelay(0); }, ""},
        {"wait -3", [](CMarkDirectDC& d) { d.SetLayerDelay(-3); }, ""},
        {"wait 0x12345", [](CMarkDirectDC& d) { d.SetLayerDelay(0x12345); }, "\x00\x48\x00\x00\x00\x01\x23\x45"s},
        {"flag 0x1234", [](CMarkDirectDC& d) { d.BeginLayer(0x1234); }, "\x00\x51\x00\x34"s},
        {"flag 0xFF", [](CMarkDirectDC& d) { d.WriteFlagByte(0xFF); d.Flush(); }, "\x00\x51\x00\xFF"s},
        {"end of job", [](CMarkDirectDC& d) { d.EndLayer(); }, "\x00\x52\x00\x00"s},
    };
    // A word sent after each call shows that the call itself left nothing in the buffer.
    const std::string marker = "\x00\x41\x00\x00"s;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        sim->Recorder().Clear();
        row.call(dc);
        // Where no bytes are expected there is nothing to wait for; the marker arriving alone is
        // then the proof.
        if (!row.bytes.empty()) {
            EXPECT_TRUE(WaitForBytes([&](const std::string& b) { return b == row.bytes; })) << "not flushed by the call";
        }
        dc.WriteWord(PMarkDC::kEnd);
        dc.Flush();
        // Waits for at least the expected length, 8 + 4 = 12 bytes for "wait 5", and compares
        // exactly afterwards, so that surplus bytes are reported as well.
        EXPECT_TRUE(WaitForBytes([&](const std::string& b) { return b.size() >= row.bytes.size() + 4; }));
        EXPECT_EQ(Bytes(), row.bytes + marker);
    }
}

TEST_F(MarkDCTest, JobWordsArriveInOrderAndTheDryRunMeasuresThem)
{
    CParameterSet set;
    ASSERT_TRUE(set.SetParameter(set.NewParameter(), 1));
    ASSERT_TRUE(set.SetParameter(set.NewParameter(), 2));
    CMarkDirectDC dc(&output);
    dc.SetParameterSet(&set);
    dc.Begin();
    // Entries count from 1 on the host and from 0 in the words: index 2 arrives as "parameter 1",
    // while the info device below still reports 2.
    dc.SetParameter(ParamRef::Index(2));
    // Two points announced, one more added while the polyline is open: the third is the last.
    dc.MoveTo(-20000, 5, 2);
    // The starting point counts as one of the points. Without this call the first LineTo would be
    // the second of two and would go out as "last" instead of "mark".
    dc.AddPoints(1);
    dc.LineTo(10000, 0);
    dc.LineTo(10000, 10000);
    dc.JumpTo(0, -7);
    // The test does not flush by itself, so End also has to send whatever is still in the buffer.
    dc.End();
    const std::vector<std::string> expected = {"parameter 1", "jump -20000 5", "mark 10000 0", "last 10000 10000",
                                               "jump 0 -7", "end 0"};
    EXPECT_TRUE(sim->Recorder().WaitFor([&](const auto& r) { return Steps(r).size() >= expected.size(); }, 3000ms));
    EXPECT_EQ(Steps(sim->Recorder().Snapshot()), expected);

    CInfoDC& info = dc.GetInfoDevice();
    EXPECT_EQ(info.GetParameterSet(), &set);
    EXPECT_EQ(info.GetCurrentParameter().GetIndex(), 2);
    int32_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    // The dry run has followed the same calls. The starting point gives the -20000, and the jump
    // after the polyline gives the -7, so points that are merely jumped to widen the extent too.
    info.GetExtent(xMin, yMin, xMax, yMax);
    EXPECT_EQ(xMin, -20000);
    EXPECT_EQ(yMin, -7);
    EXPECT_EQ(xMax, 10000);
    EXPECT_EQ(yMax, 10000);
}

}  // namespace
}  // namespace qx::test
