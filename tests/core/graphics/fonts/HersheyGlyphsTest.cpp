// Reading Hershey's glyph data in James Hurt's format.
#include <gtest/gtest.h>

#include <string>

#include "core/graphics/fonts/internal/HersheyGlyphs.h"

using qx::strokefont::Glyph;
using qx::strokefont::ParseHershey;

namespace {

std::string Strokes(const Glyph& glyph)
{
    std::string text;
    for (const auto& stroke : glyph.strokes) {
        text += "|";
        for (const auto& p : stroke)
            text += " " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y));
    }
    return text;
}

}  // namespace

// Bounds first, " R" lifts the pen, a glyph may run on over a line break; the letters
// are offsets from 'R'.
TEST(HersheyGlyphs, BoundsStrokesAndWrappedGlyphs)
{
    const std::string data =
        "12345  1JZ\n"
        "  501  9I[RFJ[ RRFZ[ RMTWT\n"
        "    7  9I[RFJ[ RRF\nZ[ RMTWT\r\n";
    std::string error;
    const auto glyphs = ParseHershey(data, &error);
    ASSERT_TRUE(glyphs) << error;
    ASSERT_EQ(glyphs->size(), 3u);
    EXPECT_EQ((*glyphs)[0].left, -8);
    EXPECT_EQ((*glyphs)[0].right, 8);
    EXPECT_TRUE((*glyphs)[0].strokes.empty());
    EXPECT_EQ((*glyphs)[1].Advance(), 18);
    EXPECT_EQ(Strokes((*glyphs)[1]), "| 0,-12 -8,9| 0,-12 8,9| -5,2 5,2");
    EXPECT_EQ(Strokes((*glyphs)[2]), Strokes((*glyphs)[1]));
}

TEST(HersheyGlyphs, MalformedDataIsRefusedWithTheGlyph)
{
    const struct {
        const char* data;
        const char* where;
    } rows[] = {
        {"12345  9I[RFJ[ RRFZ[", "glyph 1"},    // cut short
        {"12345  1JZ\nabcde  1JZ", "glyph 2"},  // no number
        {"12345  0", "glyph 1"},                // no bounds
        {"12345  1ZJ", "glyph 1"},              // right before left
        {"12345  2JZR\x01", "glyph 1"},         // a control character
        {"12345 -1JZ", "glyph 1"},
    };
    for (const auto& row : rows) {
        std::string error;
        EXPECT_FALSE(ParseHershey(row.data, &error)) << row.data;
        EXPECT_EQ(error.rfind(row.where, 0), 0u) << error;
    }
    EXPECT_TRUE(ParseHershey("")->empty());
}
