/*
 * Checks the byte stream a device writes for moves and lines. A record has five bytes: a command,
 * then dx and dy as signed 16-bit values, low byte first. Begin writes command 1, MoveTo 2, LineTo
 * 4 and End 0x4C. Steps are relative to the last written position, which starts at the origin, so
 * a step too long for 16 bits is split into several records with the same command. Records and Hex
 * turn the stream into comparable form.
 */
#include "core/devices/CMCLOutDC.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Record {
    int command;
    int dx;
    int dy;
    friend bool operator==(const Record&, const Record&) = default;
};

std::vector<Record> Records(const std::string& bytes)
{
    EXPECT_EQ(bytes.size() % 5, 0u);
    std::vector<Record> records;
    for (std::size_t i = 0; i + 5 <= bytes.size(); i += 5) {
        // Going through unsigned char keeps bytes from 0x80 up from being sign-extended. The cast
        // to int16_t then restores the sign of the pair: F6 FF is 0xFFF6, which reads as -10.
        auto u = [&](std::size_t k) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[i + k])); };
        records.push_back({int(u(0)), int(int16_t(u(1) | (u(2) << 8))), int(int16_t(u(3) | (u(4) << 8)))});
    }
    return records;
}

std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (const char c : bytes) {
        // With a signed char, a byte such as C8 would be negative and index outside the digits.
        const auto b = static_cast<unsigned char>(c);
        if (!text.empty())
            text += ' ';
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

TEST(CMCLOutDCTest, ExactBytes)
{
    std::ostringstream out;
    CMCLOutDC dc(&out);
    dc.Begin();
    dc.MoveTo(100, 200, 2);
    dc.LineTo(150, 200);
    dc.LineTo(170, 200);  // beyond the announced total
    dc.End();
    EXPECT_EQ(Hex(out.str()), "01 00 00 00 00 02 64 00 C8 00 04 32 00 00 00 4C 00 00 00 00");
}

TEST(CMCLOutDCTest, JumpsWriteNothingAndTheNextMoveCoversThem)
{
    std::ostringstream out;
    CMCLOutDC dc(&out);
    dc.Begin();
    dc.MoveTo(0, 0, 2);
    dc.LineTo(10, -10);
    dc.JumpTo(500, 500);
    dc.JumpTo3D(600, 600, 5);
    // The jumps left the written position at (10, -10), so this move to (20, 20) is recorded as
    // the step 10, 30.
    dc.MoveTo(20, 20, 1);
    // The MoveTo announced just its own point; without one more, the following LineTo would be
    // beyond the total and write nothing.
    dc.AddPoints(1);
    dc.LineTo(25, 20);
    dc.SetParameter(ParamRef::Index(4));
    EXPECT_EQ(dc.GetCurrentParameter(), ParamRef::Index(4));
    EXPECT_EQ(Records(out.str()),
              (std::vector<Record>{{1, 0, 0}, {2, 0, 0}, {4, 10, -10}, {2, 10, 30}, {4, 5, 0}}));
}

TEST(CMCLOutDCTest, BeginStartsAgainAtTheOrigin)
{
    std::ostringstream out;
    CMCLOutDC dc(&out);
    dc.MoveTo(7, 7, 1);
    // Resets the position to the origin; otherwise the second MoveTo to the same point would give
    // a step of 0, 0.
    dc.Begin();
    dc.MoveTo(7, 7, 1);
    EXPECT_EQ(Records(out.str()), (std::vector<Record>{{2, 7, 7}, {1, 0, 0}, {2, 7, 7}}));
}

TEST(CMCLOutDCTest, LongMovesAreSplit)
{
    struct Case {
        int64_t dx, dy;
        std::vector<Record> expected;
    };
    // The longer axis sets the number of pieces, and both axes are divided by it. For 32768, 10
    // that is three pieces: 10922 and 3 twice, then the remainder, 10924 and 4. A step of 32767
    // still goes out whole.
    const Case cases[] = {
        {32767, -32767, {{4, 32767, -32767}}},
        {40000, 0, {{4, 13333, 0}, {4, 13333, 0}, {4, 13334, 0}}},
        {0, 40000, {{4, 0, 13333}, {4, 0, 13333}, {4, 0, 13334}}},
        {-70000, 0, {{4, -17500, 0}, {4, -17500, 0}, {4, -17500, 0}, {4, -17500, 0}}},
        {32768, 10, {{4, 10922, 3}, {4, 10922, 3}, {4, 10924, 4}}},
        {65534, 0, {{4, 21844, 0}, {4, 21844, 0}, {4, 21846, 0}}},
        {65535, 0, {{4, 16383, 0}, {4, 16383, 0}, {4, 16383, 0}, {4, 16386, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        std::ostringstream out;
        CMCLOutDC dc(&out);
        dc.WriteRecord(4, c.dx, c.dy);
        EXPECT_EQ(Records(out.str()), c.expected);
    }
}

// The last piece takes the division's rest; for long moves it would not fit 16 bits
// (9,000,000 in 276 pieces would end with 32800), so the rest is spread instead.
TEST(CMCLOutDCTest, VeryLongMovesStillFitAndAddUp)
{
    const int64_t moves[][2] = {{9000000, 0}, {0, -9000000}, {9000000, 4500000}, {2147483647, -2147483647}};
    for (const auto& move : moves) {
        SCOPED_TRACE(testing::Message() << move[0] << ", " << move[1]);
        std::ostringstream out;
        CMCLOutDC dc(&out);
        dc.WriteRecord(2, move[0], move[1]);
        const auto records = Records(out.str());
        // The sums are 64-bit so that adding up the pieces cannot overflow.
        int64_t sx = 0, sy = 0;
        for (const Record& r : records) {
            EXPECT_EQ(r.command, 2);
            sx += r.dx;
            sy += r.dy;
        }
        EXPECT_EQ(sx, move[0]);
        EXPECT_EQ(sy, move[1]);
        if (move[0] == 9000000 && move[1] == 0) {
            EXPECT_EQ(records.size(), 276u);
        }
    }
    // A full-range move through the device itself.
    std::ostringstream out;
    CMCLOutDC dc(&out);
    dc.MoveTo(-2147483647 - 1, 0, 2);
    // This step is 4294967295, more than 32 bits signed can hold, so the difference has to be
    // formed in 64 bits. Added to the first move of -2147483648 it gives 2147483647, the final x.
    dc.LineTo(2147483647, 0);
    int64_t sx = 0;
    for (const Record& r : Records(out.str()))
        sx += r.dx;
    EXPECT_EQ(sx, int64_t(2147483647));
}

TEST(CMCLOutDCTest, MissingOrFailedStreamWritesNothing)
{
    CMCLOutDC none(nullptr);
    none.Begin();
    none.MoveTo(1, 1, 2);
    none.LineTo(2, 2);
    none.End();

    std::ostringstream failed;
    // With badbit set the stream takes no output, so the calls have to pass without writing, as
    // they do with a null stream.
    failed.setstate(std::ios::badbit);
    CMCLOutDC dc(&failed);
    dc.Begin();
    dc.MoveTo(1, 1, 2);
    dc.LineTo(2, 2);
    dc.End();
    EXPECT_EQ(failed.str(), "");
}

}  // namespace
