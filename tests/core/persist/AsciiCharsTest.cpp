#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/persist/AsciiChars.h"

// ASCII letters only change case; bytes of other letters (UTF-8 "Ä", "ß") stay, whatever
// the process locale (the tests run under a German one).
TEST(AsciiChars, CaseOfAsciiLettersOnly)
{
    const struct {
        std::string_view text;
        std::string_view lower;
        std::string_view upper;
    } rows[] = {
        {"", "", ""},
        {"Key-switch Open 09", "key-switch open 09", "KEY-SWITCH OPEN 09"},
        {"@[`{", "@[`{", "@[`{"},
        {"\xC3\x84rger \xC3\x9F", "\xC3\x84rger \xC3\x9F", "\xC3\x84RGER \xC3\x9F"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.text));
        EXPECT_EQ(qx::LowerAscii(row.text), row.lower);
        EXPECT_EQ(qx::UpperAscii(row.text), row.upper);
        EXPECT_TRUE(qx::EqualsNoCase(row.text, row.lower));
        EXPECT_TRUE(qx::EqualsNoCase(row.upper, row.text));
    }
    EXPECT_EQ(qx::ToLowerAscii(u'Q'), u'q');
    EXPECT_EQ(qx::ToUpperAscii(u'\u00E4'), u'\u00E4');
}

TEST(AsciiChars, EqualsNoCaseNeedsTheSameLetters)
{
    const struct {
        std::string_view a;
        std::string_view b;
    } rows[] = {
        {"days", "day"},
        {"Days", "dayz"},
        {"\xC3\xA4", "\xC3\x84"},  // "ä" and "Ä" are not ASCII
        {"@", "`"},  // one apart from 'A' and 'a'
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.a) + " / " + std::string(row.b));
        EXPECT_FALSE(qx::EqualsNoCase(row.a, row.b));
    }
}
