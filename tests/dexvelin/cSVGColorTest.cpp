/*
 * Checks how cSVG turns colour numbers into SVG text and back. A colour number holds red in its
 * lowest byte, then green, then blue, and -1 stands for no colour. Two tables cover each direction
 * by itself, a sweep feeds one direction into the other over all 24-bit numbers, and a last test
 * samples the keyword palette.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <set>
#include <string>
#include <vector>

#include "dexvelin/internal/cSVG.h"

TEST(cSVGColorTest, ColorText) {
    struct Row {
        int32_t value;
        const char* expected;
    };
    // Without a keyword the bytes are read from the bottom up: 0x0A141E gives 0x1E, 0x14, 0x0A,
    // hence 30, 20, 10. The top byte never shows in the text but prevents a keyword match, so
    // 0x01000000 is not black.
    const std::vector<Row> rows = {
        {0, "black"},           {65535, "yellow"},  {16776960, "aqua"},     {8421504, "gray"},
        {-1, "none"},           {0x0A141E, "rgb( 30, 20, 10)"},            {0x01000000, "rgb( 0, 0, 0)"},
        {16711935, "fuchsia"},  {11119017, "darkgray"}, {5197615, "darkslategray"},
        {6908265, "dimgray"},   {13882323, "lightgray"}, {10061943, "lightslategray"},
        {9470064, "slategray"}, {255, "red"},       {16777215, "white"},    {-2, "rgb( 254, 255, 255)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected);
        EXPECT_EQ(cSVG::sSVGColor(row.value), row.expected);
    }
}

TEST(cSVGColorTest, ColorByName) {
    struct Row {
        const char* name;
        int32_t expected;
    };
    // Text that can't be read gives 0, the same number as black. Parts are limited to 0..255 (300
    // gives 255, -5 gives 0), halves go to the even number (10.5 to 10, 11.5 to 12), and outer
    // blanks are dropped but a tab is not.
    const std::vector<Row> rows = {
        {" Red ", 255},           {"GREY", 8421504},         {"none", -1},
        {"rgb(10,20,30)", 1971210}, {" RGB(10,20,30)", 1971210}, {"rgb(1,2)", 0},
        {"nosuch", 0},            {"rgb(99999,0,0)", 0},     {"cyan", 16776960},
        {"Magenta", 16711935},    {"rgb( 30, 20, 10)", 660510}, {"rgb()", 0},
        {"rgb(1)", 0},            {"rgb(1,2,3", 0},          {"rgb(10.5,11.5,0)", 10 + 256 * 12},
        {"rgb(300,-5,255)", 255 + 65536 * 255},              {"rgb(1,2,3,)", 1 + 512 + 3 * 65536},
        {"rgb(1,2,3,4)", 0},      {"rgb(a,2,3)", 2 * 256 + 3 * 65536},  {"", 0},
        {"\tred", 0},             {"rgb(1e400,0,0)", 0},     {"None ", -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(cSVG::lColorByName(row.name), row.expected);
    }
}

// Every colour number in sixteen slices, so that the slices can run side by side.
class cSVGColorRoundTrip : public ::testing::TestWithParam<int32_t> {};

TEST_P(cSVGColorRoundTrip, EveryColorReadsBackFromItsText) {
    // The conversions run under the environment's locale, where a decimal comma could upset them;
    // the C locale is put back at the end.
    std::setlocale(LC_ALL, "");
    const int32_t first = GetParam() << 20;
    int32_t failures = 0;
    for (int32_t v = first; v < first + (1 << 20); ++v) {
        // Counting goes on after nine messages, so a broken conversion can't flood the log.
        if (cSVG::lColorByName(cSVG::sSVGColor(v)) != v && ++failures < 10) ADD_FAILURE() << v;
    }
    EXPECT_EQ(failures, 0);
    if (GetParam() == 0) {
        EXPECT_EQ(cSVG::lColorByName(cSVG::sSVGColor(-1)), -1);
    }
    std::setlocale(LC_ALL, "C");
}

INSTANTIATE_TEST_SUITE_P(Slices, cSVGColorRoundTrip, ::testing::Range(0, 16));

TEST(cSVGColorTest, Palette) {
    qx::dexvelin::LongArray colors;
    // Keywords sit at 1 to 147, and entry 0 is a filler holding 0.
    ASSERT_EQ(cSVG::GetPalette(colors), 147);
    ASSERT_EQ(colors.LBound(), 0);
    ASSERT_EQ(colors.UBound(), 147);
    EXPECT_EQ(colors[0], 0);
    EXPECT_EQ(colors[1], 16775408);   // aliceblue
    EXPECT_EQ(colors[8], 0);          // black
    EXPECT_EQ(colors[10], 16711680);  // blue
    EXPECT_EQ(colors[56], 32768);     // green
    EXPECT_EQ(colors[83], 65280);     // lime
    EXPECT_EQ(colors[120], 255);      // red
    EXPECT_EQ(colors[138], 8421376);  // teal
    EXPECT_EQ(colors[144], 16777215); // white
    EXPECT_EQ(colors[147], 3329434);  // yellowgreen
    // 147 keywords, 138 values: nine values carry two keywords.
    std::set<int32_t> distinct;
    for (int32_t i = 1; i <= 147; ++i) distinct.insert(colors[i]);
    EXPECT_EQ(distinct.size(), 138u);
}
