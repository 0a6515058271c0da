/*
 * Plays the controller by hand against a serial link and checks bulk transfers in both directions.
 * Start must run first, since it creates the link and opens it on the peer's device path. The
 * calls under test block until the peer answers, so they run through std::async while the test
 * body reads each block and replies. Byte 0x05 lets the transfer go on, 0x06 asks for the block
 * again. Progress is read back from the calls recorded by the connection.
 */
#include "tests/server/controller/PtyPeer.h"

#include <gtest/gtest.h>

#include <future>

namespace qx::test {
namespace {

class SerialBulkTest : public ::testing::Test {
protected:
    void Start(ProtocolSettings settings = {})
    {
        link = std::make_unique<RecordingSerial>(&connection, "COM1", SerialPortMap{{"COM1", peer.Path()}}, settings);
        link->SetKeySwitchCheck(false);
        // The link's own time-outs: shorter ones fail on a loaded machine, not on a fault.
        link->Thread().Configure(true, true, 6, 6, 2000, 200);
        ASSERT_TRUE(link->Open());
    }
    std::vector<std::string> Progress()
    {
        std::vector<std::string> out;
        for (const std::string& call : connection.Calls())
            if (call.rfind("NotifyProgress", 0) == 0)
                out.push_back(call);
        return out;
    }
    PtyPeer peer;
    RecordingConnection connection;
    // Declared last, so it is destroyed first, while the connection it points to and the peer
    // still exist.
    std::unique_ptr<RecordingSerial> link;
};

TEST_F(SerialBulkTest, BlockRefusedSixTimesFailsTheTransfer)
{
    Start();
    const std::string data(200, 'd');
    auto result = std::async(std::launch::async, [&] { return link->TransferBlock(data.data(), data.size(), false, 3000, false); });
    // The header is answered before data moves. 200 bytes fill exactly one block, hence the count
    // of 1.
    EXPECT_EQ(peer.TakeBlock(), "Block:200:1:200:");
    ASSERT_TRUE(peer.GiveBlock("\x05"));
    for (int attempt = 0; attempt < 6; ++attempt) {
        SCOPED_TRACE(attempt);
        // A refused block comes again under the same number. The sixth 0x06 ends the transfer
        // instead of bringing a seventh copy.
        EXPECT_EQ(peer.TakeBlock(), "1:" + data);
        ASSERT_TRUE(peer.GiveBlock("\x06"));
    }
    EXPECT_FALSE(result.get());
    EXPECT_EQ(peer.ReadQuiet(200), "");
    EXPECT_TRUE(Progress().empty());
}

TEST_F(SerialBulkTest, BlocksFromTheControllerAreAnsweredAndAWrongNumberIsAskedAgain)
{
    Start();
    std::string data;
    std::size_t length = 0;
    auto result = std::async(std::launch::async, [&] { return link->SendAndWait("TExport:", 3000, data, length); });
    EXPECT_EQ(peer.TakeBlock(), "TExport:");
    // 450 bytes in blocks of 200 make three: 200, 200 and 50.
    ASSERT_TRUE(peer.GiveBlock("Block:200:3:450"));
    EXPECT_EQ(peer.TakeBlock(), "\x05");
    ASSERT_TRUE(peer.GiveBlock("1:" + std::string(200, 'a')));
    EXPECT_EQ(peer.TakeBlock(), "\x05");
    // Number 3 comes while 2 is due, so the answer is 0x06. Its content is not kept: it joins the
    // data only when sent again after 2.
    ASSERT_TRUE(peer.GiveBlock("3:" + std::string(50, 'c')));
    EXPECT_EQ(peer.TakeBlock(), "\x06");
    ASSERT_TRUE(peer.GiveBlock("2:" + std::string(200, 'b')));
    EXPECT_EQ(peer.TakeBlock(), "\x05");
    ASSERT_TRUE(peer.GiveBlock("3:" + std::string(50, 'c')));
    EXPECT_EQ(peer.TakeBlock(), "\x05");
    ASSERT_TRUE(result.get());
    EXPECT_EQ(data, std::string(200, 'a') + std::string(200, 'b') + std::string(50, 'c'));
    EXPECT_EQ(length, 450u);
    // The first number is the block due next, so it runs from 2 to 4 for three blocks. The refused
    // block adds no report.
    EXPECT_EQ(Progress(), (std::vector<std::string>{"NotifyProgress(2,3)", "NotifyProgress(3,3)", "NotifyProgress(4,3)"}));
}

TEST_F(SerialBulkTest, HeaderOverTheCapEndsTheExchange)
{
    ProtocolSettings settings;
    settings.maxBulk = 1000;
    Start(settings);
    std::string data;
    std::size_t length = 0;
    auto result = std::async(std::launch::async, [&] { return link->SendAndWait("TExport:", 3000, data, length); });
    EXPECT_EQ(peer.TakeBlock(), "TExport:");
    // Six blocks of 200 announce 1200 bytes, over the cap of 1000. The header itself is refused,
    // and no 0x05 goes out to invite the first block.
    ASSERT_TRUE(peer.GiveBlock("Block:200:6:1200"));
    EXPECT_FALSE(result.get());
    EXPECT_EQ(peer.ReadQuiet(200), "");
    // The exchange is over: the next command goes out.
    auto next = std::async(std::launch::async, [&] { return link->SendAndWait("GetState:", 3000, data, length); });
    EXPECT_EQ(peer.TakeBlock(), "GetState:");
    ASSERT_TRUE(peer.GiveBlock("State:Ready:"));
    EXPECT_TRUE(next.get());
    EXPECT_EQ(data, "State:Ready:");
}

}  // namespace
}  // namespace qx::test
