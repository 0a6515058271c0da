/*
 * Tests the layer grid's rules as plain functions on CLayer objects and lists of LayerGridRow,
 * without opening a dialog. Tables of inputs and expected results cover sorting and text parsing,
 * while the visible and lock toggles run as a sequence on the same layers. Each test builds its
 * own data, so no state passes between them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/editcmds/layout/LayerGrid.h"
#include "app/editorbase/CLayer.h"
#include "app/editorbase/CLayerList.h"

using namespace qx::editcmds;

namespace {

std::vector<std::string> Names(const std::vector<LayerGridRow>& rows)
{
    std::vector<std::string> names;
    for (const auto& r : rows)
        names.push_back(r.name);
    return names;
}

TEST(LayerGridModel, SortIsStableAndComparesNumbersOrTextByColumn)
{
    struct Case {
        int column;
        bool ascending;
        std::vector<std::string> keys;
        std::vector<std::string> expected;  // names are the keys with their place
    };
    // Descending is not ascending read backwards: for the keys 5, 1, 5, 1 a reversed list would
    // put 5@2 before 5@0 and fail here.
    const Case cases[] = {
        // MSeq compares as numbers: "10" after "9".
        {kColMSeq, true, {"10", "9", "1"}, {"1@2", "9@1", "10@0"}},
        // Equal keys keep their order, both ways.
        {kColDelay, true, {"5", "1", "5", "1"}, {"1@1", "1@3", "5@0", "5@2"}},
        {kColDelay, false, {"5", "1", "5", "1"}, {"5@0", "5@2", "1@1", "1@3"}},
        // Names compare as text without case.
        {kColName, true, {"beta", "Alpha", "alpha"}, {"Alpha@1", "alpha@2", "beta@0"}},
        // A check column's "%d" keys compare as text.
        {kColVisible, false, {"0", "1", "0"}, {"1@1", "0@0", "0@2"}},
        // The count column reads "?" as 0.
        {kColCount, true, {"2", "?", "1"}, {"?@1", "1@2", "2@0"}},
    };
    for (const Case& c : cases) {
        // The index after the @ tells equal keys apart once they are sorted; the bare key is
        // passed beside the name.
        std::vector<LayerGridRow> rows;
        for (std::size_t i = 0; i < c.keys.size(); ++i)
            rows.push_back({static_cast<int>(i), c.keys[i] + "@" + std::to_string(i), c.keys[i]});
        SortLayerRows(rows, c.column, c.ascending);
        EXPECT_EQ(Names(rows), c.expected) << "column " << c.column;
    }
}

// The last argument carries the component count: -1 means unknown and shows as "?", 12 shows as it
// is. The numeric fields hold different values, so a column that read the wrong field would fail.
TEST(LayerGridModel, CellTextsAndKeys)
{
    CLayer layer;
    layer.m_iMSeq = 3;
    layer.m_iVSeq = 2;
    layer.m_iIndexLevel = 4;
    layer.m_iDelay = 25;
    layer.m_iRepeat = 7;
    layer.m_uColour = 0x0000FF;
    layer.m_bUnlocked = false;
    EXPECT_EQ(LayerCellText(layer, kColCount, -1), "?");
    EXPECT_EQ(LayerCellText(layer, kColCount, 12), "12");
    EXPECT_EQ(LayerCellText(layer, kColMSeq, 0), "3");
    EXPECT_EQ(LayerCellText(layer, kColIndex, 0), "4");
    EXPECT_EQ(LayerCellText(layer, kColVSeq, 0), "2");
    EXPECT_EQ(LayerCellText(layer, kColDelay, 0), "25");
    EXPECT_EQ(LayerCellText(layer, kColMark, 0), "7");
    // The field stores "unlocked" but the column shows "locked", so false gives a check of 1 and
    // the sort key "1".
    EXPECT_EQ(LayerCellCheck(layer, kColLock), 1);
    EXPECT_EQ(LayerSortKey(layer, kColLock, 0), "1");
    EXPECT_EQ(LayerSortKey(layer, kColColour, 0), "255");

    struct Scripts {
        const char* start;
        const char* end;
        const char* mark;
    };
    // One layer runs through the four cases, so both scripts are set anew each time. Without
    // scripts the mark is a single space, not an empty text.
    for (const Scripts& s : {Scripts{"", "", " "}, Scripts{"a", "", "S"}, Scripts{"", "b", "E"}, Scripts{"a", "b", "S/E"}}) {
        layer.m_strStartScript = s.start;
        layer.m_strEndScript = s.end;
        EXPECT_EQ(LayerCellText(layer, kColScript, 0), s.mark);
    }
}

TEST(LayerGridModel, HeaderWidthsFollowTheirTexts)
{
    EXPECT_EQ(LayerColumnDefaultWidth(kColName), 110);
    EXPECT_EQ(LayerColumnDefaultWidth(kColCount), 30);
    // These widths grow by eight per header character: eight letters plus 25 give 89, five letters
    // plus 30 give 70.
    EXPECT_EQ(LayerColumnDefaultWidth(kColVisible), 8 * 8 + 25);   // "Sichtbar"
    EXPECT_EQ(LayerColumnDefaultWidth(kColDelay), 8 * 5 + 30);     // "Delay"
    EXPECT_EQ(LayerColumnHeader(kColMark), "Markierung");
}

TEST(LayerGridModel, CheckRules)
{
    CLayer active, other;
    active.m_bActive = true;
    EXPECT_FALSE(ToggleLayerVisible(active));
    EXPECT_TRUE(active.m_bVisible);

    // The steps on this layer build on each other: it ends up visible but locked, the state the
    // last toggle of the test needs in order to unlock it.
    ASSERT_TRUE(ToggleLayerVisible(other));
    EXPECT_FALSE(other.m_bVisible);
    EXPECT_FALSE(other.m_bUnlocked) << "hidden means locked";
    ASSERT_TRUE(ToggleLayerVisible(other));
    EXPECT_TRUE(other.m_bVisible);
    EXPECT_FALSE(other.m_bUnlocked) << "shown again stays locked";

    CLayer hidden;
    hidden.m_bVisible = false;
    EXPECT_FALSE(ToggleLayerLock(hidden));
    EXPECT_FALSE(ToggleLayerLock(active));
    EXPECT_TRUE(ToggleLayerLock(other));
    EXPECT_TRUE(other.m_bUnlocked);
}

TEST(LayerGridModel, TransparencyTexts)
{
    struct Typed {
        const char* text;
        int value;  // -1: refused
    };
    // Text still being typed is read leniently: percent signs and blanks at the end are dropped,
    // an empty field counts as 0 and 12.5 is cut to 12.
    for (const Typed& t : {Typed{"30 %", 30}, Typed{"30%%  ", 30}, Typed{"", 0}, Typed{"100", 100}, Typed{"150", -1},
                           Typed{"3a", -1}, Typed{"-5", -1}, Typed{"12.5", 12}}) {
        const auto value = ParseTypedTransparency(t.text);
        EXPECT_EQ(value.value_or(-1), t.value) << t.text;
    }
    // On leaving the field an empty text or a lone percent sign is refused, where typing took the
    // empty text as 0.
    for (const Typed& t : {Typed{"40 %", 40}, Typed{"  7", 7}, Typed{"150 %", -1}, Typed{"-1", -1}, Typed{"%", -1},
                           Typed{"", -1}}) {
        const auto value = ParseLeftTransparency(t.text);
        EXPECT_EQ(value.value_or(-1), t.value) << t.text;
    }
    CLayer layer;
    SetLayerTransparency(layer, 30);
    EXPECT_EQ(layer.m_iOpacity, 70);
    // 70 percent of 255 is 178.5, cut to 178.
    EXPECT_EQ(layer.m_iAlpha, 178);
    EXPECT_EQ(LayerTransparency(layer), 30);
    EXPECT_EQ(TransparencyText(30), "30 %");
}

TEST(LayerGridModel, ColourChoicesUseBlue254)
{
    // Red sits in the low byte and blue in the high one, so 0xFE0000 is blue at 254. The order
    // counts up with blue as the lowest bit, then green, then red, which puts red at index 4.
    const std::vector<std::uint32_t> expected = {0x000000, 0xFE0000, 0x00FF00, 0xFEFF00,
                                                 0x0000FF, 0xFE00FF, 0x00FFFF, 0xFEFFFF};
    EXPECT_EQ(LayerColourChoices(), expected);
    EXPECT_EQ(LayerColourFromDialog(0xFF0000), 0xFE0000u);
    EXPECT_EQ(LayerColourFromDialog(0x123456), 0x123456u);
}

TEST(LayerGridModel, NamesWithoutQuotes)
{
    EXPECT_TRUE(IsValidLayerName("Ebene 2"));
    EXPECT_FALSE(IsValidLayerName(""));
    EXPECT_FALSE(IsValidLayerName("a\"b"));
}

}  // namespace
