/*
 * Checks the listing of installed font families: the names are sorted and unique, and the font
 * library finds a face file for each. It needs DejaVu Sans installed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/fonts/FontFamilies.h"
#include "platform/fonts/FontLibrary.h"
#include "platform/sys/Utf16.h"

namespace {

TEST(GetInstalledFontFamilies, CountThenNamesSortedEachOnce)
{
    // Without an array the call only counts, which gives the size for the second call.
    int n = qx::GetInstalledFontFamilies();
    ASSERT_GT(n, 0);
    std::vector<std::u16string> names(static_cast<std::size_t>(n));
    EXPECT_EQ(qx::GetInstalledFontFamilies(names), n);
    EXPECT_EQ(std::count(names.begin(), names.end(), u"DejaVu Sans"), 1);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    // In a sorted list equal names are neighbours, so this finds any duplicate.
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
    // Every family listed is one the font library opens.
    for (const std::u16string& name : names) {
        std::string utf8 = qx::platform::Utf16ToUtf8(name);
        SCOPED_TRACE(utf8);
        qx::FaceFile file;
        EXPECT_TRUE(qx::FindFaceFile(utf8, file));
        EXPECT_EQ(file.family, utf8);
    }
}

TEST(GetInstalledFontFamilies, ShortArrayIsFilledOnlyAsFarAsItGoes)
{
    std::vector<std::u16string> two(2, u"unchanged");
    // The span covers only the first of two strings; the second would reveal a write past its end.
    int n = qx::GetInstalledFontFamilies(std::span<std::u16string>(two.data(), 1));
    EXPECT_GT(n, 0);
    EXPECT_NE(two[0], u"unchanged");
    EXPECT_EQ(two[1], u"unchanged");
}

}  // namespace
