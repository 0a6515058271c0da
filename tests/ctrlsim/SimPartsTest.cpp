/*
 * Checks the simulator's building blocks alone, without sockets, a serial line or a running
 * controller. The tests feed bytes or text straight into the frame cutter, the field reader, the
 * marking-data decoder, the 3964 link and the bulk receiver, and compare what comes out. Most of
 * them work through tables of good and bad input with the expected result beside each. The link is
 * driven by a clock that the test moves itself, so its time-outs pass without waiting.
 */
#include "ctrlsim/Sim3964.h"
#include "ctrlsim/SimBulkIn.h"
#include "ctrlsim/SimMarkData.h"
#include "ctrlsim/SimText.h"

#include <gtest/gtest.h>

namespace qx::sim {
namespace {

TEST(SimFrames, CutFrameTable)
{
    using K = FrameCut::Kind;
    // The field used is how many bytes the caller may drop from its buffer. It is 0 unless a whole
    // frame was cut, so incomplete input stays in place until more arrives.
    struct Case {
        std::string buffer;
        LengthRule rule;
        K kind;
        std::string message;
        std::size_t used;
    };
    // With MessagePlusOne the count is one above the message length: 10 stands for the 9
    // characters of "GetState:", and with "10:" in front 12 bytes are used. With Message, 9 means
    // 9, so 11 are used. A count that leaves an empty message is an error. So is a long run of
    // digits without a colon, which would otherwise count as incomplete for ever.
    const Case cases[] = {
        {"10:GetState:", LengthRule::MessagePlusOne, K::Frame, "GetState:", 12},
        {"10:GetState:11:", LengthRule::MessagePlusOne, K::Frame, "GetState:", 12},
        {"10:GetSt", LengthRule::MessagePlusOne, K::Incomplete, "", 0},
        {"10", LengthRule::MessagePlusOne, K::Incomplete, "", 0},
        {"", LengthRule::MessagePlusOne, K::Incomplete, "", 0},
        {"9:MB_Ack:0:6:Start:", LengthRule::Message, K::Frame, "MB_Ack:0:", 11},
        {"2:0", LengthRule::MessagePlusOne, K::Frame, "0", 3},
        {"1::", LengthRule::MessagePlusOne, K::Error, "", 0},
        {"0:", LengthRule::Message, K::Error, "", 0},
        {"x1:GetState:", LengthRule::MessagePlusOne, K::Error, "", 0},
        {"-5:abc", LengthRule::MessagePlusOne, K::Error, "", 0},
        {" 5:abcd", LengthRule::MessagePlusOne, K::Error, "", 0},
        {"123456789012345678901", LengthRule::MessagePlusOne, K::Error, "", 0},
        {"100:", LengthRule::MessagePlusOne, K::Error, "", 0},  // over the cap of 50 below
        {"99999999999999999999:", LengthRule::MessagePlusOne, K::Error, "", 0},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].buffer);
        const FrameCut cut = CutFrame(cases[i].buffer, 50, cases[i].rule);
        EXPECT_EQ(cut.kind, cases[i].kind) << i;
        EXPECT_EQ(cut.message, cases[i].message);
        EXPECT_EQ(cut.used, cases[i].used);
        // An error text is present exactly when the kind is Error, so a caller can test either
        // one.
        EXPECT_EQ(cut.kind == K::Error, !cut.error.empty());
    }
    EXPECT_EQ(MakeFrame("State:Stand-by"), "15:State:Stand-by");
}

TEST(SimFrames, FieldsAndNumbers)
{
    // The 24 bytes are six columns of four, taken by length and not by a separator. Bytes also
    // steps over the colon behind them, as the next field reads "J1".
    FieldReader f("v:24:   0   0   6  14   0   0:J1:rest");
    EXPECT_EQ(f.Next(), "v");
    const auto n = f.NextNumber();
    ASSERT_TRUE(n);
    EXPECT_EQ(f.Bytes(static_cast<std::size_t>(*n)), "   0   0   6  14   0   0");
    EXPECT_EQ(f.Next(), "J1");
    // A field counts once its colon is there. "rest" has none, so Next fails without using it up
    // and Rest still returns it.
    EXPECT_FALSE(f.Next());
    EXPECT_EQ(f.Rest(), "rest");
    EXPECT_FALSE(ReadUnsigned("+1"));
    EXPECT_FALSE(ReadSigned("1.5"));
    EXPECT_EQ(ReadSigned("-7"), -7);
    EXPECT_EQ(FixedText(1.0, 6), "1.000000");
    EXPECT_EQ(ReadDouble("0.5000"), 0.5);
}

TEST(SimMarkDataTest, DecodesWordsInAnyPieces)
{
    // A job, the host's end of data after it, then the next job's first word.
    const std::string words("\x00\x54\x00\x01\x00\x42\x00\x00\x00\xFF\xFF\xF6\x00\x00\x00\x14"
                            "\x00\x46\x00\x00\x00\x00\x00\x01\x00\x00\x00\x02\x00\x45\x00\x02"
                            "\x00\x52\x00\x00\x00\x41\x00\x00\x00\x54\x00\x02", 44);
    // The 44 bytes arrive singly, in threes and all at once. The steps must be the same each time,
    // so the decoder has to keep a partly received word between calls.
    for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{44}}) {
        SCOPED_TRACE(piece);
        SimMarkData data;
        std::vector<std::string> texts;
        int started = 0, ended = 0;
        for (std::size_t at = 0; at < words.size(); at += piece) {
            const auto result = data.Feed(words.substr(at, piece));
            ASSERT_EQ(result.error, "");
            for (const auto& s : result.steps) {
                // A step can carry a job flag without a text, so the flags are counted outside
                // this condition.
                if (!s.text.empty())
                    texts.push_back(s.text);
                started += s.jobStarted;
                ended += s.jobEnded;
            }
        }
        EXPECT_EQ(texts, (std::vector<std::string>{"layer 1", "jump -10 20", "mark 1 2", "parameter 2", "endjob 0",
                                                   "end 0", "layer 2"}));
        EXPECT_EQ(started, 2) << "the end of data after a job starts none; the next word starts the next job";
        EXPECT_EQ(ended, 1);
    }
    SimMarkData bad;
    EXPECT_NE(bad.Feed(std::string("\x00\x42\x00\x00\x07\x00\x00\x00", 8)).error, "");
}

// Both directions of the procedure against a scripted peer.
class Sim3964Test : public ::testing::Test {
protected:
    // The link gets three callbacks: bytes for the line, finished blocks, and notes. Each just
    // records what it is given, for the test to look at after a Feed or Tick.
    Sim3964Test()
        : link({[this](std::string_view b) { written += b; }, [this](std::string m) { received.push_back(m); },
                [this](std::string n) { notes.push_back(n); }})
    {
    }
    void Feed(std::string_view bytes) { link.Feed(bytes, now); }
    // Returns what was written since the last call and empties it, so each check sees the answer
    // to one step.
    std::string Take()
    {
        std::string out;
        out.swap(written);
        return out;
    }
    // Moves when a test adds to it and at no other time.
    Sim3964::Clock::time_point now = Sim3964::Clock::now();
    std::string written;
    std::vector<std::string> received, notes;
    // Declared last because its callbacks use the members above: they exist before the link is
    // built and outlive it.
    Sim3964 link;
};

TEST_F(Sim3964Test, ReceivesWithDoubledDleAndCheck)
{
    struct Case {
        std::string line;  // after STX
        bool taken;
        std::string data;
    };
    // The third line differs from the first in its check alone, 0x14 for 0x13. In the second the
    // doubled 0x10 cancels out of the check. The last has no end at all, since a DLE before x is
    // refused at once. One link takes all four, so a refusal must leave it ready for the next STX.
    const Case cases[] = {
        {std::string("Init:\x10\x03\x13", 8), true, "Init:"},
        {std::string("a\x10\x10" "b\x10\x03", 6) + static_cast<char>('a' ^ 'b' ^ 0x13), true, "a\x10" "b"},
        {std::string("Init:\x10\x03\x14", 8), false, ""},
        {std::string("In\x10x", 4), false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        received.clear();
        Feed("\x02");
        EXPECT_EQ(Take(), "\x10");
        Feed(c.line);
        EXPECT_EQ(Take(), c.taken ? "\x10" : "\x15");
        EXPECT_EQ(received, c.taken ? std::vector<std::string>{c.data} : std::vector<std::string>{});
    }
    Feed("\x02");
    Take();
    Feed("ab");
    // The block stops after two characters. No byte arrives to wake the link, so Tick has to
    // notice the 250 ms of silence.
    now += std::chrono::milliseconds(250);
    link.Tick(now);
    EXPECT_EQ(Take(), "\x15") << "character time-out";
}

TEST_F(Sim3964Test, SendsAndRetriesAndKeepsItsBlockOnCollision)
{
    link.Queue(std::string("x\x10y", 3));
    link.Tick(now);
    EXPECT_EQ(Take(), "\x02");
    Feed("\x02");  // the peer asks too: the controller keeps waiting for DLE
    EXPECT_EQ(Take(), "");
    Feed("\x10");
    // The two 0x10 cancel, 'x' ^ 'y' is 0x01, and with 0x13 from DLE ETX the check is 0x12.
    const char check = static_cast<char>('x' ^ 0x10 ^ 0x10 ^ 'y' ^ 0x13);
    EXPECT_EQ(Take(), std::string("x\x10\x10y\x10\x03", 6) + check);
    Feed("\x15");  // refused: asks again
    EXPECT_EQ(Take(), "\x02");
    Feed("\x10");
    Take();
    Feed("\x10");
    EXPECT_TRUE(link.Idle());

    link.Queue("z");
    // Each step of 2100 ms outlasts the wait for an answer, so each Tick finds the attempt before
    // it failed. The Tick after the loop ends the last wait and drops the block.
    for (int i = 0; i < Sim3964::kAttempts; ++i) {
        link.Tick(now);
        now += std::chrono::milliseconds(2100);
    }
    link.Tick(now);
    EXPECT_TRUE(link.Idle()) << "dropped after six attempts";
}

TEST(SimBulkInTest, HeaderAndBlockRules)
{
    SimSettings settings;
    settings.maxBlock = 1000;
    settings.maxTotal = 2500;
    struct Case {
        const char* header;
        bool ok;
    };
    // The fields are block size, number of blocks and total. Three blocks of 1000 hold 2001 to
    // 3000 bytes: 2000 would fit in two and 3001 needs a fourth.
    const Case cases[] = {{"Block:1000:3:2001:", true},  {"Block:1000:3:2000:", false}, {"Block:1000:3:3001:", false},
                          {"Block:1001:1:1001:", false}, {"Block:1000:3:2500:", false}, {"Block:0:1:0:", false},
                          {"Block:x:1:1:", false},       {"Blick:1:1:1:", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        // 2500 lies within that range, so it is the lower cap that refuses this header. The others
        // run with 3000.
        settings.maxTotal = std::string(c.header) == "Block:1000:3:2500:" ? 2500 : 3000;
        SimBulkIn bulk(settings, false, 0);
        const auto answer = bulk.Header(c.header);
        EXPECT_EQ(answer.error.empty(), c.ok);
    }
    settings.maxTotal = 3000;
    SimBulkIn bulk(settings, false, 1);
    // The last constructor argument is 1 here and 0 above: the same valid header is refused once
    // and then taken.
    EXPECT_EQ(bulk.Header("Block:1000:3:2001:").reply, "0");
    EXPECT_EQ(bulk.Header("Block:1000:3:2001:").reply, "1");
    // The last block holds what is left, 2001 - 2000 = 1 byte. A number past the last block gives
    // 0.
    EXPECT_EQ(bulk.BlockLength(3), 1u);
    EXPECT_EQ(bulk.BlockLength(4), 0u);
    // Block 2 ahead of block 1 is refused and not kept, so it is sent again once block 1 is in.
    EXPECT_EQ(bulk.Block(2, std::string(1000, 'b')).reply, "0");
    EXPECT_EQ(bulk.Block(1, std::string(1000, 'a')).reply, "1");
    EXPECT_EQ(bulk.Block(2, std::string(1000, 'b')).reply, "1");
    EXPECT_EQ(bulk.Block(3, "c").reply, "1");
    EXPECT_EQ(bulk.GetStep(), SimBulkIn::Step::Ready);
    EXPECT_EQ(bulk.Data().size(), 2001u);
}

}  // namespace
}  // namespace qx::sim
