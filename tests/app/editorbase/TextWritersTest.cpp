/*
 * Compares what CGraphTemplateTextGenerator and CUnitSettings write for units, fills, dates,
 * times, serials, shifts and text items with the expected text, mostly the whole string. MakeDate
 * and Item build fields with the same plain settings, so a test names just what it varies. The
 * fixture installs a profile for the length of one test, because CUnitSettings takes its unit from
 * there when it is constructed. Many tests reuse one string without clearing it, which also shows
 * that those writers replace the old content. The last test needs no fixture and checks copying of
 * a field reference.
 */
#include <gtest/gtest.h>

#include "app/editorbase/CGraphFillProperties.h"
#include "app/editorbase/CGraphTemplateTextGenerator.h"
#include "app/editorbase/CUnitSettings.h"
#include "app/screen/DeviceColours.h"
#include "core/graphics/fields/CDate.h"
#include "core/graphics/fields/CDynamicFieldRef.h"
#include "core/graphics/fields/CPrompt.h"
#include "core/graphics/fields/CSerial.h"
#include "core/graphics/fields/CShift.h"
#include "platform/sys/MemoryProfile.h"

namespace {

// Date codes: dd = 1 1, dot 34, mm 10 10, yy 14 14; time: hh 28 28, colon 38, mm 25 25.
std::unique_ptr<CDate> MakeDate(std::vector<int> items, CDateOffset offsets = {}, char type = 'D')
{
    auto date = std::make_unique<CDate>();
    date->SetFormat(items.data(), static_cast<int>(items.size()), offsets);
    date->SetType(type);
    // This name is the quoted "N" in the expected texts; it stands after the offsets and before
    // the uid.
    date->SetName("N");
    return date;
}

// Takes over the field. Font, height and alignment are what WriteTextItems compares between
// neighbouring items to decide which commands to repeat.
std::unique_ptr<CDynamicFieldRef> Item(std::unique_ptr<PDynamic> field, const char* font, float height,
                                       const char* align)
{
    auto item = std::make_unique<CDynamicFieldRef>();
    item->m_strFontName = font;
    item->m_fHeight = height;
    item->m_strAlignment = align;
    item->SetField(std::move(field));
    return item;
}

class TextWriters : public ::testing::Test {
protected:
    // The profile is handed over as a pointer to a member. gtest builds a new fixture for each
    // test, so a value written by one test is not seen by the next.
    void SetUp() override { SetAppProfile(&m_profile); }
    // Withdraws the pointer before m_profile is destroyed together with the fixture.
    void TearDown() override { SetAppProfile(nullptr); }
    qx::platform::MemoryProfile m_profile;
    CGraphTemplateTextGenerator m_gen;
};

}  // namespace

TEST_F(TextWriters, DefaultTemplateParamAndFillParam)
{
    // Nothing has been written to the profile yet, so the text below holds the defaults.
    CUnitSettings units;
    std::string text;
    units.GetTemplateParamText(text);
    EXPECT_EQ(text, "TemplateParam(0.000000,0.000000,2.000000,2.000000,ON,OFF,0.000000,0.000000,0,0,1,0)");

    CGraphFillProperties fill;
    m_gen.WriteFillParam(fill, text);
    // Unlike the TemplateParam text above, this one ends with a newline.
    EXPECT_EQ(text,
              "FillParam(SQUARE,NORMAL,YES,NO,100.000000, 1000.000000, 500.000000, 0.000000, 1, 45.000000, NO, YES, "
              "NO,O0.000000,A0.000000,A0.000000,0.000000,0.000000,BYES,SNO,MNO)\n");
    // Two different fill types share the word DOT. rfind with position 0 can match only at the
    // start, so the check is a prefix test.
    for (int type : {2, 3}) {
        fill.SetInt(CGraphFillProperties::kFillType, type);
        m_gen.WriteFillParam(fill, text);
        EXPECT_EQ(text.rfind("FillParam(DOT,", 0), 0u) << type;
    }
}

TEST_F(TextWriters, FillParamPositions)
{
    // Distinct numbers make a swapped position visible: 18 and 19 carry the prefix A and come
    // before the plain 16 and 17. Against the defaults, the three flags set to 1 turn three NO
    // into YES, and the cleared one turns BYES into BNO.
    CGraphFillProperties fill;
    using F = CGraphFillProperties;
    fill.SetInt(F::kInverted, 1);
    fill.SetInt(F::kFillingOn, 1);
    fill.SetFloat(F::kOutlineOffset, 1.5f);
    fill.SetFloat(F::kOutlineAccelerationBegin, 18);
    fill.SetFloat(F::kOutlineAccelerationEnd, 19);
    fill.SetFloat(F::kAccelerationBegin, 16);
    fill.SetFloat(F::kAccelerationEnd, 17);
    fill.SetInt(F::kBidirectional, 0);
    fill.SetInt(F::kFlag22, 1);
    fill.SetFloat(F::kUnnamed13, 99);  // not written
    std::string text;
    m_gen.WriteFillParam(fill, text);
    EXPECT_EQ(text,
              "FillParam(SQUARE,NORMAL,YES,YES,100.000000, 1000.000000, 500.000000, 0.000000, 1, 45.000000, YES, YES, "
              "NO,O1.500000,A18.000000,A19.000000,16.000000,17.000000,BNO,SNO,MYES)\n");
}

TEST_F(TextWriters, UnitFactorOnlyForInch)
{
    CUnitSettings units;
    // Only unit 1 converts, with 25.4; the other values, the negative one included, fall back to
    // 1.0.
    for (int unit : {0, 1, 2, -1}) {
        units.m_iUnit = unit;
        EXPECT_EQ(units.GetUnitFactor(), unit == 1 ? 25.4 : 1.0) << unit;
    }
    // Must come before the construction in the next line, since the new object picks the unit up
    // from the profile.
    m_profile.WriteProfileInt("Unit", "Unit", 1);
    EXPECT_EQ(CUnitSettings().GetUnitFactor(), 25.4);
}

TEST_F(TextWriters, DateTimeItemsAndOffsets)
{
    std::string text;
    // Each pair of equal codes gives one item. A date puts a bar after every item, a time puts it
    // in front of every item, hence the leading bar in the second text.
    m_gen.WriteDate(*MakeDate({1, 1, 34, 10, 10, 34, 14, 14}), text);
    EXPECT_EQ(text, "Date(dd|.|mm|.|yy|,\"N\")");
    m_gen.WriteTime(*MakeDate({28, 28, 38, 25, 25}, {}, 'T'), text);
    EXPECT_EQ(text, "Time(|hh|:|mm,\"N\")");

    struct Case {
        int days;
        int weeks;
        const char* part;
    } cases[] = {{14, 0, ",offset=2w"}, {10, 0, ",offset=10d"}, {-7, 0, ",offset=-1w"}, {0, 2, ",offset=2w"}};
    // Days that divide by 7 are written as weeks: 14 gives 2w and -7 gives -1w, while 10 stays
    // 10d. An offset given in weeks reads the same as its days would.
    for (const Case& c : cases) {
        CDateOffset offsets;
        offsets.days = c.days;
        offsets.weeks = c.weeks;
        m_gen.WriteDate(*MakeDate({1, 1}, offsets), text);
        EXPECT_EQ(text, std::string("Date(dd|") + c.part + ",\"N\")") << c.days;
    }
    CDateOffset all;
    all.months = 3;
    all.years = -1;
    // The sign is turned round in the output: -6 hours are written as daychange=6.
    all.hours = -6;  // the date changes at 6 o'clock
    auto date = MakeDate({16, 16, 16, 16}, all);
    // The quote inside the identifier has to come out doubled.
    date->SetUuid("a\"1");
    m_gen.WriteDate(*date, text);
    EXPECT_EQ(text, "Date(yyyy|,offset=3m,offset=-1y,daychange=6,\"N\",uid=\"a\"\"1\")");
}

TEST_F(TextWriters, CompiledFormatWalkStopsAtItsEnd)
{
    std::string text;
    // A name item whose end code is missing, and codes no table knows.
    m_gen.WriteDate(*MakeDate({3, 3, 3}), text);
    EXPECT_EQ(text, "Date(dn|,\"N\")");
    // 99 and the single 4 write nothing, and the walk still finds the dd between them.
    m_gen.WriteDate(*MakeDate({99, 1, 1, 4}), text);
    EXPECT_EQ(text, "Date(dd|,\"N\")");
    // One code 16 yields the same yyyy as the full run of four, so the walk must stop at the item
    // count instead of stepping over it.
    m_gen.WriteDate(*MakeDate({16}), text);  // cut in the middle of an item
    EXPECT_EQ(text, "Date(yyyy|,\"N\")");
    // Without a format there is no Date( frame at all, and the text of the previous call is gone.
    CDate empty;
    m_gen.WriteDate(empty, text);
    EXPECT_EQ(text, "");
}

TEST_F(TextWriters, ConstantEolAndQuotes)
{
    std::string text;
    // The temporary prompt lives until the end of the statement, which is long enough for the raw
    // pointer passed here.
    m_gen.WriteDynamic(nullptr, CPrompt::MakeConstant("a\"b").get(), text);
    EXPECT_EQ(text, "\"a\"\"b\"\n");
    CPrompt eol;
    eol.SetType('E');
    // Emptied by hand before this writer is called again, so the result does not depend on whether
    // it appends.
    text.clear();
    m_gen.WriteDynamic(nullptr, &eol, text);
    EXPECT_EQ(text, "EOL ");
    // Every quote is doubled by itself, even where two already stand together: three quotes become
    // six.
    EXPECT_EQ(CGraphTemplateTextGenerator::DoubleQuotes("\"x\"\""), "\"\"x\"\"\"\"");
}

TEST_F(TextWriters, SerialAndShift)
{
    CSerial serial;
    // The start value 1 is written as 01, filled with a zero to two digits; the limit 99 already
    // has them.
    serial.SetParameters("1", "99", 1, 2, 2, true, '0', '9', true);
    serial.SetName("s\"n");
    serial.SetUuid("u1");
    std::string text;
    m_gen.WriteSerial(serial, text);
    EXPECT_EQ(text, "Serial(\"01\",\"99\",1,2,zero,0,9,\"s\"\"n\",ON,uid=\"u1\")");

    // The start time of the first code is not written; its text opens the list and each later code
    // adds time and text. Hours and minutes are not padded, so 6 o'clock reads 6:0.
    CShift shift({CShiftCode(0, 0, 0, "N"), CShiftCode(0, 6, 0, "A"), CShiftCode(0, 14, 30, "B\"")});
    m_gen.WriteShift(shift, text);
    EXPECT_EQ(text, "Shift(\"N\",6:0,\"A\",14:30,\"B\"\"\")");
    // In this mode each written time gets a third number, 0 here.
    shift.SetWeekdayMode(true);
    m_gen.WriteShift(shift, text);
    EXPECT_EQ(text, "Shift(\"N\",6:0:0,\"A\",14:30:0,\"B\"\"\")");
}

TEST_F(TextWriters, TextItemsFieldAndAlignment)
{
    std::vector<std::unique_ptr<CDynamicFieldRef>> items;
    items.push_back(Item(CPrompt::MakeConstant("AB"), "F", 2, "Left"));
    std::string text;
    EXPECT_TRUE(m_gen.WriteTextItems(items, text, false, 10, false));
    EXPECT_EQ(text, "Font(\"F\",0)\nField(10.000000)\nAlign(Left)\nHeight(2.000)\n\"AB\"\nField(0)\n");

    // The second item shares font and height with the first, so only its alignment is written. The
    // third changes the font, which brings Field(0) and repeats alignment and height; no further
    // Field(0) follows at the end.
    items.push_back(Item(CPrompt::MakeConstant("C"), "F", 2, "Center"));
    items.push_back(Item(CPrompt::MakeConstant("D"), "G", 3, "Left"));
    EXPECT_TRUE(m_gen.WriteTextItems(items, text, false, 10, false));
    EXPECT_EQ(text,
              "Font(\"F\",0)\nField(10.000000)\nAlign(Left)\nHeight(2.000)\n\"AB\"\nAlign(Center)\n\"C\"\n"
              "Font(\"G\",0)\nField(0)\nAlign(Left)\nHeight(3.000)\n\"D\"\n");

    // With the last argument true, FIXED_WIDTH leads and Field comes before Font. The closing
    // Field(0) with its newline is 9 characters long, hence the 9 below.
    EXPECT_TRUE(m_gen.WriteTextItems(items, text, false, 5, true));
    EXPECT_EQ(text.rfind("FIXED_WIDTH\nField(5.000000)\nFont(\"F\",0)\nAlign(Left)\n", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 9), "Field(0)\n");
}

TEST(DynamicFieldRef, CloneKeepsOrRenewsTheIdentifier)
{
    CDynamicFieldRef item;
    item.m_strFontName = "F";
    item.m_bSystemFont = 1;
    item.m_fHeight = 2.5f;
    item.m_strAlignment = "Block";
    auto date = MakeDate({1, 1});
    date->SetUuid("aold");
    item.SetField(std::move(date));
    for (bool renew : {true, false}) {
        std::unique_ptr<CDynamicFieldRef> copy = item.Clone(renew);
        ASSERT_NE(copy->GetField(), nullptr);
        // The copy must hold a field object of its own, not share the one of the source.
        EXPECT_NE(copy->GetField(), item.GetField());
        // One line covers both passes: the identifier differs from the old one exactly when
        // renewal was asked for.
        EXPECT_EQ(std::string(copy->GetField()->GetUuid()) != "aold", renew);
        EXPECT_EQ(copy->m_strFontName, "F");
        EXPECT_EQ(copy->m_bSystemFont, 1);
        EXPECT_EQ(copy->m_fHeight, 2.5f);
        EXPECT_EQ(copy->m_strAlignment, "Block");
    }
    // A reference without a field can be cloned too, even when a new identifier is asked for.
    CDynamicFieldRef none;
    EXPECT_EQ(none.Clone(true)->GetField(), nullptr);
}
