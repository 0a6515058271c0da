/*
 * Tests the gateway's text framing without a socket, reading from a MemorySource. A frame is a
 * decimal length, a colon and the payload, and the length counts that colon too. ReadFrame takes
 * one frame off the source, ParsePdo splits a report's payload into identifier and data, and
 * MakeFrame builds a frame for sending.
 */
#include "server/cancontrol/CANFraming.h"

#include <gtest/gtest.h>

#include "tests/server/cancontrol/MemorySource.h"

namespace qx::can {
namespace {

TEST(CANFramingTest, ReadsFramesAndRejectsMalformedOnes)
{
    // In "8:6:valid" the payload "6:valid" has 7 bytes, and the colon makes 8. So "1:" is a good
    // frame with an empty payload, while "0:" cannot even cover its colon. Malformed means the
    // length is unusable; Closed means the stream ended first.
    struct Row {
        std::string bytes;
        FrameResult result;
        std::string payload;
    } rows[] = {
        {"8:6:valid", FrameResult::Ok, "6:valid"},
        {"1:", FrameResult::Ok, ""},
        {"0:", FrameResult::Malformed, ""},
        {"12345678901234567890:abc", FrameResult::Malformed, ""},
        {std::string(31, '1'), FrameResult::Malformed, ""},
        {"9999999:short", FrameResult::Malformed, ""},   // beyond the frame limit: nothing allocated
        {"8:6:val", FrameResult::Closed, ""},             // the stream ends inside the payload
        {"8x6:valid", FrameResult::Malformed, ""},
        {":", FrameResult::Malformed, ""},
        {"", FrameResult::Closed, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.bytes.substr(0, 30));
        MemorySource source(row.bytes);
        // Starts non-empty so that the "1:" row shows the old content being replaced, not added
        // to.
        std::string payload = "old";
        EXPECT_EQ(ReadFrame(source, 0, payload), row.result);
        if (row.result == FrameResult::Ok) {
            EXPECT_EQ(payload, row.payload);
        }
    }
}

TEST(CANFramingTest, PayloadOverSeveralReads)
{
    // The 13 bytes take at least five receives, and the first brings just "11:", so the payload
    // must be gathered over several.
    MemorySource source("11:102:7:2:xy", 3);  // three bytes per receive
    std::string payload;
    ASSERT_EQ(ReadFrame(source, 0, payload), FrameResult::Ok);
    EXPECT_EQ(payload, "102:7:2:xy");
}

TEST(CANFramingTest, PdoReports)
{
    // A report reads 102, identifier, byte count, data. The count decides how much is taken:
    // "102:7:2:xyz" gives "xy" and drops the z, while a count of 5 with two bytes there is
    // refused.
    struct Row {
        std::string payload;
        bool valid;
        uint16_t id;
        std::string data;
    } rows[] = {
        {"102:7:2:xy", true, 7, "xy"},
        {"102:7:0:", true, 7, ""},
        {"102:7:2:xyz", true, 7, "xy"},
        {"102:7:5:xy", false, 0, ""},     // length beyond the bytes
        {"102:70000:1:x", false, 0, ""},  // no 16-bit identifier
        {"102:7:-1:x", false, 0, ""},
        {"5:7:2:xy", false, 0, ""},
        {"102:7:", false, 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.payload);
        const auto pdo = ParsePdo(row.payload);
        ASSERT_EQ(pdo.has_value(), row.valid);
        if (pdo) {
            EXPECT_EQ(pdo->id, row.id);
            EXPECT_EQ(pdo->data, row.data);
        }
    }
    // Six payload bytes and the colon give the length 7, the same rule ReadFrame applies.
    EXPECT_EQ(MakeFrame("6:abcd"), "7:6:abcd");
}

}  // namespace
}  // namespace qx::can
