/*
 * Parses short template texts and checks what fill, bitmap, barcode and 2-D code statements leave
 * behind. Apart from one test that builds a CTemplate, a TestReader takes the text, TryParse runs
 * it and returns an optional error, and the checks then read the reader's lists, its context or
 * its drawing path. ExpectErrors, ParseFill and OnlyPath run the parse themselves, so a font or
 * layer has to be set on the reader before they are called, and the reader must outlive what they
 * return. The last group adds a database with a font, because there quoted texts become the data
 * of a code.
 */
#include "core/barcode/linear/CBC128.h"
#include "core/barcode/linear/CBC25Interleave.h"
#include "core/barcode/linear/CBC39Standard.h"
#include "core/barcode/linear/CBCEAN13.h"
#include "core/barcode/linear/CBCSCC14.h"
#include "core/barcode/CBarcodePath.h"
#include "core/barcode/databar/CRSS14.h"
#include "core/barcode/databar/CRSSExpanded.h"
#include "core/barcode/databar/CRSSLimited.h"
#include "core/barcode/matrix/CIDMatrix.h"
#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/logos/CScaleBitmap.h"
#include "core/templatetext/CTemplate.h"
#include "core/persist/CPerDatabase.h"
#include "core/barcode/matrix/CIDMatrixPath.h"
#include "core/graphics/paths/CLinePath.h"
#include "core/persist/CDrawOptions.h"
#include "core/templatetext/CParser.h"
#include "tests/core/templatetext/TestReader.h"
#include "tests/support/barcode/Decoders.h"
#include "tests/support/TestFonts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <string>

using qx::test::TestReader;
using qx::test::TryParse;

namespace {

// Elements 1 to 13 of a fill statement, without the closing parenthesis.
const std::string kFill = "FILLPARAM(SQUARE,NORMAL,YES,NO,100,1000,500,0,1,45,YES,YES,NO";

// A statement text and the code its parse must fail with. The column of the error is not compared.
struct CodeErrorCase {
    std::string text;
    int code;
};

// Runs each text through a reader of its own, so one failure cannot affect the next case.
// ASSERT_TRUE guards the access to the optional error below it. When it fails it leaves only this
// helper: the rest of the table is skipped, but the calling test goes on.
void ExpectErrors(const std::vector<CodeErrorCase>& cases)
{
    for (const CodeErrorCase& c : cases) {
        SCOPED_TRACE(c.text);
        TestReader r(c.text);
        auto outcome = TryParse(r);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->code, c.code);
        // Nothing of a failed parse stays behind.
        EXPECT_EQ(r.GetFillParameterList(), nullptr);
        EXPECT_EQ(r.GetContext()->m_FillRecord.Get(), nullptr);
    }
}

// Parses the text and returns the fill record in force at its end. A function with a return value
// cannot use the ASSERT macros, so a missing record is reported and a shared default record is
// returned, which lets the caller's checks run without a null access.
const CDrawOptions& ParseFill(TestReader& r)
{
    auto outcome = TryParse(r);
    // The streamed message is evaluated only when the expectation fails, that is when an error is
    // present, so the arrow never meets an empty optional.
    EXPECT_FALSE(outcome.error) << "code " << outcome.error->code << " column " << outcome.error->column;
    static const CDrawOptions none;
    const CDrawOptions* record = r.GetContext()->m_FillRecord.Get();
    EXPECT_NE(record, nullptr);
    return record ? *record : none;
}

TEST(FillStatementTest, ThirteenElementsScaleLengthsAndTurnAngles)
{
    TestReader r(kFill + ")");
    const CDrawOptions& d = ParseFill(r);
    EXPECT_EQ(d.m_iStyle, 1);
    EXPECT_EQ(d.m_iDithering, 0);
    EXPECT_EQ(d.m_bScalable, 1);
    EXPECT_EQ(d.m_bInverted, 0);
    // Lengths are stored ten times as large as written: 100 becomes 1000, 1000 becomes 10000 and
    // 500 becomes 5000. The angle of 45 degrees is stored in radians, 45 * pi / 180 = 0.7853982.
    // The direction is 0 here and would read the same in either unit.
    EXPECT_FLOAT_EQ(d.m_fCurveStep, 1000.0f);
    EXPECT_FLOAT_EQ(d.m_fLineSpace, 10000.0f);
    EXPECT_FLOAT_EQ(d.m_fEdgeDist, 5000.0f);
    EXPECT_FLOAT_EQ(d.m_fFillDirection, 0.0f);
    EXPECT_EQ(d.m_iFillCycles, 1);
    EXPECT_NEAR(d.m_fFillAngle, 0.7853982f, 1e-6);
    EXPECT_EQ(d.m_bFillingActive, 1);
    EXPECT_EQ(d.m_bOutline, 1);
    EXPECT_EQ(d.m_bOverlappedLine, 0);
    // The thirteen plain elements with the SQUARE style set neither mark. The lettered options and
    // the newer styles in the tests below do.
    EXPECT_EQ(r.GetFillFlag1(), 0);
    EXPECT_EQ(r.GetFillFlag2(), 0);
    ASSERT_NE(r.GetFillParameterList(), nullptr);
    EXPECT_EQ(r.GetFillParameterList()->size(), 1u);
}

TEST(FillStatementTest, LetteredElements)
{
    {
        // The outline distance keeps its written value of 5, unlike the lengths among the first
        // thirteen elements, which are multiplied by ten.
        TestReader r(kFill + ",O5)");
        const CDrawOptions& d = ParseFill(r);
        EXPECT_FLOAT_EQ(d.m_fOutlineDist, 5.0f);
        EXPECT_EQ(r.GetFillFlag1(), 1);
    }
    {
        // Only the first two acceleration values carry the letter A. The 3 and 4 after them are
        // plain numbers for the begin and end of the fill lines, and B, S and M follow in this
        // fixed order.
        TestReader r(kFill + ",O0,A1,A2,3,4,BNO,SYES,MYES)");
        const CDrawOptions& d = ParseFill(r);
        EXPECT_FLOAT_EQ(d.m_fOutlineDist, 0.0f);
        EXPECT_FLOAT_EQ(d.m_fOutlineExtBegin, 1.0f);
        EXPECT_FLOAT_EQ(d.m_fOutlineExtEnd, 2.0f);
        EXPECT_FLOAT_EQ(d.m_fFillExtBegin, 3.0f);
        EXPECT_FLOAT_EQ(d.m_fFillExtEnd, 4.0f);
        EXPECT_EQ(d.m_bFillBidirectional, 0);
        EXPECT_EQ(d.m_bFillSort, 1);
        EXPECT_EQ(d.m_bFillMeander, 1);
        EXPECT_EQ(r.GetFillFlag1(), 1);
    }
    {
        // One acceleration value stands for all four; later letters may be skipped.
        TestReader r(kFill + ",O0,A-7,MYES)");
        const CDrawOptions& d = ParseFill(r);
        EXPECT_FLOAT_EQ(d.m_fOutlineExtBegin, -7.0f);
        EXPECT_FLOAT_EQ(d.m_fOutlineExtEnd, -7.0f);
        EXPECT_FLOAT_EQ(d.m_fFillExtBegin, -7.0f);
        EXPECT_FLOAT_EQ(d.m_fFillExtEnd, -7.0f);
        // B was skipped in the text, so this is the default of the record: filling in both
        // directions is on unless BNO turns it off.
        EXPECT_EQ(d.m_bFillBidirectional, 1);
        EXPECT_EQ(d.m_bFillMeander, 1);
    }
}

TEST(FillStatementTest, AdvancedFillMark)
{
    struct Case {
        std::string text;
        // The expected GetFillFlag1(). It depends on the values and not on an option being
        // written: O0,BYES,SNO,MNO repeats the defaults and gives 0, while SYES alone gives 1.
        int mark;
    };
    // The eleventh element switches the filling. With NO there, the fill accelerations 3 and 4 and
    // BNO, SYES and MYES leave the mark at 0, but an outline end acceleration of 1 still sets it.
    // PARAMETER(1,2) sets it only while filling is on, and PARAMETER(2,2) leaves it at 0.
    const std::vector<Case> cases = {
        {kFill + ",O0)", 0},
        {kFill + ",O0,BYES,SNO,MNO)", 0},
        {kFill + ",O0,SYES)", 1},
        // Fill-line options only count while filling is on.
        {"FILLPARAM(SQUARE,NORMAL,YES,NO,100,1000,500,0,1,45,NO,YES,NO,O0,A0,A0,3,4,BNO,SYES,MYES)", 0},
        {"FILLPARAM(SQUARE,NORMAL,YES,NO,100,1000,500,0,1,45,NO,YES,NO,O0,A0,A1,0,0)", 1},
        {"PARAMETER(1,2) " + kFill + ")", 1},
        {"PARAMETER(2,2) " + kFill + ")", 0},
        {"PARAMETER(1,2) FILLPARAM(SQUARE,NORMAL,YES,NO,100,1000,500,0,1,45,NO,YES,NO)", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TestReader r(c.text);
        // Called for the parse and its checks alone. The mark is read from the reader, not from
        // the returned record.
        ParseFill(r);
        EXPECT_EQ(r.GetFillFlag1(), c.mark);
    }
}

// A built template keeps the reader's two marks; a text without fills has none.
TEST(FillStatementTest, TemplateKeepsTheReadersMarks)
{
    CPerDatabase db;
    const struct {
        std::string text;
        // The two marks are independent: MEANDER alone sets the second, and adding O5 sets the
        // first as well.
        int advanced, newFeature;
    } cases[] = {
        {"ABS(1,2)", 0, 0},
        {"FILLPARAM(MEANDER,NORMAL,YES,NO,100,1000,500,0,1,45,YES,YES,NO)", 0, 1},
        {"FILLPARAM(MEANDER,NORMAL,YES,NO,100,1000,500,0,1,45,YES,YES,NO,O5)", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The text is passed with its length, and the marks are read only after Build has
        // succeeded.
        CTemplate t(&db, c.text.c_str(), static_cast<int>(c.text.size()));
        ASSERT_TRUE(t.Build());
        EXPECT_EQ(t.GetFillFlag1(), c.advanced);
        EXPECT_EQ(t.GetFillFlag2(), c.newFeature);
    }
}

TEST(FillStatementTest, StylesAndNewFeatureMark)
{
    {
        // MEANDER and SWIPE set the second mark, whereas SQUARE in the first test leaves it at 0.
        TestReader r("FILLPARAM(MEANDER,NORMAL,YES,NO,100,1000,500,0,1,45,YES,YES,NO)");
        EXPECT_EQ(ParseFill(r).m_iStyle, 2);
        EXPECT_EQ(r.GetFillFlag2(), 1);
    }
    {
        // A swipe fill has two more numbers, the jump distance and the line displacement, between
        // the thirteenth element and the lettered ones. The displacement may be negative. The
        // lower-case word shows that the style is matched without regard to case.
        TestReader r("FILLPARAM(swipe,NORMAL,YES,NO,100,1000,500,0,1,45,YES,YES,NO,2.5,-1,O3)");
        const CDrawOptions& d = ParseFill(r);
        EXPECT_EQ(d.m_iStyle, 3);
        EXPECT_FLOAT_EQ(d.m_fSwipeJumpDistance, 2.5f);
        EXPECT_FLOAT_EQ(d.m_fSwipeLineDisplacement, -1.0f);
        EXPECT_FLOAT_EQ(d.m_fOutlineDist, 3.0f);
        EXPECT_EQ(r.GetFillFlag2(), 1);
    }
}

TEST(FillStatementTest, Errors)
{
    // In the numeric rows a value under its limit gives 10 and one over it gives 11, so the fifth
    // element fails with 10 at 0 and with 11 at 500001. An A without an O before it is refused,
    // and a letter out of turn gives 8, the same code as a statement that is never closed. The
    // bare word FILLPARAM is an error too, unlike a bare BC or IDMATRIX further down.
    ExpectErrors({
        {"FILLPARAM", 0},
        {kFill, 8},
        {kFill + ",A5)", 0},
        {kFill + ",O)", 0},
        {kFill + ",O10001)", 11},
        {kFill + ",O0,A-10001)", 10},
        {kFill + ",O0,A1,A2,3)", 1},
        {kFill + ",O0,A1,A2,3,)", 0},
        {kFill + ",O0,BMAYBE)", 4},
        {kFill + ",O0,SYES,BNO)", 8},  // out of order
        {"FILLPARAM(SQUARE,NORMAL,YES,NO,0,1000,500,0,1,45,YES,YES,NO)", 10},
        {"FILLPARAM(SQUARE,NORMAL,YES,NO,500001,1000,500,0,1,45,YES,YES,NO)", 11},
        {"FILLPARAM(SQUARE,NORMAL,YES,NO,100,0.05,500,0,1,45,YES,YES,NO)", 10},
        {"FILLPARAM(SQUARE,NORMAL,YES,NO,100,1000,-1,0,1,45,YES,YES,NO)", 10},
        {"FILLPARAM(SQUARE,NORMAL,YES,NO,100,1000,500,361,1,45,YES,YES,NO)", 11},
        {"FILLPARAM(SQUARE,NORMAL,YES,NO,100,1000,500,0,11,45,YES,YES,NO)", 11},
        {"FILLPARAM(SQUARE,NORMAL,YES,NO,100,1000,500,0,1,-361,YES,YES,NO)", 10},
        {"FILLPARAM(SQUARE,NORMAL,YES,NO,100,1000,500,0,1,45,YES,YES)", 1},
        {"FILLPARAM(SQUARE,NORMAL,YES,NO,100,1000,500,0,1,45,YES,YES,)", 0},
        {"FILLPARAM(SQUARE NORMAL,YES,NO,100,1000,500,0,1,45,YES,YES,NO)", 1},
        {"FILLPARAM(ROUND,NORMAL,YES,NO,100,1000,500,0,1,45,YES,YES,NO)", 4},
        {"FILLPARAM(SQUARE,NORMAL,ON,NO,100,1000,500,0,1,45,YES,YES,NO)", 4},
        {"FILLPARAM(SQUARE,NORMAL,YES,NO,x,1000,500,0,1,45,YES,YES,NO)", 0},
        {"FILLPARAM(SWIPE,NORMAL,YES,NO,100,1000,500,0,1,45,YES,YES,NO)", 1},
        {"FILLPARAM(SWIPE,NORMAL,YES,NO,100,1000,500,0,1,45,YES,YES,NO,-1,0)", 10},
        {"FILLPARAM(SWIPE,NORMAL,YES,NO,100,1000,500,0,1,45,YES,YES,NO,1)", 1},
        {"BMPPARAM(MEANDER,NORMAL,NO,NO)", 4},
        {"BMPPARAM(DOT,NORMAL,NO)", 1},
        {"BMPPARAM(DOT,NORMAL,NO,NO", 8},
        {"BMPPARAM", 0},
    });
}

TEST(FillStatementTest, BitmapParameters)
{
    TestReader r("BMPPARAM(DOT,FLOYD,NO,YES)");
    const CDrawOptions& d = ParseFill(r);
    EXPECT_EQ(d.m_iStyle, 0);
    EXPECT_EQ(d.m_iDithering, 1);
    EXPECT_EQ(d.m_bScalable, 0);
    EXPECT_EQ(d.m_bInverted, 1);
    // The rest keeps the defaults.
    CDrawOptions defaults;
    // Sets the four values the statement wrote, so that the comparison below can only differ in a
    // field the statement should have left alone.
    defaults.m_iStyle = 0;
    defaults.m_iDithering = 1;
    defaults.m_bScalable = 0;
    defaults.m_bInverted = 1;
    EXPECT_TRUE(d == defaults);
}

TEST(FillStatementTest, LaterItemsCarryTheRecordInForce)
{
    // Three lines with two records between them, so each line meets a different state: no record
    // yet, the fill record, then the bitmap record that replaces it.
    TestReader r("LINE() " + kFill + ") LINE() BMPPARAM(SQUARE,NORMAL,YES,NO) LINE()");
    auto outcome = TryParse(r);
    ASSERT_FALSE(outcome.error);
    auto* fills = r.GetFillParameterList();
    ASSERT_NE(fills, nullptr);
    ASSERT_EQ(fills->size(), 2u);
    auto* paths = r.GetPathList();
    ASSERT_NE(paths, nullptr);
    ASSERT_EQ(paths->size(), 3u);
    // The comparisons are between pointers: a line refers to the very record in the reader's list
    // and has no copy. The first line has none because no statement came before it.
    EXPECT_EQ((*paths)[0]->GetDrawOptions(), nullptr);
    EXPECT_EQ((*paths)[1]->GetDrawOptions(), (*fills)[0].get());
    EXPECT_EQ((*paths)[2]->GetDrawOptions(), (*fills)[1].get());
}

// --- barcodes -------------------------------------------------------------------

const std::string kEan = "BC(EAN13,0.33,20,10,OFF,DOWN,ON,1.5)";

// The one drawing path of a parse that must succeed.
template <class Path>
Path* OnlyPath(TestReader& r)
{
    auto outcome = TryParse(r);
    EXPECT_FALSE(outcome.error) << "code " << outcome.error->code << " column " << outcome.error->column;
    auto* paths = r.GetDrawingPathList();
    // The list pointer itself is null when the parse made no drawing path, so it is tested before
    // the size. ADD_FAILURE is used because this function returns a value and cannot use the
    // ASSERT macros.
    if (paths == nullptr || paths->size() != 1u) {
        ADD_FAILURE() << "expected one drawing path";
        return nullptr;
    }
    // A path of another kind turns into null here. That is reported at once and also returned, so
    // a caller that goes on to use the path asserts on it first.
    auto* path = dynamic_cast<Path*>(paths->front().get());
    EXPECT_NE(path, nullptr);
    return path;
}

TEST(BarcodeStatementTest, RetailCodeDrawsItsTextBelow)
{
    CCFont font;
    TestReader r(kEan);
    // There is no database in this test, so the font is put into the context by hand, before the
    // parse that passes it on to the code. It is declared before the reader and therefore outlives
    // it.
    r.GetContext()->m_pFont = &font;
    auto* path = OnlyPath<CBarcodePath>(r);
    ASSERT_NE(path, nullptr);
    auto* code = dynamic_cast<CBCEAN13*>(path->GetBarcode());
    ASSERT_NE(code, nullptr);
    // The cast above would also accept a class derived from CBCEAN13, so this rules out an object
    // that is a CBCEAN8.
    EXPECT_EQ(dynamic_cast<CBCEAN8*>(code), nullptr);
    // Module width and height are stored times 1000, so 0.33 becomes 330 and 20 becomes 20000. The
    // quiet zone stays at 10 because it counts modules, and the path's own height stays at 20.
    EXPECT_FLOAT_EQ(code->GetModuleWidth(), 330.0f);
    EXPECT_FLOAT_EQ(code->GetHeight(), 20000.0f);
    EXPECT_FLOAT_EQ(code->GetQuietZone(), 10.0f);
    EXPECT_FALSE(code->IsInverse());
    EXPECT_TRUE(code->HasCheckDigit());
    EXPECT_FLOAT_EQ(code->GetSpaceFactor(), 1.5f);
    EXPECT_EQ(code->GetFont(), &font);
    EXPECT_FLOAT_EQ(code->GetTextSize(), 10000.0f);
    EXPECT_FLOAT_EQ(code->GetTextOffset(), 1.5f);
    // The retail code carries its text itself through font, size and offset, so no separate text
    // line is made for it even with DOWN.
    EXPECT_EQ(path->GetTextPath(), nullptr);
    EXPECT_FLOAT_EQ(path->GetHeight(), 20.0f);
    const CParseContext& c = *r.GetContext();
    // What the statement leaves in the context: an open barcode path, the note that a code is
    // present, and a layer record. The code takes its layer and repeat count from that record.
    EXPECT_EQ(c.m_iDrawingPathKind, CParseContext::kBarcodePath);
    EXPECT_EQ(c.m_bCodePresent, 1);
    ASSERT_NE(c.m_pLayerRecord, nullptr);
    EXPECT_EQ(code->GetLayer(), c.m_pLayerRecord->m_iMSeq);
    EXPECT_EQ(code->GetRepeatCount(), c.m_pLayerRecord->m_iRepeat);
}

TEST(BarcodeStatementTest, TextAboveOrNone)
{
    struct Case {
        const char* text;
        float size;
        // UP gives a negative offset only for a code with a text line of its own: 1.5 becomes -1.5
        // for BC25I. For EAN13 UP acts like NONE, with size 0 and a positive offset.
        float offset;
        bool textLine;
    };
    const Case cases[] = {
        {"BC(EAN13,0.33,20,10,OFF,UP,ON,1.5)", 0.0f, 1.5f, false},
        {"BC(EAN13,0.33,20,10,OFF,NONE,ON,1.5)", 0.0f, 1.5f, false},
        {"BC(BC25I,0.33,20,10,OFF,UP,ON,1.5,2.5)", 10000.0f, -1.5f, true},
        {"BC(BC25I,0.33,20,10,OFF,DOWN,ON,1.5,2.5)", 10000.0f, 1.5f, true},
        {"BC(BC25I,0.33,20,10,OFF,NONE,ON,1.5,2.5)", 0.0f, 1.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TestReader r(c.text);
        auto* path = OnlyPath<CBarcodePath>(r);
        ASSERT_NE(path, nullptr);
        auto* code = dynamic_cast<CBarcodeTextExt*>(path->GetBarcode());
        ASSERT_NE(code, nullptr);
        EXPECT_FLOAT_EQ(code->GetTextSize(), c.size);
        EXPECT_FLOAT_EQ(code->GetTextOffset(), c.offset);
        EXPECT_EQ(path->GetTextPath() != nullptr, c.textLine);
    }
}

TEST(BarcodeStatementTest, OwnTextLineStandsAtTheTextPoint)
{
    // Pen (5,30), height 10, line feed 1.5, quiet zone 10 x 0.33 mm.
    struct Case {
        const char* display;
        float y;
    };
    // The line feed is 1.5 * 10 = 15. Below the code the text stands at 30 - 15 = 15. Above it,
    // the bar height of 20 and the line feed are added and the character height of 10 is taken
    // off, 30 + 20 + 15 - 10 = 55.
    const Case cases[] = {{"DOWN", 30.0f - 15.0f}, {"UP", 15.0f + 30.0f - 10.0f + 20.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        TestReader r(std::string("ABS(5,30) BC(BC39,0.33,20,10,OFF,") + c.display + ",ON,1.5,2.5)");
        auto* path = OnlyPath<CBarcodePath>(r);
        ASSERT_NE(path, nullptr);
        auto* line = dynamic_cast<CLinePath*>(path->GetTextPath());
        ASSERT_NE(line, nullptr);
        // The text starts where the bars do, after the quiet zone: 10 modules of 0.33 make 3.3,
        // added to the pen's 5.
        EXPECT_NEAR(line->GetStart().x, 5.0f + 3.3f, 1e-4);
        EXPECT_NEAR(line->GetStart().y, c.y, 1e-4);
        // The path and the code refer to the same line object, not to two equal ones.
        EXPECT_EQ(path->GetBarcode()->GetTextPath(), line);
    }
}

TEST(BarcodeStatementTest, SymbologySettings)
{
    {
        // The uid and name attributes come before the symbology word and do not count as elements.
        // The last five elements are the display word, the check digit switch, the space factor
        // 1.2, the wide ratio 2.5 and the character gap 1.5.
        TestReader r("BC(uid=\"u1\",name=\"n\",BC39,0.5,10,1,ON,NONE,OFF,1.2,2.5,1.5)");
        auto* path = OnlyPath<CBarcodePath>(r);
        ASSERT_NE(path, nullptr);
        const CBarcode& code = *path->GetBarcode();
        EXPECT_NE(dynamic_cast<const CBC39Standard*>(&code), nullptr);
        EXPECT_TRUE(code.IsInverse());
        EXPECT_FALSE(code.HasCheckDigit());
        EXPECT_FLOAT_EQ(code.GetSpaceFactor(), 1.2f);
        EXPECT_FLOAT_EQ(code.GetWideRatio(), 2.5f);
        EXPECT_FLOAT_EQ(code.GetCharGap(), 1.5f);
        EXPECT_EQ(code.GetUuid(), "u1");
        EXPECT_EQ(path->GetTextPath(), nullptr);
    }
    {
        // The second ON shows the check digit in the text. No character gap is written, so it
        // stays at 1, and the L2 in its place is read as a layer.
        TestReader r("BC(BC25I,0.33,20,10,OFF,DOWN,ON,ON,1.5,2.5,L2)");
        r.MakeLayer(2);
        auto* path = OnlyPath<CBarcodePath>(r);
        ASSERT_NE(path, nullptr);
        auto* code = dynamic_cast<CBC25Interleave*>(path->GetBarcode());
        ASSERT_NE(code, nullptr);
        EXPECT_TRUE(code->GetShowCheckDigit());
        EXPECT_FLOAT_EQ(code->GetCharGap(), 1.0f);
        EXPECT_EQ(r.CurrentLayer()->m_iNumber, 2);
    }
    {
        // EAN128 uses the same class as BC128 with GS1 switched on. It has no mode element here,
        // and the code set stays at -1.
        TestReader r("BC(EAN128,0.33,20,10,OFF,DOWN,ON,1.5,2)");
        auto* path = OnlyPath<CBarcodePath>(r);
        ASSERT_NE(path, nullptr);
        auto* code = dynamic_cast<CBC128*>(path->GetBarcode());
        ASSERT_NE(code, nullptr);
        EXPECT_TRUE(code->IsGS1());
        EXPECT_EQ(code->GetCodeSet(), -1);
    }
    {
        // The ON before DOWN switches the bearer bars on, which brings in the elements after 1.5:
        // horizontal bars only, width given, and the width itself, 0.8 stored as 800.
        TestReader r("BC(SCC14,0.33,20,10,OFF,ON,DOWN,ON,1.5,ON,ON,0.8)");
        auto* path = OnlyPath<CBarcodePath>(r);
        ASSERT_NE(path, nullptr);
        auto* code = dynamic_cast<CBCSCC14*>(path->GetBarcode());
        ASSERT_NE(code, nullptr);
        EXPECT_TRUE(code->HasBearerBars());
        EXPECT_TRUE(code->IsHorizontalBearersOnly());
        EXPECT_TRUE(code->IsBearerWidthGiven());
        EXPECT_FLOAT_EQ(code->GetBearerWidth(), 800.0f);
    }
    {
        // With the bearer bars off, none of their elements follow, and the layer comes directly
        // after the space factor.
        TestReader r("BC(SCC14,0.33,20,10,OFF,OFF,DOWN,ON,1.5,L2)");
        r.MakeLayer(2);
        auto* path = OnlyPath<CBarcodePath>(r);
        ASSERT_NE(path, nullptr);
        auto* code = dynamic_cast<CBCSCC14*>(path->GetBarcode());
        ASSERT_NE(code, nullptr);
        EXPECT_FALSE(code->HasBearerBars());
        EXPECT_FALSE(code->IsBearerWidthGiven());
        EXPECT_EQ(r.CurrentLayer()->m_iNumber, 2);
    }
}

TEST(BarcodeStatementTest, DataBar)
{
    {
        // As with BC25I, the second ON shows the check digit, and UP turns the offset of 1.5 into
        // -1.5 and makes a separate text line.
        TestReader r("BC(RSS14,0.33,20,10,OFF,UP,ON,ON,1.5)");
        auto* path = OnlyPath<CBarcodePath>(r);
        ASSERT_NE(path, nullptr);
        auto* code = dynamic_cast<CRSS14Line*>(path->GetBarcode());
        ASSERT_NE(code, nullptr);
        EXPECT_TRUE(code->GetShowCheckDigit());
        EXPECT_FLOAT_EQ(code->GetTextOffset(), -1.5f);
        EXPECT_NE(path->GetTextPath(), nullptr);
    }
    {
        // The stacked forms take one more number after the space factor, the separator ratio,
        // which is stored as written.
        TestReader r("BC(RSS14SO,0.33,20,10,OFF,NONE,ON,1.5,0.2)");
        auto* path = OnlyPath<CBarcodePath>(r);
        ASSERT_NE(path, nullptr);
        auto* code = dynamic_cast<CRSS14StackedOmni*>(path->GetBarcode());
        ASSERT_NE(code, nullptr);
        EXPECT_FLOAT_EQ(code->GetSeparatorRatio(), 0.2f);
        EXPECT_EQ(path->GetTextPath(), nullptr);
    }
    {
        // Composite component on: heights in modules, the linear part hidden,
        // and the data that follow come in two parts.
        TestReader r("BC(RSS14S,0.5,20,10,OFF,NONE,ON,1.5,0.4,ON,1,3,1,ON) ABS(5,5)");
        auto* path = OnlyPath<CBarcodePath>(r);
        ASSERT_NE(path, nullptr);
        auto* code = dynamic_cast<CRSS14Stacked*>(path->GetBarcode());
        ASSERT_NE(code, nullptr);
        EXPECT_FLOAT_EQ(code->GetSeparatorRatio(), 0.4f);
        EXPECT_TRUE(code->GetComposite());
        // The written heights of 1 and 3 count modules of 0.5, so they are stored as 1 * 0.5 *
        // 1000 = 500 and 3 * 0.5 * 1000 = 1500.
        EXPECT_FLOAT_EQ(code->GetCompositeSeparatorHeight(), 500.0f);
        EXPECT_FLOAT_EQ(code->GetCompositeHeight(), 1500.0f);
        EXPECT_TRUE(code->GetLinearHidden());
        EXPECT_FLOAT_EQ(r.GetContext()->m_fCurrentX, 0.0f);  // the position is held
    }
    {
        // The counterpart to the block above: a layer stands where the composite switch would be,
        // so the composite part stays off and ABS(5,5) moves the current position at once.
        TestReader r("BC(RSS14S,0.5,20,10,OFF,NONE,ON,1.5,0.4,L2) ABS(5,5)");
        r.MakeLayer(2);
        auto* path = OnlyPath<CBarcodePath>(r);
        ASSERT_NE(path, nullptr);
        auto* code = dynamic_cast<CRSS14Stacked*>(path->GetBarcode());
        ASSERT_NE(code, nullptr);
        EXPECT_FALSE(code->GetComposite());
        EXPECT_EQ(r.CurrentLayer()->m_iNumber, 2);
        EXPECT_FLOAT_EQ(r.GetContext()->m_fCurrentX, 5.0f);
    }
}

TEST(BarcodeStatementTest, DataBarLimitedAndExpanded)
{
    {
        // Composite on with its heights, quiet zone and hidden linear part,
        // then a right quiet zone of 7 modules.
        TestReader r("BC(RSSLIM,0.5,20,10,OFF,NONE,ON,1.5,ON,1,3,2,ON,ON,7) ABS(5,5)");
        auto* path = OnlyPath<CBarcodePath>(r);
        ASSERT_NE(path, nullptr);
        auto* code = dynamic_cast<CRSSLimited*>(path->GetBarcode());
        ASSERT_NE(code, nullptr);
        EXPECT_TRUE(code->GetComposite());
        EXPECT_FLOAT_EQ(code->GetCompositeSeparatorHeight(), 500.0f);
        EXPECT_FLOAT_EQ(code->GetCompositeHeight(), 1500.0f);
        // The module factor is kept as written. Only the two heights before it are turned into
        // lengths with the module width.
        EXPECT_FLOAT_EQ(code->GetCompositeModuleFactor(), 2.0f);
        EXPECT_TRUE(code->GetLinearHidden());
        EXPECT_TRUE(code->GetSeparateQuietZones());
        EXPECT_FLOAT_EQ(code->GetExtraElement(), 7.0f);
        EXPECT_FLOAT_EQ(r.GetContext()->m_fCurrentX, 0.0f);  // the position is held
    }
    {
        // The first OFF is the composite switch and the second the one for separate quiet zones.
        // When they are off, the numbers that belong to them must be left out.
        TestReader r("BC(RSSLIM,0.33,20,10,OFF,NONE,ON,1.5,OFF,OFF)");
        auto* path = OnlyPath<CBarcodePath>(r);
        ASSERT_NE(path, nullptr);
        auto* code = dynamic_cast<CRSSLimited*>(path->GetBarcode());
        ASSERT_NE(code, nullptr);
        EXPECT_FALSE(code->GetComposite());
        EXPECT_FALSE(code->GetSeparateQuietZones());
    }
    {
        // The expanded form takes the separator ratio and then the number of segments in a row.
        TestReader r("BC(RSSEXP,0.33,20,10,OFF,NONE,ON,1.5,0.5,4)");
        auto* path = OnlyPath<CBarcodePath>(r);
        ASSERT_NE(path, nullptr);
        auto* code = dynamic_cast<CRSSExpanded*>(path->GetBarcode());
        ASSERT_NE(code, nullptr);
        EXPECT_FLOAT_EQ(code->GetSeparatorRatio(), 0.5f);
        EXPECT_EQ(code->GetSegmentsPerRow(), 4);
    }
}

TEST(BarcodeStatementTest, Code128Mode)
{
    struct Case {
        const char* text;
        int mode;
    };
    // The mode is an optional digit before the display word and may have blanks around it. Each
    // row also ends with a 2, so the row that expects -1 shows that a missing mode is not taken
    // from there.
    const Case cases[] = {
        {"BC(BC128,0.33,20,10,OFF,2,DOWN,ON,1.5,2)", 2},
        {"BC(BC128,0.33,20,10,OFF,DOWN,ON,1.5,2)", -1},
        {"BC(BC128,0.33,20,10,OFF, 1 ,DOWN,ON,1.5,2)", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TestReader r(c.text);
        auto* path = OnlyPath<CBarcodePath>(r);
        ASSERT_NE(path, nullptr);
        auto* code = dynamic_cast<CBC128*>(path->GetBarcode());
        ASSERT_NE(code, nullptr);
        EXPECT_EQ(code->GetCodeSet(), c.mode);
        EXPECT_FALSE(code->IsGS1());
        ASSERT_NE(path->GetTextPath(), nullptr);
    }
}

TEST(BarcodeStatementTest, WithoutParenthesisItOnlyEndsThePath)
{
    // A bare BC is no error. It makes no drawing path, and the context ends up with the plain line
    // path as its kind.
    TestReader r("BC ABS(1,1)");
    auto outcome = TryParse(r);
    ASSERT_FALSE(outcome.error);
    EXPECT_EQ(r.GetDrawingPathList(), nullptr);
    EXPECT_EQ(r.GetContext()->m_iDrawingPathKind, CParseContext::kLinePath);
}

TEST(BarcodeStatementTest, Errors)
{
    // Most rows change one element of a valid statement. A module width is refused at 0.005 and at
    // 30.01, a quiet zone at 0 and at 21, and a space factor at 0.9 and at 2.1. The error depends
    // on the element: an unknown word in place of the ON or OFF switch gives 0, but one in place
    // of the display word gives 4. Switching on an option makes its elements required, so bearer
    // bars without them give 1.
    ExpectErrors({
        {"BC(", 15},
        {"BC(FOO,0.33,20,10,OFF,DOWN,ON,1.5)", 15},
        {"BC(EAN13,0.005,20,10,OFF,DOWN,ON,1.5)", 10},
        // Wider modules than the barcode page offers would fill their bars with
        // millions of strokes.
        {"BC(EAN13,30.01,20,10,OFF,DOWN,ON,1.5)", 11},
        {"BC(RSSLIM,0633,20,10,OFF,DOWN,ON,ON,1.5,ON,0,3)", 11},
        {"BC(EAN13,0.33,0,10,OFF,DOWN,ON,1.5)", 10},
        {"BC(EAN13,0.33,20,21,OFF,DOWN,ON,1.5)", 11},
        {"BC(EAN13,0.33,20,0,OFF,DOWN,ON,1.5)", 10},
        {"BC(EAN13,0.33,20 10,OFF,DOWN,ON,1.5)", 1},
        {"BC(EAN13,0.33,20,10,MAYBE,DOWN,ON,1.5)", 0},
        {"BC(EAN13,0.33,20,10,OFF,LEFT,ON,1.5)", 4},
        {"BC(EAN13,0.33,20,10,OFF,DOWN,1.5)", 0},
        {"BC(EAN13,0.33,20,10,OFF,DOWN,ON)", 0},
        {"BC(EAN13,0.33,20,10,OFF,DOWN,ON,0.9)", 10},
        {"BC(EAN13,0.33,20,10,OFF,DOWN,ON,2.1)", 11},
        {"BC(EAN13,0.33,20,10,OFF,DOWN,ON,1.5", 8},
        {"BC(BC39,0.33,20,10,OFF,DOWN,ON,1.5)", 1},
        {"BC(BC39,0.33,20,10,OFF,DOWN,ON,1.5,1.5)", 10},
        {"BC(BC39,0.33,20,10,OFF,DOWN,ON,1.5,2,3)", 11},
        {"BC(BC25I,0.33,20,10,OFF,DOWN,ON,ON 1.5,2)", 1},
        {"BC(SCC14,0.33,20,10,OFF,ON,DOWN,ON,1.5)", 1},
        {"BC(SCC14,0.33,20,10,OFF,ON,DOWN,ON,1.5,ON,ON)", 1},
        {"BC(SCC14,0.33,20,10,OFF,ON,DOWN,ON,1.5,ON,ON,30.5)", 11},
        // The mode never reaches past the statement's end for its comma.
        {"BC(BC128,0.33,20,10,OFF,2)", 1},
        {"BC(BC128,0.33,20,10,OFF,2) \"A,B\"", 1},
        {"BC(BC128,0.33,20,10,OFF,2", 1},
        {"BC(RSSEXP,0.33,20,10,OFF,NONE,ON,1.5,0.5,1)", 10},
        {"BC(RSSEXP,0.33,20,10,OFF,NONE,ON,1.5,0.5,23)", 11},
        {"BC(RSS14S,0.33,20,10,OFF,NONE,ON,1.5,0)", 10},
        {"BC(RSS14S,0.33,20,10,OFF,NONE,ON,1.5,0.95)", 11},
        {"BC(RSSLIM,0.33,20,10,OFF,NONE,ON,1.5,ON,1,2,)", 0},
        {"BC(RSSLIM,0.33,20,10,OFF,NONE,ON,1.5,OFF,ON)", 1},
        {"BC(RSSLIM,0.33,20,10,OFF,NONE,ON,1.5,OFF,ON,)", 0},
    });
}

// --- 2-D codes -------------------------------------------------------------------

TEST(IdMatrixStatementTest, AcceptedForms)
{
    struct Case {
        const char* text;
        // The values expected after the parse, defaults included. A layer of -1 means that the
        // text names none.
        int type, rows, columns, quietZone, layer;
        // Whether GetFillFlag2() is set, the mark the newer fill styles use as well. In these rows
        // DotCode, Aztec, microQR and PDF417 set it, while QR and the ECC types do not.
        bool newFeature;
    };
    // The rows also fix the defaults: ECCplain without a size is 20 by 20, and the quiet zone is 2
    // for QR and 1 for the other types that write none. Fractions of a size are cut off, so 12.7
    // becomes 12. In an Aztec statement the layer may follow the number without a comma.
    const Case cases[] = {
        {"IDMATRIX(DotCode,0,7,0.5)", CIDMatrix::kDotCode, 0, 7, 1, -1, true},
        {"IDMATRIX(DotCode,9,0,0.5,L2,3)", CIDMatrix::kDotCode, 9, 0, 3, 2, true},
        {"IDMATRIX(Aztec,3,40,23)", CIDMatrix::kAztec, 0, 0, 1, -1, true},
        {"IDMATRIX(Aztec,1,10,23L2)", CIDMatrix::kAztec, 0, 0, 1, 2, true},
        {"IDMATRIX(Aztec,1,10,23,L2)", CIDMatrix::kAztec, 0, 0, 1, 2, true},
        {"IDMATRIX(Aztec,1,10,23,L2,0)", CIDMatrix::kAztec, 0, 0, 0, 2, true},
        {"IDMATRIX(QR,V3,L1,M2,1,L2)", CIDMatrix::kQr, 0, 0, 2, 2, false},
        {"IDMATRIX(microQR,V2,L0,M3,0)", CIDMatrix::kMicroQr, 0, 0, 1, -1, true},
        {"IDMATRIX(ECCplain)", CIDMatrix::kEccPlain, 20, 20, 1, -1, false},
        {"IDMATRIX(ECCplain,3,4)", CIDMatrix::kEccPlain, 3, 4, 1, -1, false},
        {"IDMATRIX(ECC200,ASCII,16,16,3)", CIDMatrix::kEcc200, 16, 16, 3, -1, false},
        {"IDMATRIX(ecc200,12.7,12.2,L2,5)", CIDMatrix::kEcc200, 12, 12, 5, 2, false},
        {"IDMATRIX(PDF417,BYTE,3)", CIDMatrix::kPdf417, 0, 0, 1, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TestReader r(c.text);
        r.MakeLayer(2);
        // Layer 2 now exists but is no longer the current one, so only a text that contains L2 can
        // lead back to it. Without this line the rows that expect -1 would find layer 2.
        r.GetContext()->m_pLayerRecord = nullptr;
        auto* path = OnlyPath<CIDMatrixPath>(r);
        ASSERT_NE(path, nullptr);
        const CIDMatrix* code = path->GetCode();
        ASSERT_NE(code, nullptr);
        EXPECT_EQ(code->GetType(), c.type);
        EXPECT_EQ(code->GetRows(), c.rows);
        EXPECT_EQ(code->GetColumns(), c.columns);
        EXPECT_EQ(code->GetQuietZone(), c.quietZone);
        EXPECT_EQ(r.CurrentLayer()->m_iNumber, c.layer);
        EXPECT_EQ(r.GetFillFlag2(), c.newFeature ? 1 : 0);
        // The code is the reader's item and its path's first record.
        ASSERT_NE(r.GetPolygroupList(), nullptr);
        // The reader's list and the path must refer to the same object, so pointers are compared
        // and not contents.
        EXPECT_EQ(r.GetPolygroupList()->front().get(), code);
        ASSERT_NE(path->GetPaths(), nullptr);
        EXPECT_EQ(path->GetPaths()->GetPtrAt<PPath>(0)->GetItem(), code);
        EXPECT_EQ(r.GetContext()->m_iDrawingPathKind, CParseContext::kIDMatrixPath);
        EXPECT_EQ(r.GetContext()->m_bCodePresent, 1);
    }
}

// The editor writes a 2-D code's text type after the type word, a QR code's right behind
// its case switch ("QR,V1,L0,M-2,0ASCII"): every word is read as the controller marks it,
// a Data Matrix's as its character set, a QR code's switch by its digit alone.
TEST(IdMatrixStatementTest, TheTextTypeWordsAsTheEditorWritesThem)
{
    // The words with the character set the code takes for them.
    const std::pair<const char*, int> words[] = {{"NUM", 0},           {"UPALPHA", 1},  {"UPALPHANUM", 3},
                                                 {"UPALPHANUMDOT", 2}, {"ASCII128", 4}, {"ASCII", 5}};
    // Some words begin with others, such as UPALPHA, UPALPHANUM and UPALPHANUMDOT, or ASCII and
    // ASCII128. A match on the beginning alone would read UPALPHANUM as 1 and not as 3.
    for (const auto& [word, format] : words) {
        for (const char* type : {"ECC000", "ECC050", "ECC080", "ECC100", "ECC140"}) {
            const std::string text = std::string("IDMATRIX(") + type + "," + word + ",L2,1.000)";
            SCOPED_TRACE(text);
            TestReader r(text.c_str());
            r.MakeLayer(2);
            const CIDMatrixPath* path = OnlyPath<CIDMatrixPath>(r);
            ASSERT_NE(path, nullptr);
            EXPECT_EQ(path->GetCode()->GetDataFormat(), format);
            EXPECT_EQ(path->GetCode()->GetQuietZone(), 1);
        }
        // The switch digit and the word are joined without a comma, as in "0ASCII". The word must
        // not disturb what follows either, so the layer and the quiet zone of 3 are checked behind
        // it.
        for (const char* type : {"QR", "microQR"})
            for (const char* sensitive : {"0", "1"}) {
                const std::string text =
                    std::string("IDMATRIX(") + type + ",V2,L1,M-2," + sensitive + word + ",L2,3.000)";
                SCOPED_TRACE(text);
                TestReader r(text.c_str());
                r.MakeLayer(2);
                const CIDMatrixPath* path = OnlyPath<CIDMatrixPath>(r);
                ASSERT_NE(path, nullptr);
                EXPECT_EQ(path->GetCode()->IsCaseSensitive(), *sensitive == '1');
                EXPECT_EQ(path->GetCode()->GetQrVersion(), 2);
                EXPECT_EQ(path->GetCode()->GetQuietZone(), 3);
                EXPECT_EQ(r.CurrentLayer()->m_iNumber, 2);
            }
    }
}

TEST(IdMatrixStatementTest, TypeParameters)
{
    {
        // The letters V, L and M mark version, level and mode, and the digit after them is the
        // case switch. The L2 at the end comes after that digit and is the layer, not a second
        // level.
        TestReader r("IDMATRIX(QR,V3,L1,M2,1,L2)");
        r.MakeLayer(2);
        const CIDMatrix& code = *OnlyPath<CIDMatrixPath>(r)->GetCode();
        EXPECT_EQ(code.GetQrVersion(), 3);
        EXPECT_EQ(code.GetLevel(), 1);
        EXPECT_EQ(code.GetQrMode(), 2);
        EXPECT_TRUE(code.IsCaseSensitive());
    }
    {
        // Elements without their letter keep the defaults.
        TestReader r("IDMATRIX(QR,,X,M-2,0)");
        // The empty element and the X give version 1 and level 0. They still hold their places, so
        // M-2 is read as the mode, whose value may be negative.
        const CIDMatrix& code = *OnlyPath<CIDMatrixPath>(r)->GetCode();
        EXPECT_EQ(code.GetQrVersion(), 1);
        EXPECT_EQ(code.GetLevel(), 0);
        EXPECT_EQ(code.GetQrMode(), -2);
        EXPECT_FALSE(code.IsCaseSensitive());
    }
    {
        TestReader r("IDMATRIX(DotCode,0,7,0.5,I1,F1)");
        const CIDMatrix& code = *OnlyPath<CIDMatrixPath>(r)->GetCode();
        EXPECT_FLOAT_EQ(code.GetDotSize(), 0.5f);
        EXPECT_TRUE(code.IsRawFnc1());
        EXPECT_TRUE(code.IsFixedSize());
    }
    {
        TestReader r("IDMATRIX(DotCode,0,7,0.5,F1)");
        const CIDMatrix& code = *OnlyPath<CIDMatrixPath>(r)->GetCode();
        EXPECT_FALSE(code.IsRawFnc1());
        EXPECT_TRUE(code.IsFixedSize());
    }
    {
        // The three numbers are, in this order, the kind, the number of layers and the error
        // correction.
        TestReader r("IDMATRIX(Aztec,2,4,50)");
        const CIDMatrix& code = *OnlyPath<CIDMatrixPath>(r)->GetCode();
        EXPECT_EQ(code.GetAztecKind(), 2);
        EXPECT_EQ(code.GetAztecLayers(), 4);
        EXPECT_EQ(code.GetErrorCorrection(), 50);
    }
    {
        // The lower-case word is accepted as well. The number after it is the error correction
        // level, which may be 8 at most, since the error table refuses 9.
        TestReader r("IDMATRIX(PDF417,num,8)");
        const CIDMatrix& code = *OnlyPath<CIDMatrixPath>(r)->GetCode();
        EXPECT_EQ(code.GetCompaction(), 4);
        EXPECT_EQ(code.GetErrorCorrection(), 8);
    }
    {
        TestReader r("IDMATRIX(ECC200,UPALPHANUM)");
        EXPECT_EQ(OnlyPath<CIDMatrixPath>(r)->GetCode()->GetDataFormat(), 3);
    }
}

TEST(IdMatrixStatementTest, WithoutParenthesisItOnlyEndsThePath)
{
    // As with a bare BC, the word alone is accepted and makes no drawing path.
    TestReader r("IDMATRIX ABS(1,1)");
    auto outcome = TryParse(r);
    ASSERT_FALSE(outcome.error);
    EXPECT_EQ(r.GetDrawingPathList(), nullptr);
}

TEST(IdMatrixStatementTest, Errors)
{
    // Some limits depend on other elements. 10 by 10 is refused for DotCode, whose rows and
    // columns must add up to an odd number, and 5 Aztec layers are too many for kind 2, while kind
    // 1 accepts 10 and refuses 33. A DotCode quiet zone of 2 is refused although the default is 1,
    // and ECC200 refuses a quiet zone of 0, which Aztec accepts.
    ExpectErrors({
        {"IDMATRIX(XYZ)", 15},
        {"IDMATRIX()", 15},
        {"IDMATRIX(ECC200", 8},
        {"IDMATRIX(ECC200,FOO)", 8},
        {"IDMATRIX(ECC200,ASCII,7,7)", 10},
        {"IDMATRIX(ECC200,ASCII,16,145)", 11},
        {"IDMATRIX(ECC200,16 16)", 1},
        {"IDMATRIX(ECC200,16,)", 0},
        {"IDMATRIX(ECC200,16,16,)", 0},
        {"IDMATRIX(ECC200,16,16,0)", 10},
        {"IDMATRIX(ECC200,16,16,21)", 11},
        {"IDMATRIX(DotCode,10,10,0.5)", 10},
        {"IDMATRIX(DotCode,0,6,0.5)", 10},
        {"IDMATRIX(DotCode,4,0,0.5)", 10},
        {"IDMATRIX(DotCode,125,7,0.5)", 11},
        {"IDMATRIX(DotCode,0,7,-0.5)", 10},
        {"IDMATRIX(DotCode,0,7)", 1},
        {"IDMATRIX(DotCode,0,7,0.5,L2,2)", 10},
        {"IDMATRIX(DotCode,0,7,0.5,2)", 10},  // a size of 2 rows
        {"IDMATRIX(DotCode,-1,7,0.5)", 0},
        {"IDMATRIX(Aztec,2,5,23)", 11},
        {"IDMATRIX(Aztec,0,5,23)", 10},
        {"IDMATRIX(Aztec,4,5,23)", 11},
        {"IDMATRIX(Aztec,1,33,23)", 11},
        {"IDMATRIX(Aztec,1,0,23)", 10},
        {"IDMATRIX(Aztec,1,10,4)", 10},
        {"IDMATRIX(Aztec,1,10,101)", 11},
        {"IDMATRIX(Aztec,1,10)", 1},
        {"IDMATRIX(QR,V3,L1,M5,0,L1)", 11},
        {"IDMATRIX(QR,V3,L1,M,0)", 11},
        {"IDMATRIX(PDF417,FOO,2)", 4},
        {"IDMATRIX(PDF417,TEXT,9)", 11},
        {"IDMATRIX(PDF417,TEXT)", 1},
    });
}

// --- code data from the texts that follow ----------------------------------------

// A database whose default font has a stroke glyph for every printable ASCII
// character.
class CodeDataTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs without the font
    // its quoted texts need.
    void SetUp() override
    {
        ASSERT_NE(qx::test::AddSlashFont(db), nullptr);
    }
    // Each test gets a new database. As a member of the fixture it outlives the readers in the
    // test bodies, which are given its address.
    CPerDatabase db;
};

// The module bitmap as a grey image, 4 pixels a module, in a white margin.
qx::test::GreyImage Image(const CScaleBitmap& bitmap)
{
    int w = 0, h = 0;
    bitmap.GetSize(w, h);
    // The margin of 16 pixels is 4 modules wide, the quiet zone a QR code needs around it. A
    // bitmap of 29 modules gives 29 * 4 + 2 * 16 = 148 pixels a side.
    constexpr int kScale = 4, kMargin = 16;
    qx::test::GreyImage image(w * kScale + 2 * kMargin, h * kScale + 2 * kMargin);
    // Only set modules are painted, each as a black square of 4 by 4 pixels. The rows are turned
    // over, because row 0 of the bitmap belongs at the bottom and row 0 of the image is at the
    // top.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (bitmap.GetPixel(x, y))
                for (int dy = 0; dy < kScale; ++dy)
                    for (int dx = 0; dx < kScale; ++dx)
                        image.At(kMargin + x * kScale + dx, kMargin + (h - 1 - y) * kScale + dy) = 0;
    return image;
}

TEST_F(CodeDataTest, BarcodeTakesTheTextThatFollows)
{
    TestReader r(kEan + "\"590123412345\"", &db);
    auto* path = OnlyPath<CBarcodePath>(r);
    ASSERT_NE(path, nullptr);
    auto* code = dynamic_cast<CBCEAN13*>(path->GetBarcode());
    ASSERT_NE(code, nullptr);
    // The data text stays at the twelve digits as written. No thirteenth digit is added to it,
    // although the statement asks for a check digit.
    EXPECT_STREQ(code->GetDataText(), "590123412345");
    EXPECT_TRUE(path->IsValid());
    // This comparison would also hold for two null pointers, so the next line is needed to show
    // that a font was found at all.
    EXPECT_EQ(code->GetFont(), r.GetContext()->m_pFont);
    EXPECT_NE(code->GetFont(), nullptr);
}

TEST_F(CodeDataTest, DataAfterADateOrAShiftStaysInTheCode)
{
    // A date's value is 24 characters of offsets and a shift's length its longest text; the
    // code's data is what each field shows, one after the other.
    const std::string code128 = "BC(BC128,0.3,10,10,OFF,NONE,OFF,1,2,1) ";
    const struct {
        std::string fields;
        std::string expected;  // with the date's text as "<date>"
    } cases[] = {
        {"\"A\" Date(yy|mm|dd|,\"d\") \"B\" Serial(\"0041\",\"9999\",1,1,zero,0,9,\"s\")", "A<date>B0041"},
        {"\"A\" Shift(\"LONGEST\",0:00,\"X\") \"B\"", "AXB"},
    };
    // LONGEST only sets the length of the shift field. The text shown is X, which applies from
    // 0:00, so the result does not depend on the time of day. The serial number keeps its leading
    // zeros.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        TestReader r(code128 + c.fields, &db);
        auto* path = OnlyPath<CBarcodePath>(r);
        ASSERT_NE(path, nullptr);
        std::string expected = c.expected;
        // The marker stands for today's date in local time, as the expected text cannot be a
        // constant. The date is put in over its six characters, and the buffer of 8 holds the six
        // digits and the closing NUL.
        if (const std::size_t at = expected.find("<date>"); at != std::string::npos) {
            const std::time_t now = std::time(nullptr);
            std::tm local{};
            localtime_r(&now, &local);
            char date[8];
            std::strftime(date, sizeof date, "%y%m%d", &local);
            expected.replace(at, 6, date);
        }
        ASSERT_NE(path->GetBarcode()->GetDataText(), nullptr);
        EXPECT_EQ(std::string(path->GetBarcode()->GetDataText()), expected);
    }
}

TEST_F(CodeDataTest, DataTheCodeCannotTakeFailsWhenThePathCloses)
{
    // With the text line before it there are two paths: the data are checked.
    TestReader r("\"X\" " + kEan + " \"ABC\" ABS(0,0)", &db);
    // EAN13 takes digits only, so "ABC" cannot be encoded. The ABS after it closes the path, and
    // that is when the data are checked.
    auto outcome = TryParse(r);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, 17);
    // The text line in front of the code was valid, yet its path is gone too: a failed parse
    // leaves no list.
    EXPECT_EQ(r.GetDrawingPathList(), nullptr);
}

TEST_F(CodeDataTest, QrCodeDecodesToItsText)
{
    TestReader r("IDMATRIX(QR,V3,L1,M2,1,L2) \"HELLO\"", &db);
    r.MakeLayer(2);
    auto* path = OnlyPath<CIDMatrixPath>(r);
    ASSERT_NE(path, nullptr);
    const CIDMatrix* code = path->GetCode();
    ASSERT_NE(code, nullptr);
    // Asserted before the call below, which dereferences the bitmap.
    ASSERT_NE(code->GetModuleBitmap(), nullptr);
    // Reads the symbol back with an independent decoder, so the modules themselves are tested and
    // not just the stored text. Exactly one symbol with the original text must be found.
    auto found = qx::test::DecodeZXing(Image(*code->GetModuleBitmap()), "QRCode");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].text, "HELLO");
    EXPECT_EQ(r.CurrentLayer()->m_iNumber, 2);
}

TEST_F(CodeDataTest, LimitedAndExpandedTakeTheirData)
{
    {
        // The composite switch is on, so the first text is the linear data and the text after the
        // first EOL goes to the composite part.
        TestReader r("BC(RSSLIM,0.5,20,10,OFF,NONE,ON,1.5,ON,1,3,1,OFF,OFF) \"1234567890123\" EOL \"ABC\" EOL", &db);
        auto* path = OnlyPath<CBarcodePath>(r);
        ASSERT_NE(path, nullptr);
        auto* code = dynamic_cast<CRSSLimited*>(path->GetBarcode());
        ASSERT_NE(code, nullptr);
        EXPECT_STREQ(code->GetDataText(), "1234567890123");
        EXPECT_STREQ(code->GetCompositeText(), "ABC");
        EXPECT_FALSE(code->IsEmpty());
    }
    {
        // 22 segments in a row is the most the statement accepts, as the error table refuses 23.
        TestReader r("BC(RSSEXP,0.5,20,10,OFF,NONE,ON,1.5,0.2,22) \"0190012345678908\"", &db);
        auto* path = OnlyPath<CBarcodePath>(r);
        ASSERT_NE(path, nullptr);
        auto* code = dynamic_cast<CRSSExpanded*>(path->GetBarcode());
        ASSERT_NE(code, nullptr);
        EXPECT_STREQ(code->GetDataText(), "0190012345678908");
        EXPECT_FALSE(code->IsEmpty());
    }
}

TEST_F(CodeDataTest, CompositeDataFollowTheFirstLineEnd)
{
    TestReader r("BC(RSS14S,0.5,20,10,OFF,NONE,ON,1.5,0.4,ON,1,3,1,OFF) \"2001234567890\" EOL \"ABC\" EOL", &db);
    auto* path = OnlyPath<CBarcodePath>(r);
    ASSERT_NE(path, nullptr);
    auto* code = dynamic_cast<CRSS14Stacked*>(path->GetBarcode());
    ASSERT_NE(code, nullptr);
    // One field for each quoted text. GetOption() tells the part a field belongs to: false for the
    // linear data, true for the composite data.
    ASSERT_EQ(path->GetDynamicCount(), 2);
    EXPECT_FALSE(path->GetDynamic(0)->GetOption());
    EXPECT_TRUE(path->GetDynamic(1)->GetOption());
    EXPECT_STREQ(code->GetDataText(), "2001234567890");
    EXPECT_STREQ(code->GetCompositeText(), "ABC");
}

// A line break inside a code's quoted text ends a line as EOL does, but leaves the part the
// data goes to as it is: each line in the composite part is composite data, not only the
// last, and a break in the linear part does not start the composite part.
TEST_F(CodeDataTest, ALineBreakInACodesTextKeepsItsPart)
{
    const std::string code = "BC(RSS14S,0.5,20,10,OFF,NONE,ON,1.5,0.4,ON,1,3,1,OFF) ";
    const struct {
        const char* data;
        const char* linear;
        const char* composite;
        // One entry for each expected field, true for the composite part. A line break splits a
        // quoted text into two fields, so "AB\nC" adds two entries, and \r\n counts as a single
        // break.
        std::vector<bool> second;  // each field's part
    } cases[] = {
        {"\"2001234567890\" EOL \"AB\nC\" EOL", "2001234567890", "ABC", {false, true, true}},
        {"\"2001234567890\" EOL \"A\r\nB\nC\"", "2001234567890", "ABC", {false, true, true, true}},
        {"\"200123\n4567890\" EOL \"ABC\" EOL", "2001234567890", "ABC", {false, false, true}},
        {"\"2001234567890\" EOL \"AB\" \"C\" EOL", "2001234567890", "ABC", {false, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        TestReader r(code + c.data, &db);
        auto* path = OnlyPath<CBarcodePath>(r);
        ASSERT_NE(path, nullptr);
        auto* symbol = dynamic_cast<CRSS14Stacked*>(path->GetBarcode());
        ASSERT_NE(symbol, nullptr);
        // Must be fatal, because the loop below uses the field number as an index into the
        // expected parts.
        ASSERT_EQ(path->GetDynamicCount(), static_cast<int>(c.second.size()));
        for (int i = 0; i < path->GetDynamicCount(); ++i)
            EXPECT_EQ(path->GetDynamic(i)->GetOption(), c.second[i]) << "field " << i;
        // The pieces are joined without the break, so "200123" and "4567890" read as one number
        // again.
        EXPECT_STREQ(symbol->GetDataText(), c.linear);
        EXPECT_STREQ(symbol->GetCompositeText(), c.composite);
    }
}

}  // namespace
