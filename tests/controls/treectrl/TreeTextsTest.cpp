/*
 * Checks the free functions behind the tree's texts and images, without creating a control. They
 * cover marking times, column comparisons, base and search names, wildcard patterns, quoting,
 * conversion of host texts, and the choice and sharing of images. Most tests walk a table of
 * inputs with expected results.
 */
#include <gtest/gtest.h>

#include "controls/treectrl/TreeImages.h"
#include "controls/treectrl/TreeTexts.h"

namespace arbolix {
namespace {

TEST(TreeTexts, MarkingTimesInMilliseconds)
{
    struct Row {
        const char16_t* text;
        int64_t ms;
    };
    // The part after the colon counts in the next smaller unit: 1:30 h is 90 minutes, or 5400000
    // ms, but 1:30 s is one second and 30 ms, or 1030. Texts that cannot be read give 0.
    const Row rows[] = {
        {u"1:30 h", 5400000},
        {u"2:15 min", 135000},
        {u"2.5 s", 2500},
        {u"350 ms", 350},
        {u"x", 0},
        {u"", 0},
        {u"1:08 min", 68000},  // decimal, not an octal 0
        {u"0:09 min", 9000},
        {u"1:30 s", 1030},
        {u"12 s", 12000},
        {u"  7.9 ms", 7},
        {u"1e3 ms", 1000},
        {u"-2.5 s", -2500},
        {u"1e400 ms", 0},  // no 64-bit value
        {u"3", 0},         // no unit
    };
    // The trace adds the row's text to a failure message, since all rows share one expectation.
    for (const Row& row : rows) {
        SCOPED_TRACE(QString::fromUtf16(row.text).toStdString());
        EXPECT_EQ(row.ms, MarkingTimeToMs(row.text));
    }
}

TEST(TreeTexts, ColumnComparisons)
{
    struct Row {
        int column;
        const char16_t* a;
        const char16_t* b;
        int expected;
    };
    // Column 1 compares dates, 2 leading numbers, 3 marking times; 0 and 7 compare names in
    // reverse. A date that cannot be read makes the pair equal, so the result is 0 and not an
    // order by text.
    const Row rows[] = {
        {1, u"07.03.2024 09:05", u"01.01.2023 10:00", 1},
        {1, u"01.01.2023 10:00", u"07.03.2024 09:05", -1},
        {1, u"07.03.2024 09:05", u"07.03.2024 09:05", 0},
        {1, u"x", u"01.01.2023 10:00", 0},
        {1, u"31.02.2024 10:00", u"01.01.2023 10:00", 0},  // no such day
        {1, u"29.02.2024 10:00", u"01.03.2024 10:00", -1}, // a leap day
        {1, u"7.3.2024 9:05", u"01.01.2023 10:00", 0},     // fields of two characters
        {2, u"9", u"10", -1},
        {2, u"12 Vektoren", u"3", 1},
        {2, u"", u"0", 0},
        {3, u"1:30 h", u"2:15 min", 1},
        {3, u"350 ms", u"2.5 s", -1},
        {0, u"abc", u"ABD", 1},  // names the other way round
        {0, u"b", u"a", -1},
        {0, u"Name", u"name", 0},
        {7, u"b", u"a", -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(QString::fromUtf16(row.a).toStdString() + " / " + QString::fromUtf16(row.b).toStdString());
        EXPECT_EQ(row.expected, CompareColumn(row.column, QString::fromUtf16(row.a), QString::fromUtf16(row.b)));
    }
}

TEST(TreeTexts, BaseNamesAndSearchNames)
{
    EXPECT_EQ(QStringLiteral("Fonts"), BaseName(QStringLiteral("Fonts (3)")));
    // Only the last parenthesized part is cut here, whereas SearchName below cuts at the first and
    // leaves "Arial".
    EXPECT_EQ(QStringLiteral("Arial (12)"), BaseName(QStringLiteral(" Arial (12) (3)")).trimmed());
    EXPECT_EQ(QStringLiteral("Logos"), BaseName(QStringLiteral("Logos")));
    EXPECT_EQ(QStringLiteral(" (3)"), BaseName(QStringLiteral(" (3)"))) << "nothing before the parenthesis";
    EXPECT_EQ(QStringLiteral("a"), BaseName(QStringLiteral("  a  (x")));
    EXPECT_EQ(QStringLiteral("Arial"), SearchName(QStringLiteral(" Arial (12) (3)")));
    // Unlike BaseName, which keeps " (3)" as it is, SearchName returns an empty text when nothing
    // precedes the parenthesis.
    EXPECT_EQ(QString(), SearchName(QStringLiteral("(3)")));
    EXPECT_EQ(QStringLiteral("abc"), SearchName(QStringLiteral(" abc ")));
}

TEST(TreeTexts, PatternsMatchWholeNamesIgnoringCase)
{
    struct Row {
        const char* name;
        const char* pattern;
        bool match;
    };
    // A star stands for any run of characters, even none, and a question mark for exactly one. For
    // "abcbc" and "a*bc" the first "bc" is not the end of the name, so the star has to take in
    // more.
    const Row rows[] = {
        {"abc", "abc", true},   {"ABC", "abc", true},   {"abcd", "abc", false}, {"xabcx", "*abc*", true},
        {"abc", "*abc*", true}, {"abc", "a?c", true},   {"axc", "a?c", true},   {"ac", "a?c", false},
        {"abcbc", "a*bc", true}, {"ab", "a*bc", false}, {"", "*", true},       {"", "", true},
        {"a", "", false},       {"ÄBC", "äbc", true},   {"abc", "***", true},   {"aXbYc", "a*b*c", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " ~ " + row.pattern);
        EXPECT_EQ(row.match, MatchesPattern(QString::fromUtf8(row.name), QString::fromUtf8(row.pattern)));
    }
}

TEST(TreeTexts, QuotingAndTheHostsForm)
{
    EXPECT_EQ(QStringLiteral("\"a\\\"b\""), Quoted(QStringLiteral("a\"b")));
    EXPECT_EQ(QStringLiteral("\"c\\\\d\""), Quoted(QStringLiteral("c\\d")));
    EXPECT_EQ(QStringLiteral("Проба"), FromHostText(u"Проба"));
    // 0xD800 is half of a surrogate pair without its partner. The whole text becomes empty; the
    // valid "a" and "b" are not kept.
    const char16_t lone[] = {u'a', 0xD800, u'b'};
    EXPECT_TRUE(FromHostText(std::u16string_view(lone, 3)).isEmpty()) << "not a text of the host's form";
    EXPECT_EQ(u"Проба", ToHostText(QStringLiteral("Проба")));
}

// The trees show the images of the list as drawn, one set for every tree, and a null
// image outside the list.
TEST(TreeImages, SharedImagesAreTheDrawnOnes)
{
    // Runs one step past the list on both sides, so -1 and kImageCount check the null image.
    for (int index = -1; index <= kImageCount; ++index) {
        const QIcon shared = SharedTreeImage(index);
        if (index < 0 || index >= kImageCount) {
            EXPECT_TRUE(shared.isNull()) << index;
            continue;
        }
        ASSERT_FALSE(shared.isNull()) << index;
        EXPECT_EQ(TreeImage(index).pixmap(kImageSize).toImage(), shared.pixmap(kImageSize).toImage()) << index;
        // Equal cache keys mean that the second request returned the same icon and not a new
        // drawing with equal pixels.
        EXPECT_EQ(shared.cacheKey(), SharedTreeImage(index).cacheKey()) << "drawn once: " << index;
    }
    // Guards the comparison above, which would also pass if the images were all alike.
    EXPECT_NE(SharedTreeImage(0).pixmap(kImageSize).toImage(), SharedTreeImage(1).pixmap(kImageSize).toImage());
}

TEST(TreeImages, TypesToImages)
{
    // 0 and 65535 are the ends of the 16-bit range; like type 9, they fall back to image 0.
    const uint16_t types[] = {2, 3, 4, 5, 6, 7, 8, 9, 0, 65535};
    const int images[] = {2, 3, 5, 4, 1, 1, 1, 0, 0, 0};
    for (std::size_t i = 0; i < std::size(types); ++i)
        EXPECT_EQ(images[i], ImageOfItemType(types[i])) << types[i];
}

}  // namespace
}  // namespace arbolix
