/*
 * Checks the UTF-8 and UTF-16 conversions in both directions, on two levels. Utf8ToWide and
 * WideToUtf8 return an optional that is empty for null, empty or malformed input, while
 * qx::DecodeUtf8 and qx::EncodeUtf8 return a bool and fill an output string. Valid texts are
 * converted there and back, and malformed ones must be refused as a whole.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/persist/Utf.h"

namespace {

TEST(Utf8ToWide, ValidInput)
{
    struct Row {
        // A std::string and not a char pointer, because the last row holds a NUL in the middle and
        // would otherwise end after "a".
        std::string utf8;
        std::u16string utf16;
    };
    const Row rows[] = {
        {"abc", u"abc"},
        {"\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F", u"\u00E4\u00F6\u00FC\u00DF"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xEF\xBF\xBF", u"\uFFFF"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"\xD8\xA7\xD9\x84", u"\u0627\u0644"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        // The view carries the length, so the NUL inside the last row is converted like any other
        // character.
        const auto wide = Utf8ToWide(std::string_view(rows[i].utf8));
        ASSERT_TRUE(wide.has_value());
        EXPECT_EQ(*wide, rows[i].utf16);
        const auto back = WideToUtf8(std::u16string_view(*wide));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, rows[i].utf8);
    }
}

TEST(Utf8ToWide, NoneForNullEmptyOrInvalid)
{
    EXPECT_FALSE(Utf8ToWide(static_cast<const char*>(nullptr)).has_value());
    EXPECT_FALSE(Utf8ToWide("").has_value());
    const char* invalid[] = {
        "\x80",              // stray continuation byte
        "a\xBF",             // stray continuation after text
        "\xC0\x80",          // overlong NUL
        "\xC1\xBF",          // overlong
        "\xE0\x80\xAF",      // overlong three-byte
        "\xF0\x80\x80\xAF",  // overlong four-byte
        "\xED\xA0\x80",      // encoded high surrogate
        "\xED\xBF\xBF",      // encoded low surrogate
        "\xF4\x90\x80\x80",  // above U+10FFFF
        "\xF5\x80\x80\x80",  // lead byte never used
        "\xFF",              // not UTF-8 at all
        "\xC3",              // cut off
        "\xE2\x82",          // cut off
        "\xF0\x9F\x98",      // cut off
        "\xE2\x28\xA1",      // continuation missing
        "Gr\xFC\xDF",        // Latin-1 text
    };
    for (const char* text : invalid) {
        // The raw bytes are not valid UTF-8, so they are printed in escaped form to keep the
        // failure message readable.
        SCOPED_TRACE(testing::PrintToString(std::string(text)));
        EXPECT_FALSE(Utf8ToWide(text).has_value());
        std::u16string out;
        EXPECT_FALSE(qx::DecodeUtf8(text, out));
    }
}

TEST(WideToUtf8, NoneForNullEmptyOrLoneSurrogates)
{
    EXPECT_FALSE(WideToUtf8(static_cast<const char16_t*>(nullptr)).has_value());
    EXPECT_FALSE(WideToUtf8(u"").has_value());
    const std::u16string invalid[] = {
        std::u16string(1, char16_t{0xD800}),
        std::u16string(1, char16_t{0xDC00}),
        std::u16string{u'a', char16_t{0xD83D}},
        std::u16string{char16_t{0xD83D}, u'a'},
        std::u16string{char16_t{0xDE00}, char16_t{0xD83D}},  // halves reversed
        std::u16string{char16_t{0xD83D}, char16_t{0xD83D}, char16_t{0xDE00}},
    };
    // In the last row a valid pair follows a lone high half. The pair does not make up for it, and
    // the whole text is refused.
    for (size_t i = 0; i < std::size(invalid); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(WideToUtf8(std::u16string_view(invalid[i])).has_value());
    }
    EXPECT_EQ(WideToUtf8(u"\u00E4").value(), "\xC3\xA4");
}

TEST(Utf, CoreFunctionsRoundTripEveryCodePoint)
{
    std::u16string all;
    // Visits each code point below 0x10000 and then every 97th one, which still reaches all the
    // higher planes without building a huge string. NUL is left out by starting at 1.
    for (char32_t cp = 1; cp <= 0x10FFFF; cp += (cp < 0x10000 ? 1 : 97)) {
        if (cp >= 0xD800 && cp <= 0xDFFF)
            continue;
        if (cp < 0x10000) {
            all.push_back(static_cast<char16_t>(cp));
        } else {
            // Builds the surrogate pair by hand, independent of the code under test. For U+1F600
            // the rest is 0xF600, which gives 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
            all.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            all.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        }
    }
    std::string utf8;
    ASSERT_TRUE(qx::EncodeUtf8(all, utf8));
    std::u16string back;
    ASSERT_TRUE(qx::DecodeUtf8(utf8, back));
    EXPECT_EQ(back, all);
    // Empty input succeeds on this level, unlike in Utf8ToWide, and it must clear what the
    // previous call left in the output.
    EXPECT_TRUE(qx::DecodeUtf8("", back));
    EXPECT_TRUE(back.empty());
}

}  // namespace
