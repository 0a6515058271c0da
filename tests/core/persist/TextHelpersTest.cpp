/*
 * Table-driven checks of the helpers that encode file names, split and trim texts, append a count
 * and convert between UTF-8 and UTF-16. Helpers that edit in place get a fresh std::string per
 * row, because the tables hold constant literals. The cases share no state and can run in any
 * order.
 */
#include <gtest/gtest.h>

#include "core/persist/TextHelpers.h"

namespace {

TEST(TextHelpers, EncodeFileName)
{
    struct Row {
        const char* in;
        const char* out;
        // The expected return value, true only when the text was altered. "a*b" gives false
        // because the star is left as it is.
        bool changed;
    };
    const Row rows[] = {
        {"a:b%c", "a%3Ab%25c", true},
        {"plain", "plain", false},
        {"", "", false},
        {"|<>\\/\"?:", "%7C%3C%3E%5C%2F%22%3F%3A", true},
        {"%3A", "%253A", true},  // an existing code is itself encoded
        {"a*b", "a*b", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.in);
        std::string text = r.in;
        EXPECT_EQ(EncodeFileName(text), r.changed);
        EXPECT_EQ(text, r.out);
    }
}

TEST(TextHelpers, HasInvalidFileNameChar)
{
    // The star counts as invalid here although EncodeFileName does not encode it, so an encoded
    // name can still fail this check.
    for (char c : std::string("|\"<>/\\:?*")) {
        SCOPED_TRACE(c);
        EXPECT_TRUE(HasInvalidFileNameChar(std::string("ab") + c + "cd"));
    }
    EXPECT_FALSE(HasInvalidFileNameChar(""));
    EXPECT_FALSE(HasInvalidFileNameChar("Job 1 (copy).tpl"));
}

TEST(TextHelpers, SplitTextToList)
{
    using List = std::vector<std::string>;
    // Only parts closed by a colon count: "a:b:c" yields a and b and drops c, while "::" yields
    // two empty parts.
    const std::pair<const char*, List> rows[] = {
        {"a:b:c", List{"a", "b"}}, {"a:b:", List{"a", "b"}}, {"abc", List{}},
        {"", List{}},              {"::", List{"", ""}},     {"x::y:", List{"x", "", "y"}},
    };
    for (const auto& [in, parts] : rows) {
        SCOPED_TRACE(in);
        EXPECT_EQ(SplitTextToList(in), parts);
    }
}

TEST(TextHelpers, StripParenthesisSuffix)
{
    // The cut is at the last opening parenthesis, closed or not. Outer blanks go only when there
    // is one, so " no suffix " keeps both of its own.
    const std::pair<const char*, const char*> rows[] = {
        {" Job (3) ", "Job"}, {"A (1) (2)", "A (1)"}, {" no suffix ", " no suffix "},
        {"(x)", ""},          {"Name(", "Name"},
    };
    for (const auto& [in, out] : rows) {
        SCOPED_TRACE(in);
        std::string text = in;
        StripParenthesisSuffix(text);
        EXPECT_EQ(text, out);
    }
}

TEST(TextHelpers, AppendCountColumn)
{
    std::u16string text = u"x";
    AppendCountColumn(text, 3);
    EXPECT_EQ(text, u"x\t(3) ");
    text = u"";
    AppendCountColumn(text, -12);
    EXPECT_EQ(text, u"\t(-12) ");
}

TEST(TextHelpers, UtfStringsAreEmptyOnFailure)
{
    EXPECT_EQ(Utf8ToCStringW("gr\xC3\xBC\xC3\x9F"), u"gr\u00FC\u00DF");
    EXPECT_EQ(Utf8ToCStringW("\xF0\x9F\x98\x80"), u"\U0001F600");
    EXPECT_EQ(Utf8ToCStringW(""), u"");
    // The cut-off sequence at the end discards the valid "bad " before it too, so a failure looks
    // the same as empty input.
    EXPECT_EQ(Utf8ToCStringW("bad \xC3"), u"");
    EXPECT_EQ(CStringWToUtf8(u"gr\u00FC\u00DF"), "gr\xC3\xBC\xC3\x9F");
    EXPECT_EQ(CStringWToUtf8(std::u16string(1, char16_t(0xD800))), "");
    EXPECT_EQ(CStringWToUtf8(u""), "");
}

TEST(TextHelpers, IsAsciiText)
{
    EXPECT_TRUE(IsAsciiText(""));
    // 0x7F is the last byte that counts as ASCII and 0x80 the first that does not.
    EXPECT_TRUE(IsAsciiText("Job_1 ~\x7F"));
    EXPECT_FALSE(IsAsciiText("gr\xC3\xBC"));
    EXPECT_FALSE(IsAsciiText("\x80"));
}

}  // namespace
