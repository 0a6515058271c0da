/*
 * Drives the serial link over an in-memory port, which lets the cases change the CTS line and
 * raise line errors at will. The fixture hands the port to the link but keeps a raw pointer,
 * through which bytes are put in and the written ones read back. The link answers from its own
 * thread, so results are awaited or polled. The last case uses the port alone, without a link.
 */
#include "platform/serial/CFakeSerialPort.h"
#include "tests/server/controller/PtyPeer.h"

#include <gtest/gtest.h>

#include <thread>

namespace qx::test {
namespace {

class SerialFakePortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto fake = std::make_unique<CFakeSerialPort>();
        // Taken before the move below gives up ownership. The pointer is valid only as long as the
        // link keeps the port.
        port = fake.get();
        link = std::make_unique<RecordingSerial>(&connection, "COM1", SerialPortMap{}, ProtocolSettings{},
                                                 std::move(fake));
        link->Thread().Configure(true, true, 6, 6, 300, 40);
    }
    bool WaitWritten(const std::string& bytes, int timeoutMs = 2000)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        // Compares everything written since the last TakeWritten, so one byte too many fails just
        // like a missing one.
        while (port->Written() != bytes) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    RecordingConnection connection;
    CFakeSerialPort* port = nullptr;
    std::unique_ptr<RecordingSerial> link;
};

TEST_F(SerialFakePortTest, OpenWithoutCtsFailsAndLeavesThePortClosed)
{
    port->SetCts(false);
    EXPECT_FALSE(link->Open());
    EXPECT_FALSE(link->IsOpen());
    // The port was really opened before the missing CTS ended the attempt. With an empty map, COM1
    // becomes /dev/ttyS0.
    EXPECT_EQ(port->OpenedPath(), "/dev/ttyS0");
}

TEST_F(SerialFakePortTest, LastingCtsLossClosesThePortOnceAShortDropDoesNot)
{
    ASSERT_TRUE(link->Open());
    port->SetCts(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    port->SetCts(true);
    // Leaves time for a late report of the 100 ms drop to show up before the checks.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_TRUE(link->IsOpen());
    EXPECT_TRUE(connection.Calls().empty());

    port->SetCts(false);
    ASSERT_TRUE(connection.WaitForCalls(1));
    EXPECT_FALSE(link->IsOpen());
    // A second OnLinkLost for the same loss would arrive in this pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(connection.Calls(), std::vector<std::string>{"OnLinkLost"});
}

TEST_F(SerialFakePortTest, LineErrorAtTheEndOfABlockIsRefused)
{
    ASSERT_TRUE(link->Open());
    port->Arrive("\x02");
    ASSERT_TRUE(WaitWritten("\x10"));
    port->SetLineErrors(true);  // a parity or overrun error while the block came in
    port->Arrive(WireBlock("AB"));
    // Written bytes add up: the 0x10 that answered STX is still there, followed by the refusal
    // 0x15.
    EXPECT_TRUE(WaitWritten("\x10\x15"));
    // Empties the record so the next exchange is compared from its own first byte.
    port->TakeWritten();
    port->Arrive("\x02");
    ASSERT_TRUE(WaitWritten("\x10"));
    // The same block is taken now although the error was not reset here: it counts against one
    // block only.
    port->Arrive(WireBlock("AB"));
    ASSERT_TRUE(link->WaitHandled(1));
    EXPECT_EQ(port->Written().substr(0, 2), "\x10\x10");  // then the acknowledgement's STX
    EXPECT_EQ(link->Handled(), std::vector<std::string>{"AB"});
}

TEST(FakeSerialPort, WaitForEventTellsInputFromACtsChange)
{
    CFakeSerialPort port;
    ASSERT_TRUE(port.Open("fake"));
    unsigned mask = 0;
    EXPECT_EQ(port.WaitForEvent(mask, PortEvents{}, 60), PortWait::TimedOut);
    EXPECT_EQ(mask, 0u);
    port.SetCts(false);
    // A wait looks for changes after its own start. CTS lowered beforehand gives nothing, while
    // raising it 30 ms into the next wait ends that one.
    EXPECT_EQ(port.WaitForEvent(mask, PortEvents{}, 0), PortWait::TimedOut);  // no change since the start
    std::thread drop([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        port.SetCts(true);
    });
    EXPECT_EQ(port.WaitForEvent(mask, PortEvents{}, 1000), PortWait::Done);
    drop.join();
    EXPECT_EQ(mask, PSerialPort::kCtsChanged);
    port.Arrive("x");
    EXPECT_EQ(port.WaitForEvent(mask, PortEvents{}, 1000), PortWait::Done);
    EXPECT_EQ(mask, PSerialPort::kInput);
    CWaitEvent stop(true);
    stop.Set();
    std::uint8_t byte = 0;
    // WaitForEvent left the byte unread. It is fetched here so that pending input cannot end the
    // last wait in place of the stop event.
    ASSERT_EQ(port.ReadByte(byte, PortEvents{}, 0), PortWait::Done);
    EXPECT_EQ(port.WaitForEvent(mask, PortEvents{{&stop, nullptr}}, 1000), PortWait::Event0);
}

}  // namespace
}  // namespace qx::test
