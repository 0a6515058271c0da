/*
 * Runs the message handling of PPCInterface without a link: init records, events, setting commands
 * and the shutdown event. ScriptedEndpoint replaces the transport calls, so what the base class
 * sends lands in a list and its answers come from a queue, one for each command. What the base
 * class reports goes to a RecordingConnection. The fixture builds both anew for each test, but
 * within a test the steps build on the state left by the earlier ones.
 */
#include "server/controller/PPCInterface.h"
#include "tests/server/controller/RecordingConnection.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

// An endpoint without a wire: what it would send is written down, replies are scripted.
class ScriptedEndpoint : public PPCInterface {
public:
    // The log callback is set in the constructor's body, when logs already exists. It holds this,
    // so the object must stay where it was built.
    explicit ScriptedEndpoint(PConnectionEvents* c) : PPCInterface(c, "test", 2233) { SetLog([this](const std::string& l) { logs.push_back(l); }); }
    // Closing only sets the flag, from which a test sees that the base class gave up the link.
    void Close() override { closed = true; }
    bool IsOpen() override { return !closed; }
    bool Open() override { return true; }
    // The prefix "msg " or "cmd " in sent tells a message without a reply from a command that
    // waits for one.
    bool Send(std::string_view text, int) override
    {
        sent.emplace_back("msg " + std::string(text));
        return true;
    }
    bool SendAndWait(std::string_view text, int, std::string& reply, std::size_t& length) override
    {
        sent.emplace_back("cmd " + std::string(text));
        // An empty queue acts as a failed transfer: reply and length stay untouched, yet the
        // command is already written down.
        if (replies.empty())
            return false;
        reply = replies.front();
        replies.pop_front();
        length = reply.size();
        return true;
    }
    bool TransferBlock(const char*, std::size_t, bool, int, bool) override { return false; }

    std::vector<std::string> sent, logs;
    std::deque<std::string> replies;
    bool closed = false;
};

class PPCInterfaceTest : public ::testing::Test {
protected:
    // The connection is declared first because the endpoint takes its address; it is built before
    // the endpoint and destroyed after it.
    RecordingConnection connection;
    ScriptedEndpoint endpoint{&connection};
};

TEST_F(PPCInterfaceTest, ReadInitRecords)
{
    endpoint.SetKeySwitchCheck(false);
    struct Case {
        const char* record;
        const char* job;
        const char* templ;
        const char* param;
        const char* conf;
        const char* mask;
        int numbers[3];
    };
    // Numbers after the state are optional. Without them all three read 0. In the last row "7T"
    // counts as a number, 7, so "P1" and "C1" are used up as the other two and give 0, and the
    // template becomes "3".
    const Case cases[] = {
        {"Init:JOB1:Stand-by:T1:P1:C1:3:", "JOB1", "T1", "P1", "C1", "3", {0, 0, 0}},
        {"Init:JOB1:Stand-by:12:0:5:T1:P1:C1:3:", "JOB1", "T1", "P1", "C1", "3", {12, 0, 5}},
        {"Init:J:Stand-by:7T:P1:C1:3:", "J", "3", "", "", "", {7, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        ASSERT_TRUE(endpoint.ReadInit(c.record));
        // The string is shared by all getters, so an expected "" also proves that a getter clears
        // what the one before it left.
        std::string value;
        endpoint.GetActualJob(value);
        EXPECT_EQ(value, c.job);
        endpoint.GetActualTemplate(value);
        EXPECT_EQ(value, c.templ);
        endpoint.GetActualParameter(value);
        EXPECT_EQ(value, c.param);
        endpoint.GetActualProductConf(value);
        EXPECT_EQ(value, c.conf);
        endpoint.GetLaserMask(value);
        EXPECT_EQ(value, c.mask);
        // Starting from -1 shows that the expected zeros are really written.
        int numbers[3] = {-1, -1, -1};
        endpoint.GetInitNumbers(numbers);
        EXPECT_EQ(std::vector<int>(numbers, numbers + 3), std::vector<int>(c.numbers, c.numbers + 3));
        EXPECT_EQ(endpoint.GetMarkingTime(), 0);
    }
    // These are the calls of all three records together. The state never changes, so it is
    // reported once; the mask is reported as 3, not again for the second record, and then as
    // empty.
    EXPECT_EQ(connection.Calls(), (std::vector<std::string>{"NotifyState(Stand-by)", "NotifyLaserProperty(LaserMask,3)",
                                                           "NotifyLaserProperty(LaserMask,)"}));
    EXPECT_FALSE(endpoint.ReadInit("Ini:J:"));
}

TEST_F(PPCInterfaceTest, CountersStatesAndTheKeySwitch)
{
    endpoint.DispatchEvent("Counter:Print:7:Lot:2:", 30);
    std::string v;
    std::vector<std::string> got;
    for (auto get : {&PPCInterface::GetGlobalPrintCounter, &PPCInterface::GetPrintCounter,
                     &PPCInterface::GetProductCounter, &PPCInterface::GetLotCounter, &PPCInterface::GetLotSize}) {
        (endpoint.*get)(v);
        got.push_back(v);
    }
    EXPECT_EQ(got, (std::vector<std::string>{"0", "7", "0", "2", "0"}));
    // Lot is read as 3, but Print may not follow it, so its 9 is dropped and the 7 from the first
    // event stays.
    endpoint.DispatchEvent("Counter:Lot:3:Print:9:", 30);
    endpoint.GetPrintCounter(v);
    EXPECT_EQ(v, "7") << "a pair out of order ends the reading";
    endpoint.GetLotCounter(v);
    EXPECT_EQ(v, "3");

    endpoint.DispatchEvent("State:key-switch open:x:", 30);
    EXPECT_FALSE(endpoint.closed);
    // With the check off, a state other than the open key switch is accepted, and the number in
    // the third field becomes the marking time.
    endpoint.SetKeySwitchCheck(false);
    endpoint.DispatchEvent("State:Marking:x:1234:", 30);
    EXPECT_EQ(endpoint.GetMarkingTime(), 1234);
    endpoint.GetState(v);
    EXPECT_EQ(v, "Marking");
    // With the check on again, the same kind of state closes the endpoint and leaves an error text
    // at the connection.
    endpoint.SetKeySwitchCheck(true);
    endpoint.DispatchEvent("State:Stand-by:x:", 30);
    EXPECT_TRUE(endpoint.closed);
    EXPECT_EQ(connection.GetLastError(), "Key-switch not open");
}

TEST_F(PPCInterfaceTest, SettingCommands)
{
    // The unary plus turns each lambda into a plain function pointer, so that the list has a
    // single element type.
    for (auto call : {+[](PPCInterface& e) { return e.SetLotSize("-1"); }, +[](PPCInterface& e) { return e.SetLotSize(""); },
                      +[](PPCInterface& e) { return e.SetPrintCounter("abc"); },
                      +[](PPCInterface& e) { return e.SetLaserMask(""); }})
        EXPECT_FALSE(call(endpoint));
    EXPECT_TRUE(endpoint.sent.empty()) << "nothing sent for a bad argument";

    // One reply goes to each command below in turn: the first two are accepted, "1 " fails for its
    // trailing space and "0 E1" is a refusal.
    endpoint.replies = {"1", "1", "1 ", "0 E1"};
    // A lot offset may be negative, unlike the lot size refused above.
    EXPECT_TRUE(endpoint.SetLotOffset("-1"));
    EXPECT_TRUE(endpoint.SetPrintCounter("12"));
    std::string v;
    endpoint.GetPrintCounter(v);
    // The accepted value is kept at once, without a counter event; the refused lot size further
    // down leaves the old "0".
    EXPECT_EQ(v, "12");
    EXPECT_FALSE(endpoint.SetLaserMask("3")) << "the mask needs exactly \"1\"";
    EXPECT_FALSE(endpoint.SetLotSize("4"));
    endpoint.GetLotSize(v);
    EXPECT_EQ(v, "0");
    EXPECT_EQ(endpoint.sent, (std::vector<std::string>{"cmd SetLotOffset:-1:", "cmd SetPrintCounter:12:",
                                                      "cmd SetLaserMask:3:", "cmd SetLotSize:4:"}));
}

TEST_F(PPCInterfaceTest, ShutdownRunsNothingUnlessAllowed)
{
    endpoint.DispatchEvent("Shutdown", 10);
    // The event is acknowledged even though it is not carried out, and the single entry shows that
    // no command followed.
    EXPECT_EQ(endpoint.sent, std::vector<std::string>{"msg MB_Ack:0:"});
    ASSERT_EQ(endpoint.logs.size(), 1u);
    EXPECT_NE(endpoint.logs[0].find("not allowed"), std::string::npos);
}

}  // namespace
