/*
 * Pins down how Arabic letters are shaped and how mixed-direction text is put into display order.
 * ShapeArabic and BidiReorder both rewrite the UTF-16 string they are given, so the tests work on
 * copies and compare the result. Tables of named rows fix exact outputs, and the last test feeds
 * seeded random units and checks lengths only. Where both steps are used, shaping runs first.
 */
#include <gtest/gtest.h>

#include <random>

#include "core/persist/Bidi.h"

namespace {

// Drops U+202A to U+202E, so an expectation need not say where reordering leaves them. Isolates
// such as U+2066 are kept.
std::u16string WithoutFormatting(const std::u16string& text)
{
    std::u16string out;
    for (char16_t c : text)
        if (c < 0x202A || c > 0x202E)
            out += c;
    return out;
}

TEST(Bidi, ShapeArabic)
{
    struct Row {
        const char* what;
        std::u16string in;
        std::u16string out;
    };
    const Row rows[] = {
        {"lam alef ligature", u"\u0644\u0627", u"\uFEFB"},
        {"three beh", u"\u0628\u0628\u0628", u"\uFE91\uFE92\uFE90"},
        {"latin", u"Latin 123", u"Latin 123"},
        {"lone alef", u"\u0627", u"\uFE8D"},
        {"hamza", u"\u0621", u"\uFE80"},
        {"beh lam alef", u"\u0628\u0644\u0627", u"\uFE91\uFEFC"},
        {"lam alef madda", u"\u0644\u0622", u"\uFEF5"},
        {"mark is transparent", u"\u0628\u064B\u0628", u"\uFE91\u064B\uFE90"},
        {"alef does not join forward", u"\u0627\u0628", u"\uFE8D\uFE8F"},
        {"blank breaks joining", u"\u0628 \u0628", u"\uFE8F \uFE8F"},
        {"empty", u"", u""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::u16string text = r.in;
        // The returned length counts units after shaping and can be below the input's: beh lam
        // alef goes in as three units and comes out as two, U+FE91 and the ligature U+FEFC.
        EXPECT_EQ(ShapeArabic(text), r.out.size());
        EXPECT_EQ(text, r.out);
    }
}

TEST(Bidi, IsArabicMark)
{
    for (char16_t c : {0x064B, 0x0650, 0x0655, 0x0670, 0x06E4})
        EXPECT_TRUE(IsArabicMark(c)) << std::hex << int(c);
    // Mostly direct neighbours of the marks above, such as U+064A before U+064B and U+0656 after
    // U+0655, so a range widened by one fails.
    for (char16_t c : {0x064A, 0x0656, 0x066F, 0x0671, 0x06E3, 0x06E5, 0x0041})
        EXPECT_FALSE(IsArabicMark(c)) << std::hex << int(c);
}

TEST(Bidi, BidiReorder)
{
    struct Row {
        const char* what;
        std::u16string in;
        // 0 is a left-to-right base, 1 right-to-left, and -1 takes the base from the first strong
        // letter.
        int direction;
        std::u16string out;
    };
    const Row rows[] = {
        {"arabic run in ltr line", u"ab \u0627\u0628 cd", 0, u"ab \u0628\u0627 cd"},
        {"latin only", u"abc def", 0, u"abc def"},
        {"latin in rtl line", u"abc", 1, u"abc"},
        {"rtl base puts the latin word last", u"ab \u0627", 1, u"\u0627 ab"},
        {"auto: first strong letter arabic", u"\u0627 ab", -1, u"ab \u0627"},
        {"auto: first strong letter latin", u"ab \u0627", -1, u"ab \u0627"},
        {"auto without strong letters", u"1 - 2", -1, u"1 - 2"},
        {"brackets mirror in rtl runs", u"\u0627(\u0628)", -1, u"(\u0628)\u0627"},
        {"digits keep their order", u"\u0627 12", 1, u"12 \u0627"},
        {"surrogate pair moves whole", u"\u0627\U0001F600\u0628", 1, u"\u0628\U0001F600\u0627"},
        {"empty", u"", -1, u""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::u16string text = r.in;
        BidiReorder(text, r.direction);
        EXPECT_EQ(text, r.out);
    }
}

TEST(Bidi, OverrideReversesLettersAndKeepsTheFormattingCharacters)
{
    std::u16string text = u"a\u202Exyz\u202Cb";
    BidiReorder(text, 0);
    // Seven units: a, the override, x, y, z, the closing U+202C and b.
    EXPECT_EQ(text.size(), 7u);
    EXPECT_EQ(WithoutFormatting(text), u"azyxb");

    text = u"\u202Bab\u202C";  // embedding only: letters stay left-to-right
    BidiReorder(text, 0);
    EXPECT_EQ(WithoutFormatting(text), u"ab");
}

TEST(Bidi, ShapeThenReorderGivesTheDisplayForms)
{
    // Shaping works on the logical order; reordering afterwards puts the final
    // form on the left.
    std::u16string text = u"x \u0628\u0628";
    ShapeArabic(text);
    BidiReorder(text, 0);
    EXPECT_EQ(text, u"x \uFE90\uFE91");
}

TEST(Bidi, ArbitraryUnitsNeverGrowTheText)
{
    std::mt19937 rng(7);
    // Mixes joining letters, a mark, unbalanced direction controls, lone surrogate halves and a
    // zero unit.
    const char16_t pool[] = {u'a', u' ', u'1', u'(', 0x0627, 0x0628, 0x0644, 0x064B, 0x05D0,
                             0x202A, 0x202B, 0x202C, 0x202D, 0x202E, 0x2066, 0xD800, 0xDC00,
                             0xFEFF, 0x0000, 0x200D};
    for (int round = 0; round < 2000; ++round) {
        std::u16string text;
        const int len = static_cast<int>(rng() % 40);
        for (int i = 0; i < len; ++i)
            text += (rng() % 4 == 0) ? static_cast<char16_t>(rng()) : pool[rng() % std::size(pool)];
        std::u16string reordered = text;
        // The cast comes before the subtraction, so a remainder of 0 gives -1 instead of wrapping
        // as unsigned.
        BidiReorder(reordered, static_cast<int>(rng() % 3) - 1);
        ASSERT_EQ(reordered.size(), text.size());
        std::u16string shaped = text;
        const size_t length = ShapeArabic(shaped);
        ASSERT_EQ(length, shaped.size());
        // Shaping may shorten the text through ligatures, while reordering must keep its length
        // exactly.
        ASSERT_LE(shaped.size(), text.size());
    }
}

}  // namespace
