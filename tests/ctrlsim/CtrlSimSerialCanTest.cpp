/*
 * Drives a running simulator over its serial line and its CAN socket and checks the exact bytes
 * that come back. The serial tests act as the peer on a pseudo terminal, where a block costs an
 * STX, a DLE, the block itself and a closing DLE; Line hides these steps in Send and Receive, so a
 * test reads as command and reply. Both sides share one line, so a reply left unread would be
 * taken for the answer to the next Send. The CAN tests exchange counted text frames over a raw
 * socket and must log in before any other request.
 */
#include "core/persist/COStream.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/CTextString.h"
#include "tests/ctrlsim/SimTestKit.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace qx::test {
namespace {

using Dir = sim::SimRecord::Dir;
constexpr char STX = 0x02, ETX = 0x03, DLE = 0x10, NAK = 0x15;

// The peer's end of the pseudo terminal.
class Line {
public:
    explicit Line(const std::string& path) : m_fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)) {}
    ~Line() { if (m_fd >= 0) ::close(m_fd); }
    bool Ok() const { return m_fd >= 0; }
    void Write(std::string_view bytes) { ASSERT_EQ(::write(m_fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
    // The timeout covers the whole call, not each byte. Bytes are taken one at a time, so what
    // lies beyond n stays for the next call. On a time-out the result is shorter than n, which
    // lets a test prove silence by expecting an empty string.
    std::string Read(std::size_t n, std::chrono::milliseconds timeout = 3000ms)
    {
        std::string out;
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (out.size() < n) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd p{m_fd, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                break;
            char c;
            if (::read(m_fd, &c, 1) == 1)
                out += c;
        }
        return out;
    }
    // A block as the sender puts it on the line, DLEs doubled and the check after DLE ETX.
    static std::string Block(std::string_view data, bool wrongCheck = false)
    {
        std::string out;
        unsigned char check = 0;
        for (char c : data) {
            out += c;
            if (c == DLE)
                out += c;
        }
        out += DLE;
        out += ETX;
        // The check covers the doubled DLEs and the closing DLE ETX, but not the STX sent before
        // the block. A doubled DLE cancels itself out, as 0x10 ^ 0x10 is 0.
        for (char c : out)
            check ^= static_cast<unsigned char>(c);
        out += static_cast<char>(wrongCheck ? check ^ 1 : check);
        return out;
    }
    // Sends a block and expects it taken.
    void Send(std::string_view data)
    {
        Write(std::string(1, STX));
        EXPECT_EQ(Read(1), std::string(1, DLE));
        Write(Block(data));
        EXPECT_EQ(Read(1), std::string(1, DLE));
    }
    // Takes the simulator's next block.
    std::string Receive()
    {
        if (Read(1) != std::string(1, STX))
            return "<no STX>";
        Write(std::string(1, DLE));
        std::string raw, data;
        for (;;) {
            const std::string c = Read(1);
            if (c.empty())
                return "<cut>";
            raw += c;
            if (c[0] != DLE) {
                data += c;
                continue;
            }
            // The byte after a DLE decides: a second DLE is one data byte, ETX ends the block. A
            // time-out gives an empty string here and ends as a bad DLE.
            const std::string d = Read(1);
            raw += d;
            if (d == std::string(1, DLE))
                data += DLE;
            else if (d == std::string(1, ETX))
                break;
            else
                return "<bad DLE>";
        }
        const std::string check = Read(1);
        unsigned char x = 0;
        for (char c : raw)
            x ^= static_cast<unsigned char>(c);
        if (check.size() != 1 || static_cast<unsigned char>(check[0]) != x)
            return "<bad check>";
        Write(std::string(1, DLE));
        return data;
    }

private:
    int m_fd;
};

class CtrlSimSerialTest : public SimFixture {
protected:
    void SetUp() override { StartSim([](sim::SimSettings& s) { s.serial = true; }); }
};

TEST_F(CtrlSimSerialTest, CommandsAndReplies)
{
    Line line(sim->SerialPath());
    ASSERT_TRUE(line.Ok()) << sim->SerialPath();
    line.Write(std::string(1, STX));
    EXPECT_EQ(line.Read(1), std::string(1, DLE));
    // Spelled out byte by byte, this block does not depend on Block(). The five characters of
    // "Init:" XOR to 0, so the check is 0x10 ^ 0x03 = 0x13.
    line.Write(std::string("\x49\x6E\x69\x74\x3A\x10\x03\x13", 8));
    EXPECT_EQ(line.Read(1), std::string(1, DLE));
    EXPECT_EQ(line.Receive(), "Init:J1:Stand-by:T1:P1:C1:3:");

    // Refused blocks are never executed.
    for (const std::string& bad : {Line::Block("GetState:", true), std::string("GetS") + DLE + "x"}) {
        SCOPED_TRACE(bad);
        line.Write(std::string(1, STX));
        EXPECT_EQ(line.Read(1), std::string(1, DLE));
        // The first text is whole but has a wrong check; in the second a DLE is followed by x,
        // which is neither data nor an end, so NAK is due before any check byte.
        line.Write(bad);
        EXPECT_EQ(line.Read(1), std::string(1, NAK));
        EXPECT_EQ(line.Read(1, 300ms), "") << "nothing executed";
    }

    // Both ask at once: the controller keeps its block; the peer's follows.
    line.Send("GetState:");
    // The STX is read by hand because Receive would answer it with DLE at once and leave no room
    // for the collision.
    EXPECT_EQ(line.Read(1), std::string(1, STX));
    line.Write(std::string(1, STX));
    line.Write(std::string(1, DLE));
    // "State:Stand-by" has 14 characters, and DLE ETX makes 16. The check byte must still be read
    // and the DLE sent, or the next Send would read the check as its answer.
    EXPECT_EQ(line.Read(16).substr(0, 16), std::string("State:Stand-by\x10\x03"));
    line.Read(1);
    line.Write(std::string(1, DLE));
    line.Send("GetLaserMask:");
    EXPECT_EQ(line.Receive(), "3");

    // A DLE in the data goes doubled and counts twice in the check.
    sim->WithController([](sim::SimController& c) { c.SetState(std::string("Err\x10or")); });
    line.Send("GetState:");
    EXPECT_EQ(line.Receive(), std::string("State:Err\x10or"));
}

TEST_F(CtrlSimSerialTest, BulkInTwoHundredByteBlocks)
{
    Line line(sim->SerialPath());
    ASSERT_TRUE(line.Ok());
    CTextString text;
    text.SetText(std::string(300, 'n'));
    COStream os;
    os.WriteString("CTextString:");
    text.Store(os);
    os.WriteString("Config:Serial:");
    std::string data = os.GetString();
    // A size from 201 to 400 needs exactly two blocks of 200, as the header below announces.
    ASSERT_GT(data.size(), 200u);
    ASSERT_LE(data.size(), 400u);
    line.Send("TImport:1:");
    EXPECT_EQ(line.Receive(), "1");
    line.Send("Block:200:2:200:");
    EXPECT_EQ(line.Receive(), "\x05");
    // The block's number and a colon go ahead of the data and do not count towards the 200.
    line.Send("1:" + data.substr(0, 200));
    EXPECT_EQ(line.Receive(), "\x05");
    line.Send("2:" + data.substr(200));
    EXPECT_EQ(line.Receive(), "\x05");
    EXPECT_EQ(line.Read(1, 300ms), "") << "no \"Ready:\" on the serial line";
    sim->WithController([](sim::SimController& c) {
        auto* stored = dynamic_cast<CTextString*>(c.Database().GetEntry("Config", "Serial"));
        // A failed assertion leaves just the lambda, which is enough to keep the null pointer from
        // being used.
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->GetView(), std::string(300, 'n'));
    });
}

TEST_F(CtrlSimSerialTest, BulkOutAnsweredWithAcknowledgeBytes)
{
    Line line(sim->SerialPath());
    ASSERT_TRUE(line.Ok());
    std::string expected;
    sim->WithController([&](sim::SimController& c) {
        auto* text = new CTextString(&c.Database());
        text->SetText(std::string(9000, 's'));
        ASSERT_TRUE(c.Database().InsertEntry(text, "Config", "Big"));
        COStream os;
        os.WriteString("CTextString:");
        text->Store(os);
        expected = os.GetString();
    });
    line.Send("TExport:Config:Big:");
    const std::string header = line.Receive();
    // Three blocks of 4000 hold 8001 to 12000 bytes, so 9000 characters and what Store adds must
    // stay in that range. The loop below relies on the count.
    ASSERT_EQ(header, "Block:4000:3:" + std::to_string(expected.size()));
    std::string joined;
    line.Send("\x05");
    for (int j = 1; j <= 3; ++j) {
        std::string block = line.Receive();
        if (j == 2) {
            // Here 0x05 takes a block and 0x06 refuses it. The repeat is compared but not joined,
            // so the block enters the result once.
            line.Send("\x06");  // refused: the same block again
            EXPECT_EQ(line.Receive(), block);
        }
        const std::string prefix = std::to_string(j) + ":";
        ASSERT_EQ(block.substr(0, prefix.size()), prefix);
        joined += block.substr(prefix.size());
        line.Send("\x05");
    }
    EXPECT_EQ(joined, expected);
}

class CtrlSimCanTest : public SimFixture {
protected:
    void SetUp() override { StartSim(); }
};

TEST_F(CtrlSimCanTest, LogInSdoAndPdo)
{
    RawSocket wrong;
    ASSERT_TRUE(wrong.Connect(sim->Address(), 2244));
    // The count is one more than the bytes after its colon: "6:abce" has 6, so 7 stands in front.
    ASSERT_TRUE(wrong.Send("7:6:abce"));
    EXPECT_EQ(wrong.ReadFrame(), "6:invalid");
    EXPECT_TRUE(wrong.WaitClosed());

    RawSocket can;
    ASSERT_TRUE(can.Connect(sim->Address(), 2244));
    ASSERT_TRUE(can.Send("7:6:abcd"));
    EXPECT_EQ(can.ReadExactly(9), "8:6:valid");
    ASSERT_TRUE(can.Send(std::string("16:3:1:4096:0:2:") + std::string("\x12\x34", 2)));
    EXPECT_EQ(can.ReadExactly(6), "5:3:1:");
    // By that rule 15 announces 14 bytes, but 12 follow. The reply must come within 500 ms instead
    // of waiting for the other two.
    ASSERT_TRUE(can.Send("15:4:1:4096:0:2"));
    EXPECT_EQ(can.ReadExactly(8, 500ms), std::string("7:4:1:\x12\x34", 8)) << "answered at once";
    // This differs from the read before in 4097 for 4096, which the test never wrote. The reply
    // has 0 where the other had 1, and no data.
    ASSERT_TRUE(can.Send("15:4:1:4097:0:2"));
    EXPECT_EQ(can.ReadFrame(), "4:0:");
    ASSERT_TRUE(can.Send(std::string("8:5:3:") + "abc"));
    EXPECT_EQ(can.ReadFrame(), "5:3:abc");
    sim->InjectPdo(5, std::string("\x01\x02", 2));
    EXPECT_EQ(can.ReadExactly(13), std::string("11:102:5:2:\x01\x02", 13));
}

TEST_F(CtrlSimCanTest, WithoutAPasswordEveryLogInFails)
{
    // SetUp has already started a simulator with the default password, so it is stopped before one
    // with an empty password starts. Even the empty log-in that would equal it is refused.
    TearDown();
    StartSim([](sim::SimSettings& s) { s.canPassword.clear(); });
    RawSocket can;
    ASSERT_TRUE(can.Connect(sim->Address(), 2244));
    ASSERT_TRUE(can.Send("3:6:"));
    EXPECT_EQ(can.ReadFrame(), "6:invalid");
    EXPECT_TRUE(can.WaitClosed());
}

}  // namespace
}  // namespace qx::test
