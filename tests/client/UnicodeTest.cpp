/*
 * Checks how UTF-8 text is measured, encoded and decoded, with malformed input as the main
 * concern. The tests are independent and rest on one rule: bytes that form no character turn into
 * the replacement character, which takes three bytes in UTF-8 and one UTF-16 code unit. Lengths
 * are therefore those of the repaired text, not of the input.
 */
#include "client/engine/Unicode.h"

#include <gtest/gtest.h>

namespace qx::client {
namespace {

TEST(UnicodeTest, ByteAndCharacterLengths) {
    struct Row {
        const char* text;
        int32_t bytes;
        int32_t characters;
    };
    // In the last row "a" and one replacement give 1 + 3 = 4 bytes and 1 + 1 = 2 characters,
    // although the input has three bytes.
    const Row rows[] = {
        {"abc", 3, 3},
        {"\xC3\xA4", 2, 1},                  // ä
        {"\xE2\x82\xAC", 3, 1},              // €
        {"\xF0\x9F\x98\x80", 4, 2},          // U+1F600: two UTF-16 code units
        {"", 0, 0},
        {"Gr\xC3\xB6\xC3\x9F" "e", 7, 5},    // Größe
        {"\xFF", 3, 1},                      // malformed: one replacement character
        {"a\xE2\x82", 4, 2},                 // cut-off sequence: one replacement character
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Unicode::Utf8ByteLength(rows[i].text), rows[i].bytes);
        EXPECT_EQ(Unicode::Utf16Length(rows[i].text), rows[i].characters);
    }
}

TEST(UnicodeTest, StringToUtf8GivesTheBytes) {
    EXPECT_EQ(Unicode::StringToUtf8("\xC3\xA4"), (std::vector<uint8_t>{0xC3, 0xA4}));
    EXPECT_TRUE(Unicode::StringToUtf8("").empty());
    // Both bytes of the overlong form are replaced separately: 2 x 3 = 6 bytes.
    EXPECT_EQ(Unicode::StringToUtf8("\xC0\x80"), (std::vector<uint8_t>{0xEF, 0xBF, 0xBD, 0xEF, 0xBF, 0xBD}));
}

TEST(UnicodeTest, Utf8ToStringConvertsOnlyWhatItIsGiven) {
    std::string text = "unchanged";
    // A refused count, zero included, must leave the target as it was.
    EXPECT_FALSE(Unicode::Utf8ToString("\xC3\xA4", 0, text));
    EXPECT_EQ(text, "unchanged");
    EXPECT_FALSE(Unicode::Utf8ToString("\xC3\xA4", 3, text));  // more than there is
    EXPECT_FALSE(Unicode::Utf8ToString("\xC3\xA4", -1, text));
    EXPECT_EQ(text, "unchanged");
    ASSERT_TRUE(Unicode::Utf8ToString("\xC3\xA4", 2, text));
    EXPECT_EQ(text, "\xC3\xA4");
    ASSERT_TRUE(Unicode::Utf8ToString("\xFF", 1, text));
    EXPECT_EQ(text, "\xEF\xBF\xBD");
    ASSERT_TRUE(Unicode::Utf8ToString("ab\xC3\xA4", 3, text));  // the count cuts the character
    EXPECT_EQ(text, "ab\xEF\xBF\xBD");
    // Encoded surrogates and overlong forms are malformed too.
    ASSERT_TRUE(Unicode::Utf8ToString("\xED\xA0\x80", 3, text));
    // One replacement for each of the three bytes.
    EXPECT_EQ(Unicode::Utf16Length(text), 3);
}

}  // namespace
}  // namespace qx::client
