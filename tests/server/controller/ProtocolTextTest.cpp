/*
 * Checks the text helpers of the controller protocol, from single numbers and fields up to block
 * headers and the framing of a byte stream. Most tests run a table of inputs against expected
 * results, with the weight on the limits: empty text, stray signs and spaces, and numbers beyond
 * an int. Bad text gives an empty optional, while FrameExtractor drops input or reports a fatal
 * error. Only NextField, through the view it shortens, and FrameExtractor carry anything from one
 * call to the next.
 */
#include "server/controller/ProtocolText.h"

#include <gtest/gtest.h>

namespace qx::protocol {
namespace {

TEST(ProtocolText, ScanIntReadsAsPercentD)
{
    struct Case {
        const char* text;
        std::optional<int> value;
    };
    // Leading space and a sign are taken and the rest after the digits is ignored, so " -7x" gives
    // -7. The lowest int is written as a difference because 2147483648 itself does not fit an int.
    const Case cases[] = {{"12", 12}, {" -7x", -7}, {"+3:", 3}, {"7T", 7}, {"T7", std::nullopt}, {"", std::nullopt},
                          {"2147483647", 2147483647}, {"2147483648", std::nullopt}, {"-2147483648", -2147483647 - 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ScanInt(c.text), c.value);
    }
    EXPECT_EQ(WholeInt("12"), 12);
    EXPECT_EQ(WholeInt("-1"), -1);
    EXPECT_FALSE(WholeInt("abc"));
    // WholeInt allows nothing after the digits, where ScanInt would stop and succeed.
    EXPECT_FALSE(WholeInt("1 "));
    EXPECT_FALSE(WholeInt(""));
}

TEST(ProtocolText, ReplyFieldsAndCounts)
{
    // Each call cuts one field off the front and moves the view past its ':'. The empty field
    // between the two colons is a value, not the end.
    std::string_view rest = "VList:2::x";
    EXPECT_EQ(NextField(rest), std::optional<std::string_view>("VList"));
    EXPECT_EQ(NextField(rest), std::optional<std::string_view>("2"));
    EXPECT_EQ(NextField(rest), std::optional<std::string_view>(""));
    EXPECT_EQ(NextField(rest), std::nullopt);
    EXPECT_EQ(rest, "x");  // a last field without ':' stays

    struct Case {
        const char* text;
        std::optional<int> value;
    };
    // Only digits count here: the sign and the leading space that ScanInt takes are refused.
    const Case cases[] = {{"0", 0}, {"17", 17}, {"2147483647", 2147483647}, {"2147483648", std::nullopt},
                          {"-1", std::nullopt}, {"+1", std::nullopt}, {" 1", std::nullopt}, {"1 ", std::nullopt},
                          {"", std::nullopt}, {"0x1", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CountField(c.text), c.value);
    }
}

TEST(ProtocolText, BlockHeaderAndItsLimit)
{
    struct Case {
        const char* header;
        bool read;
        int size, count;
        long long total;
        bool fits;  // within 100 bytes
    };
    // A missing or unreadable total reads as -1. Fits compares size times count with the limit: 10
    // * 3 = 30 fits in 100, 10 * 11 = 110 does not. The row of two largest ints must not wrap
    // round to a small product. A count of 0 fits, a size of 0 does not.
    const Case cases[] = {
        {"Block:10:3", true, 10, 3, -1, true},      {"Block:10:3:25", true, 10, 3, 25, true},
        {"Block: 10:+3:x", true, 10, 3, -1, true},  {"Block:10:11", true, 10, 11, -1, false},
        {"Block:0:3", true, 0, 3, -1, false},       {"Block:10:-1", true, 10, -1, -1, false},
        {"Block:10:0", true, 10, 0, -1, true},
        {"Block:2147483647:2147483647", true, 2147483647, 2147483647, -1, false},
        {"Block:10", false, 0, 0, 0, false},        {"Block:x:3", false, 0, 0, 0, false},
        {"Block:10:y", false, 0, 0, 0, false},      {"Block:", false, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        const auto header = ReadBlockHeader(c.header);
        ASSERT_EQ(header.has_value(), c.read);
        if (!header)
            continue;
        EXPECT_EQ(header->size, c.size);
        EXPECT_EQ(header->count, c.count);
        EXPECT_EQ(header->total, c.total);
        EXPECT_EQ(header->Fits(100), c.fits);
    }
}

TEST(ProtocolText, FramesOfAStreamWithHostileLengths)
{
    struct Case {
        std::vector<std::string> reads;
        std::vector<std::string> messages;
        bool fatal;
    };
    // The number in front is one more than the length of its text: 15 for the 14 characters of
    // "State:Stand-by". In the second row "1" and "5:St" join to start that frame, and the third
    // read ends it and brings a whole new one.
    const Case cases[] = {
        {{"15:State:Stand-by"}, {"State:Stand-by"}, false},
        {{"1", "5:St", "ate:Stand-by6:M:abc"}, {"State:Stand-by", "M:abc"}, false},
        {{"0:x6:M:abc", "6:M:def"}, {"M:def"}, false},          // a bad length drops the rest of its read
        {{"ab:x6:M:abc", "6:M:def"}, {"M:def"}, false},
        {{"99999999999999999999:"}, {}, true},
        {{"102:"}, {}, true},                                   // a message over the cap of 100
        {{"12345678901234567890123"}, {}, false},               // no ':' in 20 characters: dropped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reads.front());
        // One extractor serves all reads of a case, since a frame may be spread over several.
        FrameExtractor extractor(100);
        std::vector<std::string> messages;
        bool fatal = false;
        for (const auto& r : c.reads) {
            auto result = extractor.Feed(r);
            messages.insert(messages.end(), result.messages.begin(), result.messages.end());
            fatal |= result.fatal;
        }
        EXPECT_EQ(messages, c.messages);
        EXPECT_EQ(fatal, c.fatal);
        // Whatever came in, the text held back for later stays within the cap.
        EXPECT_LE(extractor.Pending(), 100u);
    }
}

}  // namespace
}  // namespace qx::protocol
