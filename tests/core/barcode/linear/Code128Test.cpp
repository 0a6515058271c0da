/*
 * Tests the Code 128 class from its symbol values up to rendered images that independent decoders
 * read back. The first tests set modes and data, encode, and compare the value list or the result
 * of a content check. The middle ones generate records, one per symbol character plus the quiet
 * zones of an inverse symbol, and count their strokes or measure the width. The GS1 tests follow
 * the "~1" escape and the identifiers into symbol values and readable text. The render tests draw
 * the records into a grey image for ZXing, ZBar and a comparison with libzint. Modes and data
 * shape the symbol, so they are set before it is encoded or generated.
 */
#include "core/barcode/linear/CBC128.h"

#include "tests/core/barcode/BarcodeTestKit.h"
#include "tests/support/barcode/Decoders.h"
#include "tests/support/barcode/ZintOracle.h"

#include <gtest/gtest.h>
#include <zint.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using qx::test::DecodedSymbol;
using qx::test::GreyImage;
using qx::test::ItemOf;
using qx::test::MakeParameterSet;
using qx::test::Owning;
using qx::test::Records;
using qx::test::StrokesOf;

namespace {

using Code128 = Owning<CBC128>;

// Encodes with a fresh object, so no state passes from one case to the next. A code set of -1
// leaves the choice to the encoder, while 0, 1 and 2 force A, B and C.
std::vector<int> Values(const std::string& data, bool gs1 = false, int codeSet = -1)
{
    CBC128 barcode;
    barcode.SetGS1(gs1);
    barcode.SetCodeSet(codeSet);
    barcode.SetData(data.data(), static_cast<int>(data.size()));
    barcode.Encode();
    // Copies the list, which therefore outlives the local barcode, and widens it to int so that a
    // failed comparison prints numbers.
    return {barcode.GetSymbols().begin(), barcode.GetSymbols().end()};
}

struct ValuesCase {
    std::string data;
    std::vector<int> values;
};

TEST(Code128Encoding, AutomaticCodeSetsGiveTheStandardValues)
{
    // Each list is start, data, check and stop (106). The check value is the start plus each value
    // times its position, modulo 103: for "1234" 105 + 1 * 12 + 2 * 34 = 185, which leaves 82. In
    // "A12345" the odd digit stays in set B so that whole pairs remain for set C, and in "a\tb" 98
    // shifts to set A for the tab alone. The 102 in "AB" is a check value, not FNC1.
    const ValuesCase cases[] = {
        {"1234", {105, 12, 34, 82, 106}},
        {"12", {105, 12, 14, 106}},
        {"123", {104, 17, 18, 19, 8, 106}},
        {"AB1234", {104, 33, 34, 99, 12, 34, 102, 106}},
        {"A12345", {104, 33, 17, 99, 23, 45, 64, 106}},
        {"a\tb", {104, 65, 98, 73, 66, 24, 106}},
        {"AB", {104, 33, 34, 102, 106}},
        {"", {104, 1, 106}},
        // Control characters with no lower case ahead: set A from the start.
        {"\tA", {103, 73, 33, 36, 106}},
        // A lower-case letter at the end of a set A run changes to set B.
        {"\ta", {103, 73, 100, 65, 56, 106}},
        // Digits after letters: an even run of four changes to set C and back.
        {"X1234Y", {104, 56, 99, 12, 34, 100, 57, 33, 106}},
        // A leading GS outside GS1 mode is data (set A value 93), not skipped.
        {std::string("\x1D") + "A", {103, 93, 33, 56, 106}},
    };
    for (const ValuesCase& c : cases) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(Values(c.data), c.values);
    }
}

TEST(Code128Encoding, ForcedCodeSetsUseOnlyTheirSet)
{
    // The lists hold only start and data, without the check and stop values.
    struct {
        int set;
        std::string data;
        std::vector<int> values;
    } const cases[] = {
        {0, "AB\t", {103, 33, 34, 73}},
        {1, "ab12", {104, 65, 66, 17, 18}},
        {2, "123456", {105, 12, 34, 56}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        std::vector<int> values = Values(c.data, false, c.set);
        // The two extra values are check and stop. The sizes must agree before std::equal reads
        // the front of the list.
        ASSERT_EQ(values.size(), c.values.size() + 2);
        EXPECT_TRUE(std::equal(c.values.begin(), c.values.end(), values.begin()));
        EXPECT_EQ(values.back(), CBC128::kStop);
    }
    // No FNC1 with a forced set, not even in GS1 mode, and no bracketed text.
    CBC128 gs1;
    // The set is forced to C, which overrides what GS1 mode would otherwise add. The text has 16
    // digits, so it fills whole pairs.
    gs1.SetGS1(true);
    gs1.SetCodeSet(2);
    gs1.SetData("0112345678901231", 16);
    gs1.Encode();
    EXPECT_EQ(std::count(gs1.GetSymbols().begin(), gs1.GetSymbols().end(), CBC128::kFnc1), 0);
    EXPECT_STREQ(gs1.GetData(), "0112345678901231");
}

TEST(Code128Check, CheckContentTellsWhatACodeSetCannotHold)
{
    // The results are 1 for text that fits, 0 for a byte beyond ASCII, -1 for a character the set
    // lacks and -2 for an odd number of digits in set C. Thus "12345" gives -2 but "12a4" gives
    // -1. Null and empty text both count as fitting.
    struct {
        int set;
        const char* text;
        int result;
    } const cases[] = {
        {2, "12345", -2}, {2, "1234", 1},   {2, "12a4", -1}, {0, "a", -1},   {0, "{", -1},
        {0, "A\t", 1},    {1, "\t", -1},    {1, "a~", 1},    {-1, "\x80", 0}, {1, "A\xff", 0},
        {-1, "", 1},      {-1, nullptr, 1}, {-1, "\x7f\t", 1},
    };
    for (const auto& c : cases) {
        // Building a std::string from a null pointer is undefined, so the null case gets a label
        // of its own.
        SCOPED_TRACE(std::to_string(c.set) + " " + (c.text ? c.text : "(null)"));
        EXPECT_EQ(CBC128::CheckContent(c.set, c.text), c.result);
    }
}

TEST(Code128Check, GS1DataWithAForcedSetFailsBeforeAnythingIsDropped)
{
    CBC128 barcode;
    barcode.SetGS1(true);
    barcode.SetCodeSet(1);
    barcode.SetData("10AB~121X", 9);
    EXPECT_FALSE(barcode.CheckData(true));
    // The same data pass once the set is automatic again, so the failed check has not spoilt them.
    barcode.SetCodeSet(-1);
    EXPECT_TRUE(barcode.CheckData(true));
}

TEST(Code128Check, DataBeyondAsciiFailAndAreMeasuredWithoutThem)
{
    for (int codeSet : {-1, 0, 1, 2}) {
        SCOPED_TRACE(codeSet);
        Code128 barcode;
        barcode.SetCodeSet(codeSet);
        // The 12 bytes include two beyond ASCII. The escape \xf0 ends by itself because 'W' is not
        // a hexadecimal digit.
        barcode.SetData("Hello\xf0World\xff", 12);
        EXPECT_FALSE(barcode.CheckData(true));
        // No byte may reach the symbol list as a value above the stop character, since there is no
        // pattern for it.
        for (uint8_t value : barcode.GetSymbols())
            EXPECT_LE(value, CBC128::kStop);
        EXPECT_GT(barcode.GetWidth(false), 0.0f);
        barcode.Generate(false);
        // Refused data create no records on a barcode that had none. The test
        // RefusedDataLeaveThePreviousItems covers one that already had some.
        EXPECT_EQ(barcode.GetSegments(), nullptr);
    }
}

TEST(Code128Segments, ReserveSegmentsCountsStartPairsFnc1CheckStopAndQuietZones)
{
    struct {
        bool gs1, inverse;
        // For 10 characters the reserve is start, 2 * 10, check and stop, which makes 23. Two per
        // character leave room for a code set change or shift before each. GS1 mode adds one for
        // FNC1, and an inverse symbol adds two quiet zones.
        int records;
    } const cases[] = {{true, false, 24}, {false, false, 23}, {false, true, 25}, {true, true, 26}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.gs1) + std::to_string(c.inverse));
        Code128 barcode;
        barcode.SetGS1(c.gs1);
        barcode.SetInverse(c.inverse);
        barcode.ReserveSegments(10);
        EXPECT_EQ(static_cast<int>(Records(barcode).size()), c.records);
    }
}

TEST(Code128Segments, RefusedDataLeaveThePreviousItems)
{
    Code128 barcode;
    barcode.SetCodeSet(2);
    barcode.SetData("1234", 4);
    barcode.Generate(false);
    std::vector<PPath*> records = Records(barcode);
    // The item pointers are kept as well as the records, because a record could survive and still
    // have its strokes replaced.
    std::vector<const PPolygroup*> items;
    for (PPath* r : records)
        items.push_back(r->GetItem());
    // Five digits cannot fill pairs in the forced set C, so this generation is refused.
    barcode.SetData("12345", 5);
    barcode.Generate(false);
    EXPECT_FALSE(barcode.IsValid());
    EXPECT_EQ(Records(barcode), records);
    for (std::size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(records[i]->GetItem(), items[i]);
}

TEST(Code128Segments, ElementsAndQuietZonesTakeTheStrokeRuleCounts)
{
    // W 265, lw 100: a 1-module bar (2.65 lines) gets 3 strokes, 2 modules 6,
    // 3 modules 8: ceil((b - lw) / lw) + 1.
    auto set = MakeParameterSet(100);
    Code128 barcode;
    // The barcode points to the set without owning it here. The set is declared first and is
    // therefore destroyed last.
    barcode.SetOwnerObject(set.get());
    barcode.SetParameter(ParamRef::Index(1));
    barcode.SetModuleWidth(265);
    barcode.SetData("12", 2);  // START C "211232": bars 2, 1, 3 modules
    barcode.Generate(true);
    std::vector<PPath*> records = Records(barcode);
    ASSERT_EQ(records.size(), 4u);  // start, 12, check, stop
    // The three bars of START C are 530, 265 and 795 µm wide: ceil(4.3) + 1 = 6, ceil(1.65) + 1 =
    // 3 and ceil(6.95) + 1 = 8 strokes.
    EXPECT_EQ(StrokesOf(ItemOf(records[0])).size(), 6u + 3u + 8u);
    // The quiet zone of 2650 µm takes 27 strokes when it is marked.
    barcode.SetInverse(true);
    // The symbol is generated again because the inverse flag shows in the records only then. The
    // quiet zones become the first and the last record, and ceil(25.5) + 1 = 27.
    barcode.Generate(true);
    records = Records(barcode);
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(StrokesOf(ItemOf(records[0])).size(), 27u);
    EXPECT_EQ(StrokesOf(ItemOf(records[5])).size(), 27u);
}

TEST(Code128Width, FollowsModulesLineWidthAndOneQuietZone)
{
    // "1234": START C, 12, 34, 82, STOP have 30 bar and 27 space modules.
    auto set = MakeParameterSet(150);
    CBC128 barcode;
    barcode.SetOwnerObject(set.get());
    barcode.SetParameter(ParamRef::Index(1));
    barcode.SetModuleWidth(100);
    barcode.SetData("1234", 4);
    // The quiet zone is 10 modules of 100 µm and is counted once.
    EXPECT_FLOAT_EQ(barcode.GetWidth(false), 32 * 100 + 27 * 100 + 1000);
    // With the parameter the 150 µm line is wider than the 100 µm module, so bars and spaces both
    // grow to 150. The quiet zone still follows the module width.
    EXPECT_FLOAT_EQ(barcode.GetWidth(true), 32 * 150 + 27 * 150 + 1000);
    barcode.SetSpaceFactor(2);
    // A space module of 2 * 100 = 200 µm now exceeds the line width, so only the space term
    // changes.
    EXPECT_FLOAT_EQ(barcode.GetWidth(true), 32 * 150 + 27 * 200 + 1000);
}

TEST(Code128Gs1, BracketsIdentifiersAndPutsFnc1AfterStartAndForEveryEscape)
{
    CBC128 barcode;
    barcode.SetGS1(true);
    barcode.SetData("0112345678901231~110ABC", 23);
    barcode.Encode();
    EXPECT_STREQ(barcode.GetData(), "(01)12345678901231(10)ABC");
    // The two characters "~1" become a single GS, so 23 given characters shrink to 16 + 1 + 5 =
    // 22.
    EXPECT_EQ(barcode.GetEncodedLength(), 22);
    const std::vector<int> values(barcode.GetSymbols().begin(), barcode.GetSymbols().end());
    // START C, FNC1, the eight pairs of the first identifier and its data, FNC1 for the escape,
    // the pair 10, then 100 to change to set B for the letters. Check and stop are left out, which
    // is why the real list must be longer.
    const std::vector<int> expected = {105, 102, 1, 12, 34, 56, 78, 90, 12, 31, 102, 10, 100, 33, 34, 35};
    ASSERT_GT(values.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), values.begin()));
    // The escape is replaced for good: a second encoding sees GS.
    EXPECT_EQ(std::string(barcode.GetDataText()), std::string("0112345678901231\x1D") + "10ABC");
    barcode.Encode();
    EXPECT_STREQ(barcode.GetData(), "(01)12345678901231(10)ABC");
}

TEST(Code128Gs1, ALeadingEscapeGivesExactlyOneFnc1)
{
    // GS1 mode puts FNC1 after the start by itself, so the leading escape must merge with it
    // instead of adding a second one. The value after it is the pair "01".
    const std::vector<int> values = Values("~10112345678901231", true);
    EXPECT_EQ(std::count(values.begin(), values.end(), CBC128::kFnc1), 1);
    EXPECT_EQ(values[0], CBC128::kStartC);
    EXPECT_EQ(values[1], CBC128::kFnc1);
    EXPECT_EQ(values[2], 1);
}

TEST(Code128Gs1, HumanReadableTextTable)
{
    // An escape leaves no mark in the readable text, as "ab~1cd" shows. Text without a recognised
    // identifier, or with too little data for one, stays without brackets.
    struct {
        const char* data;
        const char* text;
    } const cases[] = {
        {"0112345678901231~110ABC", "(01)12345678901231(10)ABC"},
        {"~100123456789012345678", "(00)123456789012345678"},
        {"3103000123~1211", "(3103)000123(21)1"},
        {"2351~19912", "(235)1(99)12"},
        {"19ABC", "19ABC"},               // not an identifier
        {"0112", "0112"},                 // too short for (01)
        {"8003123", "8003123"},           // too short for (8003)
        {"ab~1cd", "abcd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        CBC128 barcode;
        barcode.SetGS1(true);
        barcode.SetData(c.data, static_cast<int>(std::strlen(c.data)));
        barcode.Encode();
        EXPECT_STREQ(barcode.GetData(), c.text);
    }
}

TEST(Code128Gs1, ParseAITable)
{
    // The end is the position after the longest data the identifier may have, and it is not cut to
    // the text: "2312" is 4 characters long but ends at 3 + 19 = 22. If nothing is recognised the
    // data start is 0 and the end is the text length. The character after "23" decides the
    // identifier's length, three with a digit as in "2312" and two with a letter as in "23A".
    struct {
        const char* text;
        bool recognised;
        int dataStart, end;
    } const cases[] = {
        {"00123456789012345678", true, 2, 20}, {"0012345", false, 0, 7},
        {"2312", true, 3, 22},                 {"23A", true, 2, 21},
        {"3109123456", true, 4, 10},           {"391012", false, 0, 6},
        {"39101234", true, 4, 22},              {"8003" "12345678901234", true, 4, 38},
        {"7035ABC", true, 4, 34},              {"7040ABC", false, 0, 7},
        {"9", false, 0, 1},                    {"41012345678901234", true, 3, 16},
        {"8008123456789", true, 4, 16},        {"24", false, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CBC128 barcode;
        barcode.SetGS1(true);
        barcode.SetData(c.text, static_cast<int>(std::strlen(c.text)));
        EXPECT_EQ(barcode.ParseAI(0), c.recognised);
        EXPECT_EQ(barcode.GetAIStart(), 0);
        EXPECT_EQ(barcode.GetAIDataStart(), c.dataStart);
        EXPECT_EQ(barcode.GetAIEnd(), c.end);
    }
}

TEST(Code128Gs1, StripEscapesOnlyInGs1Mode)
{
    CBC128 barcode;
    // Without GS1 mode "~1" is ordinary data and has to survive. The second call on the same
    // object removes both escapes, including the one at the end.
    barcode.SetData("A~1B~1", 6);
    barcode.StripEscapes();
    EXPECT_STREQ(barcode.GetDataText(), "A~1B~1");
    barcode.SetGS1(true);
    barcode.StripEscapes();
    EXPECT_STREQ(barcode.GetDataText(), "AB");
    EXPECT_TRUE(barcode.IsGS1());
}

TEST(Code128Copies, CloneHasItsOwnRecordsAndTheSameSymbol)
{
    auto set = MakeParameterSet(50);
    Code128 source;
    source.SetGS1(true);
    source.SetOwnerObject(set.get());
    source.SetParameter(ParamRef::Index(1));
    source.SetModuleWidth(300);
    source.SetData("0112345678901231~110ABC", 23);
    source.ReserveSegments(23);
    source.Generate(true);

    std::unique_ptr<CBarcode> clone = source.Clone();
    // The clone is a plain CBarcode and not the Owning wrapper, so its segments need a guard.
    // Being declared after the clone, the guard is destroyed while the clone still exists.
    qx::test::DestroySegmentsOf guard{clone.get()};
    auto* code = dynamic_cast<CBC128*>(clone.get());
    ASSERT_NE(code, nullptr);
    EXPECT_TRUE(code->IsGS1());
    EXPECT_EQ(code->GetOwnerObject(), set.get());
    EXPECT_EQ(code->GetParameter(), ParamRef::Index(1));
    EXPECT_EQ(code->GetSymbols(), source.GetSymbols());
    EXPECT_STREQ(code->GetData(), source.GetData());
    std::vector<PPath*> mine = Records(source);
    std::vector<PPath*> theirs = Records(*code);
    ASSERT_EQ(theirs.size(), mine.size());
    // A record found in both lists would be shared, and changing or destroying one barcode would
    // then affect the other.
    for (PPath* r : theirs)
        EXPECT_EQ(std::find(mine.begin(), mine.end(), r), mine.end());
    // The clone was generated without the parameter (10 µm lines).
    source.Generate(false);
    for (std::size_t i = 0; i < mine.size(); ++i) {
        const auto a = StrokesOf(ItemOf(mine[i]));
        const auto b = StrokesOf(ItemOf(theirs[i]));
        EXPECT_EQ(a.size(), b.size()) << i;
    }

    // In contrast to Clone, this copy takes over the mode and the readable text but neither
    // segments nor owner, so it needs no guard.
    std::unique_ptr<CBarcode> copy = source.CopyByClass();
    auto* assigned = dynamic_cast<CBC128*>(copy.get());
    ASSERT_NE(assigned, nullptr);
    EXPECT_TRUE(assigned->IsGS1());
    EXPECT_STREQ(assigned->GetData(), "(01)12345678901231(10)ABC");
    EXPECT_EQ(assigned->GetSegments(), nullptr);
    EXPECT_EQ(assigned->GetOwnerObject(), nullptr);
}

// --- Render and decode ------------------------------------------------------

struct Rendered {
    GreyImage image;
    // Lets RowModuleRuns turn pixel runs back into modules; 300 µm at 10 µm per pixel gives 30.
    double pixelsPerModule;
};

// Renders a symbol at 10 µm per pixel; an inverse symbol is inverted back to
// dark bars. White margins of 10 modules.
Rendered RenderCode128(CBC128& barcode, const std::string& data, int lineWidth)
{
    auto set = MakeParameterSet(lineWidth);
    barcode.SetOwnerObject(set.get());
    barcode.SetParameter(ParamRef::Index(1));
    barcode.SetModuleWidth(300);
    barcode.SetData(data.data(), static_cast<int>(data.size()));
    GreyImage image = qx::test::PlaceAndRender(barcode, set.get());
    // The parameter set dies with this function while the barcode lives on in the caller, so the
    // pointer to it must be cleared.
    barcode.SetOwnerObject(nullptr);
    // Inverting has to come before the margins are added, or the white margins would turn black.
    if (barcode.IsInverse())
        image = qx::test::Inverted(image);
    return {qx::test::WithMargins(image, 10 * 30, 30, 255), 30.0};
}

bool Contains(const std::vector<DecodedSymbol>& found, const std::string& text)
{
    // An empty list counts as not found, so a decoder that reads nothing satisfies the negative
    // test at the end.
    return std::any_of(found.begin(), found.end(), [&](const DecodedSymbol& s) { return s.text == text; });
}

// The texts mix digit runs of even and odd length, control characters, both letter cases and all
// sorts of punctuation, to force changes between the code sets. Literals such as "a\x01" "b\x02"
// are split because 'b' and 'c' are hexadecimal digits and would extend the escape.
const std::string kTexts[] = {
    "1234",
    "12345",
    "A12345",
    "AB1234",
    "Hello World",
    "abc123def4567",
    "a\tb",
    "\tTAB\nLF",
    "lower\x7f",
    "X",
    "0123456789ABCDEFGHIJabcdefghij0123456789",
    "Code 128 !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~",
    "a\x01" "b\x02" "c",
    "99",
    // A serial and a date: four digits in set C between runs of set B.
    "C 0041 15.12.2026",
    "C 0042 15.12.2026",
};

TEST(Code128Render, DecodersReadEveryTextNormalAndInverse)
{
    for (const std::string& text : kTexts) {
        for (bool inverse : {false, true}) {
            // Both line widths are below the 300 µm module, so even the narrowest bar is filled by
            // several strokes.
            for (int lineWidth : {50, 120}) {
                SCOPED_TRACE(testing::PrintToString(text) + (inverse ? " inverse" : " normal") + " lw " +
                             std::to_string(lineWidth));
                Code128 barcode;
                barcode.SetInverse(inverse);
                const Rendered r = RenderCode128(barcode, text, lineWidth);
                const auto zxing = qx::test::DecodeZXing(r.image, "Code128");
                // Exactly one result is required, so a second, false reading in the same image
                // fails too.
                ASSERT_EQ(zxing.size(), 1u);
                EXPECT_EQ(zxing[0].text, text);
                // "]C0" marks a plain Code 128 symbol without FNC1 in the first position.
                EXPECT_EQ(zxing[0].symbologyIdentifier, "]C0");
                const auto zbar = qx::test::DecodeZbar(r.image);
                ASSERT_EQ(zbar.size(), 1u);
                EXPECT_EQ(zbar[0].text, text);
                EXPECT_EQ(zbar[0].format, "CODE-128");
            }
        }
    }
}

TEST(Code128Render, ModuleRunsMatchLibzint)
{
    for (const char* text : {"1234", "Hello World", "AB1234", "X", "C 0041 15.12.2026", "C 0042 15.12.2026"}) {
        SCOPED_TRACE(text);
        Code128 barcode;
        const Rendered r = RenderCode128(barcode, text, 50);
        const qx::test::ZintSymbol zint = qx::test::ZintEncode(BARCODE_CODE128, text);
        ASSERT_LT(zint.error, ZINT_ERROR) << zint.errorText;
        // Compares bars and spaces along the middle row. Equal runs mean the same code set choices
        // as libzint, which a matching decoded text would not show.
        EXPECT_EQ(qx::test::RowModuleRuns(r.image, r.image.height / 2, r.pixelsPerModule),
                  qx::test::ZintRowRuns(zint, 0));
    }
}

TEST(Code128Render, Gs1SymbolDecodesWithItsIdentifier)
{
    Code128 barcode;
    barcode.SetGS1(true);
    const Rendered r = RenderCode128(barcode, "0112345678901231~110ABC", 50);
    const auto zxing = qx::test::DecodeZXing(r.image, "Code128");
    ASSERT_EQ(zxing.size(), 1u);
    // "]C1" is reported because FNC1 directly follows the start character. That one does not
    // appear in the text, while the later FNC1 is returned as GS.
    EXPECT_EQ(zxing[0].symbologyIdentifier, "]C1");
    EXPECT_EQ(zxing[0].text, std::string("0112345678901231\x1D") + "10ABC");
}

TEST(Code128Render, ASymbolMissingOneBarDoesNotDecodeToItsText)
{
    for (const std::string& text : {std::string("Hello World"), std::string("1234")}) {
        SCOPED_TRACE(text);
        Code128 barcode;
        // The returned image is not used; the call leaves the generated records in the barcode.
        RenderCode128(barcode, text, 50);  // generate
        // Drop the strokes of the first bar of the second symbol character.
        PPath* record = Records(barcode).at(1);
        const auto strokes = StrokesOf(ItemOf(record));
        ASSERT_FALSE(strokes.empty());
        // Strokes within a bar lie at most one pitch apart, whereas the step to the next bar also
        // crosses a space of at least one module. A limit of one pitch plus half a module
        // separates the two cases.
        const float limit = barcode.GetPitch() + 0.5f * barcode.GetModuleWidth() * barcode.GetScale();
        auto* thinned = new CPolygroup(nullptr, 5);
        bool inFirstBar = true;
        for (std::size_t i = 0; i < strokes.size(); ++i) {
            // Once the first wide step is seen the flag stays false, so all later bars are kept.
            // This relies on the strokes coming in order of x.
            if (i > 0 && strokes[i].x1 - strokes[i - 1].x1 > limit)
                inFirstBar = false;
            if (!inFirstBar) {
                thinned->BeginContour(strokes[i].x1, strokes[i].y1, 2);
                thinned->AddPoint(strokes[i].x2, strokes[i].y2);
            }
        }
        // Fewer contours than strokes proves that something was really dropped.
        ASSERT_LT(thinned->GetContourCount(), static_cast<int>(strokes.size()));
        const PPolygroup* old = record->GetItem();
        // The record gets its new item before the old one is deleted, so it does not point to
        // freed memory in between.
        record->SetItem(thinned);
        delete old;

        auto set = MakeParameterSet(50);
        qx::test::RasterDC dc(10.0);
        dc.SetParameterSet(set.get());
        // Draws the existing records as they are. Generating again would bring the missing bar
        // back.
        qx::test::DrawRecords(dc, barcode.GetSegments());
        const GreyImage image = qx::test::WithMargins(dc.Render(), 300, 30, 255);
        // The decoders may report something else or nothing; only the original text is ruled out.
        EXPECT_FALSE(Contains(qx::test::DecodeZXing(image), text));
        EXPECT_FALSE(Contains(qx::test::DecodeZbar(image), text));
    }
}

}  // namespace
