/*
 * Runs the serial link against the controller simulator instead of hand-written answers. SetUp
 * starts the simulator with its serial side on and maps COM1 to the path it offers, so that has to
 * happen before the link is made. The cases check what the caller gets back, what the connection
 * was told about progress, and what the simulator's recorder says came over the line.
 */
#include "tests/ctrlsim/SimTestKit.h"
#include "tests/server/controller/PtyPeer.h"

namespace qx::test {
namespace {

class SerialCtrlSimTest : public SimFixture {
protected:
    void SetUp() override
    {
        StartSim([](sim::SimSettings& s) { s.serial = true; });
        ASSERT_FALSE(sim->SerialPath().empty());
        link = std::make_unique<RecordingSerial>(&connection, "COM1", SerialPortMap{{"COM1", sim->SerialPath()}});
        link->SetKeySwitchCheck(false);
        ASSERT_TRUE(link->Open());
    }
    void TearDown() override
    {
        // The link goes before the base fixture's tear-down, so it no longer uses the device when
        // the rest is taken apart.
        link.reset();
        SimFixture::TearDown();
    }
    std::vector<std::string> Progress()
    {
        std::vector<std::string> out;
        for (const std::string& call : connection.Calls())
            if (call.rfind("NotifyProgress", 0) == 0)
                out.push_back(call);
        return out;
    }
    RecordingConnection connection;
    std::unique_ptr<RecordingSerial> link;
};

TEST_F(SerialCtrlSimTest, CommandGetsTheSimulatorsReply)
{
    std::string reply;
    std::size_t length = 0;
    ASSERT_TRUE(link->SendAndWait("GetState:", 3000, reply, length));
    EXPECT_EQ(reply, "State:Stand-by");
    EXPECT_EQ(length, reply.size());
    // The reply went to the waiting caller and was not handed to the message handler as well.
    EXPECT_TRUE(link->Handled().empty());
}

TEST_F(SerialCtrlSimTest, BulkToTheControllerInBlocksOf200)
{
    struct Case {
        std::size_t length;
        std::vector<std::string> progress;
        std::vector<std::string> blocks;  // what the simulator received after the header
    };
    // 400 divides evenly into two blocks; one byte more needs a third. The progress pairs end one
    // past the count, at 3 of 2 and 4 of 3.
    const Case cases[] = {
        {400, {"NotifyProgress(2,2)", "NotifyProgress(3,2)"}, {"Block:200:2:200:", "1:", "2:"}},
        {401, {"NotifyProgress(2,3)", "NotifyProgress(3,3)", "NotifyProgress(4,3)"}, {"Block:200:3:200:", "1:", "2:", "3:"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        // Both records pile up over the rounds. Without clearing them the second case would also
        // see the first one's calls and blocks.
        connection.TakeCalls();
        sim->Recorder().Clear();
        const std::string data(c.length, 'd');
        ASSERT_TRUE(link->TransferBlock(data.data(), data.size(), true, 3000, true));
        EXPECT_EQ(Progress(), c.progress);
        std::vector<std::string> blocks;
        // Only the notes that start with "block " matter here; cutting those six characters leaves
        // the received text.
        for (const std::string& note : sim->Recorder().Texts("serial", sim::SimRecord::Dir::Note))
            if (note.rfind("block ", 0) == 0)
                blocks.push_back(note.substr(6));
        // One more than listed, because TImport:1: arrives ahead of the header when both flags of
        // TransferBlock are true. With both false, as in SerialBulkTest, the header comes first.
        ASSERT_EQ(blocks.size(), c.blocks.size() + 1);
        EXPECT_EQ(blocks[0], "TImport:1:");
        // Compares just the start of each block, as the rest is filler data.
        for (std::size_t i = 0; i < c.blocks.size(); ++i)
            EXPECT_EQ(blocks[i + 1].rfind(c.blocks[i], 0), 0u) << blocks[i + 1];
        for (const std::string& in : sim->Recorder().Texts("serial", sim::SimRecord::Dir::In))
            EXPECT_EQ(in.find("Ready:"), std::string::npos);
    }
}

TEST_F(SerialCtrlSimTest, BulkFromTheControllerIsJoinedAndReported)
{
    std::string data;
    std::size_t length = 0;
    ASSERT_TRUE(link->SendAndWait("TExport:", 5000, data, length));
    EXPECT_EQ(length, data.size());
    EXPECT_GT(length, 0u);
    // Rounds up to whole blocks of 4000: 8000 bytes give 11999 / 4000 = 2, and 8001 give 3.
    const std::size_t count = (length + 3999) / 4000;
    const auto progress = Progress();
    ASSERT_EQ(progress.size(), count);
    // The last report names the block after the final one, so for two blocks it reads (3,2).
    EXPECT_EQ(progress.back(), "NotifyProgress(" + std::to_string(count + 1) + "," + std::to_string(count) + ")");
    EXPECT_TRUE(sim->Recorder().Texts("serial", sim::SimRecord::Dir::Error).empty());
}

}  // namespace
}  // namespace qx::test
