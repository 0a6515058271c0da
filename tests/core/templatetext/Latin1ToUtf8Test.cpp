/*
 * Checks the conversion of Latin-1 text to UTF-8: null stays null, bytes below 0x80 are kept and
 * the others become two bytes.
 */
#include "core/templatetext/Latin1ToUtf8.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(Latin1ToUtf8, NullGivesNull) { EXPECT_EQ(Latin1ToUtf8(nullptr), nullptr); }

TEST(Latin1ToUtf8, ConvertsEveryByte)
{
    struct Row {
        std::string latin1;
        std::string utf8;
    };
    // The literals are split after \xDF because a hex escape would take the following e as another
    // digit.
    const Row rows[] = {
        {"", ""},
        {"\xE9", "\xC3\xA9"},
        {"abc", "abc"},
        {"\x7F\x80", "\x7F\xC2\x80"},
        {"Stra\xDF" "e \xFF", "Stra\xC3\x9F" "e \xC3\xBF"},
        {"\xA0\xBF\xC0", "\xC2\xA0\xC2\xBF\xC3\x80"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.latin1);
        auto out = Latin1ToUtf8(row.latin1.c_str());
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(std::string(out.get()), row.utf8);
    }
}

TEST(Latin1ToUtf8, WholeRangeDoublesAtMost)
{
    // All 255 non-NUL bytes: 127 stay, 128 become two bytes, and the NUL closes it.
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    auto out = Latin1ToUtf8(all.c_str());
    ASSERT_NE(out, nullptr);
    const std::string utf8(out.get());
    ASSERT_EQ(utf8.size(), 127u + 2u * 128u);
    for (int b = 128; b < 256; ++b) {
        // The 127 single bytes come first, then two bytes for each value: 0xE9 is 233 and starts
        // at 127 + 210 = 337, as C3 A9.
        const std::size_t at = 127 + 2 * static_cast<std::size_t>(b - 128);
        EXPECT_EQ(static_cast<unsigned char>(utf8[at]), 0xC0 | (b >> 6)) << b;
        EXPECT_EQ(static_cast<unsigned char>(utf8[at + 1]), 0x80 | (b & 0x3F)) << b;
    }
}

}  // namespace
