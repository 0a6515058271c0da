/*
 * Checks that CFontCache hands out the same pointer for the same request and a new entry once a
 * property differs. Fonts are compared by face, height and weight, pens by colour, style and
 * width. The last test looks at the font families behind the faces.
 */
#include <gtest/gtest.h>

#include <QFontInfo>

#include "app/ui/controls/CFontCache.h"

TEST(CFontCache, OneEntryPerFaceHeightAndWeight)
{
    CFontCache cache;
    CFont* bold = cache.GetFont("Arial Unicode MS", 16, 700);
    // The pointers are compared, not the contents: a second request has to find the stored entry,
    // and the count stays at 1.
    EXPECT_EQ(bold, cache.GetFont("Arial Unicode MS", 16, 700));
    EXPECT_EQ(1, cache.FontCount());
    CFont* normal = cache.GetFont("Arial Unicode MS", 16, 400);
    EXPECT_NE(bold, normal);
    EXPECT_EQ(2, cache.FontCount());
    EXPECT_NE(bold, cache.GetFont("Arial Unicode MS", 17, 700));
    EXPECT_EQ("Arial Unicode MS", bold->GetLogFont().face);
    EXPECT_EQ(16, bold->GetLogFont().height);
    EXPECT_EQ(700, bold->GetLogFont().weight);
}

TEST(CFontCache, OnePenPerColourStyleAndWidth)
{
    CFontCache cache;
    CPen* red = cache.GetPen(0x0000FF, 0, 1);
    EXPECT_EQ(red, cache.GetPen(0x0000FF, 0, 1));
    EXPECT_EQ(1, cache.PenCount());
    EXPECT_NE(red, cache.GetPen(0x0000FF, 0, 2));
    EXPECT_NE(red, cache.GetPen(0x0000FE, 0, 1));
    EXPECT_EQ(0x0000FFu, red->color);
    EXPECT_EQ(1, red->width);
}

TEST(CFontCache, TheProcessWideCacheKeepsItsEntries)
{
    CFont* font = GetFontCache()->GetFont("Arial", 12, 400);
    // GetFontCache gives one shared cache, so fonts obtained through separate calls are the same
    // objects.
    EXPECT_EQ(GetFontCache(), GetFontCache());
    EXPECT_EQ(font, GetFontCache()->GetFont("Arial", 12, 400));
}

TEST(CFontCache, TheFacesStandForInstalledFamilies)
{
    CFontCache cache;
    const struct {
        const char* face;
        // The families have to be installed on the machine that runs the test, as QFontInfo
        // reports the font really used and not the one asked for.
        const char* family;
    } rows[] = {{"Arial Unicode MS", "DejaVu Sans"}, {"Arial", "Liberation Sans"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.face);
        const QFontInfo info(cache.GetFont(row.face, 16, 700)->GetQFont());
        EXPECT_EQ(QString(row.family), info.family());
        EXPECT_EQ(16, info.pixelSize());
        EXPECT_TRUE(info.bold());
    }
    // The animated button's hover weight is drawn in the heaviest there is.
    EXPECT_EQ(900, cache.GetFont("Arial", 35, 1400)->GetQFont().weight());
}
