/*
 * Drives CActiveCANControl through its automation interface against a scripted gateway on a real
 * socket, and at the end against the simulator. Calls go in through DispatchDriver, and the
 * control's events come back to a CanSink, partly from the link's reader thread. The tests compare
 * three things: the result the caller gets, the exact bytes the gateway received, and the events
 * recorded. A script step names how many bytes to await and what to answer, so its counts must
 * match the frames the control sends.
 */
#include "server/cancontrol/CActiveCANControl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "core/persist/PathHelpers.h"
#include "platform/automation/DispatchDriver.h"
#include "server/cancontrol/CCANGatewayClient.h"
#include "server/zentrivo/CZentrivoApp.h"
#include "server/zentrivo/ZentrivoModule.h"
#include "tests/ctrlsim/SimTestKit.h"
#include "tests/server/cancontrol/FakeGateway.h"
#include "tests/support/SanitizerScale.h"
#include "tests/support/TestSupport.h"

namespace qx::test {
namespace {

using namespace std::chrono_literals;

// Records the control's events: "PDO <id> <bytes>" and "Disconnected".
class CanSink : public Dispatch {
public:
    HRESULT Invoke(DispId id, uint16_t, std::span<Variant> args, Variant*) override
    {
        // Events may arrive on the reader thread while the test thread reads the list, so both
        // sides take the lock.
        std::lock_guard lock(m_lock);
        if (id == IActiveCANControlEvents::PDOReceived && args.size() == 3) {
            // The data comes as a reference to its first byte, with the size in the third
            // argument. The bytes are copied into the record here, so it does not depend on the
            // sender's buffer after the call.
            const uint8_t* first = args[1].RefTarget<uint8_t>();
            const uint32_t size = args[2].GetULong();
            m_events.push_back("PDO " + std::to_string(args[0].GetULong()) + " " +
                               std::string(reinterpret_cast<const char*>(first), size));
        } else if (id == IActiveCANControlEvents::Disconnected) {
            m_events.push_back("Disconnected");
        }
        return S_OK;
    }
    // Returns a copy, so the caller can compare or walk through it while further events arrive.
    std::vector<std::string> Events() const
    {
        std::lock_guard lock(m_lock);
        return m_events;
    }
    // Waits until n events arrived (they come on the link's reader thread, which a sanitizer
    // build on a busy machine runs late).
    bool WaitFor(std::size_t n, std::chrono::milliseconds timeout = kSanitizerScale * 2000ms) const
    {
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (Events().size() < n && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(5ms);
        // Asks once more after the loop, so an event that came in during the last sleep still
        // counts.
        return Events().size() >= n;
    }

private:
    mutable std::mutex m_lock;
    std::vector<std::string> m_events;
};

class CANControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_driver.AttachDispatch(DispatchPtr(new CActiveCANControl));
        m_pSink = MakeRef<CanSink>();
        // Advised before any connect, so the Disconnected event of a failed log-in is recorded
        // too.
        Control().GetEvents().Advise(m_pSink);
    }
    void TearDown() override
    {
        // The driver lets go of the control before the gateway stops, so the link is given up from
        // the client's side first.
        m_driver.ReleaseDispatch();
        m_gateway.Stop();
    }
    // Casting to a reference throws if the driver holds some other object, and a null pointer is
    // never handed on.
    CActiveCANControl& Control() { return dynamic_cast<CActiveCANControl&>(*m_driver.GetDispatch()); }

    bool Connect(const std::string& address, const std::string& password = "abcd")
    {
        return m_driver.CallBool(IActiveCANControl::Connect, {Utf8ToU16(address), Utf8ToU16(password)});
    }
    // Widens byte by byte, which matches UTF-8 decoding for ASCII text such as the addresses and
    // passwords used here.
    static std::u16string Utf8ToU16(const std::string& text) { return std::u16string(text.begin(), text.end()); }
    // Starts the gateway with the log-in accepted, then the steps.
    void StartLoggedIn(std::vector<GatewayStep> steps)
    {
        // The log-in frame "7:6:abcd" is 8 bytes long; the gateway waits for those before it
        // accepts, then goes on to the caller's steps.
        steps.insert(steps.begin(), GatewayStep{8, {"8:6:valid"}});
        ASSERT_TRUE(m_gateway.Start(std::move(steps)));
        // A failed ASSERT leaves just this helper: the calling test carries on and its later
        // checks fail as well.
        ASSERT_TRUE(Connect(m_gateway.Address()));
    }
    // Cuts off the 8 log-in bytes. The min keeps substr from throwing when fewer have arrived.
    std::string ReceivedAfterLogIn() const { return m_gateway.Received().substr(std::min<std::size_t>(8, m_gateway.Received().size())); }

    // Takes the string by value because ByteBuffer needs writable memory. The index 0x6000 appears
    // in the frames as decimal 24576.
    bool SendSDO(std::string data)
    {
        return m_driver.CallBool(IActiveCANControl::SendSDO,
                                 {int32_t{5}, uint16_t{0x6000}, uint8_t{1}, ByteBuffer{data.data(), data.size()},
                                  static_cast<uint32_t>(data.size())});
    }
    // The buffer's size is the number of bytes asked for, and the answer is written over its
    // content, so callers size it beforehand.
    bool ReceiveSDO(std::string& buffer)
    {
        return m_driver.CallBool(IActiveCANControl::ReceiveSDO,
                                 {int32_t{5}, uint16_t{0x6000}, uint8_t{1}, ByteBuffer{buffer.data(), buffer.size()},
                                  static_cast<uint32_t>(buffer.size())});
    }
    bool SendPDO(std::string data)
    {
        return m_driver.CallBool(IActiveCANControl::SendPDO,
                                 {uint16_t{7}, ByteBuffer{data.data(), data.size()}, static_cast<uint32_t>(data.size())});
    }

    DispatchDriver m_driver;
    RefPtr<CanSink> m_pSink;
    FakeGateway m_gateway;
};

TEST_F(CANControlTest, LogInAnswers)
{
    struct Row {
        std::vector<std::string> answer;
        bool result;
    } rows[] = {
        {{"8:6:valid"}, true},
        {{"8:6:wrong"}, false},
        {{"3:6:"}, false},  // a beginning of the accepted text is no acceptance
        {{}, false},        // no answer within the frame time
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.answer.empty() ? "nothing" : row.answer[0]);
        // Gives each row a new control and sink. The framework has already called SetUp once and
        // calls TearDown again after the loop, so both must bear being repeated.
        SetUp();
        ASSERT_TRUE(m_gateway.Start({GatewayStep{8, row.answer}}));
        EXPECT_EQ(Connect(m_gateway.Address()), row.result);
        // Leaves time for stray bytes to arrive, so the next check also proves that nothing
        // followed the log-in frame.
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(m_gateway.Received(), "7:6:abcd");
        EXPECT_EQ(Control().GetClient().IsConnected(), row.result);
        // A refused or unanswered log-in fires Disconnected exactly once, although the caller also
        // gets false.
        EXPECT_EQ(m_pSink->Events(), row.result ? std::vector<std::string>{} : std::vector<std::string>{"Disconnected"});
        TearDown();
    }
}

TEST_F(CANControlTest, NoListenerFailsAndFiresDisconnected)
{
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Connect(UnusedLoopbackAddress()));
    // A refused connect has to fail promptly and not sit out a long timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
    EXPECT_FALSE(Control().GetClient().IsConnected());
    EXPECT_EQ(m_pSink->Events(), std::vector<std::string>{"Disconnected"});
}

TEST_F(CANControlTest, Requests)
{
    // The expect field is the full length of sent. For SendSDO the payload "3:5:24576:1:4:WXYZ"
    // has 18 bytes, the colon makes 19, and "19:" in front brings the total to 21. In the answer
    // "5:3:1:" the 3 repeats the request's number and the 1 means success; a 0 is a refusal.
    struct Row {
        const char* name;
        std::size_t expect;
        std::string sent;
        std::vector<std::string> answer;
        // A read needs the full count: three bytes for a request of four give false. An empty PDO
        // is still sent, as "7:2:7:0:", but gets no answer in its row and so fails.
        bool result;
    } rows[] = {
        {"SendSDO ok", 21, "19:3:5:24576:1:4:WXYZ", {"5:3:1:"}, true},
        {"SendSDO refused", 21, "19:3:5:24576:1:4:WXYZ", {"5:3:0:"}, false},
        {"ReceiveSDO ok", 16, "18:4:5:24576:1:4", {"9:4:1:ABCD"}, true},
        {"ReceiveSDO short", 16, "18:4:5:24576:1:4", {"8:4:1:ABC"}, false},
        {"SendPDO empty", 8, "7:2:7:0:", {}, false},
        {"SendPDO ok", 10, "9:2:7:2:xy", {"5:2:1:"}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        StartLoggedIn({GatewayStep{row.expect, row.answer}});
        std::string buffer = "....";
        bool result = false;
        const std::string name = row.name;
        if (name.starts_with("SendSDO"))
            result = SendSDO("WXYZ");
        else if (name.starts_with("ReceiveSDO"))
            result = ReceiveSDO(buffer);
        else if (name == "SendPDO empty")
            result = SendPDO("");
        else
            result = SendPDO("xy");
        EXPECT_EQ(result, row.result);
        std::this_thread::sleep_for(100ms);
        // Read after a pause, so a repeated or additional request would show up here.
        EXPECT_EQ(ReceivedAfterLogIn(), row.sent) << "and nothing more";
        if (name == "ReceiveSDO ok") {
            EXPECT_EQ(buffer, "ABCD");
        }
        TearDown();
    }
}

TEST_F(CANControlTest, TelegramCutsTheReplyToTheCallersBuffer)
{
    StartLoggedIn({GatewayStep{9, {"10:5:5:hello"}}});
    std::string send = "abc";
    char reply[4] = {'.', '.', '.', '.'};
    // In and out: on entry the room the caller offers, on return the bytes written. The gateway
    // sends five, "hello", but just two may be stored.
    int32_t length = 2;
    EXPECT_TRUE(m_driver.CallBool(IActiveCANControl::Telegram,
                                  {int32_t{3}, ByteBuffer{send.data(), send.size()}, Variant::Ref(&length),
                                   ByteBuffer{reply, sizeof reply}}));
    EXPECT_EQ(length, 2);
    // The dots behind "he" show that nothing was written past the given length, even though the
    // ByteBuffer itself has room for four.
    EXPECT_EQ(std::string(reply, 4), "he..");
    EXPECT_EQ(ReceivedAfterLogIn(), "8:5:3:abc");
}

TEST_F(CANControlTest, RequestsAfterDisconnectFailAtOnce)
{
    StartLoggedIn({});
    m_driver.InvokeHelper(IActiveCANControl::Disconnect, {});
    // The clock starts after Disconnect, so the limit below covers the three requests alone.
    const auto start = std::chrono::steady_clock::now();
    std::string buffer = "....";
    EXPECT_FALSE(SendSDO("WXYZ"));
    EXPECT_FALSE(ReceiveSDO(buffer));
    EXPECT_FALSE(SendPDO("xy"));
    // A request that went to the gateway would wait at least a reply frame's time.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(CCANGatewayClient::kReplyFrameMs));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(ReceivedAfterLogIn(), "");
    EXPECT_TRUE(m_pSink->Events().empty()) << "Disconnect fires nothing";
}

TEST_F(CANControlTest, PdoDuringAReadFiresBeforeTheReadReturns)
{
    // One request is answered with two frames, the PDO report first. The read has to pass the
    // report on as an event and keep waiting for its own reply, not take the report for it.
    StartLoggedIn({GatewayStep{16, {"11:102:7:2:xy", "9:4:1:ABCD"}}});
    std::string buffer = "....";
    EXPECT_TRUE(ReceiveSDO(buffer));
    // Checked without WaitFor on purpose: waiting would hide an event that is fired after the read
    // returns.
    EXPECT_EQ(m_pSink->Events(), std::vector<std::string>{"PDO 7 xy"}) << "fired by the time the read returned";
    EXPECT_EQ(buffer, "ABCD");
}

TEST_F(CANControlTest, PdoBetweenRequestsAndTheGatewaysClose)
{
    // Steps that await 0 bytes run without a request. The first pushes a report, and the second
    // closes the link through its third field.
    StartLoggedIn({GatewayStep{0, {"11:102:7:2:xy"}}, GatewayStep{0, {}, true}});
    // Both events come from the reader thread with no call to wait on, so the test polls until
    // they are there.
    ASSERT_TRUE(m_pSink->WaitFor(2));
    EXPECT_EQ(m_pSink->Events(), (std::vector<std::string>{"PDO 7 xy", "Disconnected"}));
    EXPECT_FALSE(Control().GetClient().IsConnected());
}

TEST_F(CANControlTest, MalformedFramesFireNothing)
{
    StartLoggedIn({});
    // The broken inputs are a zero length, a length of twenty digits, 31 digits without a colon,
    // and a well-framed report that claims five bytes but has two.
    for (const std::string& bytes : std::vector<std::string>{"0:", "12345678901234567890:", std::string(31, '7'), "11:102:7:5:xy"})
        m_gateway.Push(bytes);
    m_gateway.Push("11:102:8:2:ok");
    std::this_thread::sleep_for(300ms);
    // Bad framing may end the link, or the reader may get as far as the good report for 8. Either
    // is accepted; an event made from a broken frame is not.
    for (const std::string& event : m_pSink->Events())
        EXPECT_TRUE(event.starts_with("PDO 8") || event == "Disconnected") << event;
}

TEST_F(CANControlTest, PayloadInTwoSegments)
{
    // The answer "5:3:1:" is cut inside its payload, so the client must put the pieces together
    // before judging it.
    StartLoggedIn({GatewayStep{21, {"5:3", ":1:"}}});
    EXPECT_TRUE(SendSDO("WXYZ"));
}

TEST_F(CANControlTest, AutomationSurface)
{
    std::u16string value = u"kept";
    EXPECT_FALSE(m_driver.CallBool(IActiveCANControl::SetProperty, {std::u16string(u"a"), std::u16string(u"b")}));
    EXPECT_FALSE(m_driver.CallBool(IActiveCANControl::GetProperty, {std::u16string(u"a"), Variant::Ref(&value)}));
    // A failed GetProperty leaves the caller's variable as it was, unlike a failed Telegram, which
    // sets the length to 0.
    EXPECT_EQ(value, u"kept");
    // Every member by number: without a gateway each reports false.
    std::string data = "ab";
    int32_t length = 2;
    char reply[2];
    EXPECT_FALSE(m_driver.CallBool(IActiveCANControl::Telegram,
                                   {int32_t{2}, ByteBuffer{data.data(), 2}, Variant::Ref(&length), ByteBuffer{reply, 2}}));
    EXPECT_EQ(length, 0);
    EXPECT_FALSE(SendSDO("ab"));
    EXPECT_FALSE(ReceiveSDO(data));
    EXPECT_FALSE(SendPDO("ab"));
    // Disconnect reports success even though no connection was ever made, so callers need not
    // check first.
    EXPECT_TRUE(m_driver.InvokeHelper(IActiveCANControl::Disconnect, {}));
    // A size beyond the caller's buffer is refused, not read past.
    EXPECT_FALSE(m_driver.CallBool(IActiveCANControl::SendPDO, {uint16_t{7}, ByteBuffer{data.data(), 2}, uint32_t{100}}));
}

TEST(CANControlRegistryTest, ProgIdsAndClassIdCreateTheControl)
{
    TempDir dir;
    // Comes before the registration and the first control, so whatever the library stores goes
    // into the temporary folder.
    SetDataRoot(dir.file("data"));
    RegisterCANControl();
    for (const char* name : {"Zentrivo.ActiveCANControl.1", "Zentrivo.ActiveCANControl",
                             "{E63EBBBE-B3E2-4E3A-9DFF-D3B753FA5694}"}) {
        SCOPED_TRACE(name);
        // Lives for one pass of the loop. The control must be released before DllCanUnloadNow is
        // asked, since a live object would keep the library in use.
        DispatchDriver driver(name);
        ASSERT_TRUE(driver.IsValid());
        // Both names and the class identifier in braces must lead to the same class.
        EXPECT_NE(dynamic_cast<CActiveCANControl*>(driver.GetDispatch().Get()), nullptr);
        EXPECT_TRUE(driver.GetDispatch()->QueryInterface(CActiveCANControl::GetInterfaceId()));
    }
    EXPECT_TRUE(DllCanUnloadNow());
    CZentrivoApp::Instance().EndLibrary();
    // The data root is shared by the process, so it is cleared before the temporary folder goes
    // away.
    SetDataRoot("");
}

// The simulator's gateway, as the other end of a real exchange.
class CANControlSimTest : public SimFixture {};

TEST_F(CANControlSimTest, ExchangeWithTheSimulator)
{
    StartSim();
    DispatchDriver driver;
    driver.AttachDispatch(DispatchPtr(new CActiveCANControl));
    auto sink = MakeRef<CanSink>();
    dynamic_cast<CActiveCANControl&>(*driver.GetDispatch()).GetEvents().Advise(sink);
    const std::string ip = sim->Address();
    const std::u16string address(ip.begin(), ip.end());
    // The wrong password comes first on purpose: it shows that the same control can log in after a
    // refusal, and it leaves the Disconnected event expected at the end.
    EXPECT_FALSE(driver.CallBool(IActiveCANControl::Connect, {address, std::u16string(u"abce")}));
    ASSERT_TRUE(driver.CallBool(IActiveCANControl::Connect, {address, std::u16string(u"abcd")}));
    std::string data = "WXYZ";
    EXPECT_TRUE(driver.CallBool(IActiveCANControl::SendSDO,
                                {int32_t{5}, uint16_t{0x6000}, uint8_t{1}, ByteBuffer{data.data(), 4}, uint32_t{4}}));
    std::string back = "....";
    EXPECT_TRUE(driver.CallBool(IActiveCANControl::ReceiveSDO,
                                {int32_t{5}, uint16_t{0x6000}, uint8_t{1}, ByteBuffer{back.data(), 4}, uint32_t{4}}));
    // The simulator kept what SendSDO wrote, and reading the same object returns it, so both
    // directions agree on the framing.
    EXPECT_EQ(back, "WXYZ");
    EXPECT_TRUE(driver.CallBool(IActiveCANControl::SendPDO, {uint16_t{7}, ByteBuffer{data.data(), 2}, uint32_t{2}}));
    sim->InjectPdo(9, "pq");
    // Waits for two because the failed log-in has already recorded one; waiting for one would
    // return before the injected PDO arrives.
    ASSERT_TRUE(sink->WaitFor(2));
    EXPECT_EQ(sink->Events(), (std::vector<std::string>{"Disconnected", "PDO 9 pq"}));
}

}  // namespace
}  // namespace qx::test
